#pragma once

#include <QStringView>

#include <vector>

class TextStore;

// Where one character of the memo ends and the next begins, the one answer
// every part of the memo asks: the caret's steps, the selection, Delete and
// Backspace, clicks, the wrap, the input method and the screen reader.
//
// A character is what a reader sees as one: a grapheme cluster of Unicode's
// text segmentation (UAX #29), so an accent written apart, a kana with a
// combining voiced mark, a kanji with its variation selector, a flag, a
// keycap, an emoji with its skin tone and a family joined by ZWJ are each
// one character. CR LF is one character too. Positions are UTF-16 units.
namespace textboundaries {

// --- in a stretch of text ---------------------------------------------------------------

namespace detail {
// Whether Unicode's rules certainly put a character boundary between these
// two units, whatever stands around them: letters and punctuation of the
// first blocks, general and CJK punctuation, kana, kanji and the full-width
// forms, after anything that is no prefix (Prepend) nor a joiner. Most text
// is decided here, without Qt's breaker; everything else is asked of it.
constexpr bool plainlyApart(char16_t before, char16_t c)
{
    const bool plain = (c < 0x300 && c != u'\n') || (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E)
                       || (c >= 0x3000 && c <= 0x3029) || (c >= 0x3030 && c <= 0x3096) || (c >= 0x30A0 && c <= 0x30FF)
                       || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF01 && c <= 0xFF9D);
    if (!plain)
        return false;
    return before < 0x600
           || (before >= 0x900 && before != 0xD4E && before != 0x200D && (before < 0xD800 || before >= 0xE000));
}
bool isCharacterStartAsked(QStringView text, qsizetype at);
}   // namespace detail

// Whether a character starts at `at`: the stretch's two ends always count.
// Asked of every fold and after every blank the wrap meets, so the common
// case is answered here.
inline bool isCharacterStart(QStringView text, qsizetype at)
{
    if (at <= 0 || at >= text.size() || detail::plainlyApart(text[at - 1].unicode(), text[at].unicode()))
        return true;
    return detail::isCharacterStartAsked(text, at);
}
// Where the character at `at` ends (the stretch's length at the most), and
// where the one before `at` starts (0 at the least). A position inside a
// character goes to that character's end or start.
qsizetype nextCharacter(QStringView text, qsizetype at);
qsizetype previousCharacter(QStringView text, qsizetype at);
// Where each character of the stretch starts (0 first; its length is not
// among them).
std::vector<qsizetype> characterStarts(QStringView text);

// Where Backspace at `at` starts taking: the whole character before it,
// except that a combining mark or a variation selector that ends an accented
// letter or a kanji's variation may go alone, as typing it added it alone. A
// flag, a keycap and an emoji sequence (joined, toned, tagged or with the
// emoji selector) always go whole.
qsizetype backspaceStart(QStringView text, qsizetype at);

// --- in the memo's text -----------------------------------------------------------------

// The memo's text may be a line of millions of characters: a character is
// looked for in a stretch of kReach units on either side of the position, so
// a "character" longer than that (a letter under thousands of marks) is
// stepped over kReach units at a time, never by a surrogate pair's half.
inline constexpr qsizetype kReach = 256;

qsizetype characterAfter(const TextStore &text, qsizetype position);
qsizetype characterBefore(const TextStore &text, qsizetype position);
// The start of the character `position` lies in: the position itself when a
// character starts there.
qsizetype characterStart(const TextStore &text, qsizetype position);
qsizetype backspaceStart(const TextStore &text, qsizetype position);

// --- where a line may fold --------------------------------------------------------------

// A blank (a space, an ideographic space; not a no-break space nor a tab)
// hangs past the line's edge instead of folding it. Asked of every
// character the wrap meets, so it is answered here.
inline bool isBlank(char32_t c)
{
    if (c < 0x80)
        return c == u' ' || (c >= 0x0A && c <= 0x0D);
    if (c < 0x1680)
        return c == 0x85;
    if (c >= 0x3000)
        return c == 0x3000;   // kana and kanji are answered here
    return c == 0x1680 || (c >= 0x2000 && c <= 0x200A && c != 0x2007) || c == 0x2028 || c == 0x2029 || c == 0x205F;
}

// The last place in (lowest, at] of a paragraph where Unicode's line breaking
// (UAX #14) allows a line to break, with the rules of Japanese text (no line
// begins with 。、」, small kana or ー, none ends with 「); -1 when there is
// none. `lineStart` is where the line being folded starts (at or before
// `lowest`). A blank before a place ends the search: the fold after blanks
// is the caller's. `scratch` is working space the caller keeps between calls.
qsizetype lastLineBreak(QStringView paragraph, qsizetype lineStart, qsizetype lowest, qsizetype at,
                        std::vector<unsigned char> &scratch);

}   // namespace textboundaries
