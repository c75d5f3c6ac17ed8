#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>

// Line breaks as the memo holds them (CR LF) and as the desktop passes them on.
namespace textbreaks {

inline constexpr QStringView kCrLf = u"\r\n";
// Two breaks in a row: the empty line between them.
inline constexpr QStringView kEmptyLine = u"\r\n\r\n";

// A unit that breaks a line: either half of a CR LF, or a lone CR or LF as
// text from outside may bring.
constexpr bool isBreakUnit(char32_t c)
{
    return c == u'\r' || c == u'\n';
}

// Whether a cut at `at` would part the CR of a CR LF from its LF.
bool splitsCrLf(QStringView text, qsizetype at);

// The text before its first break (the whole text when it has none); a
// lone CR or LF ends the line too.
QStringView beforeFirstBreak(QStringView text);

// Counts the units that a number of characters take, a CR LF counting as one
// character, over a text handed over in pieces one after another (a CR LF may
// be parted between two of them). A lone CR or LF is one character.
class CharacterSteps {
public:
    explicit CharacterSteps(qsizetype characters) : m_left(std::max<qsizetype>(characters, 0)) {}

    // Steps into `piece`; false once the characters are all taken and the
    // piece goes on past them (nothing more need be handed over).
    bool take(QStringView piece)
    {
        for (const QChar unit : piece) {
            const char16_t c = unit.unicode();
            if (m_afterCr && c == u'\n') {
                // The LF of a CR LF belongs to the character its CR began.
                m_afterCr = false;
                ++m_units;
                continue;
            }
            if (m_left == 0)
                return false;
            --m_left;
            m_afterCr = c == u'\r';
            ++m_units;
        }
        return true;
    }
    // The units taken so far.
    qsizetype units() const { return m_units; }

private:
    qsizetype m_left;
    qsizetype m_units = 0;
    bool m_afterCr = false;
};

// Every lone CR and every lone LF becomes CR LF; CR LF stays (LF CR is two breaks).
QString normalize(QStringView text);
// Whether normalize would change anything.
bool hasLoneBreak(QStringView text);

// CR LF becomes LF, the form the clipboard carries between programs.
QString toDesktop(QStringView text);

// Text that comes in from outside the memo (the clipboard, a drop, an input
// method): besides every lone CR and LF, the line and paragraph separators
// (U+2028, U+2029) other programs break their lines with become CR LF, so the
// break the user sees is one the memo counts, saves and copies. Characters
// from a file keep their form; only what the user brings in is changed.
QString fromDesktop(QStringView text);

}   // namespace textbreaks

namespace statusline {

// "文字数:" C " 編集行:" L
QString compose(qint64 characters, qint64 line);

}   // namespace statusline
