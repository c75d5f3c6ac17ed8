/*
 * Draws and drives the month calendar widget, recomputing the layout from the widget's size on
 * each call. pages() says how many month pages fit, pageGeometry and cellRect place each page's
 * title, weekday row and 6×7 day grid, and hitTest walks those same rectangles, so drawing and
 * clicks share one layout. Mouse and key handlers move m_cursor and call select, which clamps the
 * range through rangeBetween and emits selectionChanged only when the range really changes.
 * ensureVisible then moves m_firstMonth so that the cursor's month is shown, and clicked and
 * doubleClicked tell the owner when to read the selection.
 */
#include "calendar/MonthCalendar.h"

#include "editor/DateText.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

using calendardates::Pages;

namespace {

using calendardates::kFootHeight;
using calendardates::kPageHeight;
using calendardates::kPageWidth;
// These are the heights inside one page: the title row that holds the month name and arrows, then
// the weekday names. kPageMargin is the gap kept on each side of a page.
constexpr int kTitleHeight = 26;
constexpr int kWeekdayHeight = 18;
constexpr int kPageMargin = 6;

QString monthTitle(QDate month)
{
    // The year and month numbers fill the two placeholders in that order.
    return QStringLiteral("%1年%2月").arg(month.year()).arg(month.month());
}

QString weekdayName(Qt::DayOfWeek day)
{
    // This holds seven characters, Monday first. Qt numbers Monday 1 to Sunday 7, so day - 1 picks
    // one character.
    static const QString names = QStringLiteral("月火水木金土日");
    return names.mid(int(day) - 1, 1);
}

QDate monthOf(QDate day)
{
    // Page months and m_firstMonth are kept as the 1st of their month, so months compare with ==
    // and <.
    return QDate(day.year(), day.month(), 1);
}

}   // namespace

