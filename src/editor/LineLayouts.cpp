#include "editor/LineLayouts.h"

#include "editor/FontWidths.h"
#include "editor/MemoDocument.h"
#include "editor/TextBoundaries.h"
#include "editor/WrapIndex.h"

#include <QFontMetricsF>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace {

// How much of a long line is laid out beyond the view on each side.
constexpr qreal kLaidOutBeyond = 200;
// The width given to a line that does not fold.
constexpr qreal kUnfoldedWidth = 1e7;

// Walks the units of [from, to) of a long unfolded line from `x`, handing
// `step` each position with the x before and after it until it returns
// false, and gives the x reached. A tab goes on to its stop; a surrogate
// pair takes its character's width once, on its first half (the store's
// chunks may part the halves), as the wrap measures it.
template <typename Step>
qreal walkUnits(const TextStore &text, linewrap::CharacterWidths &widths, qreal tabStop, qsizetype from,
                qsizetype to, qreal x, Step &&step)
{
    char16_t before = from > 0 ? text.at(from - 1).unicode() : 0;
    qsizetype position = from;
    text.forEachChunk(from, to - from, [&](QStringView chunk) {
        for (qsizetype i = 0; i < chunk.size(); ++i, ++position) {
            const char16_t c = chunk[i].unicode();
            qreal next = x;
            if (c == u'\t') {
                next = linewrap::tabEnd(x, tabStop);
            } else if (QChar::isHighSurrogate(c)) {
                const char16_t after = i + 1 < chunk.size()         ? chunk[i + 1].unicode()
                                       : position + 1 < text.size() ? text.at(position + 1).unicode()
                                                                    : 0;
                next = x + widths.of(QChar::isLowSurrogate(after) ? QChar::surrogateToUcs4(c, after) : c);
            } else if (!QChar::isLowSurrogate(c) || !QChar::isHighSurrogate(before)) {
                next = x + widths.of(c);
            }
            before = c;
            if (!step(position, x, next))
                return false;
            x = next;
        }
        return true;
    });
    return x;
}

}   // namespace

LineLayouts::LineLayouts(const MemoDocument &document, WrapIndex &wraps) : m_document(document), m_wraps(wraps)
{
    setLook(m_font, m_tabStop, m_wordWrap);
}

LineLayouts::~LineLayouts() = default;

void LineLayouts::setLook(const QFont &font, qreal tabStop, bool wordWrap)
{
    m_font = font;
    m_tabStop = tabStop;
    m_wordWrap = wordWrap;
    const QFontMetricsF metrics(font);
    m_lineHeight = std::max(1, int(std::ceil(metrics.height())));
    m_ascent = metrics.ascent();
    m_widths = std::make_unique<FontWidths>(font);
    m_longLine = {};
}

void LineLayouts::textChanged(qsizetype position)
{
    // A long line's marks after the change are measured anew when asked.
    if (position < m_longLine.start) {
        m_longLine.start = -1;
    } else if (m_longLine.start >= 0) {
        const size_t valid = size_t((position - m_longLine.start) / kStride) + 1;
        if (m_longLine.marks.size() > valid)
            m_longLine.marks.resize(valid);
    }
}

// --- display lines ------------------------------------------------------------

LineLayouts::Line LineLayouts::lineAt(qsizetype position)
{
    const TextStore &text = m_document.text();
    position = std::clamp<qsizetype>(position, 0, text.size());
    Line line;
    line.paragraph = text.paragraphOf(position);
    line.paragraphStart = text.paragraphStart(line.paragraph);
    const auto starts = m_wraps.lineStarts(line.paragraph);
    const qsizetype offset = position - line.paragraphStart;
    const size_t i = size_t(std::upper_bound(starts->begin(), starts->end(), offset) - starts->begin() - 1);
    const qsizetype end = i + 1 < starts->size() ? (*starts)[i + 1] : text.paragraphLength(line.paragraph);
    line.start = line.paragraphStart + (*starts)[i];
    line.length = line.paragraphStart + end - line.start;
    line.lineInParagraph = qint64(i);
    line.lastOfParagraph = i + 1 == starts->size();
    return line;
}

