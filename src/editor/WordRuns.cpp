/*
 * Finds word boundaries in one paragraph: a word is a run of adjacent characters of the same kind,
 * where each character (as textboundaries::characterStarts cuts them) takes the kind that kindOf
 * gives its first code point. Each public call builds a Characters table for the whole paragraph,
 * then runOf widens from one character to its run, so every call costs time in proportion to the
 * paragraph's length.
 */
#include "editor/WordRuns.h"

#include "editor/TextBoundaries.h"
#include "editor/TextBreaks.h"

#include <QChar>

#include <algorithm>
#include <vector>

namespace wordruns {
namespace {

char32_t codePointAt(QStringView text, qsizetype at)
{
    const QChar c = text[at];
    // An unpaired surrogate, or a high one at the end, comes back as its lone unit.
    if (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[at + 1]);
    return c.unicode();
}

// The paragraph's characters with their kinds: a character (an accented
// letter, a kana with its voiced mark, an emoji sequence) takes the kind of
// its first code point.
struct Characters {
    explicit Characters(QStringView paragraph) : starts(textboundaries::characterStarts(paragraph))
    {
        kinds.reserve(starts.size());
        for (const qsizetype start : starts)
            kinds.push_back(start < paragraph.size() ? kindOf(codePointAt(paragraph, start)) : Kind::Blank);
        starts.push_back(paragraph.size());
    }
    // The character `at` lies in.
    size_t indexOf(qsizetype at) const
    {
        // The search leaves out the closing length, so an `at` of the length or beyond still maps
        // to the last character; a negative `at` would wrap, and every caller clamps it first.
        return size_t(std::upper_bound(starts.begin(), starts.end() - 1, at) - starts.begin()) - 1;
    }
    size_t count() const { return kinds.size(); }

    std::vector<qsizetype> starts;   // and the paragraph's length last
    std::vector<Kind> kinds;
};

Run runOf(const Characters &characters, size_t index)
{
    const Kind kind = characters.kinds[index];
    size_t first = index;
    while (first > 0 && characters.kinds[first - 1] == kind)
        --first;
    size_t last = index + 1;
    while (last < characters.count() && characters.kinds[last] == kind)
        ++last;
    // Returns units, not indexes: with last == count() the end is the paragraph's length.
    return {characters.starts[first], characters.starts[last]};
}

}   // namespace

Kind kindOf(char32_t c)
{
    // The first test that holds decides, so the ranges come before the general letter-or-number
    // test, which would otherwise claim them.
    if (textbreaks::isBreakUnit(c))
        return Kind::LineBreak;
    if (c == u'\t' || QChar::isSpace(c))
        return Kind::Blank;
    if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF)
        || (c >= 0x20000 && c <= 0x3FFFF) || c == 0x3005 || c == 0x3006 || c == 0x3007)
        return Kind::Kanji;
    if ((c >= 0x3041 && c <= 0x3096) || c == 0x309D || c == 0x309E)
        return Kind::Hiragana;
    if ((c >= 0x30A1 && c <= 0x30FA) || (c >= 0x30FC && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF))
        return Kind::Katakana;
    if ((c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A))
        return Kind::FullWidthAlphanumeric;
    if ((c >= 0xFF66 && c <= 0xFF9F))
        return Kind::HalfWidthKatakana;
    if (c == u'_' || QChar::isLetterOrNumber(c))
        return Kind::Alphanumeric;
    return Kind::Punctuation;
}

Run runAt(QStringView paragraph, qsizetype at)
{
    const qsizetype size = paragraph.size();
    if (size == 0)
        return {0, 0};
    const Characters characters(paragraph);
    // Clamping to size - 1 makes a position at the end give the run of the last character.
    return runOf(characters, characters.indexOf(std::clamp<qsizetype>(at, 0, size - 1)));
}

qsizetype nextWordStart(QStringView paragraph, qsizetype at)
{
    const qsizetype size = paragraph.size();
    if (at >= size)
        return size;
    const Characters characters(paragraph);
    const size_t index = characters.indexOf(std::max<qsizetype>(at, 0));
    const qsizetype end = runOf(characters, index).end;
    // Worked out before the end check, with the position clamped, so that indexOf never gets the
    // length itself.
    size_t next = characters.indexOf(std::min(end, size - 1));
    if (end >= size)
        return size;
    // From a word, blanks after it are skipped: in "ab  cd" from 0 the run ends at 2 and the
    // result is 4. From blanks, the run's end is already a word start.
    if (characters.kinds[index] != Kind::Blank) {
        while (next < characters.count() && characters.kinds[next] == Kind::Blank)
            ++next;
    }
    return characters.starts[next];
}

qsizetype previousWordStart(QStringView paragraph, qsizetype at)
{
    at = std::min(at, paragraph.size());
    if (at <= 0)
        return 0;
    const Characters characters(paragraph);
    // The character that ends at or holds `at - 1`.
    size_t index = characters.indexOf(at - 1);
    // In "ab  cd" with `at` 4, unit 3 is blank, so the walk goes back to 'b' and returns the run
    // start 0.
    while (characters.kinds[index] == Kind::Blank) {
        if (index == 0)
            return 0;
        --index;
    }
    return runOf(characters, index).start;
}

}   // namespace wordruns
