#pragma once

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>

class QTextCursor;
class QTextBlock;

// The memo's document layout. It tells when blocks lose their layout (any
// change of the text or of the default font), so that display-line numbers
// counted before can be checked again.
class MemoLayout : public QPlainTextDocumentLayout {
    Q_OBJECT
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

signals:
    void blocksInvalidated(int fromPosition);

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;
};

// The memo control: a plain-text edit that reports the key and mouse events
// the commands follow, opens its context menu on the button release, and
// hides its selection while it has no focus. Commands never touch it
// directly; they go through EditSurface.
class MemoEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MemoEdit(QWidget *parent = nullptr);

    MemoLayout *memoLayout() const { return m_layout; }

signals:
    void keyReleased();
    void mouseReleased();
    void mouseMoved();
    void contextMenuWanted(const QPoint &globalPos);
    void wrapWidthChanged();

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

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

// Inserts text at the cursor; CR, LF and CR LF become block breaks.
void insert(QTextCursor &cursor, QStringView text);

// The characters of a block without its break, placeholders mapped back.
QString blockText(const QTextBlock &block);

} // namespace memotext