std::optional<LineLayouts::Line> LineLayouts::lineAfter(const Line &line)
{
    if (!line.lastOfParagraph)
        return lineAt(line.end());
    if (line.paragraph + 1 >= m_document.text().paragraphCount())
        return std::nullopt;
    return lineAt(m_document.text().paragraphStart(line.paragraph + 1));
}

std::optional<LineLayouts::Line> LineLayouts::lineBefore(const Line &line)
{
    if (line.lineInParagraph > 0)
        return lineAt(line.start - 1);
    if (line.paragraph == 0)
        return std::nullopt;
    // The last display line of the paragraph before: its break's CR.
    return lineAt(line.paragraphStart - 2);
}

// --- laying out a line ------------------------------------------------------------

LineLayouts::Laid LineLayouts::layOut(const Line &line, Shown shown, const Composition *composition)
{
    const TextStore &text = m_document.text();
    Laid laid;
    laid.layout = std::make_unique<QTextLayout>();
    qsizetype from = line.start;
    qsizetype length = std::min(line.length, kMostDrawn);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(m_tabStop);
    if (isLong(line)) {
        // Only the part around the view; tabs keep their stops, which are
        // counted from the line's start.
        const qreal left = shown.left - kLaidOutBeyond;
        const qreal right = shown.left + shown.width + kLaidOutBeyond;
        from = positionAtX(line, left);
        const qsizetype to = std::min(line.end(), positionAtX(line, right) + 1);
        if (composition)
            from = std::min(from, composition->at);
        length = std::max<qsizetype>(0, std::max(to, composition ? composition->at : to) - from);
        // Characters without width (marks on one letter) can put any number
        // of units in view; no more than a line's worth is laid out all the
        // same, and the caret stays in it while a word is composed there.
        if (length > kMostDrawn) {
            if (composition && composition->at - from > kMostDrawn / 2)
                from = std::max(from, textboundaries::characterStart(text, composition->at - kMostDrawn / 2));
            length = kMostDrawn;
        }
        laid.x = xOf(line, from);
        QList<QTextOption::Tab> tabs;
        const qreal firstStop = std::floor(laid.x / m_tabStop + 1) * m_tabStop;
        for (qreal stop = firstStop; stop - laid.x < right - left + 2 * kLaidOutBeyond + m_tabStop; stop += m_tabStop)
            tabs.append(QTextOption::Tab(stop - laid.x, QTextOption::LeftTab));
        option.setTabs(tabs);
    }
    laid.from = from;
    laid.layout->setText(memotext::drawn(text.mid(from, length)));
    laid.layout->setFont(m_font);
    laid.layout->setTextOption(option);
    laid.layout->setCacheEnabled(true);
    if (composition && !composition->text.isEmpty()) {
        laid.layout->setPreeditArea(int(composition->at - from), composition->text);
        QList<QTextLayout::FormatRange> formats = composition->formats;
        for (QTextLayout::FormatRange &range : formats)
            range.start += int(composition->at - from);
        laid.layout->setFormats(formats);
    }
    laid.layout->beginLayout();
    QTextLine textLine = laid.layout->createLine();
    textLine.setLineWidth(kUnfoldedWidth);
    // A character from another font (a fallback for what the memo's font
    // lacks) may make the line taller; its baseline stays the memo font's.
    textLine.setPosition(QPointF(0, m_ascent - textLine.ascent()));
    laid.layout->endLayout();
    return laid;
}

// The x where a stretch of a long unfolded line ends, measured with the
// characters' widths from `x` at its start (a tab's width depends on where
// it stands).
qreal LineLayouts::measure(qsizetype from, qsizetype to, qreal x) const
{
    return walkUnits(m_document.text(), *m_widths, m_tabStop, from, to, x,
                     [](qsizetype, qreal, qreal) { return true; });
}

// Where every kStride-th character of a long unfolded line lies, worked out
// as far as `count` marks (or the line's end) and kept until the line
// changes before them.
const std::vector<qreal> &LineLayouts::marksOf(const Line &line, size_t count)
{
    if (m_longLine.start != line.start) {
        m_longLine.start = line.start;
        m_longLine.marks.assign(1, 0);
    }
    std::vector<qreal> &marks = m_longLine.marks;
    const size_t most = size_t(line.length / kStride) + 1;
    while (marks.size() < std::min(count, most)) {
        const qsizetype from = line.start + qsizetype(marks.size() - 1) * kStride;
        marks.push_back(measure(from, from + kStride, marks.back()));
    }
    return marks;
}

