// Documents: opening a big file until the window is idle, and saving it.
// The size is the file's size in MB (10^6 bytes). Each encoding is its own
// group, so that scripts/bench.sh runs it in a process of its own and the
// peak memory row belongs to that file alone.
#include "Bench.h"
#include "app/MainWindow.h"
#include "common/BackgroundWork.h"
#include "common/Errors.h"
#include "common/FailureBoundary.h"
#include "document/DocumentController.h"
#include "document/DocumentFile.h"
#include "document/TextEncoding.h"
#include "editor/EditSurface.h"
#include "support/TestSupport.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using testsupport::parts;

namespace {

using textencoding::Encoding;

// Writes a file of about `bytes` bytes in whole CR LF lines, a slice at a
// time so that making it costs little memory.
QString makeFile(const QString &folder, qsizetype bytes, Encoding encoding)
{
    const QString path = folder + QStringLiteral("/bench.txt");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    // A byte-order mark, where the encoding has one, comes once.
    const QByteArray mark = textencoding::byteOrderMark(encoding).toByteArray();
    const QByteArray slice = textencoding::encode(bench::generateText(1'000'000), encoding).sliced(mark.size());
    const QByteArray lineBreak = textencoding::encode(u"\r\n", encoding).sliced(mark.size());
    file.write(mark);
    qsizetype written = mark.size();
    while (written + slice.size() <= bytes) {
        file.write(slice);
        written += slice.size();
    }
    const qsizetype rest = slice.lastIndexOf(lineBreak, bytes - written - lineBreak.size());
    if (rest > 0)
        file.write(slice.first(rest + lineBreak.size()));
    return path;
}

// Handles events until none is left: the text shown and every display line
// counted in idle time.
void runUntilIdle()
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    for (int quiet = 0; quiet < 2;) {
        QCoreApplication::sendPostedEvents();
        quiet = dispatcher->processEvents(QEventLoop::AllEvents) ? 0 : quiet + 1;
    }
}

// The longest time a load of the file takes to end once it is asked to
// stop, asked at several points of the reading and decoding (`load` is the
// time of a whole load, in ms).
double abandonedLoad(const QString &path, double load)
{
    double worst = 0;
    for (const double part : {0.1, 0.3, 0.5, 0.7, 0.9}) {
        std::stop_source stop;
        QElapsedTimer clock;
        std::atomic<qint64> ended = 0;
        clock.start();
        background::Task task = background::Task::start(nullptr, [&](const background::Task::Control &) {
            try {
                documentfile::load(path, documentfile::kMemoCapacity, stop.get_token());
            } catch (const WorkCancelled &) {
            } catch (const VelkanError &) {
            }
            ended = clock.nsecsElapsed();
        });
        std::this_thread::sleep_for(std::chrono::microseconds(qint64(part * load * 1000)));
        const qint64 asked = clock.nsecsElapsed();
        stop.request_stop();
        task.wait();
        worst = std::max(worst, double(std::max<qint64>(ended - asked, 0)) / 1e6);
    }
    return worst;
}

void documentRows(const bench::Config &config, bench::Table &table, Encoding encoding)
{
    QTemporaryDir folder;
    const QString name = encoding == Encoding::Cp932 ? QStringLiteral("code page 932") : textencoding::displayName(encoding);
    const QString path = makeFile(folder.path(), config.characters, encoding);
    const QString how = config.wordWrap ? QStringLiteral("command line") : QStringLiteral("drop");

    std::unique_ptr<MainWindow> window;
    DocumentController *documents = nullptr;
    double shown = 0;
    const double idle = bench::ms([&] {
        shown = bench::ms([&] {
            if (config.wordWrap) {
                // As started with the file's name: loaded before the window shows.
                window = std::make_unique<MainWindow>(QStringList{path});
                documents = &parts(*window).documents;
                window->show();
            } else {
                // Word wrap off comes from the settings file; here a drop follows.
                window = std::make_unique<MainWindow>(QStringList{});
                const testsupport::WindowParts w = parts(*window);
                documents = &w.documents;
                w.memo.setWordWrap(false);
                window->show();
                documents->openDroppedFiles({path});
            }
            QCoreApplication::processEvents();
        });
        // A big file goes on loading in the background after the window shows.
        while (documents->loading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        runUntilIdle();
    });
    if (window->windowTitle() != path)
        qFatal("the file did not open");
    if (documents->state().encoding != encoding)
        qFatal("the file opened in another encoding than it was written in");
    table.add(QStringLiteral("open %1 (%2): shown").arg(name, how), config, bench::millis(shown),
              QStringLiteral("<= 300 ms"));
    table.add(QStringLiteral("open %1 (%2): idle").arg(name, how), config, bench::millis(idle),
              QStringLiteral("KWrite's (bench/peers.sh)"));
    table.add(QStringLiteral("save %1 unchanged (Ctrl+S)").arg(name), config,
              bench::millis(bench::ms([&] { failure::guard(window.get(), [&] { documents->save(); }); })),
              QStringLiteral("<= 5000 ms at 300 MB"));

    table.add(QStringLiteral("peak memory after open and save"), config,
              QStringLiteral("%1 MiB").arg(bench::peakMemoryMiB(), 0, 'f', 0),
              QStringLiteral("KWrite's; < 3 x the file at 300 MB"));

    // Where the time goes.
    QString text;
    const EditSurface &memo = parts(*window).memo;
    table.add(QStringLiteral("  of which: read the memo's text"), config, bench::millis(bench::ms([&] { text = memo.text(); })));
    QByteArray bytes;
    table.add(QStringLiteral("  of which: encode"), config, bench::millis(bench::ms([&] { bytes = textencoding::encode(text, encoding); })));
    table.add(QStringLiteral("  of which: write, flush to disk, rename"), config,
              bench::millis(bench::ms([&] { documentfile::save(path, bytes); })));
    window.reset();
    text.clear();
    const double load = bench::ms([&] { text = documentfile::load(path).text; });
    table.add(QStringLiteral("  read and decode the file alone"), config, bench::millis(load));
    table.add(QStringLiteral("  a read given up: stop to end, worst"), config,
              bench::millis(abandonedLoad(path, load)), QStringLiteral("<= 200 ms at 400 MB"));
    MainWindow empty({});
    const testsupport::WindowParts e = parts(empty);
    table.add(QStringLiteral("  put the text in the memo alone"), config,
              bench::millis(bench::ms([&] { e.memo.setText(text); })));
}

const bench::Registrar utf8("documents", [](const bench::Config &c, bench::Table &t) { documentRows(c, t, Encoding::Utf8); });
const bench::Registrar cp932("documents-cp932",
                             [](const bench::Config &c, bench::Table &t) { documentRows(c, t, Encoding::Cp932); });
const bench::Registrar eucJp("documents-euc-jp",
                             [](const bench::Config &c, bench::Table &t) { documentRows(c, t, Encoding::EucJp); });
const bench::Registrar utf16("documents-utf-16",
                             [](const bench::Config &c, bench::Table &t) { documentRows(c, t, Encoding::Utf16Le); });
const bench::Registrar iso2022Jp("documents-iso-2022-jp",
                                 [](const bench::Config &c, bench::Table &t) { documentRows(c, t, Encoding::Iso2022Jp); });

}   // namespace
