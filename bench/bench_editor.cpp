// The memo itself: writing, typing, Undo, select-all and navigation.
#include "Bench.h"
#include "app/MainWindow.h"
#include "editor/EditSurface.h"
#include "editor/MemoView.h"
#include "editor/TextCommands.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <algorithm>

using testsupport::parts;

namespace {

const QString kOneFrame = QStringLiteral("<= 16 ms");
const QString kNoWait = QStringLiteral("<= 100 ms");

void editorRows(const bench::Config &config, bench::Table &table)
{
    MainWindow window({});
    const testsupport::WindowParts w = parts(window);
    bench::showWith(window, config);
    EditSurface *memo = &w.memo;
    const QString text = bench::generateText(config.characters);

    const double write = bench::ms([&] { memo->setText(text); });
    table.add(QStringLiteral("write the whole text"), config, bench::millis(write));
    QCoreApplication::processEvents();

    // Typing in the middle of the text, with the status line following.
    memo->setSelectionStart(memo->textLength() / 2);
    w.memoView.setFocus();
    table.add(QStringLiteral("type one character + status line"), config, bench::spread(60, [&] {
                  QTest::keyClick(&w.memoView, Qt::Key_A);
                  QCoreApplication::processEvents();
              }),
              kOneFrame);

    table.add(QStringLiteral("read the whole text"), config, bench::millis(bench::ms([&] { (void)memo->text(); })));

    w.textCommands.undoSnapshot().hold(text);
    const double undo = bench::ms([&] { w.textCommands.undo(); });
    table.add(QStringLiteral("Undo restoring the snapshot"), config,
              QStringLiteral("%1 (%2 x write)").arg(bench::millis(undo)).arg(undo / write, 0, 'f', 2),
              QStringLiteral("<= 2 x write"));

    table.add(QStringLiteral("select-all toggle (on, off)"), config, bench::millis(bench::ms([&] {
                  w.textCommands.toggleSelectAll();
                  w.textCommands.toggleSelectAll();
              })));
    table.add(QStringLiteral("go to the end (first time)"), config,
              bench::millis(bench::ms([&] { w.textCommands.goToEnd(); })), kNoWait);
    table.add(QStringLiteral("go to the end (again)"), config,
              bench::millis(bench::ms([&] { w.textCommands.goToEnd(); })), kNoWait);
    table.add(QStringLiteral("type one character at the end"), config, bench::spread(30, [&] {
                  QTest::keyClick(&w.memoView, Qt::Key_B);
                  QCoreApplication::processEvents();
              }));
    table.add(QStringLiteral("go to the first line"), config,
              bench::millis(bench::ms([&] { w.textCommands.goToStart(); })), kNoWait);
    table.add(QStringLiteral("page down, with the status line"), config, bench::spread(60, [&] {
                  QTest::keyClick(&w.memoView, Qt::Key_PageDown);
                  QCoreApplication::processEvents();
              }),
              kOneFrame + QStringLiteral(" (p95)"));
    table.add(QStringLiteral("status line's exact figure"), config,
              bench::spread(60, [&] { (void)memo->caretLineForStatus(); }), kOneFrame);

    // Resizing the window: a new width folds every line anew behind the
    // window, which keeps drawing.
    const QSize size = window.size();
    int step = 0;
    table.add(QStringLiteral("resize the window, one frame"), config, bench::spread(60, [&] {
                  ++step;
                  window.resize(size.width() + (step % 2 == 0 ? 1 : -1) * (step % 20), size.height());
                  w.memoView.viewport()->repaint();
                  QCoreApplication::processEvents();
              }),
              kOneFrame + QStringLiteral(" (p95)"));
    window.resize(size);

    // Typing at the end right after a new text: the status figure waits for
    // the idle count of the display lines, typing does not.
    memo->setText(text + QStringLiteral("x"));
    memo->setSelectionStart(memo->textLength());
    table.add(QStringLiteral("type at the end of a fresh text"), config, bench::spread(30, [&] {
                  QTest::keyClick(&w.memoView, Qt::Key_C);
                  QCoreApplication::processEvents();
              }));
    const double settle = bench::ms([&] {
        while (!memo->caretLineForStatus().exact)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    });
    table.add(QStringLiteral("status line exact after (idle time)"), config, bench::millis(settle));
}

const bench::Registrar registrar("editor", editorRows);

}   // namespace