// The x of a position in its display line, from the line's start; a long
// unfolded line is measured with the characters' widths, not shaped.
qreal LineLayouts::xOf(const Line &line, qsizetype position)
{
    position = std::clamp(position, line.start, line.end());
    if (isLong(line)) {
        const size_t mark = size_t((position - line.start) / kStride);
        const qreal markX = marksOf(line, mark + 1)[mark];
        return measure(line.start + qsizetype(mark) * kStride, position, markX);
    }
    const Laid laid = layOut(line, {});
    return laid.x + laid.layout->lineAt(0).cursorToX(int(position - laid.from));
}

qreal LineLayouts::xIn(const Line &line, const Laid &laid, qsizetype position, int composed)
{
    if (position >= laid.from && position <= laid.from + laid.layout->text().size())
        return laid.x + laid.layout->lineAt(0).cursorToX(int(position - laid.from) + composed);
    return xOf(line, position);
}

qsizetype LineLayouts::positionAtX(const Line &line, qreal x, bool *beforeFold)
{
    if (beforeFold)
        *beforeFold = false;
    if (isLong(line)) {
        // The last mark at or before x, then the characters after it.
        size_t count = 2;
        while (marksOf(line, count).size() == count && marksOf(line, count).back() <= x)
            count *= 2;
        const std::vector<qreal> &marks = marksOf(line, count);
        // Left of the line's start (the margin, what is laid out beyond the
        // view) is the first mark's.
        const auto after = std::upper_bound(marks.begin(), marks.end(), x);
        const size_t mark = after == marks.begin() ? 0 : size_t(after - marks.begin() - 1);
        const TextStore &text = m_document.text();
        const qsizetype from = line.start + qsizetype(mark) * kStride;
        qsizetype found = line.end();
        bool leftHalf = false;
        walkUnits(text, *m_widths, m_tabStop, from, line.end(), marks[mark], [&](qsizetype at, qreal left, qreal right) {
            if (right <= x)
                return true;
            leftHalf = (x - left) < (right - x);
            found = leftHalf ? at : at + 1;
            return false;
        });
        // A point inside a character (on a mark, on a flag's second letter)
        // lies at its start or its end.
        const qsizetype start = std::max(line.start, textboundaries::characterStart(text, found));
        if (start != found)
            found = leftHalf ? start : textboundaries::characterAfter(text, start);
        return std::min(found, line.end());
    }
    const Laid laid = layOut(line, {});
    const qsizetype position = nearestCharacterStart(
        line, laid, std::clamp(laid.from + laid.layout->lineAt(0).xToCursor(x - laid.x), line.start, line.end()), x);
    // Past the end of a line that folds, the caret stays on that line.
    if (beforeFold)
        *beforeFold = position == line.end() && !line.lastOfParagraph;
    return position;
}

// The character start nearest to x in a line Qt lays out, from Qt's answer:
// a point over a mark or between the two letters of a flag lies at the
// character's start or end, whichever is nearer. Qt's own answer for a point over a character of
// several code points drawn as one glyph (a flag, an emoji sequence) can lie
// a character further on: the guess is checked against the characters beside
// it where the line runs left to right.
qsizetype LineLayouts::nearestCharacterStart(const Line &line, const Laid &laid, qsizetype position, qreal x)
{
    const TextStore &text = m_document.text();
    const QTextLine laidLine = laid.layout->lineAt(0);
    const auto xAt = [&](qsizetype at) { return laid.x + laidLine.cursorToX(int(at - laid.from)); };
    position = std::max(line.start, textboundaries::characterStart(text, position));
    for (int step = 0; step < 16; ++step) {
        const qreal here = xAt(position);
        if (position > line.start) {
            const qsizetype before = std::max(line.start, textboundaries::characterBefore(text, position));
            const qreal left = xAt(before);
            if (left < here && x < (left + here) / 2) {
                position = before;
                continue;
            }
        }
        if (position < line.end()) {
            const qsizetype after = std::min(line.end(), textboundaries::characterAfter(text, position));
            const qreal right = xAt(after);
            if (right > here && x >= (here + right) / 2) {
                position = after;
                continue;
            }
        }
        break;
    }
    return position;
}
