/*
 * Draws and edits a MemoDocument directly on a scroll area's viewport, keeping its own caret,
 * anchor and top position as character offsets into the document's text. Offsets map to display
 * lines and back through m_lines, the per-line layouts, and m_layout, the wrap index that counts
 * lines per paragraph and drives the vertical scroll bar in whole lines. Keys, input-method
 * events, the mouse and drops all end in placeCaret, which moves the caret, or
 * replaceSelectionByUser, which edits the text. When the document reports a change,
 * documentChanged moves every stored offset along with it, refolds from the changed place and
 * keeps the top line on the same text. updateScrollBars sets the bars from the index and raises
 * m_syncingScrollBars so that scrollContentsBy does not read its own settings back as a user
 * scroll.
 */
#include "editor/MemoView.h"

#include "common/DroppedFiles.h"
#include "editor/FontWidths.h"
#include "editor/LinePainter.h"
#include "editor/TextBoundaries.h"
#include "editor/TextBreaks.h"
#include "editor/WordRuns.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextCharFormat>

#include <algorithm>
#include <cmath>

namespace {

// The text the input method is told of: at most this much on each side
// of the caret.
constexpr qsizetype kSurroundingText = 1024;

// A selection handed to the desktop (the X11 primary selection, a drag):
// the text is made only when another program asks for it, from a copy of
// the text as it was (which copies no characters).
class SelectionData : public QMimeData {
public:
    // The start and length are offsets into that copy; nothing is cut out of it until retrieveData
    // runs.
    SelectionData(TextStore text, qsizetype start, qsizetype length)
        : m_text(std::move(text)), m_start(start), m_length(length)
    {
    }

    // Only the two plain-text types that formats lists are answered; any other type yields an
    // empty QVariant from retrieveData.
    bool hasFormat(const QString &mimeType) const override { return formats().contains(mimeType); }
    QStringList formats() const override
    {
        return {QStringLiteral("text/plain"), QStringLiteral("text/plain;charset=utf-8")};
    }

protected:
    // The requested metatype is not consulted: the answer's type depends on the MIME type alone.
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override
    {
        Q_UNUSED(type);
        if (!hasFormat(mimeType))
            return {};
        // Built anew on each request, with the memo's line breaks turned into the desktop's.
        const QString text = textbreaks::toDesktop(m_text.mid(m_start, m_length));
        // The utf-8 type is answered with encoded bytes and plain text/plain with a QString, so a
        // reader asking for either gets the same characters.
        return mimeType.contains(QLatin1String("utf-8")) ? QVariant(text.toUtf8()) : QVariant(text);
    }

private:
    TextStore m_text;
    qsizetype m_start;
    qsizetype m_length;
};

// Whether a key with these modifiers types its text: not with Ctrl, Alt or
// Meta (those keys belong to shortcuts and the menus' mnemonics), but with
// Ctrl+Alt, which some keyboards send for AltGr.
bool typesText(Qt::KeyboardModifiers modifiers)
{
    // Shift never matters here. Ctrl alone gives false, Alt+Shift gives false, and Ctrl+Alt (AltGr
    // on some keyboards) gives true, as do no modifiers at all.
    const Qt::KeyboardModifiers commands = modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return !commands || commands == (Qt::ControlModifier | Qt::AltModifier);
}

// True for non-empty text made only of tabs and characters at or above U+0020 other than DEL. The
// CR that Enter produces fails this, so Enter is handled by keyPressEvent's own branch.
bool isPrintable(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c == u'\t' || (c.unicode() >= 0x20 && c.unicode() != 0x7F);
    });
}

}   // namespace

// m_lines is handed m_layout, so it relies on the index being built first.
MemoView::MemoView(MemoDocument &document, QWidget *parent)
    : QAbstractScrollArea(parent), m_document(document), m_layout(document), m_lines(document, m_layout)
{
    setAttribute(Qt::WA_InputMethodEnabled);
    // Each key arrives as its own event, so every keystroke goes through keyPressEvent separately.
    setAttribute(Qt::WA_KeyCompression, false);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    // The vertical bar is always shown, so the viewport width, and with it the wrap width, does
    // not change as the line count grows past a page.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setMouseTracking(true);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    horizontalScrollBar()->setSingleStep(20);
    // The vertical bar counts display lines, not pixels: one step scrolls exactly one line.
    verticalScrollBar()->setSingleStep(1);
    connect(&m_document, &MemoDocument::contentsChanged, this, &MemoView::documentChanged);
    // When the index revises its counts, the bars' range and the picture follow without any change
    // to the text.
    connect(&m_layout, &WrapIndex::countsChanged, this, [this] {
        updateScrollBars();
        viewport()->update();
    });
    // Runs lookChanged, so the layouts get their first font, tab stop and wrap width here.
    setWordWrap(true);
}

MemoView::~MemoView() = default;

// The connection is made with a context object, so Qt drops it when that object is destroyed; the
// returned handle allows disconnecting earlier.
QMetaObject::Connection MemoView::onCaretMoved(QObject *context, std::function<void()> react)
{
    return connect(this, &MemoView::caretMoved, context, std::move(react));
}

// Judging by scrollContentsBy, entry i holds the offset of display line i from its paragraph's
// start.
std::shared_ptr<const std::vector<qsizetype>> MemoView::lineStarts(qsizetype paragraph)
{
    return m_layout.lineStarts(paragraph);
}

// --- the look ---------------------------------------------------------------

qreal MemoView::wrapWidth() const
{
    // The space between the two side margins, never below one pixel. For example, a 200-pixel
    // viewport with a margin of 4 gives 192; a 6-pixel one gives 1.
    return std::max<qreal>(1, viewport()->width() - 2 * margin());
}

LineLayouts::Shown MemoView::shown() const
{
    // The horizontal scroll offset and the viewport width, passed to layOut so a line knows the
    // strip of it that is on screen.
    return {qreal(horizontalScrollBar()->value()), qreal(viewport()->width())};
}

LineLayouts::Composition MemoView::composition() const
{
    // Bundles the caret offset with the preedit text, its formats and its cursor, so that layOut
    // can show the composition inside the caret's line.
    return {m_position, m_preedit, m_preeditFormats, m_preeditCursor};
}

void MemoView::lookChanged()
{
    const QFont memoFont = font();
    m_lines.setLook(memoFont, m_tabStop, m_wordWrap);
    // With word wrap off the line width passed is 0.
    const linewrap::Rules rules{m_wordWrap ? wrapWidth() : 0.0, m_tabStop};
    // The factory captures the font by value, so every FontWidths it makes measures with the font
    // as it was at this call.
    m_layout.setLook(rules, [memoFont] { return std::make_unique<FontWidths>(memoFont); });
    // The old top offset may now fall in the middle of a display line, so it is snapped to the
    // start of the line that holds it.
    setTopPosition(m_topPosition);
    updateScrollBars();
    viewport()->update();
    updateMicroFocus();
}

