/*
 * Drives the calendar window as a user would: it triggers the main window's menu action, clicks
 * and drags day cells, presses keys and the size and range buttons, then checks the selection, the
 * caption, the placement and size, and the memo's text. Fixture builds a main window and its
 * calendar, links them with setCompanions, pins the locale, first weekday, today and selection,
 * and shows the calendar, so each test using it starts on the same August page. Its at, click and
 * drag helpers turn dates into points through dayRect, so they only reach days on shown pages. The
 * tests that build their own window check defaults the fixture would override.
 */
#include "app/BottomBar.h"
#include "app/MainWindow.h"
#include "calendar/CalendarDates.h"
#include "calendar/CalendarWindow.h"
#include "calendar/MonthCalendar.h"
#include "common/OuterGeometry.h"
#include "common/WindowStacking.h"
#include "editor/EditSurface.h"
#include "editor/TextCommands.h"
#include "settings/Presentation.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

using testsupport::parts;

using testsupport::makeWindow;

namespace {

// 3 August 2018 is a Friday and August began on a Wednesday, so with Sunday first the August page
// opens on 29 July.
const QDate kToday(2018, 8, 3);

// A main window with its calendar window, as the program starts them, with
// the regional short date yyyy/MM/dd and today fixed on 3 August 2018.
struct Fixture {
    std::unique_ptr<MainWindow> window = makeWindow();
    // Members initialise in declaration order, so the main window exists before the calendar is
    // made from it; unique_ptrs are destroyed in reverse, so the calendar goes before the main
    // window it was given.
    std::unique_ptr<CalendarWindow> calendar = std::make_unique<CalendarWindow>(window.get(), &parts(*window).textCommands);
    // A plain pointer taken from the calendar; it is declared after the calendar, so it is set
    // only once the calendar exists.
    MonthCalendar *month = calendar->monthCalendar();

    Fixture()
    {
        // The Japanese locale gives the yyyy/MM/dd short date in which the expected memo texts,
        // such as 2018/08/01～2018/08/18, are written.
        parts(*window).textCommands.setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
        window->setCompanions(nullptr, calendar.get());
        // Sunday first whatever the system says, so the page's columns and the arrow-key rows
        // below are known.
        month->setFirstDayOfWeek(Qt::Sunday);
        month->setToday(kToday);
        // A one-day selection on the fixed today, so Shift keys extend from 3 August and the
        // results do not depend on the clock.
        month->setSelection(kToday, kToday);
        window->show();
        // Showing the calendar goes through the same menu action the user picks; mouse and key
        // events below need it visible.
        parts(*window).action(MenuId::InsertDateFromCalendar)->trigger();
    }

    // Asserts the day has a cell, because dayRect returns an empty rect for a day on no shown
    // page.
    QPoint at(QDate day) const
    {
        const QRect r = month->dayRect(day);
        Q_ASSERT(!r.isEmpty());
        return r.center();
    }
    void click(QDate day) { QTest::mouseClick(month, Qt::LeftButton, {}, at(day)); }
    // The first move passes over the day after from, so a move event lands on a cell other than
    // the pressed one before the pointer reaches to; for a backward drag it still passes that
    // later day first.
    void drag(QDate from, QDate to)
    {
        QTest::mousePress(month, Qt::LeftButton, {}, at(from));
        QTest::mouseMove(month, month->dayRect(from.addDays(1)).center());
        QTest::mouseMove(month, at(to));
        QTest::mouseRelease(month, Qt::LeftButton, {}, at(to));
    }
    QString memoText() const { return parts(*window).memo.text(); }
};

}   // namespace

