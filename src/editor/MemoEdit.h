#pragma once

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextLayout>

class QTextBlock;
class QTextCharFormat;
class QTextCursor;
class QTextDocument;

// The memo's document layout. Qt lays blocks out lazily, so the display-line
// count of a block that was never shown is a guess. This layout knows which
// counts are exact: a block counted since the last change of width or font
// carries the current stamp in its user state.
class MemoLayout : public QPlainTextDocumentLayout {
    Q_OBJECT
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

    // The widget whose width the text is laid out at.
    void setView(QWidget *view) { m_view = view; }

    // What laying out a paragraph takes: the document's font and text
    // option, and the width a line may fill.
    struct Look {
        QFont font;
        QTextOption option;
        qreal lineWidth = 0;
    };
    Look look() const;
    // The display lines of a paragraph of the memo's text (no line break in
    // it) laid out as `look` says, as the document would lay it out.
    static int countLines(QString paragraph, const Look &look, QTextLayout &scratch);
    // The display line, counted from the paragraph's first, that holds the
    // character at `offset` (the last line for an offset past the end).
    static int lineOfOffset(QString paragraph, qsizetype offset, const Look &look, QTextLayout &scratch);

    bool isCounted(const QTextBlock &block) const;
    // Makes the block's display-line count exact; returns true when the
    // count changed.
    bool count(QTextBlock block);
    // The block's count was made anew for the current width (its layout
    // done since its last change): it is exact again.
    void markCounted(QTextBlock block);
    // Every count is stale: the wrap width, the font or the wrap mode changed.
    void forgetCounts();

signals:
    // Blocks from this position on may have changed their counts.
    void blocksInvalidated(int fromPosition);

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    static void layOut(QString text, const Look &look, QTextLayout &scratch);

    int m_stamp = 1;
    QPointer<QWidget> m_view;
    QTextLayout m_counter;
};

// The memo control: a plain-text edit that reports the key and mouse events
// the commands follow, opens its context menu on the button release, and
// hides its selection while it has no focus. Every line break that comes in
// by the keyboard, an input method, the clipboard or a drop is CR LF, and
// what it hands out (its own copy keys, a drag) is the text as it stands.
// Commands never touch it directly; they go through EditSurface.
class MemoEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MemoEdit(QWidget *parent = nullptr);

    MemoLayout *memoLayout() const { return m_layout; }
    // The block the view's top line is in.
    QTextBlock topBlock() const;

signals:
    void keyReleased();
    void mouseReleased();
    void mouseMoved();
    void contextMenuWanted(const QPoint &globalPos);
    void wrapWidthChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    QMimeData *createMimeDataFromSelection() const override;

private:
    void updateSelectionVisibility();

    MemoLayout *m_layout;
    bool m_updatingPalette = false;
};

// How the memo stores text. Three characters cannot live inside a block of
// a QTextDocument (U+2029 and the two frame marks U+FDD0, U+FDD1 are block
// separators there), so each is kept as a placeholder whose character format
// remembers the original. Every read maps it back, so the text comes out as
// it went in.
namespace memotext {

// Stands in a block for a character the document cannot hold there.
inline constexpr char16_t kPlaceholder = 0xFDD2;
bool needsPlaceholder(char16_t c);
// The format a stand-in carries: it remembers the character it stands for.
QTextCharFormat placeholderFormat(char16_t original);

// Inserts text at the cursor; CR, LF and CR LF become block breaks.
void insert(QTextCursor &cursor, QStringView text);

// The characters of a block without its break, placeholders mapped back.
QString blockText(const QTextBlock &block);

// The characters between the cursor's anchor and position, each break as CR LF.
QString selectedText(const QTextCursor &cursor);

// The characters between two document positions, placeholders mapped back
// and every block break as CR LF. Only that range is read.
QString rangeText(QTextDocument *document, int from, int to);

} // namespace memotext