void MemoView::setWordWrap(bool on)
{
    m_wordWrap = on;
    // Wrapped lines never exceed the viewport, so the horizontal bar goes away and its offset is
    // reset, or a leftover offset would shift every line.
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    horizontalScrollBar()->setValue(0);
    lookChanged();
    ensureCaretVisible();
}

void MemoView::setReadOnly(bool readOnly)
{
    m_document.setReadOnly(readOnly);
    // The input method re-reads ImEnabled after the update call, so it stops or resumes composing
    // at once.
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
    QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    viewport()->setCursor(readOnly ? Qt::ArrowCursor : Qt::IBeamCursor);
    // restartBlink shows the caret but stops the blink timer while read-only; paintEvent draws no
    // caret in that state.
    restartBlink();
}

void MemoView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    // A new font changes every width and fold, while new colours only need a repaint.
    if (event->type() == QEvent::FontChange)
        lookChanged();
    else if (event->type() == QEvent::PaletteChange)
        viewport()->update();
}

void MemoView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Lines fold anew only when the width they fold at changed; the
    // characters' widths stay.
    if (m_wordWrap && m_layout.rules().lineWidth != wrapWidth()) {
        m_layout.setLineWidth(wrapWidth());
        // Snapping the top position also calls updateScrollBars, which the branch below calls
        // directly.
        setTopPosition(m_topPosition);
        updateMicroFocus();
    } else {
        // Without a change of folds, the page height or the viewport width may still have changed,
        // and both feed the bars' ranges and page steps.
        updateScrollBars();
    }
}

// --- display lines ------------------------------------------------------------

MemoView::Line MemoView::caretLine()
{
    // An offset where a paragraph folds is both the end of one display line and the start of the
    // next; lineAt gives the one that starts there. With m_beforeFold set, the earlier line is
    // taken, so a caret sent to the end of a folded line stays on it. The lineInParagraph check
    // keeps the first line of a paragraph, whose start is preceded by a break and not a fold.
    const Line line = m_lines.lineAt(m_position);
    if (m_beforeFold && line.start == m_position && line.lineInParagraph > 0)
        return *m_lines.lineBefore(line);
    return line;
}

qsizetype MemoView::caretLineStart()
{
    return caretLine().start;
}

// The index of the top display line among all the display lines: the index of its paragraph's
// first line as the index now counts it, plus the line's place within the paragraph.
qint64 MemoView::topLine() const
{
    // Laying a paragraph out only fills the index's caches.
    auto *self = const_cast<MemoView *>(this);
    const TextStore &text = m_document.text();
    const qsizetype paragraph = text.paragraphOf(m_topPosition);
    return self->m_layout.firstLineAsItStands(paragraph)
           + self->m_layout.lineInParagraph(paragraph, m_topPosition - text.paragraphStart(paragraph));
}

int MemoView::linesPerPage() const
{
    // Only one margin is subtracted. With a height of 100, a margin of 4 and 16-pixel lines: 96 /
    // 16 = 6 lines.
    return std::max(1, (viewport()->height() - margin()) / lineHeight());
}

void MemoView::setTopPosition(qsizetype position)
{
    // Always the start of a display line, so rows are counted from a line boundary.
    m_topPosition = m_lines.lineAt(position).start;
    updateScrollBars();
    viewport()->update();
}

void MemoView::scrollToPositionAtTop(qsizetype position)
{
    setTopPosition(position);
}

void MemoView::updateScrollBars()
{
    // Setting the range or value below can call scrollContentsBy; the flag keeps it from
    // recomputing m_topPosition from a value that was itself taken from m_topPosition.
    m_syncingScrollBars = true;
    QScrollBar *v = verticalScrollBar();
    const int page = linesPerPage();
    const qint64 lines = m_layout.lineCountAsItStands();
    // The last page is full: 100 lines with 6 per page give a range of 0 to 94. The range is
    // clamped to what an int holds.
    v->setRange(0, int(std::clamp<qint64>(lines - page, 0, INT_MAX)));
    v->setPageStep(page);
    // Past INT_MAX lines the bar stops at its maximum value.
    v->setValue(int(std::min<qint64>(topLine(), INT_MAX)));
    QScrollBar *h = horizontalScrollBar();
    if (m_wordWrap) {
        h->setRange(0, 0);
    } else {
        // The caret's x is included so that a caret on a line wider than the index has recorded
        // can still be scrolled to.
        const qreal widest = std::max(m_layout.widestLine(), m_lines.xOf(m_lines.lineAt(m_position), m_position));
        // The text's width plus both margins and one more pixel for a caret at the right end.
        const int content = int(std::min<qreal>(std::ceil(widest) + 2 * margin() + 1, INT_MAX));
        // The bar covers only the part that does not fit, e.g. 900 pixels of content in a
        // 600-pixel viewport give a range of 0 to 300.
        h->setRange(0, std::max(0, content - viewport()->width()));
        h->setPageStep(viewport()->width());
    }
    m_syncingScrollBars = false;
}

// dx is not needed: painting and hit-testing read the horizontal bar's value directly. A vertical
// move by the user becomes a new top offset, found by taking the bar's line number to a paragraph
// and a line within it, then that line's start offset.
void MemoView::scrollContentsBy(int dx, int dy)
{
    Q_UNUSED(dx);
    if (dy != 0 && !m_syncingScrollBars) {
        const LineCounts::Place place = m_layout.placeOfLine(verticalScrollBar()->value());
        const auto starts = m_layout.lineStarts(place.paragraph);
        m_topPosition = m_document.text().paragraphStart(place.paragraph) + (*starts)[size_t(place.lineInParagraph)];
    }
    viewport()->update();
    updateMicroFocus();
}

void MemoView::ensureCaretVisible()
{
    const Line caret = caretLine();
    const int page = linesPerPage();
    // Above the top line: the caret's line becomes the top.
    if (caret.start < m_topPosition) {
        setTopPosition(caret.start);
    } else {
        // How far below the top line the caret's line is, up to a page.
        Line line = m_lines.lineAt(m_topPosition);
        int below = 0;
        while (line.start < caret.start && below < page) {
            const std::optional<Line> next = m_lines.lineAfter(line);
            if (!next)
                break;
            line = *next;
            ++below;
        }
        // The walk stops after a page, so its cost does not grow with the caret's distance. When
        // the caret is a page or more below, the top goes page − 1 lines above the caret, leaving
        // the caret's line as the last row: with 6 lines per page, the top moves to 5 lines above
        // the caret.
        if (below >= page) {
            Line top = caret;
            for (int i = 1; i < page; ++i) {
                const std::optional<Line> before = m_lines.lineBefore(top);
                if (!before)
                    break;
                top = *before;
            }
            setTopPosition(top.start);
        }
    }
    if (!m_wordWrap) {
        QScrollBar *h = horizontalScrollBar();
        const qreal x = m_lines.xOf(caret, m_position);
        // Two pixels are held back so the one-pixel caret stays inside the viewport at its right
        // edge.
        const int visible = viewport()->width() - 2 * margin() - 2;
        if (x < h->value())
            h->setValue(int(x));
        else if (x > h->value() + visible)
            h->setValue(int(std::ceil(x)) - visible);
    }
}

