#pragma once

#include <QStringView>

// Words as a Japanese reader sees them: a run of one kind of character —
// kanji (with 々 and 〆), hiragana, katakana (with ー), full-width letters
// and digits, ASCII letters and digits, half-width katakana — with
// punctuation and blanks between the runs. A double-click selects such a
// run, and Ctrl+Left and Ctrl+Right stop at their starts.
namespace wordruns {

enum class Kind {
    Kanji,
    Hiragana,
    Katakana,
    FullWidthAlphanumeric,
    Alphanumeric,
    HalfWidthKatakana,
    Blank,
    LineBreak,
    Punctuation,   // and every other character
};

Kind kindOf(char32_t c);

// The run of one kind around `at` in a paragraph (no line break in it):
// [start, end). A position at the paragraph's end takes the run before it.
struct Run {
    qsizetype start = 0;
    qsizetype end = 0;
};
Run runAt(QStringView paragraph, qsizetype at);

// Where Ctrl+Right goes from `at` in the paragraph: past the run at `at`
// and the blanks after it; the paragraph's length when nothing follows.
qsizetype nextWordStart(QStringView paragraph, qsizetype at);
// Where Ctrl+Left goes: back over blanks, then to the start of the run
// before them; 0 at the most.
qsizetype previousWordStart(QStringView paragraph, qsizetype at);

}   // namespace wordruns
