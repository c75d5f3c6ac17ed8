#pragma once

#include "editor/TextStore.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class MemoDocument;
class MemoView;
class WrapIndex;

// The one gateway to the memo. It speaks the memo's own units: positions
// are UTF-16 code units in which every line break is CR LF and counts two,
// and control lines are display lines while word wrap is on, text lines
// while it is off. Each operation has a fixed effect on caret, selection,
// view, modified flag, change notification and the control's own undo.
// Where the lines fold is the wrap index's to say; the view shows the memo
// and takes the user's own keys, mouse and input method.
class EditSurface : public QObject {
    Q_OBJECT
public:
    // The memo's document, and the view that shows it; both must outlive
    // the surface.
    EditSurface(MemoDocument &document, MemoView *view, QObject *parent = nullptr);

    MemoView *widget() const { return m_view; }

    // The whole text; a text still held as one string is handed out as it is.
    QString text() const;
    // The whole text as shared pieces: taking it copies no characters.
    const TextStore &sharedText() const;
    bool textEquals(QStringView other) const;
    // Replaces the whole text (lone CR and LF become CR LF): the caret goes
    // to the start, the view to the top, the modified flag is cleared and
    // the control's own undo emptied. The same text changes nothing at all.
    void setText(const QString &text);
    // The same, with a text the memo held before (the Undo snapshot).
    void setText(const TextStore &text);
    int textLength() const;

    // Puts a text in as setText does, even while the memo is read-only (a
    // file loading into it): fillProgress and then fillFinished follow once
    // the event loop runs again. setText, clear and cancelFill end a fill
    // that has not finished.
    void startFill(const QString &text);
    bool filling() const { return m_fillPending; }
    void cancelFill();
    // A read-only memo (a file is loading into it) takes no change, from
    // the keyboard or from a command, setText included; only the fill does.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    int characterCountWithoutBreaks() const;
    void clear();

    // The selection.
    int selectionStart() const;
    int selectionLength() const;
    QString selectedText() const;
    void setSelectionStart(int position);
    void setSelectionLength(int length);
    void replaceSelection(const QString &text);
    void selectAll();

    // Control lines.
    int lineCount();   // not counting an empty last line
    // lineCount() as it is now, given when asked. While some display lines
    // are not counted yet, the text and the way it is laid out are kept
    // (nothing is copied) and counted only if the figure is ever asked for;
    // later changes to the memo do not change it.
    std::function<int()> lineCountLater();
    // lineOfPosition(position) as it is now, given when asked, as above.
    std::function<int()> lineOfPositionLater(int position);
    QString line(int index);   // the whole line, however long
    void setLine(int index, const QString &text);
    // Puts prefix in front of the control lines first to last, in ascending
    // order, as writing each line back behind the prefix (setLine) would: a
    // wrapped paragraph wraps anew before the next line number is looked up,
    // and a number past the last line changes nothing. Stops once budgetNs
    // has been used (after at least one line) and returns the next number to
    // do, last + 1 when done. The lines written make one change: one change
    // notification, the modified flag set, the control's own undo emptied,
    // the caret at the end of the last line written, scrolled into view.
    qint64 prefixLines(qint64 first, qint64 last, QStringView prefix, qint64 budgetNs);
    int lineOfPosition(int position);   // -1: the caret's or the selection start's line
    int lineStart(int index);           // first position of a line, -1 when none
    int controlLineCount();             // at least 1, an empty last line counted
    void scrollLines(int lines);
    // scrollLines(-lineOfPosition(position)), and
    // scrollLines(controlLineCount() - lineOfPosition(position)): where the
    // scroll goes as far as it can, the lines above are not counted for it.
    void scrollUpByLineOf(int position);
    void scrollDownByLinesAfter(int position);
    // lineStart(controlLineCount() - 1), found in the last paragraph alone.
    int lastLineStart();

    bool wordWrap() const;
    void setWordWrap(bool on);

    bool modified() const;
    void setModified(bool modified);

    // The control's own one-step undo: a second undo reverts the first.
    void controlUndo();

    void cutToClipboard();
    void copyToClipboard();
    void pasteFromClipboard();
    // Puts the text in as the user's paste of it would, the clipboard untouched.
    void pasteText(const QString &text);
    void setFocus();

    // The status line's caret line, 0-based. On a big wrapped text the
    // display lines of the paragraphs above the caret may not all be counted
    // yet; then the figure is an estimate (exact == false) and settled()
    // follows once they are counted.
    struct CaretLine {
        int line;
        bool exact;
    };
    CaretLine caretLineForStatus();

signals:
    void changed();   // the change notification
    void settled();   // the status line's estimate can now be made exact
    // Every change of the text as it happened, the program's own included:
    // at `position` `removed` characters went, a line break counting one,
    // and `inserted` came in their place. Only the inserted text is read, so
    // a keystroke costs the same on any size of memo.
    void edited(int position, int removed, const QString &inserted);
    void modifiedChanged(bool modified);
    void fillProgress(qint64 done, qint64 total);
    void fillFinished();

private:
    MemoDocument &document() const;
    WrapIndex &index() const;
    struct Span {
        qsizetype start = -1;
        qsizetype length = 0;
        bool valid() const { return start >= 0; }
    };
    Span lineSpan(qint64 index);
    void replaceRange(qsizetype from, qsizetype to, const QString &text);
    void replaceWholeText(const TextStore &text);
    void finishProgramEdit();
    qint64 prefixWrappedLines(qint64 first, qint64 last, QStringView prefix, qint64 budgetNs);
    qint64 prefixParagraphs(qint64 first, qint64 last, QStringView prefix, qint64 budgetNs);
    void showLastPage();
    void noteCountsChanged();

    MemoDocument &m_document;
    MemoView *m_view;
    int m_programEdits = 0;       // > 0 while a program operation changes the text
    bool m_statusWaits = false;   // the status line shows an estimate
    bool m_fillPending = false;
    QTimer m_fillTimer;
};
