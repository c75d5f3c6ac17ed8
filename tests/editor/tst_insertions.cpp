#include "app/MainWindow.h"
#include "editor/EditSurface.h"
#include "editor/MemoView.h"
#include "editor/TextCommands.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using testsupport::parts;

// The insertions at the caret on the real window.
class TestInsertions : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> window;
    EditSurface *memo = nullptr;

    void trigger(MenuId item) { parts(*window).action(item)->trigger(); }
    void select(int start, int length)
    {
        memo->setSelectionStart(start);
        memo->setSelectionLength(length);
    }
    // Hyphens in the separator line: half the memo's width in hyphens of the
    // window's face at the memo's size.
    int expectedHyphens() const
    {
        QFont face = window->font();
        face.setPointSizeF(parts(*window).memoView.font().pointSizeF());
        return (parts(*window).memoView.width() / 2) / QFontMetrics(face).horizontalAdvance(QLatin1Char('-'));
    }

private slots:
    void init()
    {
        window = testsupport::makeWindow();
        QVERIFY(testsupport::showActive(*window));
        memo = &parts(*window).memo;
        parts(*window).memoView.setFocus();
    }
    void cleanup() { window.reset(); }

    void bracketPairs_data()
    {
        QTest::addColumn<MenuId>("item");
        QTest::addColumn<MenuId>("contextItem");
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QString>("closing");
        QTest::newRow("lenticular") << MenuId::InsertLenticularBrackets << MenuId::ContextLenticularBrackets << "\u3010"
                                    << "\u3011";
        QTest::newRow("corner") << MenuId::InsertCornerBrackets << MenuId::ContextCornerBrackets << "\u300C"
                                << "\u300D";
        QTest::newRow("white corner") << MenuId::InsertWhiteCornerBrackets << MenuId::ContextWhiteCornerBrackets << "\u300E"
                                      << "\u300F";
        QTest::newRow("square, ASCII") << MenuId::InsertSquareBrackets << MenuId::ContextSquareBrackets << "["
                                       << "]";
        QTest::newRow("full-width angle") << MenuId::InsertAngleBrackets << MenuId::ContextAngleBrackets << "\uFF1C"
                                          << "\uFF1E";
        QTest::newRow("full-width parentheses") << MenuId::InsertParentheses << MenuId::ContextParentheses << "\uFF08"
                                                << "\uFF09";
    }
    // Around a selection over a line break, then empty at a bare caret;
    // from both menus; Undo brings the text back.
    void bracketPairs()
    {
        QFETCH(MenuId, item);
        QFETCH(MenuId, contextItem);
        QFETCH(QString, opening);
        QFETCH(QString, closing);
        const QString text = QStringLiteral("abc\r\ndef");
        for (const MenuId name : {item, contextItem}) {
            memo->setText(text);
            select(1, 5);
            trigger(name);
            QCOMPARE(memo->text(), "a" + opening + "bc\r\nd" + closing + "ef");
            QCOMPARE(memo->selectionStart(), 1 + 5 + int(opening.size() + closing.size()));
            QCOMPARE(parts(*window).textCommands.undoSnapshot().text(), text);
            QVERIFY(memo->modified());
            parts(*window).textCommands.undo();
            QCOMPARE(memo->text(), text);

            select(3, 0);
            trigger(name);
            QCOMPARE(memo->text(), "abc" + opening + closing + "\r\ndef");
            QCOMPARE(memo->selectionStart(), 3 + int(opening.size() + closing.size()));
        }
    }

    void contextInsertions_data()
    {
        QTest::addColumn<MenuId>("item");
        QTest::addColumn<QString>("inserted");
        QTest::newRow("one line break") << MenuId::ContextLineBreak << "\r\n";
        QTest::newRow("two line breaks") << MenuId::ContextTwoLineBreaks << "\r\n\r\n";
        QTest::newRow("delete the selection") << MenuId::ContextDeleteSelection << "";
    }
    void contextInsertions()
    {
        QFETCH(MenuId, item);
        QFETCH(QString, inserted);
        memo->setText(QStringLiteral("abcd"));
        select(1, 2);
        trigger(item);
        QCOMPARE(memo->text(), "a" + inserted + "d");
        QCOMPARE(memo->selectionStart(), 1 + int(inserted.size()));
        QCOMPARE(parts(*window).textCommands.undoSnapshot().text(), QStringLiteral("abcd"));
        parts(*window).textCommands.undo();
        QCOMPARE(memo->text(), QStringLiteral("abcd"));

        // At a bare caret; deleting nothing still takes the snapshot.
        parts(*window).textCommands.undoSnapshot().hold(QStringLiteral("older"));
        select(2, 0);
        trigger(item);
        QCOMPARE(memo->text(), "ab" + inserted + "cd");
        QCOMPARE(parts(*window).textCommands.undoSnapshot().text(), QStringLiteral("abcd"));
    }

    void stamps_data()
    {
        QTest::addColumn<MenuId>("item");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<QString>("stamp");
        QTest::newRow("date") << MenuId::InsertDate << QKeySequence(Qt::CTRL | Qt::Key_D) << "2018/08/01\r\n";
        QTest::newRow("time") << MenuId::InsertTime << QKeySequence(Qt::CTRL | Qt::Key_N) << "9:05:03\r\n";
        QTest::newRow("time and date") << MenuId::InsertDateTime << QKeySequence(Qt::CTRL | Qt::Key_G) << "9:05:03 2018/08/01\r\n";
    }
    // With the regional settings of Japan; the caret ends on the next line.
    void stamps()
    {
        QFETCH(MenuId, item);
        QFETCH(QKeySequence, shortcut);
        QFETCH(QString, stamp);
        parts(*window).textCommands.setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
        parts(*window).textCommands.setClock([] { return QDateTime(QDate(2018, 8, 1), QTime(9, 5, 3)); });
        const QList<std::function<void()>> ways = {
            [&] { trigger(item); },
            [&] { QTest::keyClick(&parts(*window).memoView, shortcut[0].key(), shortcut[0].keyboardModifiers()); }};
        for (const auto &run : ways) {
            memo->setText(QStringLiteral("memo"));
            select(0, 2);
            run();
            QCOMPARE(memo->text(), stamp + "mo");
            QCOMPARE(memo->selectionStart(), int(stamp.size()));
            QCOMPARE(memo->lineOfPosition(-1), 1);
            QCOMPARE(parts(*window).textCommands.undoSnapshot().text(), QStringLiteral("memo"));
        }
    }

    // The time-and-date stamp reads the clock twice, for the time first.
    void timeAndDateReadTheClockInTurn()
    {
        parts(*window).textCommands.setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
        QList<QDateTime> readings = {QDateTime(QDate(2018, 7, 31), QTime(23, 59, 59)),
                                     QDateTime(QDate(2018, 8, 1), QTime(0, 0, 0))};
        parts(*window).textCommands.setClock([&readings] { return readings.takeFirst(); });
        trigger(MenuId::InsertDateTime);
        QCOMPARE(memo->text(), QStringLiteral("23:59:59 2018/08/01\r\n"));
    }

    // The separator goes in at the selection; the clipboard keeps its text;
    // the window's font is left at 8 points in its own face.
    void separatorLine()
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        const QString face = window->font().family();
        const int hyphens = expectedHyphens();
        QVERIFY(hyphens > 10);
        const QList<std::function<void()>> ways = {
            [&] { trigger(MenuId::InsertSeparatorLine); },
            [&] { trigger(MenuId::ContextSeparatorLine); },
            [&] { QTest::keyClick(&parts(*window).memoView, Qt::Key_L, Qt::ControlModifier); }};
        for (const auto &run : ways) {
            QFont big = window->font();
            big.setPointSize(14);
            window->setFont(big);
            clipboard->setText(QStringLiteral("kept\non the clipboard"));
            memo->setText(QStringLiteral("above\r\nbelow"));
            select(5, 2);
            run();
            QCOMPARE(memo->text(), "above" + QString(hyphens, QLatin1Char('-')) + "\r\nbelow");
            QCOMPARE(memo->selectionStart(), 5 + hyphens + 2);
            QCOMPARE(clipboard->text(), QStringLiteral("kept\non the clipboard"));
            QCOMPARE(window->font().pointSize(), 8);
            QCOMPARE(window->font().family(), face);
            QCOMPARE(parts(*window).textCommands.undoSnapshot().text(), QStringLiteral("above\r\nbelow"));
            parts(*window).textCommands.undo();
            QCOMPARE(memo->text(), QStringLiteral("above\r\nbelow"));
        }
    }

    // The line follows the memo's width at the time of the command; where
    // half the width holds no hyphen, only the line break goes in.
    void separatorFollowsTheWidth()
    {
        QTest::qWait(200);   // the window's delayed placement at start is done
        window->resize(window->width() * 2, window->height());
        QCoreApplication::processEvents();
        const int wide = expectedHyphens();
        trigger(MenuId::InsertSeparatorLine);
        QCOMPARE(memo->text(), QString(wide, QLatin1Char('-')) + "\r\n");

        window->resize(200, window->height());
        QFont huge = parts(*window).memoView.font();
        huge.setPointSize(600);
        parts(*window).memoView.setFont(huge);
        QCoreApplication::processEvents();
        QCOMPARE(expectedHyphens(), 0);
        memo->setText(QString());
        trigger(MenuId::InsertSeparatorLine);
        QCOMPARE(memo->text(), QStringLiteral("\r\n"));
    }

    // The line never passes through the clipboard: a picture the user
    // copied is still there afterwards, and the clipboard was not even
    // touched in between, where another program would have seen the line.
    void separatorLeavesTheClipboardAlone()
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        auto *data = new QMimeData;
        data->setImageData(picture);
        data->setHtml(QStringLiteral("<b>formatted</b>"));
        clipboard->setMimeData(data);
        QSignalSpy clipboardChanges(clipboard, &QClipboard::dataChanged);
        memo->setText(QStringLiteral("memo"));
        select(4, 0);
        trigger(MenuId::InsertSeparatorLine);
        QVERIFY(memo->text().startsWith(QStringLiteral("memo-")));
        QVERIFY(memo->text().endsWith(QStringLiteral("-\r\n")));
        QCOMPARE(clipboardChanges.count(), 0);
        QVERIFY(clipboard->mimeData()->hasImage());
        QCOMPARE(qvariant_cast<QImage>(clipboard->mimeData()->imageData()).pixelColor(1, 1), QColor(Qt::red));
        QCOMPARE(clipboard->mimeData()->html(), QStringLiteral("<b>formatted</b>"));
        QVERIFY(!clipboard->mimeData()->hasText());
    }

    // It goes in as the user's paste does: on an empty memo, where the
    // snapshot holds nothing, Undo takes it out through the memo's own undo;
    // a read-only memo (a file loading) takes nothing.
    void separatorIsUndoneLikeAPaste()
    {
        memo->setText(QString());
        trigger(MenuId::InsertSeparatorLine);
        QVERIFY(memo->text().endsWith(QStringLiteral("-\r\n")));
        QVERIFY(memo->modified());
        parts(*window).textCommands.undo();
        QCOMPARE(memo->text(), QString());

        memo->setText(QStringLiteral("loading"));
        memo->setReadOnly(true);
        trigger(MenuId::InsertSeparatorLine);
        QCOMPARE(memo->text(), QStringLiteral("loading"));
        memo->setReadOnly(false);
    }
};

QTEST_MAIN(TestInsertions)
#include "tst_insertions.moc"