std::optional<MemoView::Line> MemoView::lineAtPoint(QPoint point)
{
    // Integer division truncates toward zero, so a point just above the first row would count as
    // row 0; the correction puts it on row −1. For example, y = 2 with a margin of 4 and 16-pixel
    // lines gives 0 − 1 = −1.
    const int row = (point.y() - margin()) / lineHeight() - (point.y() < margin() ? 1 : 0);
    Line line = m_lines.lineAt(m_topPosition);
    if (row < 0) {
        for (int i = 0; i < -row; ++i) {
            const std::optional<Line> before = m_lines.lineBefore(line);
            // No such line: the point is above the first line or below the last.
            if (!before)
                return std::nullopt;
            line = *before;
        }
    } else {
        for (int i = 0; i < row; ++i) {
            const std::optional<Line> next = m_lines.lineAfter(line);
            if (!next)
                return std::nullopt;
            line = *next;
        }
    }
    return line;
}

qsizetype MemoView::positionAt(QPoint point, bool *beforeFold)
{
    if (beforeFold)
        *beforeFold = false;
    const std::optional<Line> line = lineAtPoint(point);
    // Above all the text counts as its start; below it counts as its end.
    if (!line)
        return point.y() < margin() ? 0 : m_document.size();
    // Into the text's own coordinates: the horizontal scroll offset is added back.
    const qreal x = point.x() - margin() + horizontalScrollBar()->value();
    return m_lines.positionAtX(*line, x, beforeFold);
}

// Unlike positionAt, which returns the nearest boundary between characters, this returns the
// character the point lies on. For a click on the right half of "b" in "ab", nearest is 2; x is
// left of xOf(2), so the result is characterBefore(2), which is 1.
qsizetype MemoView::characterAt(QPoint point)
{
    const std::optional<Line> line = lineAtPoint(point);
    if (!line)
        return point.y() < margin() ? 0 : m_document.size();
    const qreal x = point.x() - margin() + horizontalScrollBar()->value();
    const qsizetype nearest = m_lines.positionAtX(*line, x);
    // The right half of a character is still that character; past the end
    // of a line that folds lies its last character, not the next line's first.
    if (nearest > line->start && (x < m_lines.xOf(*line, nearest) || (nearest == line->end() && !line->lastOfParagraph)))
        return std::max(line->start, characterBefore(nearest));
    return nearest;
}

// Read-only in effect: the const_cast only lets the line lookups fill their caches.
QRect MemoView::caretRect() const
{
    auto *self = const_cast<MemoView *>(this);
    const Line caret = self->caretLine();
    qreal x = self->m_lines.xOf(caret, m_position);
    // During composition the caret sits inside the preedit text, so the line is laid out with the
    // composition and measured there; laid.from is the offset the laid text starts at.
    if (!m_preedit.isEmpty()) {
        const LineLayouts::Composition composing = composition();
        const Laid laid = self->m_lines.layOut(caret, shown(), &composing);
        x = laid.x + laid.layout->lineAt(0).cursorToX(int(m_position - laid.from) + m_preeditCursor);
    }
    const int left = int(std::floor(x)) + margin() - horizontalScrollBar()->value();
    // One pixel wide and a line high. Its row comes from rowOf, so a caret above the top line gets
    // row −1 and a rectangle above the viewport.
    return QRect(left, self->rowOf(caret) * lineHeight() + margin(), 1, lineHeight());
}

QRect MemoView::rectOf(qsizetype position)
{
    const Line line = m_lines.lineAt(position);
    const qreal x = m_lines.xOf(line, position);
    // The width runs to the next character's start; at the end of a line there is none, so the
    // rectangle is one pixel wide.
    const qreal next = position < line.end() ? m_lines.xOf(line, characterAfter(position)) : x + 1;
    const int left = int(std::floor(x)) + margin() - horizontalScrollBar()->value();
    return QRect(left, rowOf(line) * lineHeight() + margin(), std::max(1, int(std::ceil(next - x))), lineHeight());
}

int MemoView::rowOf(qsizetype position)
{
    return rowOf(m_lines.lineAt(position));
}

// Row −1 means above the view. The walk stops two lines past a page, so any row above
// linesPerPage() only means below the view, not the exact distance.
int MemoView::rowOf(const Line &target)
{
    if (target.start < m_topPosition)
        return -1;
    Line line = m_lines.lineAt(m_topPosition);
    int row = 0;
    const int page = linesPerPage() + 2;
    while (line.start < target.start && row <= page) {
        const std::optional<Line> next = m_lines.lineAfter(line);
        if (!next)
            break;
        line = *next;
        ++row;
    }
    return row;
}

// --- painting ---------------------------------------------------------------------

void MemoView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    LinePainter lines(painter, palette(), viewport()->rect(), lineHeight());
    const qreal left = margin() - horizontalScrollBar()->value();
    // A selection is drawn only while the view has focus; focusOutEvent keeps it selected.
    const bool showSelection = hasSelection() && hasFocus();
    const bool showCaret = m_caretShown && hasFocus() && !isReadOnly();
    const LineLayouts::Composition composing = composition();

    const qsizetype caretLineStart = caretLine().start;
    std::optional<Line> line = m_lines.lineAt(m_topPosition);
    // Rows are walked from the top line until the bottom of the exposed rectangle or the last
    // line.
    for (int y = margin(); line && y < event->rect().bottom() + 1; y += lineHeight(), line = m_lines.lineAfter(*line)) {
        // Rows above the exposed rectangle are passed over without being laid out, though each
        // still costs a step to the next line.
        if (y + lineHeight() < event->rect().top())
            continue;
        // Compared by line start, so an offset at a fold is drawn on the line caretLine chose.
        const bool caretHere = line->start == caretLineStart;
        LinePainter::Row row;
        row.top = y;
        row.left = left;
        row.composition = caretHere && !m_preedit.isEmpty() ? &composing : nullptr;
        const Laid laid = m_lines.layOut(*line, shown(), row.composition);
        if (showSelection) {
            // The selection is clipped to this line's span.
            row.selectionStart = std::max(selectionStart(), line->start);
            row.selectionEnd = std::min(selectionEnd(), line->end());
        }
        if (showCaret && caretHere)
            row.carets.push_back(m_lines.xIn(*line, laid, m_position, m_preedit.isEmpty() ? 0 : m_preeditCursor));
        // The drop marker at an offset where a paragraph folds is drawn once, at the start of the
        // next line, except on the paragraph's last line, where the end is its only place.
        if (m_dropPosition >= line->start && m_dropPosition <= line->end()
            && (m_dropPosition < line->end() || line->lastOfParagraph))
            row.carets.push_back(m_lines.xIn(*line, laid, m_dropPosition));
        lines.paint(laid, row);
    }
}

// --- following the document ---------------------------------------------------------

