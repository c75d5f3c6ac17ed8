#include "printing/PrintLayout.h"

#include <QChar>

#include <algorithm>

namespace printing {
namespace {

// Length of the character at i: 2 for a surrogate pair, otherwise 1.
qsizetype unitLength(QStringView text, qsizetype i)
{
    if (i + 1 < text.size() && text[i].isHighSurrogate() && text[i + 1].isLowSurrogate())
        return 2;
    return 1;
}

// A cut at `length` moved back when it would fall inside a surrogate pair.
qsizetype cutBefore(QStringView text, qsizetype length)
{
    if (length > 0 && length < text.size() && text[length - 1].isHighSurrogate() && text[length].isLowSurrogate())
        return length - 1;
    return length;
}

}   // namespace

PrintLayout::PrintLayout(TextCanvas &canvas, const PageMetrics &metrics)
    : m_canvas(canvas), m_metrics(metrics), m_tabWidth(std::max(1, 8 * metrics.averageCharacterWidth))
{
}

void PrintLayout::printLine(QStringView line)
{
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QStringView run = line.sliced(runStart, i - runStart);
        switch (line[i].unicode()) {
        case u'\t':
            outputRun(run);
            tab();
            break;
        case u'\f':
            outputRun(run);
            newPage(PageCause::FormFeed);
            break;
        case u'\r':
            outputRun(run);
            break;
        case u'\n':
            outputRun(run);
            newLine();
            break;
        default:
            continue;
        }
        runStart = i + 1;
    }
    outputRun(line.sliced(runStart));
    newLine();
}

void PrintLayout::finish()
{
    beginWaitingPages(m_requestedPages);
    m_waitingPages = 0;
    m_requestedPages = 0;
}

void PrintLayout::outputRun(QStringView run)
{
    while (!run.isEmpty()) {
        TextExtent extent;
        qsizetype kept = fittingLength(run, m_metrics.width - m_x, extent);
        if (kept == 0 && m_x == 0) {
            // Not even one character fits at the left edge: it goes alone,
            // cut off by the edge, rather than waiting for a line wide enough.
            kept = unitLength(run, 0);
            extent = m_canvas.measure(run.first(kept));
        }
        if (kept > 0)
            drawHead(run.first(kept), extent);
        if (kept == run.size()) {
            m_x += extent.width;
            return;
        }
        newLine();
        run = run.sliced(kept);
    }
}

void PrintLayout::drawHead(QStringView head, TextExtent extent)
{
    if (m_h == 0 && m_y > 0 && m_y + extent.height > m_metrics.height) {
        // The line would reach below the printable area: it starts the
        // next page instead, at the same x.
        ++m_waitingPages;
        m_y = 0;
    }
    if (extent.height > m_h)
        m_h = extent.height + 2;
    beginWaitingPages(m_waitingPages);
    m_waitingPages = 0;
    m_requestedPages = 0;
    m_canvas.draw(m_x, m_y, head);
}

void PrintLayout::tab()
{
    m_x = ((m_x + 1) / m_tabWidth + 1) * m_tabWidth;
    if (m_x > m_metrics.width)
        newLine();
}

void PrintLayout::newLine()
{
    const int lineHeight = m_h;
    m_x = 0;
    m_y += lineHeight > 0 ? lineHeight : m_metrics.characterHeight;
    if (m_y > m_metrics.height - 2 * lineHeight)
        newPage(PageCause::Advance);
    m_h = 0;
}

void PrintLayout::newPage(PageCause cause)
{
    m_x = 0;
    m_y = 0;
    ++m_waitingPages;
    if (cause == PageCause::FormFeed)
        m_requestedPages = m_waitingPages;
}

void PrintLayout::beginWaitingPages(int count)
{
    for (int i = 0; i < count; ++i)
        m_canvas.newPage();
}

// The longest head of `run` that is at most `room` wide, as the last
// character that fits would leave it. Widths grow with length, so a search
// finds it in a few measurements even in a very long run: up from a likely
// length by doubling, then between the longest head known to fit and the
// shortest known not to, guessing from their widths, with every other step
// a halving so that odd widths cannot slow it down.
qsizetype PrintLayout::fittingLength(QStringView run, int room, TextExtent &extent)
{
    extent = {};
    if (room < 0)
        return 0;
    const qsizetype n = run.size();
    const qsizetype likely = 2 * qsizetype(room) / std::max(1, m_metrics.averageCharacterWidth) + 16;
    qsizetype fits = 0;        // a length known to fit ...
    qsizetype fails = n + 1;   // ... and one known not to
    qsizetype failsWidth = 0;
    qsizetype probe = cutBefore(run, std::min(n, likely));
    if (probe == 0)
        probe = unitLength(run, 0);
    for (;;) {
        const TextExtent e = m_canvas.measure(run.first(probe));
        if (e.width > room) {
            fails = probe;
            failsWidth = e.width;
            break;
        }
        fits = probe;
        extent = e;
        if (probe == n)
            return n;
        probe = std::max(cutBefore(run, std::min(n, 2 * probe)), fits + unitLength(run, fits));
    }
    for (bool halve = false;; halve = !halve) {
        qsizetype guess = fits + (fails - fits) / 2;
        if (!halve && failsWidth > extent.width)
            guess = fits + (fails - fits) * (room - extent.width) / (failsWidth - extent.width);
        guess = cutBefore(run, guess);
        if (guess <= fits)
            guess = fits + unitLength(run, fits);
        if (guess >= fails)
            return fits;
        const TextExtent e = m_canvas.measure(run.first(guess));
        if (e.width > room) {
            fails = guess;
            failsWidth = e.width;
        } else {
            fits = guess;
            extent = e;
        }
    }
}

}   // namespace printing
