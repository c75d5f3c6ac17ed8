#include "editor/TextBoundaries.h"

#include "editor/TextStore.h"

#include <QChar>
#include <QString>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <optional>

namespace textboundaries {
namespace {

// --- characters ---------------------------------------------------------------------------

bool isRegionalIndicator(char32_t c)
{
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

bool isVariationSelector(char32_t c)
{
    return (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
}

bool isMark(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// Part of an emoji sequence that Backspace never parts: a joiner, a flag's
// letters, a skin tone, a tag, the keycap's frame and the emoji selector.
bool bindsAnEmoji(char32_t c)
{
    return c == 0x200D || isRegionalIndicator(c) || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F)
           || c == 0x20E3 || c == 0xFE0F;
}

using detail::plainlyApart;

// Reads the units of a text, either a stretch in memory or the memo's store.
struct Units {
    virtual ~Units() = default;
    virtual qsizetype size() const = 0;
    virtual char16_t at(qsizetype i) const = 0;
    // The units of [from, to) in order, for a stretch read whole.
    virtual QStringView stretch(qsizetype from, qsizetype to, QString &keep) const = 0;

    char32_t codePointBefore(qsizetype at, qsizetype &units) const
    {
        const char16_t low = this->at(at - 1);
        if (QChar::isLowSurrogate(low) && at >= 2) {
            const char16_t high = this->at(at - 2);
            if (QChar::isHighSurrogate(high)) {
                units = 2;
                return QChar::surrogateToUcs4(high, low);
            }
        }
        units = 1;
        return low;
    }
    bool insidePair(qsizetype at) const
    {
        return at > 0 && at < size() && QChar::isLowSurrogate(this->at(at)) && QChar::isHighSurrogate(this->at(at - 1));
    }
};

struct ViewUnits final : Units {
    explicit ViewUnits(QStringView text) : text(text) {}
    qsizetype size() const override { return text.size(); }
    char16_t at(qsizetype i) const override { return text[i].unicode(); }
    QStringView stretch(qsizetype from, qsizetype to, QString &) const override { return text.sliced(from, to - from); }
    QStringView text;
};

struct StoreUnits final : Units {
    explicit StoreUnits(const TextStore &text) : text(text) {}
    qsizetype size() const override { return text.size(); }
    char16_t at(qsizetype i) const override { return text.at(i).unicode(); }
    QStringView stretch(qsizetype from, qsizetype to, QString &keep) const override
    {
        keep = text.mid(from, to - from);
        return keep;
    }
    const TextStore &text;
};

// The stretch around `at` in which its characters are looked for: kReach
// units on either side, never starting or ending inside a surrogate pair.
// Flags pair their letters from the start of a run of them, so a stretch
// that starts inside such a run starts between two flags: the run is counted
// back to its start.
struct Window {
    qsizetype from = 0;
    qsizetype to = 0;
};

Window windowAround(const Units &units, qsizetype at)
{
    Window window{std::max<qsizetype>(0, at - kReach), std::min(units.size(), at + kReach)};
    if (units.insidePair(window.from))
        --window.from;
    if (units.insidePair(window.to))
        ++window.to;
    if (window.from > 0 && window.from + 1 < units.size() && QChar::isHighSurrogate(units.at(window.from))) {
        const char32_t first = QChar::surrogateToUcs4(units.at(window.from), units.at(window.from + 1));
        qsizetype indicators = 0;
        qsizetype back = window.from;
        qsizetype taken = 0;
        while (isRegionalIndicator(first) && back > 0 && isRegionalIndicator(units.codePointBefore(back, taken))
               && taken == 2) {
            ++indicators;
            back -= 2;
        }
        if (indicators % 2 == 1)
            window.from -= 2;
    }
    return window;
}

// Every character boundary of a stretch, from Qt's grapheme breaker (UAX #29).
template <typename Visit>
void forEachBoundary(QStringView stretch, Visit &&visit)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, stretch);
    for (qsizetype b = finder.position(); b >= 0; b = finder.toNextBoundary()) {
        if (!visit(b))
            return;
    }
}

qsizetype nextIn(const Units &units, qsizetype at)
{
    const qsizetype size = units.size();
    if (at >= size)
        return size;
    if (at + 1 < size) {
        const char16_t c = units.at(at);
        if (plainlyApart(c, units.at(at + 1)) && (at == 0 || plainlyApart(units.at(at - 1), c)))
            return at + 1;
    }
    const Window window = windowAround(units, at);
    QString keep;
    const QStringView stretch = units.stretch(window.from, window.to, keep);
    qsizetype found = window.to;
    forEachBoundary(stretch, [&](qsizetype b) {
        if (window.from + b <= at)
            return true;
        found = window.from + b;
        return false;
    });
    return found;
}

qsizetype previousIn(const Units &units, qsizetype at)
{
    if (at <= 0)
        return 0;
    at = std::min(at, units.size());
    if (at >= 2) {
        const char16_t c = units.at(at - 1);
        if (plainlyApart(units.at(at - 2), c) && (at == units.size() || plainlyApart(c, units.at(at))))
            return at - 1;
    }
    const Window window = windowAround(units, at);
    QString keep;
    const QStringView stretch = units.stretch(window.from, window.to, keep);
    qsizetype found = window.from;
    forEachBoundary(stretch, [&](qsizetype b) {
        if (window.from + b >= at)
            return false;
        found = window.from + b;
        return true;
    });
    return found;
}

bool isStartIn(const Units &units, qsizetype at)
{
    if (at <= 0 || at >= units.size())
        return true;
    if (plainlyApart(units.at(at - 1), units.at(at)))
        return true;
    return nextIn(units, previousIn(units, at)) == at;
}

qsizetype backspaceIn(const Units &units, qsizetype at)
{
    const qsizetype start = previousIn(units, at);
    qsizetype taken = 0;
    const char32_t last = units.codePointBefore(at, taken);
    if (at - taken <= start || !(isMark(last) || isVariationSelector(last)))
        return start;
    for (qsizetype p = at; p > start; p -= taken) {
        if (bindsAnEmoji(units.codePointBefore(p, taken)))
            return start;
    }
    return at - (last > 0xFFFF ? 2 : 1);
}

// --- where a line may fold ----------------------------------------------------------------

// Where a fold needs Qt's line breaker, it looks at this much of the line
// before the fold, and a little after it.
constexpr qsizetype kContext = 64;
constexpr qsizetype kLookAhead = 8;
// How far back from a fold the pairs of characters are looked at.
constexpr qsizetype kPairsLookedBack = 32;

// The small kana (ぁぃぅ… ァィゥ… ゎヮヵヶ), which no line may begin with.
bool isSmallKana(char16_t c)
{
    switch (c) {
    case 0x3041:
    case 0x3043:
    case 0x3045:
    case 0x3047:
    case 0x3049:
    case 0x3063:
    case 0x3083:
    case 0x3085:
    case 0x3087:
    case 0x308E:
    case 0x30A1:
    case 0x30A3:
    case 0x30A5:
    case 0x30A7:
    case 0x30A9:
    case 0x30C3:
    case 0x30E3:
    case 0x30E5:
    case 0x30E7:
    case 0x30EE:
    case 0x30F5:
    case 0x30F6:
        return true;
    default:
        return false;
    }
}

// Kanji, hiragana and katakana that Unicode lets a line break before and
// after (class ID): not the small kana, the prolonged sound mark, 々 or ・,
// which no line may begin with.
bool isPlainIdeograph(char16_t c)
{
    if (c >= 0x4E00 && c <= 0x9FFF)
        return true;
    return ((c >= 0x3042 && c <= 0x3094) || (c >= 0x30A2 && c <= 0x30FA)) && !isSmallKana(c);
}

// The classes of Unicode's line breaking that decide most folds in
// Japanese text, for a character of the memo: what may stand anywhere
// (ID), what no line may begin with (NS and CL: small kana, ー, 々, 、。,
// closing brackets, ！？), what no line may end with (OP: full-width
// opening brackets), ASCII letters and digits (AL, NU), and everything else
// (asked of Qt's line breaker).
enum class JapaneseClass {
    Ideograph,
    NoLineStart,
    Opening,
    Letter,
    Other
};

JapaneseClass japaneseClass(char16_t c)
{
    if (isPlainIdeograph(c))
        return JapaneseClass::Ideograph;
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
        return JapaneseClass::Letter;
    if (isSmallKana(c))
        return JapaneseClass::NoLineStart;
    switch (c) {
    case 0x3001:
    case 0x3002:
    case 0xFF0C:
    case 0xFF0E:   // 、。，．
    case 0x300D:
    case 0x300F:
    case 0xFF09:
    case 0x3011:
    case 0x3015:
    case 0x3009:   // 」』）】〕〉
    case 0x300B:
    case 0x3017:
    case 0x3019:
    case 0xFF01:
    case 0xFF1F:   // 》〗〙！？
    case 0x30FC:
    case 0x3005:
    case 0x30FB:
    case 0x309D:
    case 0x309E:
    case 0x30FD:
    case 0x30FE:   // ー々・ゝゞヽヾ
        return JapaneseClass::NoLineStart;
    case 0x300C:
    case 0x300E:
    case 0xFF08:
    case 0x3010:
    case 0x3014:
    case 0x3008:   // 「『（【〔〈
    case 0x300A:
    case 0x3016:
    case 0x3018:   // 《〖〘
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

}   // namespace

bool detail::isCharacterStartAsked(QStringView text, qsizetype at)
{
    return isStartIn(ViewUnits(text), at);
}

qsizetype nextCharacter(QStringView text, qsizetype at)
{
    return nextIn(ViewUnits(text), std::max<qsizetype>(at, 0));
}

qsizetype previousCharacter(QStringView text, qsizetype at)
{
    return previousIn(ViewUnits(text), at);
}

std::vector<qsizetype> characterStarts(QStringView text)
{
    std::vector<qsizetype> starts;
    if (text.isEmpty())
        return {0};
    forEachBoundary(text, [&](qsizetype b) {
        if (b < text.size())
            starts.push_back(b);
        return true;
    });
    return starts;
}

qsizetype backspaceStart(QStringView text, qsizetype at)
{
    at = std::clamp<qsizetype>(at, 0, text.size());
    return at == 0 ? 0 : backspaceIn(ViewUnits(text), at);
}

qsizetype characterAfter(const TextStore &text, qsizetype position)
{
    return nextIn(StoreUnits(text), std::max<qsizetype>(position, 0));
}

qsizetype characterBefore(const TextStore &text, qsizetype position)
{
    return previousIn(StoreUnits(text), position);
}

qsizetype characterStart(const TextStore &text, qsizetype position)
{
    position = std::clamp<qsizetype>(position, 0, text.size());
    const StoreUnits units(text);
    return isStartIn(units, position) ? position : previousIn(units, position);
}

qsizetype backspaceStart(const TextStore &text, qsizetype position)
{
    position = std::clamp<qsizetype>(position, 0, text.size());
    return position == 0 ? 0 : backspaceIn(StoreUnits(text), position);
}

// Spelled out, since it is asked of every character folded: Unicode's
// separators and the other controls Qt counts as spaces, less the tab and
// the no-break spaces (U+00A0, U+2007, U+202F).
// Most folds are decided by the two characters around `at` or by the word
// they are in; the rest ask Qt's line breaker about a stretch before `at`,
// and about the whole line when that stretch holds no opportunity.
qsizetype lastLineBreak(QStringView paragraph, qsizetype lineStart, qsizetype lowest, qsizetype at,
                        std::vector<unsigned char> &scratch)
{
    // Between kana, kanji, Japanese punctuation and ASCII words the pairs
    // decide; a blank ends the search (the fold after it is the caller's).
    const qsizetype floor = std::max(lineStart, lowest);
    for (qsizetype q = at; q > floor && at - q < kPairsLookedBack; --q) {
        const char16_t before = paragraph[q - 1].unicode();
        if (isBlank(before))
            return -1;
        const std::optional<bool> allowed = japaneseBreakBetween(before, paragraph[q].unicode());
        if (!allowed)
            break;
        if (*allowed)
            return q;
        if (q - 1 == floor)
            return -1;
    }
    // Qt's breaker is given a stretch of what comes before too: some of
    // Unicode's rules look back (a number such as 1,000.50 is one piece).
    for (qsizetype from = std::max<qsizetype>(0, at - kContext);; from = std::max<qsizetype>(0, lineStart - kContext)) {
        const qsizetype to = std::min(paragraph.size(), at + kLookAhead);
        if (scratch.size() < size_t(to - from + 1))
            scratch.resize(size_t(to - from + 1));
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, paragraph.sliced(from, to - from), scratch.data(),
                                   qsizetype(scratch.size()));
        qsizetype last = -1;
        for (qsizetype b = finder.toNextBoundary(); b > 0 && from + b <= at; b = finder.toNextBoundary()) {
            if (from + b > floor)
                last = from + b;
        }
        if (last >= 0 || from <= lineStart - kContext || from == 0)
            return last;
    }
}

}   // namespace textboundaries
