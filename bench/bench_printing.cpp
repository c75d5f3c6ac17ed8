// Printing the memo to a PDF file through the real print command.
#include "Bench.h"
#include "app/MainWindow.h"
#include "common/ModalDialogs.h"
#include "editor/EditSurface.h"
#include "printing/PrintController.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>

#include <algorithm>

using testsupport::parts;

namespace {

// Runs the print-all command, the print dialog answered with a PDF file.
double printAll(PrintController &printing, const QString &path)
{
    modal::setHook([path](QDialog &dialog) {
        auto *print = qobject_cast<QPrintDialog *>(&dialog);
        if (!print)
            return int(QDialog::Rejected);
        print->printer()->setOutputFormat(QPrinter::PdfFormat);
        print->printer()->setOutputFileName(path);
        return int(QDialog::Accepted);
    });
    const double time = bench::ms([&] { printing.printAllLines(); });
    modal::setHook({});
    return time;
}

// Texts are capped at 1 million characters (some 400 pages) to keep the run short.
void printingRows(const bench::Config &full, bench::Table &table)
{
    bench::Config config = full;
    config.characters = std::min<qsizetype>(full.characters, 1'000'000);
    QTemporaryDir dir;
    MainWindow window({});
    const testsupport::WindowParts w = parts(window);
    window.show();
    QCoreApplication::processEvents();
    EditSurface *memo = &w.memo;
    memo->setWordWrap(config.wordWrap);

    const QString text = bench::generateText(config.characters);
    memo->setText(text);
    const QString lines = dir.filePath(QStringLiteral("lines.pdf"));
    const double linesTime = printAll(w.printing, lines);
    table.add(QStringLiteral("print all lines to PDF"), config,
              QStringLiteral("%1 (%2 KiB)").arg(bench::millis(linesTime)).arg(QFileInfo(lines).size() / 1024));

    // One line that the printer text device breaks over many printed lines.
    QString line = text;
    line.remove(QStringLiteral("\r\n"));
    line.truncate(200'000);
    memo->setText(line);
    const QString single = dir.filePath(QStringLiteral("single.pdf"));
    table.add(QStringLiteral("print a 200,000-character line to PDF"), config, bench::millis(printAll(w.printing, single)));
}

const bench::Registrar registrar("printing", printingRows);

}   // namespace