void MemoView::documentChanged(qsizetype position, qsizetype removed, qsizetype inserted)
{
    // Offsets after the changed range move by the change in length, offsets inside it collapse to
    // its start, and offsets before it stay. With 5 characters removed at 10 and 2 inserted: 20
    // becomes 17, 12 becomes 10, and 5 stays 5.
    const auto shifted = [&](qsizetype p) {
        if (p >= position + removed)
            return p + inserted - removed;
        return std::min(p, position);
    };
    // During the view's own edit the caret goes where replaceSelectionByUser worked out; shifting
    // would have collapsed it to the start of the replaced range.
    if (m_caretAfterOwnEdit >= 0) {
        m_anchor = m_position = m_caretAfterOwnEdit;
    } else {
        m_anchor = shifted(m_anchor);
        m_position = shifted(m_position);
    }
    // The layouts forget what follows the change before the lineAt call below asks about it.
    m_lines.textChanged(position);
    if (m_dropPosition >= 0)
        m_dropPosition = shifted(m_dropPosition);
    // The view keeps its place: the top line is the one its text is on.
    m_topPosition = m_lines.lineAt(shifted(m_topPosition)).start;
    updateScrollBars();
    viewport()->update();
    updateMicroFocus();
}

// --- caret and selection -----------------------------------------------------------

QString MemoView::selectedText() const
{
    // The characters as stored, breaks as CR LF; copy and drags turn them into desktop breaks.
    return m_document.text().mid(selectionStart(), selectionEnd() - selectionStart());
}

void MemoView::setSelection(qsizetype anchor, qsizetype position, Scroll scroll)
{
    placeCaret(anchor, position, false, scroll);
}

// Every path that moves the caret without editing runs through here. Both ends are clamped to the
// text, and an offset between a CR and its LF is moved before the CR. caretMoved is emitted only
// when an end or the fold choice actually changed.
void MemoView::placeCaret(qsizetype anchor, qsizetype position, bool beforeFold, Scroll scroll)
{
    const TextStore &text = m_document.text();
    const auto valid = [&text](qsizetype p) {
        p = std::clamp<qsizetype>(p, 0, text.size());
        // Never inside a break: the end of the line instead.
        return text.splitsCrLf(p) ? p - 1 : p;
    };
    const qsizetype newAnchor = valid(anchor);
    const qsizetype newPosition = valid(position);
    const bool moved = newAnchor != m_anchor || newPosition != m_position || beforeFold != m_beforeFold;
    m_anchor = newAnchor;
    m_position = newPosition;
    m_beforeFold = beforeFold;
    // Any placement, even one that moves nothing, ends the document's current step run.
    // replaceSelectionByUser sets the caret fields directly and so does not end it.
    m_document.endStepRun();
    if (scroll == Scroll::ToCaret)
        ensureCaretVisible();
    restartBlink();
    viewport()->update();
    updateMicroFocus();
    if (moved)
        emit caretMoved();
}

void MemoView::selectAll()
{
    // A select-all is also offered as the desktop's primary selection.
    setSelection(0, m_document.size());
    setPrimarySelection();
}

void MemoView::moveCaret(qsizetype position, bool extend, bool keepGoalX, bool beforeFold)
{
    // Vertical moves pass keepGoalX, so a run of Up and Down presses keeps aiming at the column
    // where it began.
    if (!keepGoalX)
        m_goalX = -1;
    placeCaret(extend ? m_anchor : position, position, beforeFold, Scroll::ToCaret);
    // Only a move that extends the selection publishes it as the primary selection.
    if (extend)
        setPrimarySelection();
}

void MemoView::setPrimarySelection()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Only where the desktop has a primary selection (X11); without a selection there is nothing
    // to offer.
    if (!hasSelection() || !clipboard->supportsSelection())
        return;
    // The clipboard takes ownership of the mime data; the characters are produced only when
    // another program asks.
    clipboard->setMimeData(new SelectionData(m_document.text(), selectionStart(), selectionEnd() - selectionStart()),
                           QClipboard::Selection);
}

qsizetype MemoView::characterBefore(qsizetype position) const
{
    return textboundaries::characterBefore(m_document.text(), position);
}

qsizetype MemoView::characterAfter(qsizetype position) const
{
    return textboundaries::characterAfter(m_document.text(), position);
}

qsizetype MemoView::wordAfter(qsizetype position) const
{
    const TextStore &text = m_document.text();
    const qsizetype paragraph = text.paragraphOf(position);
    const qsizetype start = text.paragraphStart(paragraph);
    const qsizetype length = text.paragraphLength(paragraph);
    // At a paragraph's end the next stop is past its line break.
    if (position >= start + length)
        return characterAfter(position);   // over the line break
    // Only a stretch of a long paragraph around the position is read.
    const qsizetype from = std::max(start, position - kSurroundingText);
    const qsizetype to = std::min(start + length, position + kSurroundingText);
    const QString stretch = text.mid(from, to - from);
    return from + wordruns::nextWordStart(stretch, position - from);
}

// Mirrors wordAfter: at a paragraph's start the step goes back over the preceding line break;
// otherwise the previous word start is found in the same window of the paragraph.
qsizetype MemoView::wordBefore(qsizetype position) const
{
    const TextStore &text = m_document.text();
    const qsizetype paragraph = text.paragraphOf(position);
    const qsizetype start = text.paragraphStart(paragraph);
    if (position <= start)
        return characterBefore(position);   // over the line break
    const qsizetype from = std::max(start, position - kSurroundingText);
    const qsizetype to = std::min(start + text.paragraphLength(paragraph), position + kSurroundingText);
    const QString stretch = text.mid(from, to - from);
    return from + wordruns::previousWordStart(stretch, position - from);
}

// The word's bounds are kept as the unit that extendDragSelection keeps selected while a
// double-click drag goes on.
void MemoView::selectWordAt(qsizetype position)
{
    const TextStore &text = m_document.text();
    const qsizetype paragraph = text.paragraphOf(position);
    const qsizetype start = text.paragraphStart(paragraph);
    const qsizetype from = std::max(start, position - kSurroundingText);
    const qsizetype to = std::min(start + text.paragraphLength(paragraph), position + kSurroundingText);
    const wordruns::Run run = wordruns::runAt(text.mid(from, to - from), position - from);
    m_wordAnchorStart = from + run.start;
    m_wordAnchorEnd = from + run.end;
    setSelection(m_wordAnchorStart, m_wordAnchorEnd, Scroll::Keep);
}

void MemoView::selectParagraphAt(qsizetype position)
{
    const TextStore &text = m_document.text();
    const qsizetype paragraph = text.paragraphOf(position);
    const qsizetype start = text.paragraphStart(paragraph);
    // The paragraph with its line break, as a triple-click takes it.
    const qsizetype end = paragraph + 1 < text.paragraphCount() ? text.paragraphStart(paragraph + 1) : text.size();
    // Kept for a triple-click drag, as selectWordAt keeps a word's bounds.
    m_wordAnchorStart = start;
    m_wordAnchorEnd = end;
    setSelection(start, end, Scroll::Keep);
}

