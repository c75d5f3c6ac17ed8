#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <QTime>

// The date text and the time text of the date and time stamps, made from
// the regional settings of a locale.
namespace datetext {

// The date in the short date picture of the regional settings (order of
// the fields, their digits and the separator): 2018/08/01 in Japan.
QString dateText(QDate date, const QLocale &locale);

// The regional time settings the time text is built from.
struct TimeSettings {
    bool leadingZero = false;   // the hour in two digits
    bool twelveHour = false;    // 1 to 12 with a designator, else 0 to 23
    QString separator = QStringLiteral(":");
    bool designatorFirst = false;   // the designator in front of the time
    QString amDesignator;
    QString pmDesignator;
};

// Reads the settings off a time picture in QLocale's notation ("H:mm",
// "h:mm AP", "AP h:mm", "HH 'h' mm"): the hour field gives the leading zero
// and the clock, the text between hour and minutes the separator, and the
// place of the AM/PM field the designator's place.
TimeSettings timeSettingsFromPicture(QStringView picture, const QString &am, const QString &pm);

// The locale's settings: its short time picture, which carries the single
// separator (the long one may spell the units out), and its AM/PM texts.
TimeSettings timeSettings(const QLocale &locale);

// Hour, separator, minutes and seconds in two digits; with a 12-hour clock
// the AM or PM designator in front (and one space) or behind (after one
// space). 9:05:03 with a 24-hour clock, no leading zero and ":".
QString timeText(QTime time, const TimeSettings &settings);
QString timeText(QTime time, const QLocale &locale);

}   // namespace datetext
