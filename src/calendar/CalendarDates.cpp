/*
 * Date and layout arithmetic for the month calendar, shared by the widget that draws it. The
 * functions keep no state: each answer comes from the arguments alone.
 */
#include "calendar/CalendarDates.h"

#include <algorithm>

namespace calendardates {

qint64 dayCount(QDate start, QDate end)
{
    // Julian day numbers make the subtraction exact across months and years, and the +1 counts
    // both ends, so 1 to 3 January gives 3.
    return end.toJulianDay() - start.toJulianDay() + 1;
}

Range rangeBetween(QDate anchor, QDate active, int maxDays)
{
    // With maxDays 365 the reach is 364, so the range holds at most 365 days. A maxDays of 0 or
    // less gives reach 0, which is a single day.
    const qint64 reach = std::max(0, maxDays - 1);
    // The clamp keeps the direction: an active day 400 days before the anchor gives offset -364.
    const qint64 offset = std::clamp<qint64>(anchor.daysTo(active), -reach, reach);
    const QDate stop = anchor.addDays(offset);
    return offset < 0 ? Range{stop, anchor} : Range{anchor, stop};
}

QDate pageStart(int year, int month, Qt::DayOfWeek firstDayOfWeek)
{
    const QDate first(year, month, 1);
    // Days back from the 1st to the week's first day. For a 1st on a Wednesday (3) with weeks from
    // Monday (1), (3 - 1 + 7) % 7 = 2, so the page starts two days earlier. The +7 keeps the
    // result non-negative.
    const int back = (first.dayOfWeek() - int(firstDayOfWeek) + 7) % 7;
    return first.addDays(-back);
}

QList<QDate> pageDays(int year, int month, Qt::DayOfWeek firstDayOfWeek)
{
    QList<QDate> days;
    // Six weeks fit any month: the 1st lies at most six cells in, so a 31-day month ends by cell
    // 37.
    days.reserve(42);
    const QDate start = pageStart(year, month, firstDayOfWeek);
    for (int i = 0; i < 42; ++i)
        days.append(start.addDays(i));
    return days;
}

QList<Qt::DayOfWeek> weekOrder(Qt::DayOfWeek firstDayOfWeek)
{
    QList<Qt::DayOfWeek> order;
    for (int i = 0; i < 7; ++i)
        order.append(Qt::DayOfWeek((int(firstDayOfWeek) - 1 + i) % 7 + 1));
    return order;
}

Pages pagesThatFit(int width, int height)
{
    // Integer division counts whole pages only, and the foot comes off the height once. For 660 ×
    // 729 this gives 660/208 = 3 columns and 701/156 = 4 rows.
    return {std::max(1, width / kPageWidth), std::max(1, (height - kFootHeight) / kPageHeight)};
}

}   // namespace calendardates
