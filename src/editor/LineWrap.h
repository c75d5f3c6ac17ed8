#pragma once

#include "editor/TextBoundaries.h"

#include <QHash>
#include <QStringView>

#include <vector>

// Where a paragraph folds into display lines, worked out from the width of
// each character rather than by shaping the paragraph: a greedy fill that
// breaks at the line-break opportunities Unicode gives (so a line never
// starts with 。、」 and the like, and Latin words stay whole), lets blanks
// hang past the edge, and breaks a word longer than a line between its
// characters. Only what a line needs is looked at, so a paragraph of ten
// million characters is folded in one pass.
namespace linewrap {

// The width of every character, measured once. A subclass measures (with
// the font's metrics, or a rule of a test's); widths of the first 65,536
// code points are then looked up in a table.
class CharacterWidths {
public:
    CharacterWidths();
    virtual ~CharacterWidths() = default;
    CharacterWidths(const CharacterWidths &) = delete;
    CharacterWidths &operator=(const CharacterWidths &) = delete;

    qreal of(char32_t c)
    {
        if (c < kTableSize) {
            const float width = m_table[c];
            if (width >= 0)
                return width;
        }
        return measured(c);
    }

    // Takes over what another measured of the same font (its table), so
    // that what is known is not measured again on another thread.
    void takeMeasuredFrom(const CharacterWidths &other) { m_table = other.m_table; }

protected:
    virtual qreal measure(char32_t c) = 0;

private:
    friend class Folder;
    static constexpr char32_t kTableSize = 0x10000;
    qreal measured(char32_t c);

    std::vector<float> m_table;   // < 0: not measured yet
    QHash<char32_t, float> m_beyond;
    // A folder's working space, kept for the next paragraph folded on the
    // same thread: the attributes Qt's line breaker works out.
    std::vector<unsigned char> m_attributes;
};

struct Rules {
    qreal lineWidth = 0;   // <= 0: no folding, a paragraph is one line
    qreal tabStop = 80;
};

// A blank (a space, an ideographic space; not a no-break space nor a tab)
// hangs past the line's edge instead of folding it.
using textboundaries::isBlank;

// The x a tab at `x` moves to: the next tab stop right of it.
qreal tabEnd(qreal x, qreal tabStop);

// Folds one paragraph line by line. Each call of next() gives where the
// next display line starts; the first line starts at `from`, which must be
// where a line starts. One folder at a time works with a widths object.
class Folder {
public:
    Folder(QStringView paragraph, const Rules &rules, CharacterWidths &widths, qsizetype from = 0);

    // The start of the line after the current one, or the paragraph's
    // length when the current line is its last.
    qsizetype next();
    qsizetype lineStart() const { return m_start; }
    bool atEnd() const { return m_start >= m_text.size(); }

private:
    qsizetype lastOpportunity(qsizetype at, qsizetype contentStart);

    QStringView m_text;
    Rules m_rules;
    CharacterWidths &m_widths;
    qsizetype m_start;
};

// The paragraph's width on one line (blanks at its end included).
qreal naturalWidth(QStringView paragraph, const Rules &rules, CharacterWidths &widths);

// How many display lines the paragraph takes (at least 1).
qsizetype countLines(QStringView paragraph, const Rules &rules, CharacterWidths &widths);

// Where each display line starts: 0, then each fold.
std::vector<qsizetype> lineStarts(QStringView paragraph, const Rules &rules, CharacterWidths &widths);

}   // namespace linewrap
