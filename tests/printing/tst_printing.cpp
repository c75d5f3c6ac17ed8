/*
 * Tests the memo's printing by triggering the main window's print and page setup commands. Each
 * modal dialog is answered by a ModalScript, which also records what was shown, and the output
 * goes to PDF files in a temporary folder. Each file is read back with the poppler command-line
 * tools: pdfinfo for page count and size, pdftotext for the text and word boxes, and pdftoppm for
 * a raster image. The checks cover the memo's lines, its wrapping, its selected range, font size
 * and colour, and the dialogs, refusal and busy messages. initTestCase must run first, since it
 * names the application and requires the tools.
 */
#include "app/MainWindow.h"
#include "common/Fonts.h"
#include "editor/EditSurface.h"
#include "editor/MemoView.h"
#include "editor/TextCommands.h"
#include "printing/PrintController.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using testsupport::parts;

using testsupport::makeWindow;
using testsupport::ModalScript;

namespace {

// A printed PDF file as poppler reads it back.
struct Pdf {
    // Parsed from the Pages line of pdfinfo; stays 0 when that line does not match, because an
    // empty capture converts to 0.
    int pages = 0;
    // Width by height as pdfinfo reports it, so a page turned to landscape has the larger width.
    QSizeF pageSize;            // in points
    // One inner list per page after normalising and trimming; a blank page is an empty list, so an
    // empty memo reads back as {{}}.
    QList<QStringList> lines;   // per page, the text lines without blank ones
};

// Returns the tool's standard output decoded as UTF-8. On a failed start, a timeout after 60
// seconds, a crash or a non-zero exit, it marks the running test failed with the tool's error text
// and returns an empty string. The caller goes on, so its later checks then see nothing.
QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString why = program + QStringLiteral(": ") + process.errorString() + u' ' + QString::fromLocal8Bit(process.readAllStandardError());
        QTest::qFail(qPrintable(why), __FILE__, __LINE__);
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Two tool runs: pdfinfo for the page count and size, then pdftotext for the text, cut into pages
// at form feeds.
Pdf readPdf(const QString &path)
{
    Pdf pdf;
    const QString info = runTool(QStringLiteral("pdfinfo"), {path});
    // MultilineOption lets ^ anchor at the start of any line of the report, not only the first.
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"),
                                                             QRegularExpression::MultilineOption)
                                              .match(info);
    // Only the two numbers before "pts" are taken; anything pdfinfo adds after them is ignored.
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                                            QRegularExpression::MultilineOption)
                                             .match(info);
    pdf.pages = pages.captured(1).toInt();
    pdf.pageSize = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());

    // "-" sends the text to standard output, and UTF-8 keeps the Japanese lines intact through
    // fromUtf8.
    QStringList pageTexts = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                                                                  QStringLiteral("-")})
                                .split(u'\f');
    // An empty memo prints one blank page, so pdftotext writes "\f"; the split gives two empty
    // parts, and dropping the last leaves one page with no lines.
    if (!pageTexts.isEmpty() && pageTexts.last().trimmed().isEmpty())
        pageTexts.removeLast();   // pdftotext ends every page with a form feed
    for (const QString &text : pageTexts) {
        QStringList lines;
        // Blank lines are left out, so the spacing pdftotext keeps between lines does not disturb
        // the comparisons.
        for (const QString &line : text.split(u'\n')) {
            // Ligature glyphs (ﬁ) read back as their letters.
            const QString letters = line.normalized(QString::NormalizationForm_KC).trimmed();
            if (!letters.isEmpty())
                lines.append(letters);
        }
        pdf.lines.append(lines);
    }
    return pdf;
}

// Answers the print dialog as a user who prints to `path`, as a PDF file;
// any message box gets OK.
ModalScript::Answer printTo(const QString &path)
{
    // The int returned is taken as the dialog's result; the dialog is never run by this answer.
    return [path](QDialog &dialog) -> int {
        // Setting PDF output on the dialog's own printer before accepting makes the job write the
        // file at path.
        if (auto *print = qobject_cast<QPrintDialog *>(&dialog)) {
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(path);
            return QDialog::Accepted;
        }
        return QMessageBox::Ok;
    };
}

// Pages flattened into one list, for checks that do not care where page breaks fall.
QStringList allLines(const Pdf &pdf)
{
    QStringList out;
    for (const QStringList &page : pdf.lines)
        out += page;
    return out;
}

}   // namespace