// Qt Test runs the private slots in order, each data-driven slot once per row of its _data slot;
// each Fixture starts from a fresh main window and calendar.
class TestCalendar : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Velkan2018")); }

    void opensOnTodayCentredOverTheMainWindow()
    {
        auto window = makeWindow();
        CalendarWindow calendar(window.get(), &parts(*window).textCommands);
        window->setCompanions(nullptr, &calendar);
        // With no fixture the selection is the real current date and the first weekday comes from
        // the system locale.
        QCOMPARE(calendar.monthCalendar()->selectionStart(), QDate::currentDate());
        QCOMPARE(calendar.monthCalendar()->selectionEnd(), QDate::currentDate());
        QCOMPARE(calendar.monthCalendar()->firstDayOfWeek(), QLocale::system().firstDayOfWeek());
        QCOMPARE(calendar.size(), QSize(218, 213));
        window->move(300, 200);
        window->show();
        parts(*window).action(MenuId::InsertDateFromCalendar)->trigger();
        QVERIFY(calendar.isVisible());
        QVERIFY(!calendar.isModal());
        QCOMPARE(calendar.windowTitle(), QStringLiteral("カレンダーから日付入力"));
        // Centres are compared with one pixel of slack, since halving an odd width or height can
        // round either way.
        QVERIFY(qAbs(calendar.frameGeometry().center().x() - window->frameGeometry().center().x()) <= 1);
        QVERIFY(qAbs(calendar.frameGeometry().center().y() - window->frameGeometry().center().y()) <= 1);
        // The layout gives the month area more height than the button bar beneath it.
        QVERIFY(calendar.monthCalendar()->height() > calendar.buttonBar()->height());
    }

    void firstPlacementStaysInsideTheDesktop()
    {
        auto window = makeWindow();
        CalendarWindow calendar(window.get(), &parts(*window).textCommands);
        window->setCompanions(nullptr, &calendar);
        // Twelve months make the calendar larger than the small main window it is centred over.
        calendar.showMonths(12);
        const QRect desktop = window->screen()->virtualGeometry();
        // The main window sits one pixel in from the desktop's top-left corner at 100 by 200, so a
        // centred 12-month calendar would stick out past the top and left; the check below expects
        // it pushed back to the corner.
        parts(*window).outerGeometry.set(desktop.top() + 1, desktop.left() + 1, 100, 200);
        window->show();
        parts(*window).action(MenuId::InsertDateFromCalendar)->trigger();
        QCOMPARE(calendar.frameGeometry().topLeft(), desktop.topLeft());
    }

    // Always on top, whatever the main window does; closing only hides it,
    // and the next showing finds it where it was left, selection and
    // caption included.
    void staysOnTopAndKeepsItsStateWhenClosed()
    {
        Fixture f;
        // After the toggle the main window does not stay on top, yet the calendar still carries
        // the hint, so its on-top state does not follow the main window's.
        parts(*f.window).presentation.toggleOnTop();
        QVERIFY(!stacking::staysOnTop(*f.window));
        QVERIFY(f.calendar->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        f.drag(QDate(2018, 8, 6), QDate(2018, 8, 9));
        const QString caption = f.calendar->windowTitle();
        f.calendar->move(40, 50);
        // A QPointer becomes null if its object is deleted, so it staying set shows that close
        // only hides the window.
        QPointer<CalendarWindow> alive(f.calendar.get());
        QVERIFY(f.calendar->close());
        QVERIFY(alive);
        QVERIFY(!f.calendar->isVisible());
        parts(*f.window).action(MenuId::InsertDateFromCalendar)->trigger();
        QVERIFY(f.calendar->isVisible());
        // The centring of the first showing is not repeated: the window comes back where move put
        // it.
        QCOMPARE(f.calendar->pos(), QPoint(40, 50));
        QCOMPARE(f.calendar->windowTitle(), caption);
        QCOMPARE(f.month->selectionStart(), QDate(2018, 8, 6));
        QCOMPARE(f.month->selectionEnd(), QDate(2018, 8, 9));
        QVERIFY(f.calendar->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    // The main window owns it, as a window of its own: the window manager
    // keeps a transient window in front of its owner (on X11 only a
    // dialog-type window is made transient), so a click in the memo does
    // not bury it, and it keeps its own on-top state.
    void staysInFrontOfTheMainWindow()
    {
        Fixture f;
        QVERIFY(f.calendar->windowHandle());
        QCOMPARE(f.calendar->windowHandle()->transientParent(), f.window->windowHandle());
        QCOMPARE(f.calendar->windowType(), Qt::Dialog);
        // It has no parent widget, so its only link to the main window is the transient parent of
        // its window handle.
        QVERIFY(!f.calendar->parentWidget());
        const Qt::WindowFlags buttons = Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
        // A dialog-type window that still has minimise, maximise and close buttons.
        QCOMPARE(f.calendar->windowFlags() & buttons, buttons);
        parts(*f.window).presentation.toggleOnTop();
        QVERIFY(f.calendar->close());
        parts(*f.window).action(MenuId::InsertDateFromCalendar)->trigger();
        // The transient link survives the hide and show, and on top is now the calendar's own
        // state alone.
        QCOMPARE(f.calendar->windowHandle()->transientParent(), f.window->windowHandle());
        QVERIFY(stacking::staysOnTop(*f.calendar));
        QVERIFY(!stacking::staysOnTop(*f.window));
    }

    // Each row gives a size button's object name, the framed size it must give the window and the
    // number of month pages; 6 and 12 months keep the three-column width of 660 and grow only in
    // height, as two and four rows of three.
    void sizeButtonsShowWholeMonths_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QSize>("outer");
        QTest::addColumn<int>("months");
        QTest::newRow("1M") << QStringLiteral("monthsButton1") << QSize(234, 251) << 1;
        QTest::newRow("2M") << QStringLiteral("monthsButton2") << QSize(448, 251) << 2;
        QTest::newRow("3M") << QStringLiteral("monthsButton3") << QSize(660, 251) << 3;
        QTest::newRow("6M") << QStringLiteral("monthsButton6") << QSize(660, 410) << 6;
        QTest::newRow("12M") << QStringLiteral("monthsButton12") << QSize(660, 729) << 12;
    }
    void sizeButtonsShowWholeMonths()
    {
        QFETCH(QString, button);
        QFETCH(QSize, outer);
        QFETCH(int, months);
        Fixture f;
        // From the largest size back, so "1M" after "12M" is covered.
        QTest::mouseClick(f.calendar->findChild<QPushButton *>(QStringLiteral("monthsButton12")), Qt::LeftButton);
        QTest::mouseClick(f.calendar->findChild<QPushButton *>(button), Qt::LeftButton);
        QCOMPARE(f.calendar->frameGeometry().size(), outer);
        QCOMPARE(f.month->pages().count(), months);
        // Every shown month has its days on the widget.
        const QDate last = f.month->lastShownDay();
        // The last shown day ends the last shown month: with 12 months from August 2018 that is 1
        // August 2019 minus a day, 31 July 2019.
        QCOMPARE(last, QDate(2018, 8, 1).addMonths(months).addDays(-1));
        QVERIFY(f.month->rect().contains(f.month->dayRect(last)));
        // The range button's right edge must fall within the button bar's width, so the narrowest
        // window does not clip it.
        QVERIFY(f.calendar->rangeButton()->geometry().right() < f.calendar->buttonBar()->width());
    }

    void clickShowsTheDayCount()
    {
        Fixture f;
        f.click(QDate(2018, 8, 22));
        QCOMPARE(f.month->selectionStart(), QDate(2018, 8, 22));
        // Days are counted inclusively, so a single click is a one-day range.
        QCOMPARE(f.calendar->windowTitle(), QStringLiteral("選択範囲:1日間"));
        f.drag(QDate(2018, 8, 1), QDate(2018, 8, 18));
        QCOMPARE(f.calendar->windowTitle(), QStringLiteral("選択範囲:18日間"));
        // A drag backwards selects the same days; Shift+click extends from
        // where the last drag began.
        f.drag(QDate(2018, 8, 18), QDate(2018, 8, 1));
        QCOMPARE(f.month->selectionStart(), QDate(2018, 8, 1));
        QCOMPARE(f.month->selectionEnd(), QDate(2018, 8, 18));
        QTest::mouseClick(f.month, Qt::LeftButton, Qt::ShiftModifier, f.at(QDate(2018, 8, 25)));
        QCOMPARE(f.month->selectionStart(), QDate(2018, 8, 18));
        QCOMPARE(f.month->selectionEnd(), QDate(2018, 8, 25));
        // 18 through 25 August, both counted, is 8 days.
        QCOMPARE(f.calendar->windowTitle(), QStringLiteral("選択範囲:8日間"));
        // Selecting days never writes to the memo.
        QVERIFY(f.memoText().isEmpty());
    }

    void rangeButtonInsertsTheRange()
    {
        Fixture f;
        parts(*f.window).memo.setText(QStringLiteral("予定\r\n"));
        // Two characters plus CR LF make 4, so the caret is at the end of the text and the range
        // is inserted there.
        parts(*f.window).memo.setSelectionStart(4);
        f.drag(QDate(2018, 8, 1), QDate(2018, 8, 18));
        QTest::mouseClick(f.calendar->rangeButton(), Qt::LeftButton);
        // The range is written start, full-width tilde, end, then a CR LF line break.
        QCOMPARE(f.memoText(), QStringLiteral("予定\r\n2018/08/01～2018/08/18\r\n"));
        QCOMPARE(parts(*f.window).memo.selectionStart(), f.memoText().size());
        // The undo snapshot holds the text from before the insertion.
        QCOMPARE(parts(*f.window).textCommands.undoSnapshot().text(), QStringLiteral("予定\r\n"));
        QCOMPARE(f.calendar->windowTitle(), QStringLiteral("2018/08/01～2018/08/18をメモに挿入しました"));
        QVERIFY(parts(*f.window).memo.modified());
        // A single day is a range from it to itself.
        f.click(QDate(2018, 8, 3));
        QTest::mouseClick(f.calendar->rangeButton(), Qt::LeftButton);
        QVERIFY(f.memoText().endsWith(QStringLiteral("2018/08/03～2018/08/03\r\n")));
    }

    // The insertion replaces the memo's selection; Undo brings back the text
    // as it was.
    void doubleClickInsertsTheDay_data()
    {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("double-click") << false;
        QTest::newRow("Enter") << true;
    }
    void doubleClickInsertsTheDay()
    {
        QFETCH(bool, byEnter);
        Fixture f;
        const QString before = QStringLiteral("会議 XYZ 予定");
        parts(*f.window).memo.setText(before);
        parts(*f.window).memo.setSelectionStart(3);
        // Characters 3 to 5 are the three Latin letters between the two spaces, and the insertion
        // replaces just them.
        parts(*f.window).memo.setSelectionLength(3);
        if (byEnter) {
            f.click(QDate(2018, 8, 3));
            // Enter on the selected day inserts it the same way a double-click does.
            QTest::keyClick(f.month, Qt::Key_Return);
        } else {
            QTest::mouseDClick(f.month, Qt::LeftButton, {}, f.at(QDate(2018, 8, 3)));
        }
        // The date and a CR LF take the place of the three letters; the spaces on both sides stay.
        QCOMPARE(f.memoText(), QStringLiteral("会議 2018/08/03\r\n 予定"));
        QCOMPARE(f.calendar->windowTitle(), QStringLiteral("2018/08/03をメモに挿入しました"));
        QCOMPARE(parts(*f.window).textCommands.undoSnapshot().text(), before);
        parts(*f.window).textCommands.undo();
        QCOMPARE(f.memoText(), before);
    }

    void doubleClickOnTheArrowsOnlyTurnsMonths()
    {
        Fixture f;
        const QDate first = f.month->firstMonth();
        QTest::mouseClick(f.month, Qt::LeftButton, {}, f.month->nextButtonRect().center());
        QCOMPARE(f.month->firstMonth(), first.addMonths(1));
        // The second click of a quick pair comes as a double-click: one more
        // month, and nothing inserted.
        QTest::mouseDClick(f.month, Qt::LeftButton, {}, f.month->nextButtonRect().center());
        QCOMPARE(f.month->firstMonth(), first.addMonths(2));
        QTest::mouseClick(f.month, Qt::LeftButton, {}, f.month->previousButtonRect().center());
        QCOMPARE(f.month->firstMonth(), first.addMonths(1));
        QVERIFY(f.memoText().isEmpty());
        // The selection stays while other months are shown; "today" at the
        // foot goes back to today.
        QCOMPARE(f.month->selectionStart(), kToday);
        f.month->setSelection(QDate(2018, 10, 10), QDate(2018, 10, 10));
        // The view was on September after the previous-month click; the today link both drops the
        // October selection for today and brings August back as the first month.
        QTest::mouseClick(f.month, Qt::LeftButton, {}, f.month->todayRect().center());
        QCOMPARE(f.month->selectionStart(), kToday);
        QCOMPARE(f.month->firstMonth(), QDate(2018, 8, 1));
    }

    void keysMoveAndExtendTheSelection_data()
    {
        // Each entry packs a key code and its modifiers into one int; the test slot splits them
        // with KeyboardModifierMask.
        QTest::addColumn<QList<int>>("keys");   // key | modifiers
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        const int shift = int(Qt::ShiftModifier);
        QTest::newRow("right") << QList<int>{Qt::Key_Right} << QDate(2018, 8, 4) << QDate(2018, 8, 4);
        // Three steps back from 3 August reach 2 and 1 August, then 31 July on the previous month.
        QTest::newRow("left into July") << QList<int>{Qt::Key_Left, Qt::Key_Left, Qt::Key_Left}
                                        << QDate(2018, 7, 31) << QDate(2018, 7, 31);
        QTest::newRow("down a week") << QList<int>{Qt::Key_Down} << QDate(2018, 8, 10) << QDate(2018, 8, 10);
        QTest::newRow("shift+down") << QList<int>{Qt::Key_Down | shift} << kToday << QDate(2018, 8, 10);
        // Shift+Up keeps today as the anchor and moves the other end a week back, so the range
        // runs from 27 July to 3 August.
        QTest::newRow("shift+up") << QList<int>{Qt::Key_Up | shift} << QDate(2018, 7, 27) << kToday;
        QTest::newRow("page down") << QList<int>{Qt::Key_PageDown} << QDate(2018, 9, 3) << QDate(2018, 9, 3);
        QTest::newRow("page up") << QList<int>{Qt::Key_PageUp} << QDate(2018, 7, 3) << QDate(2018, 7, 3);
        // Shift+Right makes 3 to 4 August; a plain Right then moves on from the 4th to the 5th and
        // collapses the range there.
        QTest::newRow("shift+right then right")
            << QList<int>{Qt::Key_Right | shift, Qt::Key_Right} << QDate(2018, 8, 5) << QDate(2018, 8, 5);
        QList<int> year;
        for (int i = 0; i < 14; ++i)
            year.append(Qt::Key_PageDown | shift);
        // Fourteen months ahead would be far beyond 365 days, so the range stops at today plus
        // 364, which counts 365 days inclusively.
        QTest::newRow("shift+page down stops at 365 days") << year << kToday << kToday.addDays(364);
    }
    void keysMoveAndExtendTheSelection()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        Fixture f;
        f.month->setFocus();
        for (int key : keys)
            QTest::keyClick(f.month, Qt::Key(key & ~int(Qt::KeyboardModifierMask)),
                            Qt::KeyboardModifiers(key & int(Qt::KeyboardModifierMask)));
        QCOMPARE(f.month->selectionStart(), start);
        QCOMPARE(f.month->selectionEnd(), end);
        // The day the keys reached is in view.
        QVERIFY(!f.month->dayRect(f.month->selectionEnd()).isEmpty() || !f.month->dayRect(start).isEmpty());
        QVERIFY(f.memoText().isEmpty());
    }

    void dragStopsAt365Days()
    {
        Fixture f;
        f.calendar->showMonths(12);
        f.month->setSelection(QDate(2018, 1, 1), QDate(2018, 1, 1));
        // Selecting 1 January brings the view to January, so twelve pages cover all of 2018 and
        // the drag can reach 31 December.
        QCOMPARE(f.month->lastShownDay(), QDate(2018, 12, 31));
        f.drag(QDate(2018, 1, 1), QDate(2018, 12, 31));
        // 1 January to 31 December 2018 is exactly the 365-day maximum.
        QCOMPARE(f.calendar->windowTitle(), QStringLiteral("選択範囲:365日間"));
        f.month->setSelection(QDate(2018, 1, 2), QDate(2019, 6, 1));
        // setSelection is capped as drags are: 2 January 2018 to 1 June 2019 spans far more than
        // 365 days, yet the stored range counts 365.
        QCOMPARE(calendardates::dayCount(f.month->selectionStart(), f.month->selectionEnd()), 365);
    }

    // The week starts on the locale's first day: the page's first column.
    void weekStartsOnTheFirstDay_data()
    {
        QTest::addColumn<int>("firstDay");
        QTest::addColumn<QDate>("topLeft");
        QTest::newRow("Sunday") << int(Qt::Sunday) << QDate(2018, 7, 29);
        QTest::newRow("Monday") << int(Qt::Monday) << QDate(2018, 7, 30);
    }
    void weekStartsOnTheFirstDay()
    {
        QFETCH(int, firstDay);
        QFETCH(QDate, topLeft);
        Fixture f;
        f.month->setFirstDayOfWeek(Qt::DayOfWeek(firstDay));
        const QRect corner = f.month->dayRect(topLeft);
        QVERIFY(!corner.isEmpty());
        // The day before the top-left cell is on no shown page, so its rect is empty.
        QVERIFY(f.month->dayRect(topLeft.addDays(-1)).isEmpty());
        QCOMPARE(f.month->dayRect(topLeft.addDays(7)).left(), corner.left());
        // A week later lands in the same column; six days later lands in the same row, further
        // right.
        QVERIFY(f.month->dayRect(topLeft.addDays(6)).left() > corner.left());
    }
};

// QTEST_MAIN creates the QApplication the widgets need.
QTEST_MAIN(TestCalendar)
#include "tst_calendar.moc"
