#include "app/MainWindow.h"
#include "editor/EditSurface.h"
#include "editor/MemoView.h"
#include "editor/TextCommands.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <memory>

using testsupport::parts;

// The selected-line range and the line-prefix commands on the real window.
class TestLinePrefixes : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> window;
    EditSurface *memo = nullptr;

    void select(int start, int length)
    {
        memo->setSelectionStart(start);
        memo->setSelectionLength(length);
    }
    // A key released in the memo refreshes the selected-line range.
    void releaseKey() { QTest::keyRelease(&parts(*window).memoView, Qt::Key_Shift); }
    void trigger(MenuId item) { parts(*window).action(item)->trigger(); }
    QPoint pointOfLine(int block) const
    {
        MemoView &view = parts(*window).memoView;
        return view.rectOf(view.document().text().paragraphStart(block)).center();
    }
    static QString lines(int count, const QString &prefix = {}, int prefixedFrom = 0)
    {
        QStringList out;
        for (int i = 0; i < count; ++i)
            out.append((i >= prefixedFrom ? prefix : QString()) + QStringLiteral("line %1").arg(i));
        return out.join(QStringLiteral("\r\n"));
    }

private slots:
    void init()
    {
        window = testsupport::makeWindow();
        QVERIFY(testsupport::showActive(*window));
        memo = &parts(*window).memo;
        memo->setWordWrap(false);
        parts(*window).memoView.setFocus();
    }
    void cleanup() { window.reset(); }

    void eachCommandPutsItsPrefix_data()
    {
        QTest::addColumn<MenuId>("item");
        QTest::addColumn<MenuId>("contextItem");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("allLines");
        const QKeySequence none;
        QTest::newRow("spaces, all") << MenuId::InsertIndentAll << MenuId::ContextIndentAll << QKeySequence(Qt::CTRL | Qt::Key_T) << "  " << true;
        QTest::newRow("spaces, selected") << MenuId::InsertIndentSelection << MenuId::ContextIndentSelection << QKeySequence(Qt::CTRL | Qt::Key_U) << "  " << false;
        QTest::newRow("quote, all") << MenuId::InsertQuoteAll << MenuId::ContextQuoteAll << QKeySequence(Qt::CTRL | Qt::Key_I) << ">" << true;
        QTest::newRow("quote, selected") << MenuId::InsertQuoteSelection << MenuId::ContextQuoteSelection << QKeySequence(Qt::CTRL | Qt::Key_J) << ">" << false;
        QTest::newRow("double circle") << MenuId::InsertBulletDoubleCircle << MenuId::ContextBulletDoubleCircle << none << "\u25CE" << false;
        QTest::newRow("black circle") << MenuId::InsertBulletCircle << MenuId::ContextBulletCircle << none << "\u25CF" << false;
        QTest::newRow("diamond") << MenuId::InsertBulletDiamond << MenuId::ContextBulletDiamond << none << "\u25C6" << false;
        QTest::newRow("square") << MenuId::InsertBulletSquare << MenuId::ContextBulletSquare << none << "\u25A0" << false;
        QTest::newRow("middle dot") << MenuId::InsertBulletDot << MenuId::ContextBulletDot << none << "\u30FB" << false;
        QTest::newRow("indented dot") << MenuId::InsertBulletIndentedDot << MenuId::ContextBulletIndentedDot << none << "\u3000\u30FB" << false;
        QTest::newRow("indented bar") << MenuId::InsertBulletIndentedBar << MenuId::ContextBulletIndentedBar << none << "\u3000\u2015" << false;
    }
    // From the main menu, the context menu and the shortcut alike; Undo brings the text back.
    void eachCommandPutsItsPrefix()
    {
        QFETCH(MenuId, item);
        QFETCH(MenuId, contextItem);
        QFETCH(QKeySequence, shortcut);
        QFETCH(QString, prefix);
        QFETCH(bool, allLines);
        const QString text = QStringLiteral("one\r\ntwo\r\nthree");
        const QString expected = allLines ? prefix + "one\r\n" + prefix + "two\r\n" + prefix + "three"
                                          : "one\r\n" + prefix + "two\r\nthree";
        const int caret = allLines ? int(prefix.size()) + 3 : 5 + int(prefix.size()) + 3;

        QList<std::function<void()>> ways = {[&] { parts(*window).action(item)->trigger(); },
                                             [&] { parts(*window).action(contextItem)->trigger(); }};
        if (!shortcut.isEmpty())
            ways.append([&] { QTest::keyClick(&parts(*window).memoView, shortcut[0].key(), shortcut[0].keyboardModifiers()); });
        for (const auto &run : ways) {
            memo->setText(text);
            select(6, 1);
            releaseKey();
            parts(*window).textCommands.undoSnapshot().clear();
            run();
            QCOMPARE(memo->text(), expected);
            QCOMPARE(parts(*window).textCommands.undoSnapshot().text(), text);
            QVERIFY(memo->modified());
            QCOMPARE(memo->selectionStart(), caret);
            QCOMPARE(memo->selectionLength(), 0);
            QTest::keyClick(&parts(*window).memoView, Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(memo->text(), text);
        }
    }

    void rangeComesFromTheSelection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("caret inside a line") << "a\r\nbb\r\nc" << 4 << 0 << 1 << 1 << "a\r\n>bb\r\nc";
        QTest::newRow("three lines") << "a\r\nbb\r\nc" << 1 << 6 << 0 << 2 << ">a\r\n>bb\r\n>c";
        QTest::newRow("ending right behind a break") << "a\r\nbb\r\nc" << 0 << 3 << 0 << 1 << ">a\r\n>bb\r\nc";
        QTest::newRow("caret behind a final break") << "a\r\n"
                                                    << 3 << 0 << 1 << 1 << "a\r\n>";
        QTest::newRow("empty memo") << "" << 0 << 0 << 0 << 0 << ">";
    }
    void rangeComesFromTheSelection()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QString, quoted);
        memo->setText(text);
        parts(*window).textCommands.setSelectedLines({-5, -5});
        select(start, length);
        releaseKey();
        QCOMPARE(parts(*window).textCommands.selectedLines().first, first);
        QCOMPARE(parts(*window).textCommands.selectedLines().last, last);
        trigger(MenuId::InsertQuoteSelection);
        QCOMPARE(memo->text(), quoted);
        // The range outlives the run that used it.
        QCOMPARE(parts(*window).textCommands.selectedLines().first, first);
        QCOMPARE(parts(*window).textCommands.selectedLines().last, last);
    }

    // Only releases in the memo refresh the range: a command chosen from the
    // main menu works on the range of the last release.
    void onlyReleasesInTheMemoRefreshTheRange()
    {
        memo->setText(QStringLiteral("a\r\nb\r\nc"));
        select(6, 1);   // no release yet: the range is line 0, as at start
        trigger(MenuId::InsertQuoteSelection);
        QCOMPARE(memo->text(), QStringLiteral(">a\r\nb\r\nc"));

        // A click in the memo puts the caret on line 2 and refreshes on its release.
        QTest::mouseClick(parts(*window).memoView.viewport(), Qt::LeftButton, {}, pointOfLine(2));
        QCOMPARE(parts(*window).textCommands.selectedLines().first, 2);
        QCOMPARE(parts(*window).textCommands.selectedLines().last, 2);

        // The right click's release comes before the context menu's command.
        select(0, 4);
        QTest::mouseClick(parts(*window).memoView.viewport(), Qt::RightButton, {}, pointOfLine(2));
        QTRY_VERIFY(parts(*window).contextMenu.isVisible());
        QCOMPARE(parts(*window).textCommands.selectedLines().first, 0);
        QCOMPARE(parts(*window).textCommands.selectedLines().last, 1);
        trigger(MenuId::ContextBulletDiamond);
        parts(*window).contextMenu.close();
        QCOMPARE(memo->text(), QStringLiteral("\u25C6>a\r\n\u25C6b\r\nc"));
    }

    // An all-lines command sets the range to 0 and the line count, so a
    // selected-line command from the menu then prefixes every line again;
    // the number past the last line changes nothing.
    void allLinesCommandSetsTheRange()
    {
        memo->setText(QStringLiteral("a\r\nb\r\nc"));
        trigger(MenuId::InsertIndentAll);
        QCOMPARE(parts(*window).textCommands.selectedLines().first, 0);
        QCOMPARE(parts(*window).textCommands.selectedLines().last, 3);
        trigger(MenuId::InsertBulletSquare);
        QCOMPARE(memo->text(), QStringLiteral("\u25A0  a\r\n\u25A0  b\r\n\u25A0  c"));
        QCOMPARE(memo->selectionStart(), memo->textLength());

        // After a final break the last, empty line gets the prefix too, and
        // the count leaves it out.
        memo->setText(QStringLiteral("a\r\nb\r\n"));
        trigger(MenuId::InsertQuoteAll);
        QCOMPARE(memo->text(), QStringLiteral(">a\r\n>b\r\n>"));
        QCOMPARE(parts(*window).textCommands.selectedLines().last, 2);
        QCOMPARE(memo->selectionStart(), 2);
        QCOMPARE(parts(*window).textCommands.undoSnapshot().text(), QStringLiteral("a\r\nb\r\n"));
        QVERIFY(memo->modified());
    }

    void emptyMemoGetsThePrefixAlone_data()
    {
        QTest::addColumn<MenuId>("item");
        QTest::newRow("all lines") << MenuId::InsertQuoteAll;
        QTest::newRow("selected lines") << MenuId::InsertQuoteSelection;
    }
    void emptyMemoGetsThePrefixAlone()
    {
        QFETCH(MenuId, item);
        parts(*window).action(item)->trigger();
        QCOMPARE(memo->text(), QStringLiteral(">"));
        // The snapshot of an empty memo counts as none: Undo has nothing to bring back.
        QVERIFY(parts(*window).textCommands.undoSnapshot().text().isEmpty());
        parts(*window).textCommands.undo();
        QCOMPARE(memo->text(), QStringLiteral(">"));
    }

    void runningTwicePrefixesTheSameLinesTwice()
    {
        memo->setText(QStringLiteral("a\r\nb\r\nc"));
        select(3, 4);
        releaseKey();
        trigger(MenuId::InsertQuoteSelection);
        trigger(MenuId::InsertQuoteSelection);
        QCOMPARE(memo->text(), QStringLiteral("a\r\n>>b\r\n>>c"));
        parts(*window).textCommands.undo();   // one step: the text before the second run
        QCOMPARE(memo->text(), QStringLiteral("a\r\n>b\r\n>c"));
    }

    void longLinesKeepEveryCharacter_data()
    {
        QTest::addColumn<MenuId>("item");
        QTest::newRow("all lines") << MenuId::InsertIndentAll;
        QTest::newRow("selected lines") << MenuId::InsertIndentSelection;
    }
    void longLinesKeepEveryCharacter()
    {
        QFETCH(MenuId, item);
        const QString longLine(10000, QLatin1Char('x'));
        memo->setText(longLine + "\r\n" + longLine + "y");
        select(0, memo->textLength());
        releaseKey();
        parts(*window).action(item)->trigger();
        QCOMPARE(memo->text(), "  " + longLine + "\r\n  " + longLine + "y");
    }

    // With word wrap on the lines are display lines, and each write wraps
    // its paragraph anew before the next number is looked up: the result is
    // that of reading and writing the lines one by one.
    void prefixesMatchLineByLineWrites_data()
    {
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("wrapped, inside a paragraph") << true << "\u3000\u30FB" << 1 << 4;
        QTest::newRow("wrapped, across paragraphs") << true << ">" << 0 << 12;
        QTest::newRow("wrapped, past the end") << true << "\u25C6" << 3 << 400;
        QTest::newRow("unwrapped, past the end") << false << "  " << 1 << 9;
    }
    void prefixesMatchLineByLineWrites()
    {
        QFETCH(bool, wrap);
        QFETCH(QString, prefix);
        QFETCH(int, first);
        QFETCH(int, last);
        memo->setWordWrap(wrap);
        QTest::qWait(200);   // the window's delayed placement at start is done
        window->resize(320, 300);
        QCoreApplication::processEvents();
        const QString paragraph = QStringLiteral("今日は会議の資料を確認して、東京の天気と予定をメモに残す。").repeated(4);
        const QString text = paragraph + "\r\nshort\r\n" + paragraph + "\r\n\r\nend";
        memo->setText(text);
        if (wrap)
            QVERIFY(memo->controlLineCount() > 6);

        // The same range written line by line through the edit surface.
        for (int i = first; i <= last; ++i)
            memo->setLine(i, prefix + memo->line(i));
        const QString expected = memo->text();
        const int caret = memo->selectionStart();

        memo->setText(text);
        parts(*window).textCommands.setSelectedLines({first, last});
        parts(*window).textCommands.prefixSelectedLines(prefix);
        QCOMPARE(memo->text(), expected);
        QCOMPARE(memo->selectionStart(), caret);
        QCOMPARE(parts(*window).textCommands.undoSnapshot().text(), text);
        // The counts behind the display lines stay true after the batch.
        const int count = memo->controlLineCount();

        // The same in batches of one line, the window handling its events in between.
        memo->setText(text);
        for (qint64 next = first; next <= last; QCoreApplication::processEvents())
            next = memo->prefixLines(next, last, prefix, 0);
        QCOMPARE(memo->text(), expected);
        QCOMPARE(memo->selectionStart(), caret);
        QCOMPARE(memo->controlLineCount(), count);

        memo->setText(expected);
        QCOMPARE(memo->controlLineCount(), count);
    }

    // Between slices of the run the window handles events: a command chosen
    // meanwhile runs to its end, and the run goes on with the next line
    // number on the text that command left.
    void commandsRunBetweenSlices()
    {
        constexpr int kLines = 600000;   // many slices of work, however fast each line goes
        memo->setText(lines(kLines));
        parts(*window).textCommands.setSelectedLines({0, kLines - 1});
        int doneBeforeUndo = -1;
        QTimer::singleShot(0, window.get(), [&] {
            const QStringList sofar = memo->text().split(QStringLiteral("\r\n"));
            doneBeforeUndo = int(std::count_if(sofar.begin(), sofar.end(), [](const QString &l) { return l.startsWith(u'>'); }));
            parts(*window).action(MenuId::EditUndo)->trigger();
        });
        trigger(MenuId::InsertQuoteSelection);
        QVERIFY2(doneBeforeUndo > 0 && doneBeforeUndo < kLines, qPrintable(QString::number(doneBeforeUndo)));
        QCOMPARE(memo->text(), lines(kLines, QStringLiteral(">"), doneBeforeUndo));
        QVERIFY(parts(*window).textCommands.undoSnapshot().text().isEmpty());
    }

    // Another prefix command run in between keeps its own prefix, and so
    // does the run it interrupted.
    void eachRunKeepsItsPrefix()
    {
        constexpr int kLines = 600000;   // many slices of work, however fast each line goes
        memo->setText(lines(kLines));
        parts(*window).textCommands.setSelectedLines({0, kLines - 1});
        int doneBefore = -1;
        QTimer::singleShot(0, window.get(), [&] {
            doneBefore = 0;
            while (doneBefore < kLines && memo->line(doneBefore).startsWith(u'>'))
                ++doneBefore;
            trigger(MenuId::InsertIndentSelection);
        });
        trigger(MenuId::InsertQuoteSelection);
        QVERIFY2(doneBefore > 0 && doneBefore < kLines, qPrintable(QString::number(doneBefore)));
        QCOMPARE(memo->line(doneBefore - 1), QStringLiteral("  >line %1").arg(doneBefore - 1));
        QCOMPARE(memo->line(doneBefore), QStringLiteral(">  line %1").arg(doneBefore));
        QCOMPARE(memo->line(kLines - 1), QStringLiteral(">  line %1").arg(kLines - 1));
    }

    void closingTheWindowEndsTheRun()
    {
        constexpr int kLines = 600000;   // many slices of work, however fast each line goes
        memo->setText(lines(kLines));
        parts(*window).textCommands.setSelectedLines({0, kLines - 1});
        QTimer::singleShot(0, window.get(), [&] {
            memo->setModified(false);   // nothing to save: the close goes through at once
            window->close();
        });
        trigger(MenuId::InsertQuoteSelection);
        QVERIFY(!window->isVisible());
        QVERIFY(memo->line(0).startsWith(u'>'));
        QCOMPARE(memo->line(kLines - 1), QStringLiteral("line %1").arg(kLines - 1));
    }

    void destroyingTheWindowEndsTheRun()
    {
        constexpr int kLines = 600000;   // many slices of work, however fast each line goes
        memo->setText(lines(kLines));
        parts(*window).textCommands.setSelectedLines({0, kLines - 1});
        const QPointer<MainWindow> watch(window.get());
        QAction *item = parts(*window).action(MenuId::InsertQuoteSelection);
        bool destroyed = false;
        QTimer::singleShot(0, [&] {
            window.reset();
            destroyed = true;
        });
        item->trigger();
        QVERIFY(destroyed);
        QVERIFY(watch.isNull());
    }
};

QTEST_MAIN(TestLinePrefixes)
#include "tst_lineprefixes.moc"