// m_dir holds every PDF and image of the run and lives as long as the test object, so all tests
// share it.
class TestPrinting : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Each call to newPdfPath raises this first, so paths go out1.pdf, out2.pdf and so on, one per
    // test and data row.
    int m_files = 0;

    QString newPdfPath() { return m_dir.filePath(QStringLiteral("out%1.pdf").arg(++m_files)); }

private slots:
    void initTestCase()
    {
        // The message boxes checked below are expected to carry this name as their title.
        QApplication::setApplicationName(QStringLiteral("Velkan2018"));
        fonts::installSubstitutes();
        QVERIFY(m_dir.isValid());
        // pdftoppm is needed only by the colour test, but all three are checked here.
        for (const char *tool : {"pdftotext", "pdfinfo", "pdftoppm"})
            QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(),
                     "poppler-utils must be installed to read the printed files back");
    }

    // Each row lists the expected non-blank lines of each printed page; the trailing CR LF adds no
    // line.
    void printsEveryLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QStringList>>("pages");
        // The tab before タブの後 prints as space that readPdf trims, so only the letters after it are
        // expected.
        QTest::newRow("lines, Japanese, a tab")
            << QString::fromUtf16(u"first line\r\n日本語のメモ\r\n\tタブの後\r\n")
            << QList<QStringList>{{"first line", QString::fromUtf16(u"日本語のメモ"), QString::fromUtf16(u"タブの後")}};
        QTest::newRow("empty memo: one blank page") << QString() << QList<QStringList>{{}};
        // A form feed inside the memo starts a new printed page; the text after it is the first
        // line of page two.
        QTest::newRow("a form feed starts the second page")
            << QStringLiteral("page one\fpage two\r\nnext") << QList<QStringList>{{"page one"}, {"page two", "next"}};
    }
    void printsEveryLine()
    {
        QFETCH(QString, text);
        QFETCH(QList<QStringList>, pages);
        auto window = makeWindow();
        // With wrap off, each memo line prints as one line whatever the window's width.
        parts(*window).memo.setWordWrap(false);
        parts(*window).memo.setText(text);
        const QString path = newPdfPath();
        ModalScript script(printTo(path));
        // The job is finished when trigger returns, since the file is read right after.
        parts(*window).action(MenuId::FilePrintAll)->trigger();

        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown().at(0).className, QStringLiteral("QPrintDialog"));
        QCOMPARE(script.shown().at(0).title, QStringLiteral("印刷"));
        // The controller records which command started the job; Print All must leave it set to all
        // lines.
        QVERIFY(parts(*window).printing.printsAllLines());
        const Pdf pdf = readPdf(path);
        QCOMPARE(pdf.pages, pages.size());
        QCOMPARE(pdf.lines, pages);
    }

    // Memo lines count from 0 and both ends are included, so {1, 2} prints L1 and L2.
    void printsTheSelectedLines_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("a middle range, both ends included") << 1 << 2 << QStringList{"L1", "L2"};
        QTest::newRow("one line") << 3 << 3 << QStringList{"L3"};
        // Lines past the last one print nothing, so {2, 9} gives only L2 and L3.
        QTest::newRow("lines past the end print empty") << 2 << 9 << QStringList{"L2", "L3"};
        // A range ending before its start still makes one page, blank.
        QTest::newRow("end below start: one blank page") << 2 << 1 << QStringList{};
    }
    void printsTheSelectedLines()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QStringList, lines);
        auto window = makeWindow();
        parts(*window).memo.setText(QStringLiteral("L0\r\nL1\r\nL2\r\nL3"));
        parts(*window).textCommands.setSelectedLines({first, last});
        const QString path = newPdfPath();
        ModalScript script(printTo(path));
        parts(*window).action(MenuId::FilePrintSelection)->trigger();

        QCOMPARE(script.shown().size(), 1);
        // The print dialog's title tells the two print commands apart.
        QCOMPARE(script.shown().at(0).title, QStringLiteral("印刷範囲部分のみを印刷します"));
        QVERIFY(!parts(*window).printing.printsAllLines());
        const Pdf pdf = readPdf(path);
        QCOMPARE(pdf.pages, 1);
        QCOMPARE(allLines(pdf), lines);
    }

    // A line wider than the page goes on in the next printed line, and a
    // full page goes on on the next: nothing is lost or repeated.
    void longTextWrapsAndFlowsOverPages()
    {
        auto window = makeWindow();
        parts(*window).memo.setWordWrap(false);
        QStringList source;
        // 120 short lines, enough for the test to expect at least two pages.
        for (int i = 1; i <= 120; ++i)
            source.append(QStringLiteral("line %1").arg(i));
        // The fifth line is 400 characters without a space, wider than a page, so it must be
        // broken mid-word.
        source[4] = QStringLiteral("0123456789").repeated(40);
        parts(*window).memo.setText(source.join(QStringLiteral("\r\n")));
        const QString path = newPdfPath();
        ModalScript script(printTo(path));
        parts(*window).action(MenuId::FilePrintAll)->trigger();

        const Pdf pdf = readPdf(path);
        QVERIFY2(pdf.pages >= 2, qPrintable(QString::number(pdf.pages)));
        const QStringList printed = allLines(pdf);
        QVERIFY(printed.size() > source.size());
        // Joining both sides without separators ignores where the breaks fall, but still catches
        // any character lost or printed twice.
        QCOMPARE(printed.join(QString()), source.join(QString()));
        QCOMPARE(printed.mid(0, 4), source.mid(0, 4));
        // The fifth printed line holds only the first part of the long line.
        QVERIFY(printed.at(4).size() < source.at(4).size());
    }

    // With word wrap on, the paper breaks the lines where the memo does.
    void wrappedLinesPrintAsTheMemoShowsThem()
    {
        auto window = makeWindow();
        // Shown and exposed so the memo lays out at its real width and counts its wrapped display
        // lines.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QStringList words;
        // 80 words on a single memo line, so the memo has to wrap it into several display lines.
        for (int i = 0; i < 80; ++i)
            words.append(QStringLiteral("word%1").arg(i));
        parts(*window).memo.setText(words.join(u' '));
        const int count = parts(*window).memo.lineCount();
        QVERIFY(count > 2);
        QStringList shown;
        // Trimmed as readPdf trims the printed lines, so both sides compare alike.
        for (int i = 0; i < count; ++i)
            shown.append(parts(*window).memo.line(i).trimmed());

        const QString path = newPdfPath();
        ModalScript script(printTo(path));
        parts(*window).action(MenuId::FilePrintAll)->trigger();
        QCOMPARE(allLines(readPdf(path)), shown);
    }

    // The memo's font at its point size on paper, whatever the resolution.
    void printsTheMemoFontAtItsPointSize_data()
    {
        QTest::addColumn<int>("points");
        QTest::newRow("9 pt") << 9;
        QTest::newRow("24 pt") << 24;
    }
    void printsTheMemoFontAtItsPointSize()
    {
        QFETCH(int, points);
        auto window = makeWindow();
        parts(*window).memoView.setFont(QFont(QStringLiteral("DejaVu Sans"), points));
        parts(*window).memo.setText(QStringLiteral("Hxgp"));
        const QString path = newPdfPath();
        ModalScript script(printTo(path));
        parts(*window).action(MenuId::FilePrintAll)->trigger();

        // -bbox lists each word with its box in points as xMin, yMin, xMax and yMax attributes.
        const QString boxes = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
        // H reaches the ascent and g and p the descent, so the word's box spans the font's full
        // height.
        const QRegularExpressionMatch word =
            QRegularExpression(QStringLiteral("yMin=\"([\\d.]+)\"[^>]*yMax=\"([\\d.]+)\">Hxgp<")).match(boxes);
        QVERIFY2(word.hasMatch(), qPrintable(boxes));
        // PDF points are the unit of the font's point size: at 9 pt a height near 10.8 falls
        // inside the 8.1 to 14.4 window.
        const double height = word.captured(2).toDouble() - word.captured(1).toDouble();
        // The word's box is the font's ascent plus descent: about 1.2 em.
        QVERIFY2(height > 0.9 * points && height < 1.6 * points, qPrintable(QString::number(height)));
    }

    void printsInBlackWhateverTheMemoColour()
    {
        auto window = makeWindow();
        QPalette palette = parts(*window).memoView.palette();
        palette.setColor(QPalette::Text, Qt::red);
        parts(*window).memoView.setPalette(palette);
        // Large bold glyphs leave enough dark pixels at the low raster resolution.
        parts(*window).memoView.setFont(QFont(QStringLiteral("DejaVu Sans"), 40, QFont::Bold));
        parts(*window).memo.setText(QString::fromUtf16(u"黒 black"));
        const QString path = newPdfPath();
        ModalScript script(printTo(path));
        parts(*window).action(MenuId::FilePrintAll)->trigger();

        const QString image = m_dir.filePath(QStringLiteral("page"));
        // A 40 dpi image of the page; -singlefile names it page.png, with no page number added.
        runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"),
                                             QStringLiteral("-singlefile"), path, image});
        QImage page(image + QStringLiteral(".png"));
        QVERIFY(!page.isNull());
        page = page.convertToFormat(QImage::Format_RGB32);
        int dark = 0;
        int coloured = 0;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                // The gap between the highest and lowest channel: 0 for black, grey and white, 255
                // for pure red.
                const int spread = std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
                // Any pixel past 40 counts as colour, including the soft edges of red glyphs.
                coloured += spread > 40;
                // Dark and grey: the ink of black text.
                dark += c.red() < 100 && spread <= 40;
            }
        }
        // Some black ink must be there, and no coloured pixel at all.
        QVERIFY(dark > 20);
        QCOMPARE(coloured, 0);
    }

    // The real print dialog: the title stays as it opens; it offers the
    // printer, its properties and the copies, no selection and no file
    // output. Cancel prints nothing.
    void printDialogOffersPrinterPropertiesAndCopies()
    {
        auto window = makeWindow();
        window->show();
        parts(*window).memo.setText(QStringLiteral("text"));
        // A selection exists, yet the dialog must not offer printing only the selection.
        parts(*window).textCommands.setSelectedLines({0, 0});
        QString title;
        int printerChoices = -1;
        // Each starting value fails its check if the widget is never found.
        bool properties = false, copies = false, selection = true, file = true;
        ModalScript script([&](QDialog &dialog) -> int {
            // Queued on the dialog, this runs inside the dialog's exec loop once the dialog is up;
            // rejecting is Cancel.
            QTimer::singleShot(0, &dialog, [&] {
                title = dialog.windowTitle();
                // Looked up by the object names of the child widgets in Qt's own print dialog.
                if (auto *w = dialog.findChild<QComboBox *>(QStringLiteral("printers")))
                    printerChoices = w->count();
                if (auto *w = dialog.findChild<QPushButton *>(QStringLiteral("properties")))
                    properties = w->isVisibleTo(&dialog);
                // The copies sit on a tab of the options pane, which opens
                // collapsed.
                const auto *copiesTab = dialog.findChild<QWidget *>(QStringLiteral("copiesTab"));
                // isVisibleTo(copiesTab) asks whether the control would show once its tab is open,
                // not whether it shows now.
                if (auto *w = dialog.findChild<QSpinBox *>(QStringLiteral("copies")))
                    copies = w->isVisibleTo(copiesTab);
                if (auto *w = dialog.findChild<QRadioButton *>(QStringLiteral("printSelection")))
                    selection = w->isVisibleTo(copiesTab);
                if (auto *w = dialog.findChild<QWidget *>(QStringLiteral("filename")))
                    file = w->isVisibleTo(&dialog);
                dialog.reject();
            });
            // The real dialog runs, and its result is the answer.
            return dialog.exec();
        });
        parts(*window).action(MenuId::FilePrintSelection)->trigger();

        QCOMPARE(script.shown().size(), 1);   // no failure box after Cancel
        QCOMPARE(title, QStringLiteral("印刷範囲部分のみを印刷します"));
        // Every printer Qt finds on this machine is offered.
        QCOMPARE(printerChoices, int(QPrinterInfo::availablePrinters().size()));
        QVERIFY(properties);
        QVERIFY(copies);
        QVERIFY(!selection);
        QVERIFY(!file);
    }

    // The real page setup dialog: landscape chosen once holds for the jobs after it.
    void pageSetupHoldsForLaterJobs()
    {
        auto window = makeWindow();
        window->show();
        parts(*window).memo.setText(QStringLiteral("text"));
        const QString before = newPdfPath();
        {
            // The braces end this script before the next one is made.
            ModalScript script(printTo(before));
            parts(*window).action(MenuId::FilePrintAll)->trigger();
        }
        // The first job, before any page setup, gives the portrait size to compare with.
        const QSizeF portrait = readPdf(before).pageSize;
        QVERIFY(portrait.width() < portrait.height());

        bool landscapeFound = false;
        {
            ModalScript script([&](QDialog &dialog) -> int {
                QTimer::singleShot(0, &dialog, [&] {
                    // The landscape option of Qt's page setup dialog, clicked and then accepted.
                    auto *landscape = dialog.findChild<QRadioButton *>(QStringLiteral("landscape"));
                    landscapeFound = landscape != nullptr;
                    if (landscape)
                        landscape->click();
                    dialog.accept();
                });
                return dialog.exec();
            });
            parts(*window).action(MenuId::FilePageSetup)->trigger();
            QCOMPARE(script.shown().size(), 1);
            QCOMPARE(script.shown().at(0).className, QStringLiteral("QPageSetupDialog"));
        }
        QVERIFY(landscapeFound);

        // Two jobs, to show the setting is not used up by the first.
        for (int job = 0; job < 2; ++job) {
            const QString path = newPdfPath();
            ModalScript script(printTo(path));
            parts(*window).action(MenuId::FilePrintAll)->trigger();
            const Pdf pdf = readPdf(path);
            // transposed swaps width and height: the same paper turned.
            QCOMPARE(pdf.pageSize, portrait.transposed());
            QCOMPARE(allLines(pdf), QStringList{"text"});
        }
    }

    void refusedJobShowsTheError()
    {
        auto window = makeWindow();
        parts(*window).memo.setText(QStringLiteral("text"));
        // The folder does not exist, so the job cannot create its output file.
        const QString path = m_dir.filePath(QStringLiteral("missing-folder/out.pdf"));
        ModalScript script(printTo(path));
        parts(*window).action(MenuId::FilePrintAll)->trigger();

        // The print dialog first, then the error box.
        QCOMPARE(script.shown().size(), 2);
        const testsupport::ShownDialog &box = script.shown().at(1);
        QCOMPARE(box.title, QStringLiteral("Velkan2018"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.text, QStringLiteral("プリンタは現在印刷を行っていません."));
        QVERIFY(!QFile::exists(path));

        // The refusal does not leave the printer busy.
        const QString next = newPdfPath();
        ModalScript again(printTo(next));
        parts(*window).action(MenuId::FilePrintAll)->trigger();
        QCOMPARE(again.shown().size(), 1);
        QCOMPARE(allLines(readPdf(next)), QStringList{"text"});
    }

    // While a job is being sent the window handles events; a print command
    // or the page setup then only says so, and the job goes on unharmed.
    void commandsWaitWhileAJobIsSent()
    {
        auto window = makeWindow();
        parts(*window).memo.setText(QStringLiteral("one\r\ntwo"));
        const QString path = newPdfPath();
        ModalScript script(printTo(path));
        bool ran = false;
        // Queued on the window, this runs only when events are handled, which happens while the
        // Print All job below is sent; both commands are tried then.
        QTimer::singleShot(0, window.get(), [&] {
            ran = true;
            parts(*window).action(MenuId::FilePrintSelection)->trigger();
            parts(*window).action(MenuId::FilePageSetup)->trigger();
        });
        parts(*window).action(MenuId::FilePrintAll)->trigger();

        QVERIFY(ran);
        // The running job's print dialog, then one busy box each for print selection and page
        // setup.
        QCOMPARE(script.shown().size(), 3);
        QCOMPARE(script.shown().at(0).className, QStringLiteral("QPrintDialog"));
        for (int i : {1, 2}) {
            const testsupport::ShownDialog &box = script.shown().at(i);
            QCOMPARE(box.className, QStringLiteral("QMessageBox"));
            QCOMPARE(box.title, QStringLiteral("Velkan2018"));
            QCOMPARE(box.icon, QMessageBox::NoIcon);
            QCOMPARE(box.text, QStringLiteral("印刷実行中です"));
        }
        QVERIFY(parts(*window).printing.printsAllLines());   // the refused command changed nothing
        // The job under way printed both lines in full.
        QCOMPARE(allLines(readPdf(path)), (QStringList{"one", "two"}));

        // Once the job is sent, the next one starts as usual.
        const QString next = newPdfPath();
        ModalScript again(printTo(next));
        parts(*window).action(MenuId::FilePrintSelection)->trigger();
        QCOMPARE(again.shown().size(), 1);
        QCOMPARE(again.shown().at(0).className, QStringLiteral("QPrintDialog"));
        QCOMPARE(allLines(readPdf(next)), QStringList{"one"});
    }
};

QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
