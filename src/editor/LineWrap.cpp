#include "editor/LineWrap.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <optional>

namespace linewrap {
namespace {

// Where a fold needs Qt's line breaker, it looks at this much of the line
// before the fold, and a little after it.
constexpr qsizetype kContext = 64;
constexpr qsizetype kLookAhead = 8;
// How far back from a fold the pairs of characters are looked at.
constexpr qsizetype kPairsLookedBack = 32;

} // namespace

// Spelled out, since it is asked of every character folded: Unicode's
// separators and the other controls Qt counts as spaces, less the tab and
// the no-break spaces (U+00A0, U+2007, U+202F).
bool isBlank(char32_t c)
{
    if (c < 0x80)
        return c == u' ' || (c >= 0x0A && c <= 0x0D);
    if (c < 0x1680)
        return c == 0x85;
    return c == 0x1680 || (c >= 0x2000 && c <= 0x200A && c != 0x2007) || c == 0x2028 || c == 0x2029 || c == 0x205F
           || c == 0x3000;
}

namespace {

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

// Kanji, hiragana and katakana that Unicode lets a line break before and
// after (class ID): not the small kana, the prolonged sound mark, 々 or ・,
// which no line may begin with.
bool isPlainIdeograph(char16_t c)
{
    if (c >= 0x4E00 && c <= 0x9FFF)
        return true;
    if (c >= 0x3042 && c <= 0x3094) {
        switch (c) {
        case 0x3043: case 0x3045: case 0x3047: case 0x3049: case 0x3063: case 0x3083: case 0x3085: case 0x3087:
        case 0x308E:
            return false;
        default:
            return true;
        }
    }
    if (c >= 0x30A2 && c <= 0x30FA) {
        switch (c) {
        case 0x30A3: case 0x30A5: case 0x30A7: case 0x30A9: case 0x30C3: case 0x30E3: case 0x30E5: case 0x30E7:
        case 0x30EE: case 0x30F5: case 0x30F6:
            return false;
        default:
            return true;
        }
    }
    return false;
}

// The classes of Unicode's line breaking that decide most folds in
// Japanese text, for a character of the memo: what may stand anywhere
// (ID), what no line may begin with (NS and CL: small kana, ー, 々, 、。,
// closing brackets, ！？), what no line may end with (OP: full-width
// opening brackets), ASCII letters and digits (AL, NU), and everything else
// (asked of Qt's line breaker).
enum class JapaneseClass { Ideograph, NoLineStart, Opening, Letter, Other };

JapaneseClass japaneseClass(char16_t c)
{
    if (isPlainIdeograph(c))
        return JapaneseClass::Ideograph;
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
        return JapaneseClass::Letter;
    switch (c) {
    case 0x3001: case 0x3002: case 0xFF0C: case 0xFF0E:                               // 、。，．
    case 0x300D: case 0x300F: case 0xFF09: case 0x3011: case 0x3015: case 0x3009:   // 」』）】〕〉
    case 0x300B: case 0x3017: case 0x3019: case 0xFF01: case 0xFF1F:                 // 》〗〙！？
    case 0x30FC: case 0x3005: case 0x30FB: case 0x309D: case 0x309E: case 0x30FD: case 0x30FE:   // ー々・ゝゞヽヾ
    case 0x3041: case 0x3043: case 0x3045: case 0x3047: case 0x3049: case 0x3063: case 0x3083: case 0x3085:
    case 0x3087: case 0x308E: case 0x30A1: case 0x30A3: case 0x30A5: case 0x30A7: case 0x30A9: case 0x30C3:
    case 0x30E3: case 0x30E5: case 0x30E7: case 0x30EE: case 0x30F5: case 0x30F6:   // small kana
        return JapaneseClass::NoLineStart;
    case 0x300C: case 0x300E: case 0xFF08: case 0x3010: case 0x3014: case 0x3008:   // 「『（【〔〈
    case 0x300A: case 0x3016: case 0x3018:                                           // 《〖〘
        return JapaneseClass::Opening;
    default:
        return JapaneseClass::Other;
    }
}

// Whether a line may break between two characters of Japanese text, as
// Unicode's pair table says for these classes; nothing when other rules
// decide it.
std::optional<bool> japaneseBreakBetween(char16_t before, char16_t after)
{
    using C = JapaneseClass;
    const C left = japaneseClass(before);
    const C right = japaneseClass(after);
    if (left == C::Other || right == C::Other)
        return std::nullopt;
    if (right == C::NoLineStart || left == C::Opening)
        return false;
    if (left == C::Letter && right == C::Letter)
        return false;   // inside a word or a number
    if (left == C::Letter && right == C::Opening)
        return std::nullopt;   // Unicode's rule for these depends on the bracket's width
    return true;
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

// The last place in (the line's content start, at] where Unicode's rules
// allow a line to break; -1 when there is none. Most folds are decided by
// the two characters around `at` or by the word they are in; the rest ask
// Qt's line breaker about a stretch before `at`, and about the whole line
// when that stretch holds no opportunity.
qsizetype Folder::lastOpportunity(qsizetype at, qsizetype contentStart)
{
    // Between kana, kanji, Japanese punctuation and ASCII words the pairs
    // decide; a blank ends the search (the fold after it is the caller's).
    const qsizetype floor = std::max(m_start, contentStart);
    for (qsizetype q = at; q > floor && at - q < kPairsLookedBack; --q) {
        const char16_t before = m_text[q - 1].unicode();
        if (isBlank(before))
            return -1;
        const std::optional<bool> allowed = japaneseBreakBetween(before, m_text[q].unicode());
        if (!allowed)
            break;
        if (*allowed)
            return q;
        if (q - 1 == floor)
            return -1;
    }
    // Qt's breaker is given a stretch of what comes before too: some of
    // Unicode's rules look back (a number such as 1,000.50 is one piece).
    for (qsizetype from = std::max<qsizetype>(0, at - kContext);; from = std::max<qsizetype>(0, m_start - kContext)) {
        const qsizetype to = std::min(m_text.size(), at + kLookAhead);
        std::vector<unsigned char> &attributes = m_widths.m_attributes;
        if (attributes.size() < size_t(to - from + 1))
            attributes.resize(size_t(to - from + 1));
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, m_text.sliced(from, to - from), attributes.data(),
                                   qsizetype(attributes.size()));
        qsizetype last = -1;
        for (qsizetype b = finder.toNextBoundary(); b > 0 && from + b <= at; b = finder.toNextBoundary()) {
            if (from + b > floor)
                last = from + b;
        }
        if (last >= 0 || from <= m_start - kContext || from == 0)
            return last;
    }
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
    qsizetype blankBreak = -1;      // the last place after blanks (a line may always fold there)
    qsizetype contentStart = end;   // the first character on the line that is no blank
    bool afterBlank = false;
    for (qsizetype at = m_start; at < end;) {
        qsizetype units = 0;
        const char32_t c = codePointAt(m_text, at, units);
        const bool blank = isBlank(c);
        // A fold never leaves a line of blanks only.
        if (!blank && afterBlank && at > contentStart)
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
        contentStart = std::min(contentStart, at);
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
