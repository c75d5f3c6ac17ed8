#include "editor/LineWrap.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace linewrap {
namespace {

// Break opportunities are worked out for this many units at a time; the
// last few of a window that stops inside the paragraph wait for the next.
constexpr qsizetype kWindow = 2048;
constexpr qsizetype kUntrustedTail = 16;

// A blank (a space, an ideographic space; not a no-break space nor a tab)
// hangs past the line's edge instead of folding it, as a text editor lets
// the blanks before a fold stay on the line they end; a line may always
// fold after blanks.
bool isBlank(char32_t c)
{
    return c != u'\t' && QChar::isSpace(c) && QChar::decompositionTag(c) != QChar::NoBreak;
}

// A fold inside a word falls between characters a reader sees as one:
// never inside a surrogate pair, nor before a combining mark, a joiner or a
// variation selector.
bool joinsTheOneBefore(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        break;
    }
    return c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
}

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

bool isCharacterStart(QStringView text, qsizetype at)
{
    if (at <= 0 || at >= text.size())
        return true;
    if (text[at].isLowSurrogate() && text[at - 1].isHighSurrogate())
        return false;
    qsizetype units = 0;
    return !joinsTheOneBefore(codePointAt(text, at, units));
}

} // namespace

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

void Folder::analyse(qsizetype from)
{
    // The window starts where a line starts: a break opportunity (or the
    // paragraph's start), which what comes before it cannot change.
    m_windowStart = from;
    m_windowEnd = std::min(m_text.size(), from + kWindow);
    const qsizetype length = m_windowEnd - m_windowStart;
    m_attributes.resize(size_t(length + 1));
    m_breaks.assign(size_t(length + 1), 0);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, m_text.sliced(m_windowStart, length), m_attributes.data(),
                               qsizetype(m_attributes.size()));
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        m_breaks[size_t(at)] = 1;
    if (m_windowEnd < m_text.size())
        m_windowEnd = std::max(m_windowStart + 1, m_windowEnd - kUntrustedTail);
}

bool Folder::breakBefore(qsizetype at) const
{
    return m_breaks[size_t(at - m_windowStart)] != 0;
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
    qreal x = 0;
    qsizetype lastBreak = -1;    // the last place the line may fold
    bool afterBlank = false;
    bool hasContent = false;     // something other than blanks is on the line
    for (qsizetype at = m_start; at < end;) {
        if (at < m_windowStart || at >= m_windowEnd) {
            // A line's start needs no context before it: it is a break
            // opportunity, or where a word too long for a line was folded.
            // A line longer than a window goes on with a little context.
            analyse(at == m_start ? at : std::max(m_start, at - kUntrustedTail));
        }
        qsizetype units = 0;
        const char32_t c = codePointAt(m_text, at, units);
        const bool blank = isBlank(c);
        // A fold never leaves a line of blanks only.
        if (at > m_start && hasContent && (breakBefore(at) || (!blank && afterBlank)))
            lastBreak = at;
        if (blank) {
            x += m_widths.of(c);
            afterBlank = true;
            at += units;
            continue;
        }
        if (c == u'\t') {
            // A tab after blanks already past the edge goes to the next line;
            // one that reaches past the edge from inside the line ends it.
            if (x > m_rules.lineWidth && lastBreak > m_start) {
                m_start = lastBreak;
                return m_start;
            }
            const qreal tabStopX = tabEnd(x, m_rules.tabStop);
            hasContent = true;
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
            qsizetype fold = lastBreak;
            if (fold <= m_start) {
                // A word longer than the line folds between its characters.
                fold = at;
                while (fold > m_start + 1 && !isCharacterStart(m_text, fold))
                    --fold;
            }
            m_start = fold;
            return fold;
        }
        x += advance;
        hasContent = true;
        afterBlank = false;
        at += units;
    }
    m_start = end;
    return end;
}

qreal naturalWidth(QStringView paragraph, const Rules &rules, CharacterWidths &widths)
{
    qreal x = 0;
    for (qsizetype at = 0; at < paragraph.size();) {
        qsizetype units = 0;
        const char32_t c = codePointAt(paragraph, at, units);
        x = c == u'\t' ? tabEnd(x, rules.tabStop) : x + widths.of(c);
        at += units;
    }
    return x;
}

qsizetype countLines(QStringView paragraph, const Rules &rules, CharacterWidths &widths)
{
    // Most paragraphs fit on one line: summing their widths needs no break
    // opportunities at all.
    if (rules.lineWidth <= 0 || naturalWidth(paragraph, rules, widths) <= rules.lineWidth)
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

} // namespace linewrap
