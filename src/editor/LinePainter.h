#pragma once

#include "editor/LineLayouts.h"

#include <QPalette>
#include <QRect>
#include <QTextCharFormat>

#include <vector>

class QPainter;

// Paints the display lines it is handed, each on its row of a view: the
// text, the selection and the carets (the caret, where a drop would go). It
// knows nothing of the view's events, and lays out nothing itself.
class LinePainter {
public:
    // What a row shows beside its text. Positions are the memo's units, x
    // from the start of the display line.
    struct Row {
        int top = 0;
        qreal left = 0;   // where the line's x 0 lies
        // The selected part of the line: [selectionStart, selectionEnd),
        // nothing when they are equal.
        qsizetype selectionStart = 0;
        qsizetype selectionEnd = 0;
        // The input method's text being composed in the line, if any: the
        // selection goes round it.
        const LineLayouts::Composition *composition = nullptr;
        std::vector<qreal> carets;
    };

    // Paints on `painter` in `colors`, on the rows of `area`, each
    // `lineHeight` high.
    LinePainter(QPainter &painter, const QPalette &colors, QRect area, int lineHeight);

    void paint(const LineLayouts::Laid &laid, const Row &row);

private:
    QPainter &m_painter;
    QRect m_area;
    int m_lineHeight;
    QTextCharFormat m_selected;
};
