#include "printing/PrinterTextDevice.h"

#include "common/Errors.h"
#include "printing/PrintTexts.h"

#include <QPrinter>

namespace {

// The printable area (the painter's coordinates start at its top-left
// corner) and the font, in the printer's device units.
printing::PageMetrics metricsOf(const QPrinter &printer, const QFontMetrics &font)
{
    printing::PageMetrics metrics;
    metrics.width = printer.width();
    metrics.height = printer.height();
    metrics.characterHeight = font.height();
    metrics.averageCharacterWidth = font.averageCharWidth();
    return metrics;
}

}   // namespace

PrinterTextDevice::PrinterTextDevice(QPrinter &printer, const QFont &font) : m_printer(printer)
{
    printer.setDocName(QString());
    if (!m_painter.begin(&printer))
        throw VelkanError(printtexts::kPrinterNotPrinting);
    // The painter resolves point sizes at the printer's resolution, so the
    // text has the same size on paper as in the memo.
    m_painter.setFont(font);
    m_painter.setPen(Qt::black);
    m_font.emplace(m_painter.fontMetrics());
    m_layout.emplace(static_cast<printing::TextCanvas &>(*this), metricsOf(printer, *m_font));
}

PrinterTextDevice::~PrinterTextDevice()
{
    if (m_layout)
        m_layout->finish();
    m_painter.end();
}

void PrinterTextDevice::printLine(QStringView line)
{
    m_layout->printLine(line);
}

printing::TextExtent PrinterTextDevice::measure(QStringView run)
{
    return {m_font->horizontalAdvance(run.toString()), m_font->height()};
}

void PrinterTextDevice::draw(int x, int y, QStringView run)
{
    m_painter.drawText(QPoint(x, y + m_font->ascent()), run.toString());
}

void PrinterTextDevice::newPage()
{
    m_printer.newPage();
}
