#pragma once

#include "printing/PrintLayout.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <optional>

class QPrinter;

// One print job: plain text laid out on the printer's pages, in one font,
// in black. The job begins when the device is made and ends (current page,
// then the document) when it is destroyed, also after a failure.
class PrinterTextDevice final : private printing::TextCanvas {
public:
    // Throws VelkanError when the system refuses to begin the job.
    PrinterTextDevice(QPrinter &printer, const QFont &font);
    ~PrinterTextDevice() override;

    PrinterTextDevice(const PrinterTextDevice &) = delete;
    PrinterTextDevice &operator=(const PrinterTextDevice &) = delete;

    void printLine(QStringView line);

private:
    printing::TextExtent measure(QStringView run) override;
    void draw(int x, int y, QStringView run) override;
    void newPage() override;

    QPrinter &m_printer;
    QPainter m_painter;
    std::optional<QFontMetrics> m_font;
    std::optional<printing::PrintLayout> m_layout;
};
