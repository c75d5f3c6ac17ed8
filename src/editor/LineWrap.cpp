#include "editor/LineWrap.h"

#include "editor/TextBoundaries.h"

#include <algorithm>
#include <cmath>

namespace linewrap {
namespace {

// A paragraph up to this long has its widths summed before it is folded
// (countLines()).
constexpr qsizetype kSummedFirst = 64;

char32_t codePointAt(QStringView text, qsizetype at, qsizetype &units)
{
    const QChar c = text[at];
    if (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(c, text[at + 1]);
    }
    units = 1;
    return c.unicode();
}

}   // namespace

CharacterWidths::CharacterWidths() : m_table(kTableSize, -1.0f) {}

qreal CharacterWidths::measured(char32_t c)
{
    if (c < kTableSize) {
        const qreal width = std::max<qreal>(0, measure(c));
        m_table[c] = float(width);
        return m_table[c];
    }
    const auto found = m_beyond.constFind(c);
    if (found != m_beyond.constEnd())
        return *found;
    const float width = float(std::max<qreal>(0, measure(c)));
    m_beyond.insert(c, width);
    return width;
}

qreal tabEnd(qreal x, qreal tabStop)
{
    if (tabStop <= 0)
        tabStop = 80;
    return (std::floor(x / tabStop) + 1) * tabStop;
}

Folder::Folder(QStringView paragraph, const Rules &rules, CharacterWidths &widths, qsizetype from)
    : m_text(paragraph), m_rules(rules), m_widths(widths), m_start(from)
{
}

// The last place in (the line's content start, at] where a line may break;
// -1 when there is none.
qsizetype Folder::lastOpportunity(qsizetype at, qsizetype contentStart)
{
    return textboundaries::lastLineBreak(m_text, m_start, contentStart, at, m_widths.m_attributes);
}

qsizetype Folder::next()
{
    const qsizetype end = m_text.size();
    if (m_start >= end)
        return end;
    if (m_rules.lineWidth <= 0) {
        m_start = end;
        return end;
    }
    const QChar *const text = m_text.data();
    // The table never moves, and holds an entry for every UTF-16 unit.
    static_assert(CharacterWidths::kTableSize > 0xFFFF);
    const float *const measured = m_widths.m_table.data();
    const qreal lineWidth = m_rules.lineWidth;
    qreal x = 0;
    qsizetype blankBreak = -1;      // the last place after blanks (a line may always fold there)
    qsizetype contentStart = end;   // the first character on the line that is no blank
    bool afterBlank = false;
    for (qsizetype at = m_start; at < end;) {
        qsizetype units = 0;
        const char32_t c = codePointAt(m_text, at, units);
        const bool blank = isBlank(c);
        // A fold never leaves a line of blanks only, nor parts a blank from
        // a mark on it.
        if (!blank && afterBlank && at > contentStart && textboundaries::isCharacterStart(m_text, at))
            blankBreak = at;
        if (blank) {
            x += m_widths.of(c);
            afterBlank = true;
            at += units;
            continue;
        }
        if (c == u'\t') {
            // A tab after blanks already past the edge goes to the next line;
            // one that reaches past the edge from inside the line ends it.
            if (x > m_rules.lineWidth && blankBreak == at) {
                m_start = at;
                return m_start;
            }
            const qreal tabStopX = tabEnd(x, m_rules.tabStop);
            contentStart = std::min(contentStart, at);
            afterBlank = true;
            at += units;
            if (tabStopX > m_rules.lineWidth) {
                m_start = at;
                return m_start;
            }
            x = tabStopX;
            continue;
        }
        const qreal advance = m_widths.of(c);
        if (at > m_start && x + advance > m_rules.lineWidth) {
            qsizetype fold = blankBreak == at ? at : std::max(blankBreak, lastOpportunity(at, contentStart));
            // A display line never ends inside a character.
            if (fold > m_start && !textboundaries::isCharacterStart(m_text, fold))
                fold = textboundaries::previousCharacter(m_text, fold);
            if (fold <= m_start) {
                // A word longer than the line folds between its characters;
                // a character wider than the line has a line of its own.
                fold = textboundaries::isCharacterStart(m_text, at) ? at : textboundaries::previousCharacter(m_text, at);
                if (fold <= m_start)
                    fold = textboundaries::nextCharacter(m_text, m_start);
            }
            m_start = fold;
            return fold;
        }
        x += advance;
        contentStart = std::min(contentStart, at);
        afterBlank = false;
        at += units;
        // Up to a tab, a surrogate or the edge, the same steps as above for
        // what follows a character that is no blank (its contentStart stays),
        // reading the text and the widths measured so far straight: most
        // of a line goes by here. The edge is left to the steps above.
        while (at < end) {
            const char16_t unit = text[at].unicode();
            if (unit == u'\t' || QChar::isSurrogate(unit))
                break;
            const float known = measured[unit];
            const qreal width = known >= 0 ? qreal(known) : m_widths.of(unit);
            if (isBlank(unit)) {
                x += width;
                afterBlank = true;
                ++at;
                continue;
            }
            if (afterBlank && at > contentStart && textboundaries::isCharacterStart(m_text, at))
                blankBreak = at;
            if (x + width > lineWidth)
                break;
            x += width;
            afterBlank = false;
            ++at;
        }
    }
    m_start = end;
    return end;
}

qreal naturalWidth(QStringView paragraph, const Rules &rules, CharacterWidths &widths)
{
    qreal x = 0;
    for (qsizetype at = 0; at < paragraph.size();) {
        // A unit that is a character of its own, and no tab: its width.
        const char16_t unit = paragraph[at].unicode();
        if (unit != u'\t' && !QChar::isSurrogate(unit)) {
            x += widths.of(unit);
            ++at;
            continue;
        }
        qsizetype units = 0;
        const char32_t c = codePointAt(paragraph, at, units);
        x = c == u'\t' ? tabEnd(x, rules.tabStop) : x + widths.of(c);
        at += units;
    }
    return x;
}

qsizetype countLines(QStringView paragraph, const Rules &rules, CharacterWidths &widths)
{
    if (rules.lineWidth <= 0)
        return 1;
    // A short paragraph most often fits on one line, and summing its widths
    // costs less than folding it; a longer one most often does not, and is
    // folded at once rather than summed first. Either way the count is the
    // same.
    if (paragraph.size() <= kSummedFirst && naturalWidth(paragraph, rules, widths) <= rules.lineWidth)
        return 1;
    Folder folder(paragraph, rules, widths);
    qsizetype lines = 0;
    while (!folder.atEnd()) {
        folder.next();
        ++lines;
    }
    return std::max<qsizetype>(lines, 1);
}

std::vector<qsizetype> lineStarts(QStringView paragraph, const Rules &rules, CharacterWidths &widths)
{
    std::vector<qsizetype> starts{0};
    Folder folder(paragraph, rules, widths);
    for (qsizetype at = folder.next(); at < paragraph.size(); at = folder.next())
        starts.push_back(at);
    return starts;
}

}   // namespace linewrap
