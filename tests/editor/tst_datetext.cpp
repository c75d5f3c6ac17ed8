/*
 * Checks the datetext functions. dateText formats a date by a locale's short date picture.
 * timeText builds a time with seconds, either from settings read out of a time picture or from a
 * locale. Each _data function gives rows that its twin test fetches and compares, and no
 * application object is made for these tests.
 */
#include "editor/DateText.h"

#include <QTest>

using namespace datetext;

// The date text and the time text, from pictures and from real locales.
class TestDateText : public QObject {
    Q_OBJECT

private slots:
    void dateTextFollowsTheShortPicture_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Japan") << "ja_JP"
                               << "2018/08/01";
        QTest::newRow("Britain") << "en_GB"
                                 << "01/08/2018";
        // The German row shows that the year follows the picture's width: two digits here, not
        // four.
        QTest::newRow("Germany: two-digit year") << "de_DE"
                                                 << "01.08.18";
    }
    void dateTextFollowsTheShortPicture()
    {
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        QCOMPARE(dateText(QDate(2018, 8, 1), QLocale(locale)), expected);
    }

    void timeTextFromPicture_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("expected");
        // Morning and evening times with single-digit hours show leading zeros and 12-hour
        // folding.
        const QTime morning(9, 5, 3);
        const QTime evening(21, 5, 3);
        // The hour form and separator come from the picture, and the output always carries seconds
        // after the minutes, as the later rows show.
        QTest::newRow("24 h, no leading zero") << "H:mm" << morning << "9:05:03";
        QTest::newRow("24 h, evening") << "H:mm" << evening << "21:05:03";
        QTest::newRow("leading zero") << "HH:mm" << morning << "09:05:03";
        QTest::newRow("12 h, designator behind") << "h:mm AP" << evening << "9:05:03 PM";
        // In 12-hour form, hour 0 shows as 12 with AM and hour 12 shows as 12 with PM.
        QTest::newRow("12 h, midnight") << "h:mm AP" << QTime(0, 30, 0) << "12:30:00 AM";
        QTest::newRow("12 h, noon") << "h:mm AP" << QTime(12, 0, 0) << "12:00:00 PM";
        QTest::newRow("12 h with leading zero") << "hh:mm a" << morning << "09:05:03 AM";
        QTest::newRow("designator in front") << "AP h:mm" << morning << "AM 9:05:03";
        QTest::newRow("'h' without AM/PM counts 24 hours") << "h:mm" << evening << "21:05:03";
        QTest::newRow("'H' ignores AM/PM") << "H:mm AP" << evening << "21:05:03";
        QTest::newRow("dot separator") << "H.mm" << morning << "9.05.03";
        // A quoted literal in the picture becomes the separator between every field, seconds
        // included.
        QTest::newRow("quoted separator") << "HH 'h' mm" << morning << "09 h 05 h 03";
        QTest::newRow("seconds in the picture do not matter") << "HH:mm:ss" << morning << "09:05:03";
        // A picture with no minutes field still gives minutes and seconds, joined by a colon.
        QTest::newRow("no minutes: the colon") << "HH" << morning << "09:05:03";
    }
    void timeTextFromPicture()
    {
        QFETCH(QString, picture);
        QFETCH(QTime, time);
        QFETCH(QString, expected);
        // Fixed AM and PM designators are passed in, so these rows do not depend on any locale's
        // designators.
        QCOMPARE(timeText(time, timeSettingsFromPicture(picture, QStringLiteral("AM"), QStringLiteral("PM"))), expected);
    }

    void timeTextFromLocales_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Japan") << "ja_JP" << QTime(9, 5, 3) << "9:05:03";
        QTest::newRow("United States") << "en_US" << QTime(21, 5, 3) << "9:05:03 PM";
        // The designator comes before the time when the locale's picture puts it first.
        QTest::newRow("Korea: designator first") << "ko_KR" << QTime(9, 5, 3) << "\uC624\uC804 9:05:03";
        QTest::newRow("Finland") << "fi_FI" << QTime(9, 5, 3) << "9.05.03";
    }
    void timeTextFromLocales()
    {
        QFETCH(QString, locale);
        QFETCH(QTime, time);
        QFETCH(QString, expected);
        QCOMPARE(timeText(time, QLocale(locale)), expected);
    }
};

QTEST_APPLESS_MAIN(TestDateText)
#include "tst_datetext.moc"
