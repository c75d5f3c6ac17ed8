/*
 * Checks the date arithmetic behind the calendar without any application object: inclusive day
 * counts, turning a drag's anchor and active day into an ordered range capped at kMaxRangeDays,
 * the 42-day page grid that opens on the week's first day, and how many month pages fit an area.
 * Each test is table-driven, its _data slot listing inputs next to the results expected.
 */
#include "calendar/CalendarDates.h"

#include <QTest>

using namespace calendardates;

class TestCalendarDates : public QObject {
    Q_OBJECT
private slots:
    void dayCounts_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<qint64>("days");
        QTest::newRow("one day") << QDate(2018, 8, 3) << QDate(2018, 8, 3) << qint64(1);
        QTest::newRow("1 to 18 August") << QDate(2018, 8, 1) << QDate(2018, 8, 18) << qint64(18);
        // 2024 is a leap year, so 28 February, 29 February and 1 March make three days.
        QTest::newRow("over leap day") << QDate(2024, 2, 28) << QDate(2024, 3, 1) << qint64(3);
        QTest::newRow("over new year") << QDate(2018, 12, 31) << QDate(2019, 1, 1) << qint64(2);
        QTest::newRow("a whole year") << QDate(2018, 1, 1) << QDate(2018, 12, 31) << qint64(365);
    }
    void dayCounts()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(qint64, days);
        QCOMPARE(dayCount(start, end), days);
    }

    void rangesFromDrags_data()
    {
        QTest::addColumn<QDate>("anchor");
        QTest::addColumn<QDate>("active");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        const QDate a(2018, 8, 3);
        QTest::newRow("one day") << a << a << a << a;
        QTest::newRow("forward") << a << QDate(2018, 8, 18) << a << QDate(2018, 8, 18);
        QTest::newRow("backward") << a << QDate(2018, 8, 1) << QDate(2018, 8, 1) << a;
        QTest::newRow("365 days forward") << a << a.addDays(364) << a << a.addDays(364);
        // Anchor plus 365 days would be 366 days counted inclusively, so the active end is pulled
        // back by one.
        QTest::newRow("366 days stops at 365") << a << a.addDays(365) << a << a.addDays(364);
        // Going back three years keeps the anchor as the end and moves the start only 364 days
        // back.
        QTest::newRow("far back stops at 365") << a << a.addYears(-3) << a.addDays(-364) << a;
        // 2024 has 366 days, so the cap ends the range on 30 December, 364 days after 1 January.
        QTest::newRow("over leap year") << QDate(2024, 1, 1) << QDate(2025, 1, 1) << QDate(2024, 1, 1)
                                        << QDate(2024, 12, 30);
    }
    void rangesFromDrags()
    {
        QFETCH(QDate, anchor);
        QFETCH(QDate, active);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        const Range range = rangeBetween(anchor, active);
        QCOMPARE(range.start, start);
        QCOMPARE(range.end, end);
        QVERIFY(dayCount(range.start, range.end) <= kMaxRangeDays);
    }

    void pagesStartOnTheWeeksFirstDay_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("firstDay");
        QTest::addColumn<QDate>("start");
        // 1 August 2018 is a Wednesday: a Sunday page goes back 3 days, a Monday page 2, a
        // Saturday page 4.
        QTest::newRow("Aug 2018, Sunday") << 2018 << 8 << int(Qt::Sunday) << QDate(2018, 7, 29);
        QTest::newRow("Aug 2018, Monday") << 2018 << 8 << int(Qt::Monday) << QDate(2018, 7, 30);
        QTest::newRow("Aug 2018, Saturday") << 2018 << 8 << int(Qt::Saturday) << QDate(2018, 7, 28);
        // 1 September 2019 is a Sunday, so the page opens on the 1st itself.
        QTest::newRow("1st on the first day") << 2019 << 9 << int(Qt::Sunday) << QDate(2019, 9, 1);
        // With Monday first, a Sunday 1st falls in the last column, so the page goes back six days
        // to 26 August.
        QTest::newRow("1st on the last day") << 2019 << 9 << int(Qt::Monday) << QDate(2019, 8, 26);
        QTest::newRow("January into last year") << 2019 << 1 << int(Qt::Monday) << QDate(2018, 12, 31);
    }
    void pagesStartOnTheWeeksFirstDay()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, firstDay);
        QFETCH(QDate, start);
        QCOMPARE(pageStart(year, month, Qt::DayOfWeek(firstDay)), start);
        const QList<QDate> days = pageDays(year, month, Qt::DayOfWeek(firstDay));
        // Six weeks of seven days, enough for any month's first and last day with room at both
        // ends.
        QCOMPARE(days.size(), 42);
        QCOMPARE(days.first(), start);
        QVERIFY(days.contains(QDate(year, month, 1).addMonths(1).addDays(-1)));   // the month's last day
        const QList<Qt::DayOfWeek> order = weekOrder(Qt::DayOfWeek(firstDay));
        QCOMPARE(order.first(), Qt::DayOfWeek(firstDay));
        for (int i = 0; i < 7; ++i)
            QCOMPARE(int(order[i]), days[i].dayOfWeek());
    }

    // The calendar's size in the five window sizes, with and without a
    // window frame around them.
    void pagesThatFitTheWindowSizes_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::newRow("design") << QSize(218, 187) << 1 << 1;
        QTest::newRow("1M") << QSize(234, 225) << 1 << 1;
        QTest::newRow("2M framed") << QSize(432, 187) << 2 << 1;
        QTest::newRow("3M") << QSize(660, 225) << 3 << 1;
        QTest::newRow("6M framed") << QSize(644, 345) << 3 << 2;
        QTest::newRow("12M") << QSize(660, 703) << 3 << 4;
        QTest::newRow("12M framed") << QSize(644, 664) << 3 << 4;
        // Even an area too small for a month yields one page.
        QTest::newRow("tiny") << QSize(10, 10) << 1 << 1;
    }
    void pagesThatFitTheWindowSizes()
    {
        QFETCH(QSize, area);
        QFETCH(int, columns);
        QFETCH(int, rows);
        const Pages pages = pagesThatFit(area.width(), area.height());
        QCOMPARE(pages.columns, columns);
        QCOMPARE(pages.rows, rows);
    }
};

// No widgets are used, so no QApplication is made.
QTEST_APPLESS_MAIN(TestCalendarDates)
#include "tst_calendardates.moc"
