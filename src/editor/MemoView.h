#pragma once

#include "editor/LineLayouts.h"
#include "editor/MemoAccess.h"
#include "editor/MemoDocument.h"
#include "editor/WrapIndex.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPointer>
#include <QTextLayout>

#include <memory>

class QMimeData;

// The memo on the screen: it turns keys, the mouse, input methods and drops
// into edits of its document, and keeps the caret and the selection, and
// which line is at the top. Only the display lines in view are laid out
// (LineLayouts; where a paragraph folds is the wrap index's to say) and
// painted (LinePainter). It holds no text of its own.
//
// Positions are the memo's units (UTF-16, every line break CR LF); the caret
// and the ends of the selection never fall between a CR and its LF, and what
// the user does with keys and the mouse keeps them between whole characters
// (TextBoundaries.h).
//
// A screen reader's adaptor reads it through MemoAccess.
class MemoView final : public QAbstractScrollArea, public MemoAccess {
    Q_OBJECT
    Q_INTERFACES(MemoAccess)
public:
    // Shows `document`, which the caller keeps and which must outlive the
    // view; the view keeps its own layout of it.
    explicit MemoView(MemoDocument &document, QWidget *parent = nullptr);
    ~MemoView() override;

    MemoDocument &document() override { return m_document; }
    const MemoDocument &document() const override { return m_document; }
    // Where the text folds at the width the view shows it.
    WrapIndex &layout() { return m_layout; }

    // --- caret and selection ---
    qsizetype anchor() const { return m_anchor; }
    qsizetype position() const override { return m_position; }
    qsizetype selectionStart() const override { return std::min(m_anchor, m_position); }
    qsizetype selectionEnd() const override { return std::max(m_anchor, m_position); }
    bool hasSelection() const { return m_anchor != m_position; }
    QString selectedText() const;
    // Whether the view follows the caret or stays where it is.
    enum class Scroll {
        Keep,
        ToCaret
    };
    void setSelection(qsizetype anchor, qsizetype position, Scroll scroll = Scroll::ToCaret);
    void selectAll();

    // --- the view ---
    bool wordWrap() const override { return m_wordWrap; }
    void setWordWrap(bool on);
    bool isReadOnly() const { return m_document.readOnly(); }
    void setReadOnly(bool readOnly);
    // The display line at the top of the view (as the counts above stand)
    // and the position it starts at.
    qint64 topLine() const;
    qsizetype topPosition() const override { return m_topPosition; }
    // Puts the display line that holds `position` at the top of the view.
    void scrollToPositionAtTop(qsizetype position) override;
    // The display lines a page holds.
    int linesPerPage() const;
    // The row of the view the display line that holds `position` is on: 0
    // for the top line, -1 above the view, more than linesPerPage() below
    // it (only the rows in view are walked).
    int rowOf(qsizetype position);
    void ensureCaretVisible();
    // The caret's place in the viewport's coordinates.
    QRect caretRect() const;
    // The same for any position: the rectangle of the character there (as
    // wide as it is drawn; one pixel at a line's end).
    QRect rectOf(qsizetype position) override;
    // Where the display line the caret is on starts. A caret where a
    // paragraph folds may stand at the end of the line before the fold (End
    // put it there, or a click past that line's end) or at the start of the
    // line after it.
    qsizetype caretLineStart() override;
    // The position nearest to a point of the viewport; `beforeFold` tells
    // whether it is the end of a line that folds there.
    qsizetype positionAt(QPoint point, bool *beforeFold = nullptr);
    // The character under a point of the viewport (its start): on either
    // half of a character, that character.
    qsizetype characterAt(QPoint point) override;

    // What the keyboard's edit keys do, for the commands that do the same:
    // the user's own edits, which the control's own undo reverts.
    void cut();
    void copy() const;
    void paste();
    // Puts the text in as a paste of it would, without the clipboard.
    void paste(const QString &text);
    // The control's own undo; what came back is selected.
    void undo();

