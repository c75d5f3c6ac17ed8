#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <optional>
#include <vector>

class FontWidths;
class MemoDocument;
class WrapIndex;

// The display lines of a memo as one view shows them: which display line
// holds a position and which come before and after it, and the layout of one
// of them, bounded by what is in view. Where a paragraph folds is the wrap
// index's to say; this lays out the lines in the memo's font, with its tab
// stop, folded or not. Every line is as high as the font makes it, and every
// baseline lies at the font's ascent below its line's top, whatever fallback
// font a character is drawn in.
//
// A line longer than kLongLine that does not fold is never shaped whole: its
// x positions are measured with the characters' widths from marks kept every
// kStride units (for one such line at a time, the one last asked about), and
// only the part around the view is laid out.
//
// Positions are the memo's units, as everywhere in the view; x is from the
// start of the display line.
class LineLayouts {
public:
    // One display line: where it starts, how long it is (without its
    // paragraph's line break), in which paragraph, and which of its lines.
    struct Line {
        qsizetype paragraph = 0;
        qsizetype paragraphStart = 0;
        qsizetype start = 0;
        qsizetype length = 0;
        qint64 lineInParagraph = 0;
        bool lastOfParagraph = true;
        qsizetype end() const { return start + length; }
    };
    // A laid-out display line, or the part of a long one around what is in
    // view: `from` is where its text starts, `x` where that lies.
    struct Laid {
        std::unique_ptr<QTextLayout> layout;
        qsizetype from = 0;
        qreal x = 0;
    };
    // The stretch of x the view shows: from `left` (how far it is scrolled)
    // `width` wide.
    struct Shown {
        qreal left = 0;
        qreal width = 0;
    };
    // The input method's text being composed at `at`, with its look and
    // where its own cursor is.
    struct Composition {
        qsizetype at = 0;
        QString text;
        QList<QTextLayout::FormatRange> formats;
        int cursor = 0;
    };

    // A line longer than this, with word wrap off, is laid out only around
    // what is in view.
    static constexpr qsizetype kLongLine = 4096;
    // A long line's characters are measured in stretches this long.
    static constexpr qsizetype kStride = 4096;
    // A display line is drawn up to this many units (the rest lies beyond
    // the window's edge: only blanks hang past it).
    static constexpr qsizetype kMostDrawn = 8192;

    // Lays out `document` as `wraps` folds it; both must outlive this.
    LineLayouts(const MemoDocument &document, WrapIndex &wraps);
    ~LineLayouts();
    LineLayouts(const LineLayouts &) = delete;
    LineLayouts &operator=(const LineLayouts &) = delete;

    // The memo's font, its tab stop, and whether lines fold (the wrap index
    // is told apart). What was measured in another look is forgotten.
    void setLook(const QFont &font, qreal tabStop, bool wordWrap);
    const QFont &font() const { return m_font; }
    qreal tabStop() const { return m_tabStop; }
    bool wordWrap() const { return m_wordWrap; }
    // Every display line's height, and where its baseline lies below its top.
    int lineHeight() const { return m_lineHeight; }
    qreal ascent() const { return m_ascent; }

    // The text changed from `position` on: what was measured after it is
    // measured anew when asked.
    void textChanged(qsizetype position);

    // The display line that holds `position` (clamped to the text); a
    // position where a paragraph folds starts the line after the fold.
    Line lineAt(qsizetype position);
    // The display line after, or before, `line`; none past either end.
    std::optional<Line> lineAfter(const Line &line);
    std::optional<Line> lineBefore(const Line &line);

    // Lays out `line`, or of a long unfolded one the part around `shown`;
    // with a composition, the composed text is laid out in it at its place
    // (which must be in the line).
    Laid layOut(const Line &line, Shown shown, const Composition *composition = nullptr);
    // The x of a position in its display line.
    qreal xOf(const Line &line, qsizetype position);
    // The x of a position in a laid line, `composed` units into a
    // composition there; a position beyond what was laid out (past a long
    // run of marks) is measured.
    qreal xIn(const Line &line, const Laid &laid, qsizetype position, int composed = 0);
    // The character start nearest to x in `line`; `beforeFold` tells
    // whether it is the end of a line that folds there.
    qsizetype positionAtX(const Line &line, qreal x, bool *beforeFold = nullptr);

private:
    qreal measure(qsizetype from, qsizetype to, qreal x) const;
    const std::vector<qreal> &marksOf(const Line &line, size_t count);
    qsizetype nearestCharacterStart(const Line &line, const Laid &laid, qsizetype position, qreal x);
    bool isLong(const Line &line) const { return !m_wordWrap && line.length > kLongLine; }

    const MemoDocument &m_document;
    WrapIndex &m_wraps;
    QFont m_font;
    std::unique_ptr<FontWidths> m_widths;   // for the x of positions in long lines
    qreal m_tabStop = 80;
    bool m_wordWrap = true;
    int m_lineHeight = 1;
    qreal m_ascent = 1;   // where every line's baseline lies, below its top
    // The x of every kStride-th character of the long unfolded line last
    // measured (the one the caret is on, as a rule).
    struct LongLine {
        qsizetype start = -1;
        std::vector<qreal> marks;
    };
    LongLine m_longLine;
};