// Every date starts at today: the selection is today alone, the anchor and cursor sit on it, and
// the first page shows today's month.
MonthCalendar::MonthCalendar(QWidget *parent)
    : QWidget(parent), m_today(QDate::currentDate()), m_start(m_today), m_end(m_today), m_anchor(m_today),
      m_cursor(m_today), m_firstMonth(monthOf(m_today)), m_firstDay(QLocale::system().firstDayOfWeek()),
      m_dateLocale(QLocale::system())
{
    // StrongFocus lets the arrow keys reach keyPressEvent after a click or Tab.
    setFocusPolicy(Qt::StrongFocus);
    // Move events then arrive only while a button is held, which is the only time a drag uses
    // them.
    setMouseTracking(false);
    // paintEvent fills the whole rect with Base first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize MonthCalendar::sizeHint() const
{
    return {218, 187};
}

QSize MonthCalendar::minimumSizeHint() const
{
    // One page plus the foot, the size at which pagesThatFit gives exactly one page.
    return {kPageWidth, kPageHeight + kFootHeight};
}

// --- selection --------------------------------------------------------------

void MonthCalendar::setSelection(QDate start, QDate end)
{
    // A call with an invalid date changes nothing.
    if (!start.isValid() || !end.isValid())
        return;
    select(start, end);
    // The keys move on from the start given, even when select clamped the end.
    m_cursor = start;
    ensureVisible(start);
}

void MonthCalendar::setToday(QDate today)
{
    m_today = today;
    update();
}

void MonthCalendar::setFirstDayOfWeek(Qt::DayOfWeek day)
{
    m_firstDay = day;
    update();
}

void MonthCalendar::setDateLocale(const QLocale &locale)
{
    m_dateLocale = locale;
    update();
}

void MonthCalendar::select(QDate anchor, QDate active)
{
    // The range is clamped to kMaxRangeDays, and the anchor is stored even when the range is
    // unchanged, so a later Shift move extends from it.
    const calendardates::Range range = calendardates::rangeBetween(anchor, active);
    m_anchor = anchor;
    // Repeated events over one day repaint nothing and emit nothing.
    if (range.start == m_start && range.end == m_end)
        return;
    m_start = range.start;
    m_end = range.end;
    update();
    emit selectionChanged();
}

void MonthCalendar::moveCursor(QDate to, bool extend)
{
    if (!to.isValid())
        return;
    m_cursor = to;
    // With Shift the range runs from the kept anchor. For an anchor of 1 Jan 2024 and a move to 10
    // Jan 2025, the range ends on 30 Dec 2024 and the cursor follows it there. Without Shift the
    // day becomes anchor and range alone.
    if (extend) {
        select(m_anchor, to);
        // The range stops 365 days from its anchor; so does the cursor.
        m_cursor = m_anchor < to ? m_end : m_start;
    } else {
        select(to, to);
    }
    ensureVisible(m_cursor);
    // Repaints the focus frame at the new cursor even when the selection did not change.
    update();
}

// --- pages ------------------------------------------------------------------

Pages MonthCalendar::pages() const
{
    // The page count follows each resize without being stored.
    return calendardates::pagesThatFit(width(), height());
}

QDate MonthCalendar::pageMonth(int index) const
{
    // Index 2 with a January first page is March.
    return m_firstMonth.addMonths(index);
}

QDate MonthCalendar::lastShownDay() const
{
    const QDate last = pageMonth(pages().count() - 1);
    // The last page's month ends here: a last page of February 2024 gives 29 Feb. Trailing days
    // drawn after it count as later.
    return last.addDays(last.daysInMonth() - 1);
}

void MonthCalendar::ensureVisible(QDate day)
{
    const QDate month = monthOf(day);
    // An earlier day becomes the first page. A day after the last shown month puts its month on
    // the last page: with 3 pages and a day in May, the first page becomes March.
    if (month < m_firstMonth)
        m_firstMonth = month;
    else if (day > lastShownDay())
        m_firstMonth = month.addMonths(1 - pages().count());
    update();
}

void MonthCalendar::scrollMonths(int months)
{
    // There is no bound either way, and addMonths keeps the 1st of the month.
    m_firstMonth = m_firstMonth.addMonths(months);
    update();
}

bool MonthCalendar::pageShows(int index, QDate day) const
{
    const QDate month = pageMonth(index);
    // A page's own days show on it. Days before the 1st show only on the first page and days after
    // the month only on the last page, so no date is drawn or hit on two pages.
    if (monthOf(day) == month)
        return true;
    if (index == 0 && day < month)
        return true;
    return index == pages().count() - 1 && day > month;
}

MonthCalendar::PageGeometry MonthCalendar::pageGeometry(int index) const
{
    const Pages p = pages();
    const int pageWidth = width() / p.columns;
    const int pageHeight = (height() - kFootHeight) / p.rows;
    // Pages share the widget equally and fill row by row: with 3 columns, index 4 is column 1, row
    // 1.
    const QRect page((index % p.columns) * pageWidth, (index / p.columns) * pageHeight, pageWidth, pageHeight);
    const QRect inner = page.adjusted(kPageMargin, 2, -kPageMargin, -2);
    PageGeometry g;
    g.title = QRect(inner.left(), inner.top(), inner.width(), kTitleHeight);
    g.weekdays = QRect(inner.left(), g.title.bottom() + 1, inner.width(), kWeekdayHeight);
    // The days take what is left below a 3-pixel gap, which holds the line drawn under the weekday
    // names.
    g.days = QRect(inner.left(), g.weekdays.bottom() + 3, inner.width(), inner.bottom() - g.weekdays.bottom() - 3);
    return g;
}

QRect MonthCalendar::cellRect(const PageGeometry &page, int cell) const
{
    const int column = cell % 7;
    const int row = cell / 7;
    // Each cell edge comes from its own column's share of the width, so rounding is spread and the
    // cells tile with no gap. A width of 150 starts columns at 0, 21, 42, 64 and so on.
    const int x0 = page.days.left() + page.days.width() * column / 7;
    const int x1 = page.days.left() + page.days.width() * (column + 1) / 7;
    const int y0 = page.days.top() + page.days.height() * row / 6;
    const int y1 = page.days.top() + page.days.height() * (row + 1) / 6;
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

QRect MonthCalendar::dayRect(QDate date) const
{
    for (int index = 0; index < pages().count(); ++index) {
        if (!pageShows(index, date))
            continue;
        const QDate month = pageMonth(index);
        const QDate start = calendardates::pageStart(month.year(), month.month(), m_firstDay);
        const qint64 cell = start.daysTo(date);
        // pageShows accepts any earlier date on the first page, so this offset check keeps dates
        // outside the page's 42 cells out.
        if (cell >= 0 && cell < 42)
            return cellRect(pageGeometry(index), int(cell));
    }
    // A date that no shown page holds gives an empty rect.
    return {};
}

QRect MonthCalendar::previousButtonRect() const
{
    const QRect title = pageGeometry(0).title;
    // The previous arrow is 22 pixels wide at the title's left, inset 3 from the top and bottom.
    return QRect(title.left(), title.top() + 3, 22, title.height() - 6);
}

QRect MonthCalendar::nextButtonRect() const
{
    // The next arrow takes the last page of the top row, so the arrows stay on top whatever the
    // number of rows. It ends exactly at the title's right edge.
    const QRect title = pageGeometry(pages().columns - 1).title;
    return QRect(title.right() - 21, title.top() + 3, 22, title.height() - 6);
}

QRect MonthCalendar::todayRect() const
{
    // The foot spans the widget below all pages, keeping 4 pixels free above and below inside it.
    return QRect(kPageMargin, height() - kFootHeight + 4, width() - 2 * kPageMargin, kFootHeight - 8);
}

MonthCalendar::Hit MonthCalendar::hitTest(QPoint point) const
{
    if (previousButtonRect().contains(point))
        return {Part::Previous, {}};
    if (nextButtonRect().contains(point))
        return {Part::Next, {}};
    // Today's part carries m_today as its date, so a press can move to it.
    if (todayRect().contains(point))
        return {Part::Today, m_today};
    for (int index = 0; index < pages().count(); ++index) {
        const PageGeometry g = pageGeometry(index);
        // Only a page whose day grid holds the point is searched cell by cell.
        if (!g.days.contains(point))
            continue;
        const QDate month = pageMonth(index);
        const QDate start = calendardates::pageStart(month.year(), month.month(), m_firstDay);
        for (int cell = 0; cell < 42; ++cell) {
            const QDate day = start.addDays(cell);
            // A blank cell, such as a neighbour-month day on a middle page, gives no hit.
            if (cellRect(g, cell).contains(point) && pageShows(index, day))
                return {Part::Day, day};
        }
    }
    // Nothing was hit: Part::None with an invalid date.
    return {};
}

// --- mouse and keys ---------------------------------------------------------

void MonthCalendar::mousePressEvent(QMouseEvent *event)
{
    // Only the left button selects; other buttons keep QWidget's handling.
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Each press starts unflagged. Only the release that ends a double-click skips clicked.
    m_afterDoubleClick = false;
    const Hit hit = hitTest(event->position().toPoint());
    switch (hit.part) {
    case Part::Previous:
        scrollMonths(-1);
        break;
    case Part::Next:
        scrollMonths(1);
        break;
    case Part::Today:
        moveCursor(m_today, false);
        break;
    case Part::Day:
        m_dragging = true;
        // Shift keeps the old anchor and extends to the clicked day. A plain press makes the day
        // both anchor and range.
        if (event->modifiers().testFlag(Qt::ShiftModifier)) {
            select(m_anchor, hit.date);
            m_cursor = hit.date;
        } else {
            m_cursor = hit.date;
            select(hit.date, hit.date);
        }
        // Moves the focus frame even when the selection is unchanged.
        update();
        break;
    case Part::None:
        break;
    }
}

void MonthCalendar::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const Hit hit = hitTest(event->position().toPoint());
    // Moves over arrows, the foot or blank cells keep the last day reached.
    if (hit.part != Part::Day)
        return;
    m_cursor = hit.date;
    select(m_anchor, hit.date);
}

void MonthCalendar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const bool dragged = m_dragging;
    m_dragging = false;
    // A day of the next or the previous month, picked at the edge of the
    // pages, brings its month into view once the drag is over.
    if (dragged)
        ensureVisible(m_cursor);
    // doubleClicked has already gone out, so this release emits nothing.
    if (m_afterDoubleClick) {
        m_afterDoubleClick = false;
        return;
    }
    // A release outside the widget emits nothing. Inside, any point counts, arrows included.
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

void MonthCalendar::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    const Hit hit = hitTest(event->position().toPoint());
    // A quick second click on an arrow is one more month, not an insertion.
    if (hit.part == Part::Previous || hit.part == Part::Next || hit.part == Part::Today)
        return mousePressEvent(event);
    // A plain double-click selects the day alone first, so the window inserts that day. With Shift
    // the range stays as it was.
    if (hit.part == Part::Day && !event->modifiers().testFlag(Qt::ShiftModifier)) {
        m_cursor = hit.date;
        select(hit.date, hit.date);
    }
    // Even a double-click on empty space sets the flag and emits doubleClicked.
    m_afterDoubleClick = true;
    emit doubleClicked();
}

