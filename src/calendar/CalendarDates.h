#pragma once

#include <QDate>
#include <QList>

// Date arithmetic of the calendar window's month calendar: day counts,
// the longest selectable range, and which days a month's page shows.
namespace calendardates {

// The longest range the calendar lets the user select, in days.
inline constexpr int kMaxRangeDays = 365;

// Days from start to end, both included: 1 for a single day.
qint64 dayCount(QDate start, QDate end);

struct Range {
    QDate start;
    QDate end;
    bool operator==(const Range &) const = default;
};

// The range from the day where a drag began (anchor) to the day the mouse
// or the keys reached (active), start not after end. When it would span
// more than maxDays, the active end stops maxDays from the anchor.
Range rangeBetween(QDate anchor, QDate active, int maxDays = kMaxRangeDays);

// The first day of a month's page: the day on or before the 1st that falls
// on the week's first day.
QDate pageStart(int year, int month, Qt::DayOfWeek firstDayOfWeek);

// The 42 days (six weeks) of a month's page, starting at pageStart.
QList<QDate> pageDays(int year, int month, Qt::DayOfWeek firstDayOfWeek);

// The seven weekdays in the order the page shows them.
QList<Qt::DayOfWeek> weekOrder(Qt::DayOfWeek firstDayOfWeek);

// The least room one month page needs, and the foot under the pages that
// names today.
inline constexpr int kPageWidth = 208;
inline constexpr int kPageHeight = 156;
inline constexpr int kFootHeight = 28;

// How many whole month pages a calendar of the given size shows: columns
// across, rows down, each at least one.
struct Pages {
    int columns = 1;
    int rows = 1;
    int count() const { return columns * rows; }
};
Pages pagesThatFit(int width, int height);

}   // namespace calendardates
