#pragma once

#include <QStringView>

// The printer text device: lays lines of plain text out on pages, left to
// right and top to bottom, without margins of its own. It knows nothing of
// printers; it measures and draws through a TextCanvas, so any surface
// that can measure and draw a run of text can take its output.
namespace printing {

// Width and height of a run of text, in device units.
struct TextExtent {
    int width = 0;
    int height = 0;
};

// The printable area and the font, in device units.
struct PageMetrics {
    int width = 0;                   // W
    int height = 0;                  // H
    int characterHeight = 0;         // the advance of a line with nothing on it
    int averageCharacterWidth = 0;   // a tab stop is eight of these
};

// Where the text goes. Positions are the top-left corner of a run, from the
// top-left corner of the printable area.
class TextCanvas {
public:
    virtual ~TextCanvas() = default;
    virtual TextExtent measure(QStringView run) = 0;
    virtual void draw(int x, int y, QStringView run) = 0;
    // Ends the current page and begins the next.
    virtual void newPage() = 0;
};

// One job's layout. The canvas holds one begun page from the start; a job
// that prints nothing is that one blank page.
//
// Rules, per line: characters gather into a run until a tab (the run goes
// out, the pen moves to the next tab stop, to a new line when past the
// right edge), a form feed (run out, new page), CR (run out), LF (run out,
// new line); the end of the line puts the run out and starts a new line.
// A run that does not fit is cut behind the last character that fits and
// goes on at the left edge of the next line. A line advances by its text
// height plus 2, or by the character height when nothing was drawn on it;
// past H - 2 x that advance a new page begins.
//
// Beyond those rules:
// - A character wider than the whole printable area is drawn alone on its
//   own line, cut off by the page edge, and the text goes on after it.
// - A cut never falls between the two halves of a surrogate pair.
// - A line whose text would reach below the printable area (possible after
//   empty lines, which advance without keeping room for the next line) goes
//   to the top of the next page instead of being cut off.
// - A page that only the advance of empty lines began stays unprinted when
//   nothing is drawn on it or after it; a page a form feed asked for is
//   always printed.
class PrintLayout {
public:
    PrintLayout(TextCanvas &canvas, const PageMetrics &metrics);

    void printLine(QStringView line);

    // Ends the job's layout: begins the pages that form feeds asked for and
    // that are still waiting. The canvas then ends the current page.
    void finish();

private:
    enum class PageCause {
        Advance,
        FormFeed
    };

    void outputRun(QStringView run);
    void drawHead(QStringView head, TextExtent extent);
    void tab();
    void newLine();
    void newPage(PageCause cause);
    void beginWaitingPages(int count);
    qsizetype fittingLength(QStringView run, int room, TextExtent &extent);

    TextCanvas &m_canvas;
    PageMetrics m_metrics;
    int m_tabWidth;
    int m_x = 0;
    int m_y = 0;
    int m_h = 0;   // height of the printed line; 0 while nothing is drawn on it
    // Pages the layout has moved on to that the canvas has not begun yet,
    // and how many of them up to the last one a form feed asked for.
    int m_waitingPages = 0;
    int m_requestedPages = 0;
};

}   // namespace printing
