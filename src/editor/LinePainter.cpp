/*
 * Paints laid-out display lines onto the rows of a view, one per paint() call. The constructor
 * sets the pen to the text colour and builds the selection format once. paint() turns the row's
 * selection into a format range of the layout, draws the layout at the row, then fills each caret
 * as a bar 1 wide and the row's height.
 */
#include "editor/LinePainter.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>

LinePainter::LinePainter(QPainter &painter, const QPalette &colors, QRect area, int lineHeight)
    : m_painter(painter), m_area(area), m_lineHeight(lineHeight)
{
    m_painter.setPen(colors.color(QPalette::Text));
    m_selected.setBackground(colors.brush(QPalette::Highlight));
    m_selected.setForeground(colors.brush(QPalette::HighlightedText));
}

void LinePainter::paint(const LineLayouts::Laid &laid, const Row &row)
{
    QList<QTextLayout::FormatRange> selections;
    if (row.selectionStart < row.selectionEnd) {
        // Bounds become offsets in the layout, which starts at laid.from.
        qsizetype start = row.selectionStart - laid.from;
        qsizetype end = row.selectionEnd - laid.from;
        if (row.composition && !row.composition->text.isEmpty()) {
            const qsizetype preeditAt = row.composition->at - laid.from;
            // The composed text is in the layout but not the document, so a bound after it shifts
            // by its length: with 3 units composed at 5, selection 5..8 becomes 8..11, while 2..5
            // stays as it is.
            start += start >= preeditAt ? row.composition->text.size() : 0;
            end += end > preeditAt ? row.composition->text.size() : 0;
        }
        // A selection begun on an earlier display line starts at 0, and its length counts from
        // that clamped start.
        selections.append({int(std::max<qsizetype>(0, start)), int(end - std::max<qsizetype>(0, start)), m_selected});
    }
    const QPointF origin(row.left + laid.x, row.top);
    const QTextLine textLine = laid.layout->lineAt(0);
    const QRect rowRect(0, row.top, m_area.width(), m_lineHeight);
    if (!selections.isEmpty() && (textLine.y() < 0 || textLine.y() + textLine.height() > m_lineHeight)) {
        // A line made taller by another font: its selection stays in its
        // row, and what its characters draw beyond it is drawn unselected.
        m_painter.save();
        m_painter.setClipRect(rowRect);
        laid.layout->draw(&m_painter, origin, selections);
        // The second pass covers the rest of the area, unselected, so glyphs spilling past the row
        // stay visible.
        m_painter.setClipRegion(QRegion(m_area) - rowRect);
        laid.layout->draw(&m_painter, origin);
        m_painter.restore();
    } else {
        laid.layout->draw(&m_painter, origin, selections);
    }
    // A caret is as high as the row.
    for (const qreal x : row.carets)
        m_painter.fillRect(QRectF(row.left + x, row.top, 1, m_lineHeight), m_painter.pen().brush());
}
