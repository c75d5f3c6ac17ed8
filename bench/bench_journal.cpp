// The journal of unsaved text: what the user-interface thread spends on it
// (following each change, handing a record to the writer's thread), what
// the writer's thread spends, and what restoring costs at start. The
// keystroke rows of the editor group are the same with the journal on: it
// always is.
#include "Bench.h"
#include "app/MainWindow.h"
#include "editor/EditSurface.h"
#include "editor/MemoView.h"
#include "journal/JournalController.h"
#include "journal/JournalFormat.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

using testsupport::parts;

namespace {

// The calling thread's own CPU time of one call: what the user-interface
// thread spends, without the time others (the writer's thread, other
// programs) take the core from it.
double cpuMs(const std::function<void()> &work)
{
    timespec start{};
    timespec end{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    work();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    return double(end.tv_sec - start.tv_sec) * 1e3 + double(end.tv_nsec - start.tv_nsec) / 1e6;
}

QString medianAndP95(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const double p95 = times[std::min(times.size() - 1, size_t(double(times.size()) * 0.95))];
    return QStringLiteral("%1 / %2 ms (median / p95 of %3)").arg(median, 0, 'f', 3).arg(p95, 0, 'f', 3).arg(times.size());
}

void journalRows(const bench::Config &config, bench::Table &table)
{
    MainWindow window({});
    const testsupport::WindowParts w = parts(window);
    window.show();
    QCoreApplication::processEvents();
    EditSurface &memo = w.memo;
    if (memo.wordWrap() != config.wordWrap)
        memo.setWordWrap(config.wordWrap);
    JournalController &journal = w.journal;
    const QString text = bench::generateText(config.characters);
    memo.setText(text);
    QCoreApplication::processEvents();
    memo.setSelectionStart(memo.textLength() / 2);
    w.memoView.setFocus();

    // The first record after a change writes the whole text, on the writer's thread.
    QTest::keyClick(&w.memoView, Qt::Key_A);
    table.add(QStringLiteral("journal: first record, UI thread (CPU)"), config,
              bench::millis(cpuMs([&] { journal.recordSoon(); })));
    journal.recordAndKeep();
    table.add(QStringLiteral("journal: first record, writer (whole text)"), config,
              bench::millis(double(journal.writerStats().lastWriteNs) / 1e6));

    // Then each record appends the edits since the last one.
    std::vector<double> handOver;
    std::vector<double> handOverCpu;
    std::vector<double> writer;
    for (int i = 0; i < 30; ++i) {
        for (int key = 0; key < 5; ++key)
            QTest::keyClick(&w.memoView, Qt::Key_B);
        QCoreApplication::processEvents();
        double cpu = 0;
        handOver.push_back(bench::ms([&] { cpu = cpuMs([&] { journal.recordSoon(); }); }));
        handOverCpu.push_back(cpu);
        journal.recordAndKeep();
        writer.push_back(double(journal.writerStats().lastWriteNs) / 1e6);
    }
    table.add(QStringLiteral("journal: record of 5 keys, UI thread (CPU)"), config, medianAndP95(handOverCpu));
    table.add(QStringLiteral("journal: record of 5 keys, UI thread (wall)"), config, medianAndP95(handOver));
    table.add(QStringLiteral("journal: record of 5 keys, writer (append)"), config, medianAndP95(writer));

    // The journal's own share of each keystroke: the line breaks in what
    // went, counted as the memo's document does it for the journal.
    const TextStore &store = w.memoView.document().text();
    const qsizetype at = store.size() / 2;
    constexpr int kReads = 10000;
    const double share = cpuMs([&] {
        for (int i = 0; i < kReads; ++i) {
            if (store.paragraphOf(at + 1) - store.paragraphOf(at) < 0)
                qFatal("nothing read");
        }
    });
    table.add(QStringLiteral("journal: its share of a keystroke (CPU)"), config,
              QStringLiteral("%1 µs").arg(share * 1000 / kReads, 0, 'f', 2));

    // Typing while records go out every few keys.
    table.add(QStringLiteral("journal: type one character, records between"), config, bench::spread(60, [&, n = 0]() mutable {
                  QTest::keyClick(&w.memoView, Qt::Key_C);
                  QCoreApplication::processEvents();
                  if (++n % 10 == 0)
                      journal.recordSoon();
              }));
    journal.recordAndKeep();

    // What a record made on the user-interface thread would cost instead.
    table.add(QStringLiteral("  instead: read the whole text"), config, bench::millis(bench::ms([&] { (void)memo.text(); })));
    table.add(QStringLiteral("  instead: copy the text store"), config, bench::millis(bench::ms([&] {
                  const TextStore copy = w.memoView.document().text();
                  Q_UNUSED(copy);
              })));

    // At start: the journal read and its edits replayed.
    QFile file(journal.journalPath());
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    table.add(QStringLiteral("journal: file size"), config,
              QStringLiteral("%1 MiB").arg(double(bytes.size()) / (1 << 20), 0, 'f', 1));
    journalformat::Parsed parsed;
    table.add(QStringLiteral("restore: read and replay the journal"), config,
              bench::millis(bench::ms([&] { parsed = journalformat::parse(bytes); })));
    if (parsed.text != memo.text())
        qFatal("the journal does not hold the memo's text");
    journal.discard();
}

const bench::Registrar registrar("journal", journalRows);

}   // namespace
