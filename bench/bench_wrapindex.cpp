// The wrap index under the memo's view: counting every paragraph's display
// lines behind the window after a load, what an edit and a lookup cost
// once it is built, on the mixed text and on a text of many short lines.
#include "Bench.h"
#include "common/AppTexts.h"
#include "editor/FontWidths.h"
#include "editor/WrapIndex.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFont>
#include <QRandomGenerator>

namespace {

WrapIndex::WidthsFactory memoWidths()
{
    return [] { return std::make_unique<FontWidths>(QFont(texts::kMemoFontName, 12)); };
}

void indexRows(const bench::Config &config, bench::Table &table, const QString &kind, const QString &text)
{
    // A window about 640 pixels wide, or no folding.
    const linewrap::Rules rules{config.wordWrap ? 632.0 : 0.0, 80};
    const TextStore store(text);

    MemoDocument document;
    WrapIndex index(document);
    document.setText(store);
    QElapsedTimer clock;
    clock.start();
    index.setLook(rules, memoWidths());
    // Waits as the window does, in its event loop: asleep until the workers'
    // results come (processEvents with a time limit never sleeps, and a
    // loop of it would take a core from the workers).
    QEventLoop loop;
    QObject::connect(&index, &WrapIndex::countsChanged, &loop, [&] {
        if (index.allExact())
            loop.quit();
    });
    if (!index.allExact())
        loop.exec();
    table.add(QStringLiteral("wrap index (%1): whole index behind the window").arg(kind), config,
              bench::millis(double(clock.nsecsElapsed()) / 1e6), QStringLiteral("<= 400 ms at 50 MB"));

    MemoDocument other;
    WrapIndex foreground(other);
    other.setText(store);
    foreground.setLook(rules, memoWidths());
    table.add(QStringLiteral("wrap index (%1): exact count in the foreground").arg(kind), config,
              bench::millis(bench::ms([&] { foreground.lineCount(); })));

    QRandomGenerator random(19);
    table.add(QStringLiteral("wrap index (%1): type a character, then its line").arg(kind), config,
              bench::spread(2000, [&] {
                  const qsizetype at = index.text().paragraphStart(random.bounded(int(index.text().paragraphCount())));
                  document.replace(at, 0, QStringLiteral("あ"), MemoDocument::Origin::Program);
                  index.lineOf(at);
              }),
              QStringLiteral("<= 1 ms"));
    table.add(QStringLiteral("wrap index (%1): line of the end, line count").arg(kind), config, bench::spread(200, [&] {
                  index.lineOf(index.text().size());
                  index.lineCount();
              }),
              QStringLiteral("<= 1 ms"));
}

void wrapIndexRows(const bench::Config &config, bench::Table &table)
{
    indexRows(config, table, QStringLiteral("mixed lines"), bench::generateText(config.characters));
    indexRows(config, table, QStringLiteral("short lines"), bench::generateShortLines(config.characters));
}

const bench::Registrar wrapIndex("wrapindex", wrapIndexRows);

}   // namespace