// --- edits the user makes -------------------------------------------------------------

void MemoView::replaceSelectionByUser(const QString &text, MemoDocument::Origin origin)
{
    // Replaces the selection (or inserts at the caret) and leaves the caret after the new text.
    // While the replace runs, m_caretAfterOwnEdit tells documentChanged where the caret goes; it
    // is reset to −1 afterwards so other changes shift the caret as usual.
    const qsizetype start = selectionStart();
    const qsizetype caret = start + text.size();
    m_caretAfterOwnEdit = caret;
    const bool replaced = m_document.replace(start, selectionEnd() - start, text, origin);
    m_caretAfterOwnEdit = -1;
    // When the document refuses the change, the caret and the goal column stay as they were.
    if (!replaced)
        return;
    m_goalX = -1;
    // The change of the caret is part of the change: the undo step goes on.
    m_anchor = m_position = caret;
    m_beforeFold = false;
    ensureCaretVisible();
    restartBlink();
    updateMicroFocus();
    emit caretMoved();
}

void MemoView::insertTyped(const QString &text)
{
    if (isReadOnly())
        return;
    replaceSelectionByUser(text, MemoDocument::Origin::Typed);
}

// Without a selection, the range to delete is formed by moving the anchor and keeping the caret,
// then replaced by nothing. For example, Backspace at 7, with the character before it starting at
// 6, sets the anchor to 6 and removes 6 to 7.
void MemoView::deleteBackward(bool word)
{
    if (isReadOnly())
        return;
    if (!hasSelection()) {
        // Backspace may take a mark or a selector alone; a character otherwise.
        const qsizetype from = word ? wordBefore(m_position) : textboundaries::backspaceStart(m_document.text(), m_position);
        // At the start of the text there is nothing before the caret, and nothing is done.
        if (from == m_position)
            return;
        m_anchor = from;
    }
    replaceSelectionByUser(QString(), MemoDocument::Origin::Typed);
}

void MemoView::deleteForward(bool word)
{
    if (isReadOnly())
        return;
    if (!hasSelection()) {
        // Mirrors deleteBackward, except that a single character is measured with characterAfter.
        const qsizetype to = word ? wordAfter(m_position) : characterAfter(m_position);
        if (to == m_position)
            return;
        m_anchor = to;
    }
    replaceSelectionByUser(QString(), MemoDocument::Origin::Typed);
}

void MemoView::copy() const
{
    if (!hasSelection())
        return;
    // The clipboard gets desktop line breaks.
    QGuiApplication::clipboard()->setText(textbreaks::toDesktop(selectedText()));
}

void MemoView::cut()
{
    if (!hasSelection())
        return;
    // A read-only memo still copies on Cut; it just keeps the text.
    copy();
    if (!isReadOnly())
        replaceSelectionByUser(QString());
}

void MemoView::paste()
{
    paste(QGuiApplication::clipboard()->text());
}

void MemoView::paste(const QString &text)
{
    if (text.isEmpty() || isReadOnly())
        return;
    // Desktop breaks are turned into the memo's before insertion, as for typing.
    replaceSelectionByUser(textbreaks::fromDesktop(text));
}

void MemoView::undo()
{
    const std::optional<MemoDocument::Range> restored = m_document.undo();
    if (!restored)
        return;
    // The restored range ends up selected, with the caret at its start.
    setSelection(restored->start + restored->length, restored->start);
}

// --- keys -----------------------------------------------------------------------------