namespace {

// One very long line: the memo must take it and keep it. Qt lays a paragraph
// out whole, so editing it costs time in proportion to its length; the row
// shows how much. Lines are capped at 1 million characters to keep the run short.
void longLineRows(const bench::Config &full, bench::Table &table)
{
    bench::Config config = full;
    config.characters = std::min<qsizetype>(full.characters, 1'000'000);
    MainWindow window({});
    const testsupport::WindowParts w = parts(window);
    window.show();
    QCoreApplication::processEvents();
    EditSurface *memo = &w.memo;
    memo->setWordWrap(config.wordWrap);
    QString line = bench::generateText(config.characters);
    line.remove(QStringLiteral("\r\n"));
    table.add(QStringLiteral("single line: write"), config, bench::millis(bench::ms([&] {
                  memo->setText(line);
                  QCoreApplication::processEvents();
              })),
              QStringLiteral("<= 1000 ms"));
    memo->setSelectionStart(memo->textLength() / 2);
    w.memoView.setFocus();
    table.add(QStringLiteral("single line: type one character"), config, bench::spread(5, [&] {
                  QTest::keyClick(&w.memoView, Qt::Key_A);
                  QCoreApplication::processEvents();
              }),
              kOneFrame);
    table.add(QStringLiteral("single line: go to the end"), config, bench::millis(bench::ms([&] { w.textCommands.goToEnd(); })));
}

const bench::Registrar longLine("longline", longLineRows);

// A keystroke with the status line and the repaint it brings, in the middle
// of the texts a memo gets big on: many short lines, one line of a million
// characters and one of ten million (Japanese and ASCII).
void keystrokeRows(const bench::Config &config, bench::Table &table)
{
    MainWindow window({});
    bench::showWith(window, config);
    const testsupport::WindowParts w = parts(window);
    EditSurface *memo = &w.memo;
    QString line = bench::generateText(10'000'000);
    line.remove(QStringLiteral("\r\n"));
    const std::pair<QString, QString> texts[] = {
        {QStringLiteral("10 MB of short lines"), bench::generateShortLines(10'000'000)},
        {QStringLiteral("one line of 1 MB"), line.left(1'000'000)},
        {QStringLiteral("one line of 10 MB"), line},
    };
    w.memoView.setFocus();
    for (const auto &[what, text] : texts) {
        memo->setText(text);
        memo->setSelectionStart(memo->textLength() / 2);
        QCoreApplication::processEvents();
        table.add(QStringLiteral("keystroke + status line: %1").arg(what), config, bench::spread(100, [&] {
                      QTest::keyClick(&w.memoView, Qt::Key_A);
                      QCoreApplication::processEvents();
                  }),
                  kOneFrame + QStringLiteral(" (p95)"));
        // Keys that step over characters or take one away.
        for (const auto &[name, key] : {std::pair{QStringLiteral("Right"), Qt::Key_Right},
                                        std::pair{QStringLiteral("Left"), Qt::Key_Left},
                                        std::pair{QStringLiteral("Backspace"), Qt::Key_Backspace},
                                        std::pair{QStringLiteral("Delete"), Qt::Key_Delete}}) {
            table.add(QStringLiteral("%1 + status line: %2").arg(name, what), config, bench::spread(100, [&] {
                          QTest::keyClick(&w.memoView, key);
                          QCoreApplication::processEvents();
                      }),
                      kOneFrame + QStringLiteral(" (p95)"));
        }
    }
}

const bench::Registrar keystrokes("keystrokes", keystrokeRows);

}   // namespace
