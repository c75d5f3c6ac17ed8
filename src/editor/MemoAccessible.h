#pragma once

#include <QAccessibleWidget>

#include <optional>

class MemoAccess;
class QAbstractScrollArea;

// The memo as screen readers see it: an editable, multi-line text whose
// characters, words, sentences, display lines and paragraphs can be read,
// whose caret and selection can be read and set, and which can be edited.
//
// The screen reader sees the text as every other desktop text widget gives
// it: each line break is an LF, and offsets are UTF-16 units in which a break
// counts one. The memo holds CR LF, so each offset is mapped to the memo's
// position and back at the interface (TextStore's desktop offsets, one walk
// down the text's tree each), and every text handed out has its CR LF made LF.
// A query reads only around its offset: a word, a sentence, a display line or
// a paragraph longer than kLongestPiece units is handed out in pieces; only
// text(0, characterCount()) and the Value text copy the whole memo.
//
// Edits made this way are the user's own (the control's undo takes them, the
// memo counts as modified) and the caret follows them as it follows typing;
// the breaks they bring (LF, CR or CR LF) become the memo's CR LF, as a
// paste's do; a read-only memo refuses them.
class MemoAccessible : public QAccessibleWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface {
public:
    // Registers the memo's interface with Qt (once): from then on a screen
    // reader finds every widget that answers MemoAccess as an editable text,
    // and hears of its changes, caret moves and selections while
    // accessibility is active. The application calls it before it makes
    // its memo.
    static void install();

    static constexpr qsizetype kLongestPiece = 65536;

    explicit MemoAccessible(QAbstractScrollArea *view);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    // The Value is the whole text, as Qt's text edits give it.
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text type, const QString &text) override;

    // The children are the scroll bars shown; the text area is the memo itself.
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

    // --- QAccessibleTextInterface ---
    // The view has one selection.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    // Char: what the caret steps over (a cluster of code points, a break); Word: a
    // run of one kind of character with the blanks after it (where Ctrl+Right
    // stops); Sentence: up to and with its 。！？.!? and what follows them;
    // Line: a display line as the view folds it; Paragraph: up to the next
    // line break. Each takes the line break that ends it; nothing found
    // leaves both offsets at -1.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                             int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                            int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;
    // In screen coordinates; an empty rectangle for a character out of view.
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    // The memo's one look: its font and colours, over the whole text.
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    // --- QAccessibleEditableTextInterface ---
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    struct Span {
        qsizetype start = 0;
        qsizetype end = 0;
    };
    MemoAccess *view() const;
    QAbstractScrollArea *scrollArea() const;
    // The desktop's offset of a memo position, and the memo position of an
    // offset (never inside a CR LF; an offset past the end gives the end).
    int offsetOf(qsizetype position) const;
    qsizetype positionOf(int offset) const;
    // The piece a query's offset lies in; nothing for an offset outside the text.
    std::optional<Span> pieceAtOffset(int offset, QAccessible::TextBoundaryType type) const;
    // The piece of the given kind that `position` lies in; `asCaret`: the
    // position is the caret's, which may stand at the end of a folded line.
    Span pieceAt(qsizetype position, QAccessible::TextBoundaryType type, bool asCaret = false) const;
    Span characterAt(qsizetype position) const;
    Span wordAt(qsizetype position) const;
    Span sentenceAt(qsizetype position) const;
    Span lineAt(qsizetype position, bool asCaret) const;
    Span paragraphAt(qsizetype position) const;
    QString handOut(Span span, int *startOffset, int *endOffset) const;
    QWidgetList shownScrollBars() const;
};