bool MemoView::event(QEvent *event)
{
    switch (event->type()) {
    // Accepting a ShortcutOverride makes Qt deliver the key to this widget as a KeyPress, so it
    // does not fire a window shortcut bound to the same keys.
    case QEvent::ShortcutOverride: {
        // Keys the memo uses itself are not taken for shortcuts of the
        // window (the main menu's own shortcuts are let through by the
        // window's guard before this).
        auto *key = static_cast<QKeyEvent *>(event);
        const bool typed = isPrintable(key->text()) && typesText(key->modifiers());
        if (typed || key == QKeySequence::Copy || key == QKeySequence::Cut || key == QKeySequence::Paste
            || key == QKeySequence::Undo || key == QKeySequence::Redo || key == QKeySequence::SelectAll
            || key == QKeySequence::Delete || key == QKeySequence::DeleteStartOfWord
            || key == QKeySequence::DeleteEndOfWord || key->key() == Qt::Key_Backspace
            || key->key() == Qt::Key_Home || key->key() == Qt::Key_End || key->key() == Qt::Key_Left
            || key->key() == Qt::Key_Right || key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        // Tab is the memo's, not a move of the focus.
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // Handled before QAbstractScrollArea::event, which would otherwise use Tab and Backtab
            // to move the focus.
            keyPressEvent(key);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QAbstractScrollArea::event(event);
}

bool MemoView::handleNavigation(QKeyEvent *event)
{
    const auto is = [event](QKeySequence::StandardKey key) { return event->matches(key); };
    const qsizetype position = m_position;
    bool extend = false;
    // True when either sequence matches; a match on the selecting one also sets extend.
    const auto matched = [&](QKeySequence::StandardKey move, QKeySequence::StandardKey select) {
        if (is(move))
            return true;
        if (is(select)) {
            extend = true;
            return true;
        }
        return false;
    };

    if (matched(QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar)) {
        // Right with a selection but without Shift collapses it to its end, not one character past
        // the caret; Left collapses to its start.
        moveCaret(hasSelection() && !extend ? selectionEnd() : characterAfter(position), extend);
    } else if (matched(QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar)) {
        moveCaret(hasSelection() && !extend ? selectionStart() : characterBefore(position), extend);
    } else if (matched(QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord)) {
        moveCaret(wordAfter(position), extend);
    } else if (matched(QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord)) {
        moveCaret(wordBefore(position), extend);
    } else if (matched(QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine)) {
        moveCaret(caretLine().start, extend);
    } else if (matched(QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine)) {
        // At the end of a line that folds, the caret stays on that line.
        const Line line = caretLine();
        // beforeFold is set when the line folds, so the caret stays at the end of this line
        // instead of the start of the next.
        moveCaret(line.end(), extend, false, !line.lastOfParagraph);
    } else if (matched(QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument)) {
        moveCaret(0, extend);
    } else if (matched(QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument)) {
        moveCaret(m_document.size(), extend);
    } else if (matched(QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine)
               || matched(QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine)
               || matched(QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage)
               || matched(QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage)) {
        // The combined condition does not say which of the four matched, so direction and size are
        // worked out again.
        const bool down = is(QKeySequence::MoveToNextLine) || is(QKeySequence::SelectNextLine)
                          || is(QKeySequence::MoveToNextPage) || is(QKeySequence::SelectNextPage);
        const bool page = is(QKeySequence::MoveToNextPage) || is(QKeySequence::SelectNextPage)
                          || is(QKeySequence::MoveToPreviousPage) || is(QKeySequence::SelectPreviousPage);
        Line line = caretLine();
        // The goal column is taken only on the first vertical move of a run; moveCaret with
        // keepGoalX keeps it.
        if (m_goalX < 0)
            m_goalX = m_lines.xOf(line, position);
        const int steps = page ? linesPerPage() : 1;
        int moved = 0;
        for (; moved < steps; ++moved) {
            const std::optional<Line> next = down ? m_lines.lineAfter(line) : m_lines.lineBefore(line);
            if (!next)
                break;
            line = *next;
        }
        // Page Down on the last line goes to the end of the text, and Page Up on the first line to
        // its start. An Up or Down that cannot move does nothing.
        if (moved == 0 && page) {
            moveCaret(down ? m_document.size() : 0, extend, true);
        } else if (moved > 0) {
            bool beforeFold = false;
            const qsizetype target = m_lines.positionAtX(line, m_goalX, &beforeFold);
            moveCaret(target, extend, true, beforeFold);
        }
        // The top line moves by as many lines as the caret did, so the caret keeps its row on
        // screen; ensureCaretVisible covers the case where the top could not move that far.
        if (page && moved > 0) {
            // The view goes with the caret, a page at a time.
            Line top = m_lines.lineAt(m_topPosition);
            for (int i = 0; i < moved; ++i) {
                const std::optional<Line> next = down ? m_lines.lineAfter(top) : m_lines.lineBefore(top);
                if (!next)
                    break;
                top = *next;
            }
            setTopPosition(top.start);
            ensureCaretVisible();
        }
    } else {
        return false;
    }
    return true;
}

void MemoView::keyPressEvent(QKeyEvent *event)
{
    // Caret moves come first, before any editing key is tried.
    if (handleNavigation(event))
        return;
    if (event == QKeySequence::Copy) {
        copy();
    } else if (event == QKeySequence::Cut) {
        cut();
    } else if (event == QKeySequence::Paste) {
        paste();
    } else if (event == QKeySequence::Undo) {
        undo();
    } else if (event == QKeySequence::Redo) {
        if (m_document.canRedo())
            undo();
    } else if (event == QKeySequence::SelectAll) {
        selectAll();
    } else if (event == QKeySequence::DeleteStartOfWord) {
        deleteBackward(true);
    } else if (event == QKeySequence::DeleteEndOfWord) {
        deleteForward(true);
    } else if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier)) {
        deleteBackward(false);
    } else if (event == QKeySequence::Delete) {
        deleteForward(false);
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
               || event->text() == QChar(QChar::LineSeparator) || event->text() == QChar(QChar::ParagraphSeparator)) {
        // Every Enter is a line break, whatever the modifiers; so is a key
        // whose text is a separator (a keyboard layout may have one).
        insertTyped(textbreaks::kCrLf.toString());
    } else if (event->key() == Qt::Key_Tab && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // Ctrl+Tab and Alt+Tab are left to the ignore branch below.
        insertTyped(QStringLiteral("\t"));
    } else if (event->key() == Qt::Key_Backtab) {
        // Taken, so that Shift+Tab does not move the focus either.
    } else if (isPrintable(event->text()) && typesText(event->modifiers())) {
        insertTyped(event->text());
    } else {
        // An unhandled key is ignored, so it goes on to the parent widgets.
        event->ignore();
        return;
    }
    event->accept();
}

void MemoView::keyReleaseEvent(QKeyEvent *event)
{
    QAbstractScrollArea::keyReleaseEvent(event);
    // Emitted after the base class has handled the release.
    emit keyReleased();
}

// --- input methods ----------------------------------------------------------------------

void MemoView::inputMethodEvent(QInputMethodEvent *event)
{
    if (isReadOnly()) {
        event->ignore();
        return;
    }
    // A commit string's desktop line breaks become the memo's.
    const QString commit = textbreaks::fromDesktop(event->commitString());
    if (!commit.isEmpty() || event->replacementLength() > 0) {
        // The replacement range is relative to the caret and is clamped to the text: with the
        // caret at 10, a start of −3 and a length of 3 give 7 to 10. With a selection, the
        // selection is replaced instead.
        if (event->replacementLength() > 0 && !hasSelection()) {
            const qsizetype from = std::clamp<qsizetype>(m_position + event->replacementStart(), 0, m_document.size());
            const qsizetype to = std::min<qsizetype>(from + event->replacementLength(), m_document.size());
            m_anchor = from;
            m_position = to;
        }
        // Typed through the input method.
        replaceSelectionByUser(commit, MemoDocument::Origin::Typed);
    }
    m_preedit = event->preeditString();
    m_preeditFormats.clear();
    // Until a Cursor attribute says otherwise, the preedit cursor is at the end of the preedit
    // text.
    m_preeditCursor = int(m_preedit.size());
    for (const QInputMethodEvent::Attribute &attribute : event->attributes()) {
        switch (attribute.type) {
        case QInputMethodEvent::TextFormat: {
            const QTextCharFormat format = qvariant_cast<QTextFormat>(attribute.value).toCharFormat();
            if (format.isValid())
                m_preeditFormats.append({attribute.start, attribute.length, format});
            break;
        }
        case QInputMethodEvent::Cursor:
            m_preeditCursor = attribute.start;
            break;
        case QInputMethodEvent::Selection:
            // A selection from the input method applies only when nothing is being composed.
            if (m_preedit.isEmpty())
                setSelection(attribute.start, attribute.start + attribute.length);
            break;
        default:
            break;
        }
    }
    // A composition the input method gave no format for is underlined as a whole, so it still
    // stands out from committed text.
    if (!m_preedit.isEmpty() && m_preeditFormats.isEmpty()) {
        QTextCharFormat underlined;
        underlined.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        m_preeditFormats.append({0, int(m_preedit.size()), underlined});
    }
    ensureCaretVisible();
    viewport()->update();
    updateMicroFocus();
    event->accept();
}

QVariant MemoView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    return inputMethodQuery(query, QVariant());
}