void MonthCalendar::keyPressEvent(QKeyEvent *event)
{
    // With Shift, each movement key extends the range from the anchor instead of moving it.
    const bool extend = event->modifiers().testFlag(Qt::ShiftModifier);
    switch (event->key()) {
    case Qt::Key_Left:
        // Right-to-left layouts mirror the columns, so Left goes one day forward there.
        moveCursor(m_cursor.addDays(layoutDirection() == Qt::RightToLeft ? 1 : -1), extend);
        break;
    case Qt::Key_Right:
        moveCursor(m_cursor.addDays(layoutDirection() == Qt::RightToLeft ? -1 : 1), extend);
        break;
    case Qt::Key_Up:
        moveCursor(m_cursor.addDays(-7), extend);
        break;
    case Qt::Key_Down:
        moveCursor(m_cursor.addDays(7), extend);
        break;
    case Qt::Key_PageUp:
        // addMonths falls back to the month's last day: PageUp from 31 March 2024 gives 29
        // February.
        moveCursor(m_cursor.addMonths(-1), extend);
        break;
    case Qt::Key_PageDown:
        moveCursor(m_cursor.addMonths(1), extend);
        break;
    case Qt::Key_Home:
        // Home goes to the 1st (day 15 goes back 14 days), and End goes to the month's last day.
        moveCursor(m_cursor.addDays(1 - m_cursor.day()), extend);
        break;
    case Qt::Key_End:
        moveCursor(m_cursor.addDays(m_cursor.daysInMonth() - m_cursor.day()), extend);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter reports a double-click with the selection as it is.
        emit doubleClicked();
        break;
    default:
        // Other keys go to QWidget unaccepted here.
        return QWidget::keyPressEvent(event);
    }
    event->accept();
}

