// The text commands on big memos: prefixes in front of all lines and of
// selected lines, removal of empty lines and blanks over the whole text,
// each against one write of the whole text.
#include "Bench.h"
#include "app/MainWindow.h"
#include "editor/EditSurface.h"
#include "editor/TextCommands.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <vector>

using testsupport::parts;

namespace {

constexpr int kSelectedLines = 100'000;

// The generated text with an empty line after every fifth line and a line of
// tabs after every seventh, so the removals have something to remove.
QString withEmptyLines(const QString &text)
{
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        out += lines[i];
        if (i + 1 == lines.size())
            break;
        out += QStringLiteral("\r\n");
        if (i % 5 == 0)
            out += QStringLiteral("\r\n");
        if (i % 7 == 0)
            out += QStringLiteral("\t\t\r\n");
    }
    return out;
}

// About as many characters as the generated text, in exactly `lines` lines.
QString inLines(const QString &text, int lines)
{
    QString flat = text;
    flat.remove(QStringLiteral("\r\n"));
    const qsizetype perLine = std::max<qsizetype>(1, flat.size() / lines);
    QString out;
    out.reserve(flat.size() + 2 * lines);
    for (int i = 0; i < lines; ++i) {
        if (i > 0)
            out += QStringLiteral("\r\n");
        out += QStringView(flat).mid(i * perLine, perLine);
    }
    return out;
}

// Puts the text in the memo and lets every display line be counted, as it
// is once the memo has been idle for a moment after a load.
void load(const testsupport::WindowParts &w, const QString &text)
{
    w.memo.setText(text);
    (void)w.memo.controlLineCount();
    QCoreApplication::processEvents();
    w.textCommands.undoSnapshot().clear();
}

// The median of three timed runs, each on a freshly loaded text.
double median3(const testsupport::WindowParts &w, const QString &source, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) {
        load(w, source);
        times.push_back(bench::ms(work));
        QCoreApplication::processEvents();
    }
    std::sort(times.begin(), times.end());
    return times[1];
}

const QString kTwiceWrite = QStringLiteral("<= 2 x write");
const QString kOneFrame = QStringLiteral("<= 16 ms");

QString againstWrite(double ms, double write)
{
    return QStringLiteral("%1 (%2 x write)").arg(bench::millis(ms)).arg(ms / write, 0, 'f', 2);
}

void textCommandRows(const bench::Config &config, bench::Table &table)
{
    MainWindow window({});
    const testsupport::WindowParts w = parts(window);
    bench::showWith(window, config);
    EditSurface *memo = &w.memo;
    const QString text = withEmptyLines(bench::generateText(config.characters));
    const QString other = QStringLiteral("x") + text;

    // One whole-text write over a memo holding another text of the same size.
    const double write = median3(w, other, [&] { memo->setText(text); });
    table.add(QStringLiteral("write the whole text (reference)"), config, bench::millis(write));
    TextCommands &commands = w.textCommands;
    const auto row = [&](const QString &what, const std::function<void()> &command) {
        table.add(what, config, againstWrite(median3(w, text, command), write), kTwiceWrite);
    };
    row(QStringLiteral("quote mark, all lines"), [&] { commands.prefixAllLines(lineprefixes::kQuote); });
    row(QStringLiteral("two spaces, all lines"), [&] { commands.prefixAllLines(lineprefixes::kIndent); });
    row(QStringLiteral("remove empty lines, whole text"), [&] { commands.removeEmptyLines(Scope::AllLines); });
    row(QStringLiteral("remove blanks, whole text"), [&] { commands.removeBlanks(Scope::AllLines); });
    row(QStringLiteral("remove empty lines and blanks, whole text"),
        [&] { commands.removeEmptyLinesAndBlanks(Scope::AllLines); });

    // Right after a write the display lines are not counted yet; the
    // all-lines commands need their number first.
    memo->setText(other);
    memo->setText(text);
    table.add(QStringLiteral("quote mark, all lines, right after a write"), config,
              againstWrite(bench::ms([&] { commands.prefixAllLines(lineprefixes::kQuote); }), write), kTwiceWrite);

    const QString lined = inLines(text, kSelectedLines);
    const double linedWrite = median3(w, QStringLiteral("x") + lined, [&] { memo->setText(lined); });
    table.add(QStringLiteral("write a text of 100,000 lines (reference)"), config, bench::millis(linedWrite));
    // A write leaves the display lines to be counted behind the window; the
    // quote on display lines folds every paragraph it touches at once.
    const double countedWrite = median3(w, QStringLiteral("x") + lined, [&] {
        memo->setText(lined);
        (void)memo->controlLineCount();
    });
    table.add(QStringLiteral("  the same, its display lines counted"), config, bench::millis(countedWrite));
    load(w, lined);
    commands.setSelectedLines({0, kSelectedLines - 1});
    const double quote = bench::ms([&] { commands.prefixSelectedLines(lineprefixes::kQuote); });
    table.add(QStringLiteral("quote mark, 100,000 selected lines"), config, againstWrite(quote, linedWrite), kTwiceWrite);
    table.add(QStringLiteral("  against the counted write"), config,
              QStringLiteral("%1 x").arg(quote / countedWrite, 0, 'f', 2), kTwiceWrite);
}

const bench::Registrar registrar("textcommands", textCommandRows);

// Commands that change a little, in the middle of a big memo whose lines
// have been counted: each is timed with the status line following, as the
// user sees it, and must cost as little as the change.
void smallCommandRows(const bench::Config &config, bench::Table &table)
{
    MainWindow window({});
    const testsupport::WindowParts w = parts(window);
    bench::showWith(window, config);
    EditSurface *memo = &w.memo;
    const QString text = bench::generateText(config.characters);
    load(w, text);
    const double write = bench::ms([&] { memo->setText(QStringLiteral("x") + text); });
    load(w, text);
    TextCommands &commands = w.textCommands;
    const int middle = memo->lineOfPosition(memo->textLength() / 2);
    const auto timed = [&](const QString &what, const std::function<void()> &command) {
        table.add(what, config, bench::spread(15, [&] {
                      memo->setSelectionStart(memo->lineStart(middle) + 2);
                      memo->setSelectionLength(2);
                      command();
                      QCoreApplication::processEvents();
                  }),
                  kOneFrame);
    };
    timed(QStringLiteral("bracket pair around two characters"), [&] { commands.encloseSelection(brackets::kCorner); });
    timed(QStringLiteral("date stamp"), [&] { commands.insertDate(); });
    timed(QStringLiteral("separator line"), [&] { commands.insertSeparatorLine(); });
    timed(QStringLiteral("line break"), [&] { commands.insertLineBreaks(1); });
    timed(QStringLiteral("quote mark, one selected line"), [&] {
        commands.setSelectedLines({middle, middle});
        commands.prefixSelectedLines(lineprefixes::kQuote);
    });

    // Undo puts back the text before the last command, however the memo
    // changed since; that costs one write of the whole text.
    const QString before = memo->text();
    commands.encloseSelection(brackets::kCorner);
    const double undo = bench::ms([&] {
        commands.undo();
        QCoreApplication::processEvents();
    });
    if (!memo->textEquals(before))
        qFatal("Undo did not put the text back");
    table.add(QStringLiteral("Undo of a bracket pair"), config, againstWrite(undo, write), kTwiceWrite);
}

const bench::Registrar smallCommands("smallcommands", smallCommandRows);

}   // namespace
