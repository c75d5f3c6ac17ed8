#pragma once

#include "calendar/CalendarDates.h"

#include <QDate>
#include <QLocale>
#include <QWidget>

// A month calendar with range selection, drawn like the desktop's own: as
// many whole month pages as fit, the week starting on the locale's first
// day, today framed and named at the foot, a range chosen by dragging or
// with Shift and the arrow keys (at most 365 days). The selection is kept
// until the user changes it.
class MonthCalendar : public QWidget {
    Q_OBJECT
public:
    explicit MonthCalendar(QWidget *parent = nullptr);

    QDate selectionStart() const { return m_start; }
    QDate selectionEnd() const { return m_end; }
    // Selects a range (clamped to 365 days) and brings its start into view.
    void setSelection(QDate start, QDate end);

    QDate today() const { return m_today; }
    // The day marked as today; the "today" line at the foot goes to it.
    void setToday(QDate today);

    void setFirstDayOfWeek(Qt::DayOfWeek day);
    Qt::DayOfWeek firstDayOfWeek() const { return m_firstDay; }
    // The regional settings the date at the foot is written in.
    void setDateLocale(const QLocale &locale);

    // The month of the first page and the pages that fit the widget now.
    QDate firstMonth() const { return m_firstMonth; }
    calendardates::Pages pages() const;
    QDate lastShownDay() const;

    // Where things are drawn now (empty when not shown): for tests and for
    // the hit test alike.
    QRect dayRect(QDate date) const;
    QRect previousButtonRect() const;
    QRect nextButtonRect() const;
    QRect todayRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A click anywhere on the calendar, after the selection has followed it.
    void clicked();
    // A double-click on the days, or Enter.
    void doubleClicked();
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class Part {
        None,
        Day,
        Previous,
        Next,
        Today
    };
    struct Hit {
        Part part = Part::None;
        QDate date;
    };
    struct PageGeometry {
        QRect title;
        QRect weekdays;
        QRect days;   // six rows of seven cells
    };

    PageGeometry pageGeometry(int index) const;
    QRect cellRect(const PageGeometry &page, int cell) const;
    QDate pageMonth(int index) const;
    // Whether a page shows a day: its own days, the days before it on the
    // first page and those after it on the last.
    bool pageShows(int index, QDate day) const;
    Hit hitTest(QPoint point) const;

    void select(QDate anchor, QDate active);
    void moveCursor(QDate to, bool extend);
    void ensureVisible(QDate day);
    void scrollMonths(int months);

    void paintPage(QPainter &painter, int index) const;
    void paintArrow(QPainter &painter, const QRect &rect, bool left) const;

    QDate m_today;
    QDate m_start;
    QDate m_end;
    QDate m_anchor;   // where a drag or a Shift range began
    QDate m_cursor;   // the day the keys move from
    QDate m_firstMonth;
    Qt::DayOfWeek m_firstDay;
    QLocale m_dateLocale;
    bool m_dragging = false;
    bool m_afterDoubleClick = false;
};