// Everything reported is confined to the caret's paragraph and, in a long one, to about
// kSurroundingText characters on each side of the caret; positions are reported relative to the
// start of that stretch.
QVariant MemoView::inputMethodQuery(Qt::InputMethodQuery query, QVariant argument) const
{
    const TextStore &text = m_document.text();
    // What the input method is told of is the caret's paragraph, or a
    // stretch of it around the caret.
    const qsizetype paragraph = text.paragraphOf(m_position);
    const qsizetype paragraphStart = text.paragraphStart(paragraph);
    const qsizetype paragraphEnd = paragraphStart + text.paragraphLength(paragraph);
    // A stretch cut from a long paragraph holds whole characters: it starts
    // at the first that begins at or after `at`, and ends before the one
    // `at` lies in.
    const auto startAt = [&](qsizetype at) {
        if (at <= paragraphStart)
            return paragraphStart;
        const qsizetype start = textboundaries::characterStart(text, at);
        // Where at falls inside a character, the stretch starts at the next character, but never
        // after the caret.
        return start == at ? at : std::min(m_position, textboundaries::characterAfter(text, start));
    };
    const auto endAt = [&](qsizetype at) {
        // Past the paragraph's end the stretch ends there; otherwise it ends at the start of the
        // character holding at, but never before the caret.
        return at >= paragraphEnd ? paragraphEnd : std::max(m_position, textboundaries::characterStart(text, at));
    };
    const qsizetype from = startAt(m_position - kSurroundingText);
    const qsizetype to = endAt(m_position + kSurroundingText);
    // Clamped, so an anchor outside the stretch is reported at its nearer edge.
    const auto relative = [from, to](qsizetype p) { return int(std::clamp(p, from, to) - from); };
    switch (query) {
    case Qt::ImEnabled:
        return !isReadOnly();
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    case Qt::ImCursorRectangle:
        return caretRect().translated(viewport()->pos());
    case Qt::ImAnchorRectangle:
        // The anchor is given the caret's own rectangle.
        return caretRect().translated(viewport()->pos());
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return relative(m_position);
    case Qt::ImAnchorPosition:
        return relative(m_anchor);
    case Qt::ImAbsolutePosition:
        return qlonglong(text.desktopOffset(m_position));   // a break counts one, as the desktop counts it
    case Qt::ImSurroundingText:
        return text.mid(from, to - from);
    case Qt::ImCurrentSelection:
        return textbreaks::toDesktop(text.mid(
            selectionStart(),
            (selectionEnd() - selectionStart() <= kSurroundingText
                 ? selectionEnd()
                 : std::max(selectionStart(), textboundaries::characterStart(text, selectionStart() + kSurroundingText)))
                - selectionStart()));
    case Qt::ImMaximumTextLength:
        // An empty QVariant: no length limit is reported.
        return QVariant();
    case Qt::ImTextBeforeCursor: {
        // A requested count is capped at kSurroundingText, and the cut is moved to a character
        // boundary as for the stretch.
        const qsizetype count = argument.isValid() ? argument.toInt() : kSurroundingText;
        const qsizetype start = startAt(m_position - std::min(count, kSurroundingText));
        return text.mid(start, m_position - start);
    }
    case Qt::ImTextAfterCursor: {
        const qsizetype count = argument.isValid() ? argument.toInt() : kSurroundingText;
        return text.mid(m_position, endAt(m_position + std::min(count, kSurroundingText)) - m_position);
    }
    case Qt::ImReadOnly:
        return isReadOnly();
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// --- the mouse --------------------------------------------------------------------------

void MemoView::mousePressEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    bool beforeFold = false;
    const qsizetype at = positionAt(point, &beforeFold);
    if (event->button() == Qt::LeftButton) {
        m_goalX = -1;
        m_pressPoint = point;
        // A press soon after a double click, and within the drag distance of it, is the third
        // click: the timer runs for one double-click interval after the double click.
        if (m_tripleClickTimer.isActive()
            && (point - m_doubleClickPoint).manhattanLength() < QApplication::startDragDistance()) {
            m_tripleClickTimer.stop();
            selectParagraphAt(at);
            m_drag = Drag::SelectingParagraphs;
        } else if (event->modifiers() & Qt::ShiftModifier) {
            placeCaret(m_anchor, at, beforeFold, Scroll::ToCaret);
            m_drag = Drag::Selecting;
        } else if (hasSelection() && at >= selectionStart() && at < selectionEnd()) {
            m_drag = Drag::MaybeDragging;
        } else {
            placeCaret(at, at, beforeFold, Scroll::ToCaret);
            m_drag = Drag::Selecting;
        }
    } else if (event->button() == Qt::MiddleButton) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        // The middle button pastes the primary selection at the point, only where the desktop has
        // one and the memo is writable.
        const QString primary = clipboard->supportsSelection() ? clipboard->text(QClipboard::Selection) : QString();
        if (!primary.isEmpty() && !isReadOnly()) {
            setSelection(at, at);
            replaceSelectionByUser(textbreaks::fromDesktop(primary));
        }
    }
    event->accept();
}

// While selecting character by character the caret follows the point. By words or paragraphs, the
// unit under the point is joined with the unit first pressed on: when it starts before that unit,
// the selection is anchored at the pressed unit's end. For example, after a double click on "bar"
// (4 to 7) in "foo bar baz", dragging onto "foo" selects 7 back to 0.
void MemoView::extendDragSelection(QPoint point)
{
    bool beforeFold = false;
    const qsizetype at = positionAt(point, &beforeFold);
    if (m_drag == Drag::Selecting) {
        placeCaret(m_anchor, at, beforeFold, Scroll::ToCaret);
        return;
    }
    // By words, or by paragraphs: the one pressed on stays selected.
    const TextStore &text = m_document.text();
    qsizetype start = at;
    qsizetype end = at;
    if (m_drag == Drag::SelectingWords) {
        const qsizetype paragraph = text.paragraphOf(at);
        const qsizetype paragraphStart = text.paragraphStart(paragraph);
        const qsizetype from = std::max(paragraphStart, at - kSurroundingText);
        const qsizetype to = std::min(paragraphStart + text.paragraphLength(paragraph), at + kSurroundingText);
        const wordruns::Run run = wordruns::runAt(text.mid(from, to - from), at - from);
        start = from + run.start;
        end = from + run.end;
    } else {
        const qsizetype paragraph = text.paragraphOf(at);
        start = text.paragraphStart(paragraph);
        end = paragraph + 1 < text.paragraphCount() ? text.paragraphStart(paragraph + 1) : text.size();
    }
    if (start < m_wordAnchorStart)
        setSelection(m_wordAnchorEnd, start);
    else
        setSelection(m_wordAnchorStart, std::max(end, m_wordAnchorEnd));
}

void MemoView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (event->buttons() & Qt::LeftButton) {
        if (m_drag == Drag::MaybeDragging) {
            if ((point - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
                // Cleared first, so moves during and after the drag start nothing.
                m_drag = Drag::None;
                auto *drag = new QDrag(this);
                drag->setMimeData(mimeDataOfSelection());
                const Qt::DropActions actions = isReadOnly() ? Qt::CopyAction : Qt::CopyAction | Qt::MoveAction;
                // exec returns only when the drag is over.
                const Qt::DropAction done = drag->exec(actions, Qt::MoveAction);
                // A move to another program: the text goes from here. A move
                // within the memo was made by the drop itself.
                if (done == Qt::MoveAction && drag->target() != viewport() && drag->target() != this)
                    replaceSelectionByUser(QString());
            }
        } else if (m_drag != Drag::None) {
            extendDragSelection(point);
            // Outside the view, the view scrolls the selection on.
            m_autoScrollPoint = point;
            // Inside the viewport the selection follows the mouse directly; outside it, the timer
            // keeps scrolling and extending every 50 ms.
            if (viewport()->rect().contains(point))
                m_autoScrollTimer.stop();
            else if (!m_autoScrollTimer.isActive())
                m_autoScrollTimer.start(50, this);
        }
    }
    // Emitted on every move, with or without a button, since the viewport tracks the mouse.
    emit mouseMoved();
    QAbstractScrollArea::mouseMoveEvent(event);
}