    // --- MemoAccess, for a screen reader's adaptor ---
    void select(qsizetype anchor, qsizetype position) override { setSelection(anchor, position); }
    QMetaObject::Connection onCaretMoved(QObject *context, std::function<void()> react) override;
    std::shared_ptr<const std::vector<qsizetype>> lineStarts(qsizetype paragraph) override;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query, QVariant argument) const;

signals:
    void keyReleased();
    void mouseReleased();
    void mouseMoved();
    void contextMenuWanted(const QPoint &globalPos);
    // The caret or the selection moved.
    void caretMoved();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    using Line = LineLayouts::Line;
    using Laid = LineLayouts::Laid;
    Line caretLine();
    int rowOf(const Line &line);
    // The stretch of the lines' x in view, and the text being composed at
    // the caret, as the layouts take them.
    LineLayouts::Shown shown() const;
    LineLayouts::Composition composition() const;
    // The display line a point of the viewport lies on; none above the
    // first line or below the last.
    std::optional<Line> lineAtPoint(QPoint point);
    void placeCaret(qsizetype anchor, qsizetype position, bool beforeFold, Scroll scroll);

    void documentChanged(qsizetype position, qsizetype removed, qsizetype inserted);
    void lookChanged();
    void updateScrollBars();
    void setTopPosition(qsizetype position);
    void moveCaret(qsizetype position, bool extend, bool keepGoalX = false, bool beforeFold = false);
    void insertTyped(const QString &text);
    void replaceSelectionByUser(const QString &text, MemoDocument::Origin origin = MemoDocument::Origin::User);
    void deleteBackward(bool word);
    void deleteForward(bool word);
    bool handleNavigation(QKeyEvent *event);
    qsizetype characterBefore(qsizetype position) const;
    qsizetype characterAfter(qsizetype position) const;
    qsizetype wordBefore(qsizetype position) const;
    qsizetype wordAfter(qsizetype position) const;
    void selectWordAt(qsizetype position);
    void selectParagraphAt(qsizetype position);
    void extendDragSelection(QPoint point);
    void setPrimarySelection();
    void restartBlink();
    void repaintCaretLine();
    QMimeData *mimeDataOfSelection() const;
    bool canInsert(const QMimeData *source) const;
    int lineHeight() const { return m_lines.lineHeight(); }
    int margin() const { return 4; }
    qreal wrapWidth() const;

    MemoDocument &m_document;
    WrapIndex m_layout;
    LineLayouts m_lines;   // the display lines in view, laid out
    bool m_wordWrap = true;
    qreal m_tabStop = 80;

    qsizetype m_anchor = 0;
    qsizetype m_position = 0;
    bool m_beforeFold = false;   // the caret, at a fold, stands at the end of the line before it
    qreal m_goalX = -1;          // the x that up and down keep to, < 0 when not set
    qsizetype m_topPosition = 0;
    bool m_syncingScrollBars = false;

    // The input method's text being composed at the caret.
    QString m_preedit;
    QList<QTextLayout::FormatRange> m_preeditFormats;
    int m_preeditCursor = 0;

    // The mouse.
    enum class Drag {
        None,
        Selecting,
        SelectingWords,
        SelectingParagraphs,
        MaybeDragging
    };
    Drag m_drag = Drag::None;
    QPoint m_pressPoint;
    qsizetype m_wordAnchorStart = 0;
    qsizetype m_wordAnchorEnd = 0;
    QBasicTimer m_tripleClickTimer;
    QPoint m_doubleClickPoint;
    QBasicTimer m_autoScrollTimer;
    QPoint m_autoScrollPoint;

    // A drop under way: where it would go.
    qsizetype m_dropPosition = -1;
    // Where the user's own edit under way leaves the caret: it stands there
    // as the change is told, so that whoever hears of it (the status line)
    // finds it there. -1 when no such edit is under way.
    qsizetype m_caretAfterOwnEdit = -1;

    QBasicTimer m_blinkTimer;
    bool m_caretShown = false;
};
