/*
 * Implements the harness that every benchmark group plugs into. Each group's static Registrar adds
 * it to one registry during static initialisation. main then parses the options into a Config and
 * calls every group, or only the one named, with a shared Table that prints fixed-width rows to
 * stdout. It ends with a peak-memory row for the whole process. The timing helpers wrap
 * QElapsedTimer, and the text generators use fixed seeds so that a given size always yields the
 * same text.
 */
#include "Bench.h"
#include "app/MainWindow.h"
#include "common/AppTexts.h"
#include "common/Fonts.h"
#include "editor/EditSurface.h"
#include "settings/SettingsLocation.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

using testsupport::parts;

namespace bench {

QString Config::label() const
{
    // The size is shown in millions with three significant digits: 1'500'000 characters and wrap
    // on give "1.5 MB, wrap on".
    return QStringLiteral("%1 MB, wrap %2").arg(double(characters) / 1e6, 0, 'g', 3).arg(wordWrap ? "on" : "off");
}

namespace {
std::vector<std::pair<QString, Group>> &registry()
{
    // A function-local static is built on first use, so Registrar constructors running during
    // static initialisation of other files find it ready whatever order those files initialise in;
    // that order also sets the order groups run in.
    static std::vector<std::pair<QString, Group>> all;
    return all;
}
}   // namespace

Registrar::Registrar(const char *name, Group group)
{
    registry().emplace_back(QString::fromLatin1(name), std::move(group));
}

const std::vector<std::pair<QString, Group>> &groups()
{
    return registry();
}

void Table::printHeader()
{
    // The widths match Table::add so header and rows line up; flushing makes each row visible at
    // once when output is piped.
    std::printf("%-44s %-20s %-40s %s\n", "what", "text", "figure", "target");
    std::fflush(stdout);
}

void Table::add(const QString &subject, const Config &config, const QString &figure, const QString &target)
{
    std::printf("%-44s %-20s %-40s %s\n", qPrintable(subject), qPrintable(config.label()), qPrintable(figure),
                qPrintable(target));
    std::fflush(stdout);
}

void showWith(MainWindow &window, const Config &config)
{
    window.show();
    // Lets the window's show events run before the memo's word wrap is read and changed.
    QCoreApplication::processEvents();
    EditSurface &memo = parts(window).memo;
    if (memo.wordWrap() != config.wordWrap)
        memo.setWordWrap(config.wordWrap);
}

double ms(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return double(clock.nsecsElapsed()) / 1e6;
}

QString millis(double value)
{
    // Values under 10 ms keep two decimals, larger ones none: 3.456 gives "3.46 ms", 123.4 gives
    // "123 ms".
    return QStringLiteral("%1 ms").arg(value, 0, 'f', value < 10 ? 2 : 0);
}

QString spread(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(ms(work));
    std::sort(times.begin(), times.end());
    // runs must be at least 1. For an even count the upper middle is taken: 60 runs give index 30.
    const double median = times[times.size() / 2];
    // The index is floor(size × 0.95) clamped to the last element: 200 runs give 190, while 5 runs
    // give 4, the slowest.
    const double p95 = times[std::min(times.size() - 1, size_t(double(times.size()) * 0.95))];
    return QStringLiteral("%1 / %2 ms (median / p95 of %3)").arg(median, 0, 'f', 2).arg(p95, 0, 'f', 2).arg(runs);
}

QString generateText(qsizetype characters)
{
    static const QStringList words = {
        QStringLiteral("メモ"), QStringLiteral("今日は"), QStringLiteral("会議"), QStringLiteral("資料"),
        QStringLiteral("確認"), QStringLiteral("の"), QStringLiteral("を"), QStringLiteral("、"), QStringLiteral("。"),
        QStringLiteral("Velkan"), QStringLiteral("note"), QStringLiteral("text"), QStringLiteral("2018/08/01"),
        QStringLiteral("search"), QStringLiteral("東京"), QStringLiteral("天気"), QStringLiteral("　"),
        QStringLiteral(" "), QStringLiteral("update"), QStringLiteral("予定")};
    // The fixed seed is why the same size gives the same text on every run.
    QRandomGenerator random(2018);
    QString text;
    text.reserve(characters + 200);
    // Each line aims at 20 to 179 characters but may overshoot by up to one word. The longest word
    // has 10 characters, so the text ends below characters + 190 and the reservation of +200
    // covers it.
    while (text.size() < characters) {
        const int lineLength = 20 + int(random.bounded(160));
        const qsizetype lineEnd = text.size() + lineLength;
        while (text.size() < lineEnd)
            text += words.at(int(random.bounded(words.size())));
        text += QStringLiteral("\r\n");
    }
    return text;
}

QString generateShortLines(qsizetype characters)
{
    static const QStringList words = {
        QStringLiteral("メモ"), QStringLiteral("会議"), QStringLiteral("資料"), QStringLiteral("確認"),
        QStringLiteral("東京"), QStringLiteral("天気"), QStringLiteral("予定"), QStringLiteral("今日"),
        QStringLiteral("note"), QStringLiteral("text"), QStringLiteral("search"), QStringLiteral("update"),
        QStringLiteral("a"), QStringLiteral("the"), QStringLiteral("memo"), QStringLiteral("2018")};
    QRandomGenerator random(43);
    QString text;
    text.reserve(characters + 200);
    while (text.size() < characters) {
        // bounded(100) yields 0 to 99, so 8 of 100 lines are left empty on purpose; a count of 0
        // below gives an empty line too.
        if (random.bounded(100) >= 8) {
            const int count = int(random.bounded(13));
            for (int i = 0; i < count; ++i) {
                if (i > 0)
                    text += u' ';
                text += words.at(int(random.bounded(words.size())));
            }
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

double peakMemoryMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is taken as KiB here, so dividing by 1024 gives MiB.
    return double(usage.ru_maxrss) / 1024.0;
}

}   // namespace bench

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(texts::kAppTitle);
    fonts::installSubstitutes();
    // The benchmark's windows never read or write a real settings file.
    QTemporaryDir settingsDir;
    // The override points into a temporary folder that is removed when settingsDir goes out of
    // scope at the end of main.
    settingslocation::setOverride(settingsDir.filePath(QStringLiteral("Velkan2018.ini")));

    QCommandLineParser parser;
    parser.addOption({QStringLiteral("size"), QStringLiteral("text size in millions of characters"), QStringLiteral("mb"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("wrap"), QStringLiteral("word wrap on or off"), QStringLiteral("on|off"), QStringLiteral("on")});
    parser.addOption({QStringLiteral("group"), QStringLiteral("run only this group"), QStringLiteral("name")});
    parser.addOption({QStringLiteral("header"), QStringLiteral("print the table header and stop")});
    parser.addOption({QStringLiteral("list-groups"), QStringLiteral("print the groups' names and stop")});
    parser.process(app);
    if (parser.isSet(QStringLiteral("header"))) {
        bench::Table::printHeader();
        return 0;
    }
    if (parser.isSet(QStringLiteral("list-groups"))) {
        for (const auto &[name, group] : bench::groups())
            std::printf("%s\n", qPrintable(name));
        return 0;
    }
    bench::Config config;
    // The size is read in millions: "0.5" gives 500'000 characters, and text that is not a number
    // gives 0.
    config.characters = qsizetype(parser.value(QStringLiteral("size")).toDouble() * 1e6);
    // Any value other than exactly "off" keeps word wrap on.
    config.wordWrap = parser.value(QStringLiteral("wrap")) != QStringLiteral("off");

    bench::Table table;
    for (const auto &[name, group] : bench::groups()) {
        // Names are compared exactly; an unknown name runs no group and prints only the memory
        // row.
        if (parser.isSet(QStringLiteral("group")) && parser.value(QStringLiteral("group")) != name)
            continue;
        group(config, table);
    }
    // Comes last so the figure covers every group that ran in this process.
    table.add(QStringLiteral("peak memory of this run"), config, QStringLiteral("%1 MiB").arg(bench::peakMemoryMiB(), 0, 'f', 0));
    return 0;
}
