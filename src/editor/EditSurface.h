#pragma once

#include "editor/SharedText.h"

#include <QObject>
#include <QString>
#include <QTextBlock>
#include <QTimer>

#include <functional>
#include <optional>

class MemoEdit;
class QTextDocument;

// The one gateway to the memo. It speaks the memo's own units: positions
// are UTF-16 code units in which every line break is CR LF and counts two,
// and control lines are display lines while word wrap is on, text lines
// while it is off. Each operation has a fixed effect on caret, selection,
// view, modified flag, change notification and the control's own undo.
class EditSurface : public QObject {
    Q_OBJECT
public:
    explicit EditSurface(MemoEdit *memo, QObject *parent = nullptr);

    MemoEdit *widget() const { return m_memo; }

    // The whole text. The surface keeps a copy of its own that follows
    // every change, so reading it joins pieces at most.
    QString text() const;
    // The whole text as shared pieces: taking it copies no characters.
    const SharedText &sharedText() const { return m_text; }
    bool textEquals(QStringView other) const;
    void setText(const QString &text);
    int textLength() const;

    // Puts a text in as setText does, a slice at a time, returning to the
    // event loop between slices so that the window stays live. fillProgress
    // follows each slice; at the end the memo is as setText leaves it, and
    // fillFinished follows. Until then text() is the part put in so far.
    // setText, clear and cancelFill end a fill under way.
    void startFill(const QString &text);
    bool filling() const { return m_fill.has_value(); }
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
    int lineCount();                   // not counting an empty last line
    // lineCount() as it is now, given when asked. While some display lines
    // are not counted yet, the text and the way it is laid out are kept
    // (nothing is copied) and counted only if the figure is ever asked for;
    // later changes to the memo do not change it.
    std::function<int()> lineCountLater();
    // lineOfPosition(position) as it is now, given when asked, as above.
    std::function<int()> lineOfPositionLater(int position);
    QString line(int index);           // the whole line, however long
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
    void setFocus();

    // The status line's caret line, 0-based. On a big wrapped text the
    // display-line count of the blocks above the caret may not be known yet;
    // then the figure is an estimate (exact == false) and settled() follows
    // once the blocks have been laid out in idle time.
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
    struct LineSpan {
        QTextBlock block;
        int start = -1;   // document position of the line's first character
        int length = 0;
        bool valid() const { return start >= 0; }
    };

    QTextDocument *doc() const;
    int toMemoPosition(int docPos) const;
    int toDocumentPosition(int memoPos) const;
    // Without withLength the length of a paragraph's first display line may
    // be left unknown (-1): finding where the line starts then needs no layout.
    LineSpan lineSpan(int index, bool withLength = true);
    int lineOfDocPos(int docPos);
    int linesBelowTop(int docPos, int atMost);
    void showLastPage();
    void replaceRange(int from, int to, QStringView text);
    void finishProgramEdit(bool textChanged);
    void reportEdit(int from, int removed, int added);
    QString textFromDocument() const;
    void beginWholeText();
    void endWholeText(const QString &text, int removed);
    void fillStep();

    void invalidateLines(int fromBlock);
    void forgetLineCounts();
    void settleInIdleTime(int throughBlock);
    bool linesExactThrough(int blockNumber) const;
    void layOutThrough(int blockNumber, qint64 budgetNs);
    void settleStep();

    MemoEdit *m_memo;
    SharedText m_text;   // the memo's text as text() gives it, kept in step
    int m_programEdits = 0;   // > 0 while a program operation changes the text
    bool m_replacingWholeText = false;
    int m_exactBlocks = 0;    // blocks [0, m_exactBlocks) have exact display-line counts
    int m_settleTarget = -1;
    bool m_statusWaits = false;   // the status line shows an estimate
    QTimer m_settleTimer;

    struct Fill {
        QString text;
        qsizetype done = 0;
        int removed = 0;   // the document's characters before the fill
    };
    std::optional<Fill> m_fill;
    QTimer m_fillTimer;
};