// --- drawing ----------------------------------------------------------------

void MonthCalendar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    for (int index = 0; index < pages().count(); ++index)
        paintPage(painter, index);
    // The arrows are drawn after the pages, so nothing paints over them.
    paintArrow(painter, previousButtonRect(), true);
    paintArrow(painter, nextButtonRect(), false);

    // The foot: today's mark and date, which goes to today when clicked.
    const QRect foot = todayRect();
    // The mark keeps 3 pixels free above and below and is 6 pixels wider than tall, in the red
    // used for today's cell.
    const int side = foot.height() - 6;
    const QRect mark(foot.left() + 4, foot.top() + 3, side + 6, side);
    painter.setPen(QPen(QColor(0xC8, 0x1E, 0x1E), 1.5));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset keeps the 1.5-pixel pen inside the mark.
    painter.drawRoundedRect(QRectF(mark).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(palette().color(QPalette::Text));
    // The date is written in m_dateLocale, 10 pixels right of the mark.
    painter.drawText(foot.adjusted(mark.width() + 10, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("今日: ") + datetext::dateText(m_today, m_dateLocale));
}

void MonthCalendar::paintPage(QPainter &painter, int index) const
{
    const PageGeometry g = pageGeometry(index);
    const QDate month = pageMonth(index);
    const QPalette &pal = palette();

    QFont titleFont = font();
    titleFont.setBold(true);
    // The month title is bold and 15% larger than the widget font.
    titleFont.setPointSizeF(font().pointSizeF() * 1.15);
    painter.setFont(titleFont);
    painter.setPen(pal.color(QPalette::Text));
    painter.drawText(g.title, Qt::AlignCenter, monthTitle(month));

    painter.setFont(font());
    const QList<Qt::DayOfWeek> order = calendardates::weekOrder(m_firstDay);
    for (int column = 0; column < 7; ++column) {
        // The weekday names borrow the day grid's columns, shifted up to their row, so each name
        // lines up with its days.
        const QRect cell = cellRect(g, column).translated(0, g.weekdays.top() - g.days.top());
        painter.setPen(pal.color(QPalette::Text));
        painter.drawText(QRect(cell.left(), g.weekdays.top(), cell.width(), g.weekdays.height()), Qt::AlignCenter,
                         weekdayName(order[column]));
    }
    painter.setPen(pal.color(QPalette::Mid));
    // This line sits in the gap between the weekday row and the days.
    painter.drawLine(g.weekdays.left() + 2, g.weekdays.bottom() + 1, g.weekdays.right() - 2, g.weekdays.bottom() + 1);

    const QDate start = calendardates::pageStart(month.year(), month.month(), m_firstDay);
    for (int cell = 0; cell < 42; ++cell) {
        const QDate day = start.addDays(cell);
        if (!pageShows(index, day))
            continue;
        const QRect r = cellRect(g, cell);
        // Both ends of the range count as selected.
        const bool selected = day >= m_start && day <= m_end;
        const bool own = monthOf(day) == month;
        if (selected)
            painter.fillRect(r.adjusted(0, 1, 0, -1), pal.color(QPalette::Highlight));
        // Neighbour-month days use the disabled text colour, and the highlight's text colour
        // overrides either.
        QColor ink = own ? pal.color(QPalette::Text) : pal.color(QPalette::Disabled, QPalette::Text);
        if (selected)
            ink = pal.color(QPalette::HighlightedText);
        painter.setPen(ink);
        painter.drawText(r, Qt::AlignCenter, QString::number(day.day()));
        if (day == m_today) {
            painter.setPen(QPen(QColor(0xC8, 0x1E, 0x1E), 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(r).adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
        }
        // The dotted focus frame shows only while the widget has focus, in a colour that reads on
        // the highlight.
        if (day == m_cursor && hasFocus()) {
            QPen focus(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
            focus.setStyle(Qt::DotLine);
            painter.setPen(focus);
            painter.drawRect(QRectF(r).adjusted(0.5, 1.5, -1.5, -2.5));
        }
    }
}

void MonthCalendar::paintArrow(QPainter &painter, const QRect &rect, bool left) const
{
    // The arrow is a filled triangle, 4.5 pixels wide and 9 tall, centred in rect and pointing
    // left or right.
    const QPointF c = QRectF(rect).center();
    const qreal w = 4.5;
    QPainterPath arrow;
    if (left) {
        arrow.moveTo(c.x() - w / 2, c.y());
        arrow.lineTo(c.x() + w / 2, c.y() - w);
        arrow.lineTo(c.x() + w / 2, c.y() + w);
    } else {
        arrow.moveTo(c.x() + w / 2, c.y());
        arrow.lineTo(c.x() - w / 2, c.y() - w);
        arrow.lineTo(c.x() - w / 2, c.y() + w);
    }
    arrow.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Text));
    painter.drawPath(arrow);
}