void MemoView::mouseReleaseEvent(QMouseEvent *event)
{
    m_autoScrollTimer.stop();
    if (event->button() == Qt::LeftButton) {
        if (m_drag == Drag::MaybeDragging) {
            // A press and release inside the selection without a drag is a click: the caret goes
            // there.
            const qsizetype at = positionAt(event->position().toPoint());
            setSelection(at, at);
        }
        m_drag = Drag::None;
        // After any left-button release, the selection, if there is one, becomes the primary
        // selection.
        setPrimarySelection();
    }
    emit mouseReleased();
    // Sent after mouseReleased, so listeners see the release before the menu opens.
    if (event->button() == Qt::RightButton)
        emit contextMenuWanted(event->globalPosition().toPoint());
    event->accept();
}

void MemoView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click of another button counts as a plain press.
    if (event->button() != Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    selectWordAt(positionAt(event->position().toPoint()));
    m_drag = Drag::SelectingWords;
    m_doubleClickPoint = event->position().toPoint();
    // Opens the window for a third click.
    m_tripleClickTimer.start(QApplication::doubleClickInterval(), this);
    event->accept();
}

void MemoView::contextMenuEvent(QContextMenuEvent *event)
{
    // A mouse-made request is answered on the button release, after the
    // release has been reported; the keyboard's menu key opens it at the caret.
    event->accept();
    if (event->reason() != QContextMenuEvent::Mouse)
        emit contextMenuWanted(viewport()->mapToGlobal(caretRect().bottomRight()));
}

// --- the caret's blink, the view's scrolling while selecting -----------------------------------

void MemoView::restartBlink()
{
    // The caret shows at once on any restart, so it is visible right after a move or a key.
    m_caretShown = true;
    // A flash time of 0 means no blinking: the caret stays on. Otherwise it toggles every half
    // period, e.g. every 500 ms for 1000.
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0 && !isReadOnly())
        m_blinkTimer.start(flash / 2, this);
    else
        m_blinkTimer.stop();
    repaintCaretLine();
}

void MemoView::repaintCaretLine()
{
    // The caret's row alone: a blink lays out one line, not every line in view.
    const QRect caret = caretRect();
    // A band the full width of the viewport, one line high.
    viewport()->update(QRect(0, caret.top(), viewport()->width(), caret.height()));
}

void MemoView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_blinkTimer.timerId()) {
        m_caretShown = !m_caretShown;
        repaintCaretLine();
    } else if (event->timerId() == m_autoScrollTimer.timerId()) {
        // Each tick scrolls one line vertically or one single step (20 pixels) horizontally toward
        // the point. Setting the vertical value also moves m_topPosition through scrollContentsBy,
        // so the selection below is extended against the new top line.
        QScrollBar *v = verticalScrollBar();
        if (m_autoScrollPoint.y() < 0)
            v->setValue(v->value() - 1);
        else if (m_autoScrollPoint.y() > viewport()->height())
            v->setValue(v->value() + 1);
        QScrollBar *h = horizontalScrollBar();
        if (m_autoScrollPoint.x() < 0)
            h->setValue(h->value() - h->singleStep());
        else if (m_autoScrollPoint.x() > viewport()->width())
            h->setValue(h->value() + h->singleStep());
        extendDragSelection(m_autoScrollPoint);
    } else if (event->timerId() == m_tripleClickTimer.timerId()) {
        // One-shot: the window for a third click closes at its first tick.
        m_tripleClickTimer.stop();
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

void MemoView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    restartBlink();
    viewport()->update();   // the selection shows again
}

void MemoView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    m_blinkTimer.stop();
    m_caretShown = false;
    // Without the focus the selection is not drawn; it stays selected for
    // the commands.
    viewport()->update();
}

// --- drag and drop ---------------------------------------------------------------------------

QMimeData *MemoView::mimeDataOfSelection() const
{
    // The text as it stands, with the desktop's line breaks.
    auto *data = new QMimeData;
    // Unlike SelectionData, the text is copied in full when the drag starts.
    data->setText(textbreaks::toDesktop(selectedText()));
    return data;
}

bool MemoView::canInsert(const QMimeData *source) const
{
    // A read-only memo accepts nothing dropped or pasted through mime data.
    if (!source || isReadOnly())
        return false;
    // Files dragged from the desktop are the main window's to open: the memo
    // turns the drag down, so it goes on to the window.
    if (droppedfiles::localFiles(source))
        return false;
    // Any other drag must carry text.
    return source->hasText();
}

void MemoView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!canInsert(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void MemoView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!canInsert(event->mimeData())) {
        event->ignore();
        return;
    }
    // Marks where the text would go, drawn as a second caret by paintEvent.
    m_dropPosition = positionAt(event->position().toPoint());
    viewport()->update();
    event->acceptProposedAction();
}

void MemoView::dragLeaveEvent(QDragLeaveEvent *event)
{
    m_dropPosition = -1;
    viewport()->update();
    event->accept();
}

void MemoView::dropEvent(QDropEvent *event)
{
    // Taken before the marker is cleared; the drop goes where the pointer is now.
    const qsizetype at = positionAt(event->position().toPoint());
    m_dropPosition = -1;
    viewport()->update();
    if (!canInsert(event->mimeData())) {
        event->ignore();
        return;
    }
    const bool fromHere = event->source() == this;
    // A drop onto the dragged selection, its edges included, changes nothing; mouseMoveEvent then
    // sees no move and deletes nothing.
    if (fromHere && at >= selectionStart() && at <= selectionEnd()) {
        event->ignore();   // dropped onto itself
        return;
    }
    const QString text = textbreaks::fromDesktop(event->mimeData()->text());
    if (fromHere && event->dropAction() == Qt::MoveAction) {
        // A move within the memo is one change: the stretch from the text's
        // old place to its new one is written anew.
        const qsizetype start = selectionStart();
        const qsizetype end = selectionEnd();
        const qsizetype from = std::min(start, at);
        const qsizetype to = std::max(end, at);
        const QString moved = m_document.text().mid(start, end - start);
        const QString between = at < start ? m_document.text().mid(at, start - at) : m_document.text().mid(end, at - end);
        // The anchor and caret are set directly, so the stretch to rewrite becomes the selection
        // without going through placeCaret.
        m_anchor = from;
        m_position = to;
        replaceSelectionByUser(at < start ? moved + between : between + moved);
        const qsizetype movedStart = at < start ? at : at - (end - start);
        setSelection(movedStart, movedStart + moved.size());
    } else {
        setSelection(at, at, Scroll::Keep);
        replaceSelectionByUser(text);
        setSelection(at, at + text.size());
        // The source is told the text was copied, so a move from another program does not take it
        // away there.
        event->setDropAction(Qt::CopyAction);
    }
    event->accept();
}
