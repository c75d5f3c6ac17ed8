#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class MainWindow;

// A small benchmark harness: groups register themselves, each run prints
// rows of one table. Times are wall-clock milliseconds on this machine.
namespace bench {

struct Config {
    qsizetype characters = 1'000'000;
    bool wordWrap = true;
    QString label() const;
};

// One table for every run: what was timed, on which text, the figure, and
// the figure it should reach, where one is set.
class Table {
public:
    void add(const QString &subject, const Config &config, const QString &figure, const QString &target = {});
    static void printHeader();
};

using Group = std::function<void(const Config &, Table &)>;
struct Registrar {
    Registrar(const char *name, Group group);
};
const std::vector<std::pair<QString, Group>> &groups();

// Shows the window and sets its word wrap as the run asks.
void showWith(MainWindow &window, const Config &config);

// Times one call.
double ms(const std::function<void()> &work);
// Median and 95th percentile of repeated calls, as "median / p95 ms".
QString spread(int runs, const std::function<void()> &work);
QString millis(double value);

// Mixed Japanese and ASCII text of about that many UTF-16 characters, in
// CR LF lines of varied length; the same text for the same size every run.
QString generateText(qsizetype characters);
// A text of many short lines of about that many UTF-16 characters: 0 to 12
// Japanese and ASCII words a line, 8 % of the lines empty, about 43 bytes a
// line in UTF-8; the same text for the same size every run.
QString generateShortLines(qsizetype characters);

// The process's peak resident memory, in MiB.
double peakMemoryMiB();

}   // namespace bench
