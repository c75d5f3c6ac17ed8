// The text store under the memo: building it from a loaded text, keystrokes
// and pastes in it, copies for Undo and the journal, and the lookups a view
// makes on every scroll and repaint; and the display-line counts a layout
// keeps beside it.
#include "Bench.h"
#include "editor/LineCounts.h"
#include "editor/TextStore.h"

#include <QRandomGenerator>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

const QString kKeystroke = QStringLiteral("<= 50 µs");
const QString kLookup = QStringLiteral("<= 5 µs");

// Median and 95th percentile of repeated calls, in microseconds: a
// keystroke's edit takes too little for bench::spread's milliseconds.
QString spreadMicros(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(bench::ms(work) * 1000);
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const double p95 = times[std::min(times.size() - 1, size_t(double(times.size()) * 0.95))];
    return QStringLiteral("%1 / %2 µs (median / p95 of %3)").arg(median, 0, 'f', 1).arg(p95, 0, 'f', 1).arg(runs);
}

// The mean time of `count` calls of `work`, in microseconds.
QString perCall(qsizetype count, const std::function<void(qsizetype)> &work)
{
    const double total = bench::ms([&] {
        for (qsizetype i = 0; i < count; ++i)
            work(i);
    });
    return QStringLiteral("%1 µs per call (mean of %2)").arg(total * 1000 / double(count), 0, 'f', 3).arg(count);
}

void textStoreRows(const bench::Config &config, bench::Table &table)
{
    // The store knows nothing of word wrap: one run per size is enough.
    if (!config.wordWrap)
        return;
    const QString text = bench::generateText(config.characters);

    // Built stores are kept, so that the time of freeing one is not counted.
    std::vector<TextStore> built;
    table.add(QStringLiteral("text store: build from the text"), config,
              bench::spread(5, [&] { built.emplace_back(text); }), QStringLiteral("<= 100 ms"));
    TextStore store = built.back();
    built.clear();

    QRandomGenerator random(2018);
    table.add(QStringLiteral("text store: type a unit at a random place"), config, spreadMicros(10'000, [&] {
                  store.replace(random.bounded(int(store.size()) + 1), 0, u"あ");
              }),
              kKeystroke);
    table.add(QStringLiteral("text store: delete a unit at a random place"), config, spreadMicros(10'000, [&] {
                  store.replace(random.bounded(int(store.size())), 1, u"");
              }),
              kKeystroke);
    table.add(QStringLiteral("text store: copy (Undo, journal)"), config,
              spreadMicros(1000, [&] { const TextStore copy = store; }), QStringLiteral("<= 10 µs"));

    const QString pasted = bench::generateText(1'000'000);
    table.add(QStringLiteral("text store: paste 1 MB in the middle"), config,
              bench::millis(bench::ms([&] { store.replace(store.size() / 2, 0, pasted); })), QStringLiteral("<= 16 ms"));
    table.add(QStringLiteral("text store: delete 1 MB in the middle"), config,
              bench::millis(bench::ms([&] { store.replace(store.size() / 2, 1'000'000, u""); })),
              QStringLiteral("<= 16 ms"));

    // A background layout pass hands in the counts of every paragraph.
    LineCounts lineCounts(store.paragraphCount());
    std::vector<quint32> counts(size_t(store.paragraphCount()));
    for (quint32 &lines : counts)
        lines = 1 + random.bounded(4);
    table.add(QStringLiteral("line counts: set every paragraph's lines"), config,
              bench::millis(bench::ms([&] { lineCounts.set(0, counts, true); })));
    table.add(QStringLiteral("line counts: mark every count an estimate"), config,
              spreadMicros(100, [&] { lineCounts.markAllInexact(); }), QStringLiteral("<= 10 µs"));
    // A keystroke counts its paragraph again; a new line splits one in two.
    table.add(QStringLiteral("line counts: a paragraph counted again"), config, spreadMicros(10'000, [&] {
                  lineCounts.splice(random.bounded(int(lineCounts.size())), 1, 1, counts, true);
              }),
              kKeystroke);
    table.add(QStringLiteral("line counts: a paragraph split in two"), config, spreadMicros(10'000, [&] {
                  lineCounts.splice(random.bounded(int(lineCounts.size())), 1, 2, std::span(counts).first(2), true);
              }),
              kKeystroke);

    qint64 sink = 0;
    constexpr qsizetype kLookups = 200'000;
    std::vector<qsizetype> positions(kLookups);
    std::vector<qint64> lines(kLookups);
    for (qsizetype i = 0; i < kLookups; ++i) {
        positions[size_t(i)] = random.bounded(int(store.size()) + 1);
        lines[size_t(i)] = qint64(random.bounded(double(lineCounts.lineCount())));
    }
    table.add(QStringLiteral("text store: position -> paragraph"), config,
              perCall(kLookups, [&](qsizetype i) { sink += store.paragraphOf(positions[size_t(i)]); }), kLookup);
    table.add(QStringLiteral("text store: paragraph -> position"), config, perCall(kLookups, [&](qsizetype i) {
                  sink += store.paragraphStart(positions[size_t(i)] % store.paragraphCount());
              }),
              kLookup);
    table.add(QStringLiteral("line counts: display line -> paragraph"), config, perCall(kLookups, [&](qsizetype i) {
                  sink += lineCounts.placeOfLine(lines[size_t(i)]).paragraph;
              }),
              kLookup);
    table.add(QStringLiteral("line counts: paragraph -> display line"), config, perCall(kLookups, [&](qsizetype i) {
                  sink += lineCounts.linesBefore(positions[size_t(i)] % lineCounts.size());
              }),
              kLookup);

    table.add(QStringLiteral("text store: the whole text, joined"), config,
              bench::millis(bench::ms([&] { sink += store.toString().size(); })));
    table.add(QStringLiteral("text store: levels of the tree"), config, QString::number(store.depth()));
    table.add(QStringLiteral("line counts: levels of the tree"), config, QString::number(lineCounts.depth()));
}

const bench::Registrar registrar("textstore", textStoreRows);

}   // namespace
