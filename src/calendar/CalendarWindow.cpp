#include "calendar/CalendarWindow.h"

#include "calendar/CalendarDates.h"
#include "calendar/CalendarTexts.h"
#include "calendar/MonthCalendar.h"
#include "common/AppTexts.h"
#include "common/FailureBoundary.h"
#include "editor/DateText.h"
#include "editor/TextCommands.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

using namespace calendartexts;

namespace {

constexpr int kBarHeight = 26;

// The size buttons: how many months each shows and the window's outer size then.
struct MonthsButton {
    int months;
    QSize outerSize;
    int width;
};
constexpr MonthsButton kMonthsButtons[] = {
    {1, {234, 251}, 18}, {2, {448, 251}, 18}, {3, {660, 251}, 18}, {6, {660, 410}, 20}, {12, {660, 729}, 24},
};

QPushButton *barButton(QWidget *bar, const QString &name, const QString &text, const QString &hint, int width)
{
    auto *button = new QPushButton(text, bar);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setFixedSize(width, 24);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

CalendarWindow::CalendarWindow(QWidget *mainWindow, TextCommands *commands)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), m_main(mainWindow), m_commands(commands)
{
    setObjectName(QStringLiteral("calendarWindow"));
    setWindowTitle(kCaption);
    setFont(QFont(texts::kWindowFontName, 8));

    m_month = new MonthCalendar(this);
    m_month->setObjectName(QStringLiteral("monthCalendar"));
    m_month->setToolTip(kCalendarHint);
    if (m_commands)
        m_month->setDateLocale(m_commands->locale());

    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("buttonBar"));
    m_bar->setToolTip(kBarHint);
    m_bar->setFixedHeight(kBarHeight);
    auto *bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(1, 1, 1, 1);
    bar->setSpacing(0);
    for (const MonthsButton &b : kMonthsButtons) {
        const QString months = QString::number(b.months);
        QPushButton *button = barButton(m_bar, QStringLiteral("monthsButton") + months, months + u'M',
                                        months + QStringLiteral("ヶ月分表示"), b.width);
        // The month buttons are narrow: their captions need every pixel.
        button->setStyleSheet(QStringLiteral("QPushButton { padding: 0px; }"));
        bar->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, months = b.months] { showMonths(months); });
    }
    bar->addStretch(1);
    m_rangeButton = barButton(m_bar, QStringLiteral("rangeButton"), kRangeButton, kRangeButtonHint, 81);
    bar->addWidget(m_rangeButton);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_month, 1);
    column->addWidget(m_bar);

    connect(m_rangeButton, &QPushButton::clicked, this, [this] { insertSelectedRange(); });
    connect(m_month, &MonthCalendar::clicked, this, [this] { showSelectionLength(); });
    connect(m_month, &MonthCalendar::doubleClicked, this, [this] { insertSelectedDate(); });

    resize(218, 213);
}

// --- showing and size -------------------------------------------------------

void CalendarWindow::showOverMainWindow()
{
    // Placed once shown, when the frame it is centred with is known.
    show();
    if (!m_placed && m_main) {
        m_placed = true;
        const QRect over = m_main->frameGeometry();
        const QSize outer = frameGeometry().size();
        QPoint place = over.center() - QPoint(outer.width() / 2, outer.height() / 2);
        if (const QScreen *s = m_main->screen()) {
            const QRect desktop = s->virtualGeometry();
            place.setX(std::max(place.x(), desktop.left()));
            place.setY(std::max(place.y(), desktop.top()));
        }
        move(place);
    }
    raise();
    activateWindow();
}

void CalendarWindow::setOuterSize(QSize size)
{
    m_outer = size;
    applyOuterSize();
}

void CalendarWindow::applyOuterSize()
{
    if (m_outer.isEmpty())
        return;
    const QSize frame = frameGeometry().size() - geometry().size();
    resize(std::max(1, m_outer.width() - frame.width()), std::max(1, m_outer.height() - frame.height()));
}

void CalendarWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Once framed, the window keeps the outer size a size button gave it.
    applyOuterSize();
    QTimer::singleShot(100, this, [this] { applyOuterSize(); });
}

void CalendarWindow::showMonths(int months)
{
    for (const MonthsButton &b : kMonthsButtons) {
        if (b.months == months)
            setOuterSize(b.outerSize);
    }
}

// --- the selection and the memo ----------------------------------------------

void CalendarWindow::showSelectionLength()
{
    const qint64 days = calendardates::dayCount(m_month->selectionStart(), m_month->selectionEnd());
    setWindowTitle(kSpanBefore + QString::number(days) + kSpanAfter);
}

void CalendarWindow::insertSelectedDate()
{
    insertIntoMemo(datetext::dateText(m_month->selectionStart(), m_commands->locale()));
}

void CalendarWindow::insertSelectedRange()
{
    const QLocale &locale = m_commands->locale();
    const QString range = datetext::dateText(m_month->selectionStart(), locale) + kRangeSeparator
                          + datetext::dateText(m_month->selectionEnd(), locale);
    insertIntoMemo(range);
}

void CalendarWindow::insertIntoMemo(const QString &text)
{
    failure::guard(m_main, [&] {
        m_commands->insertLine(text);
        setWindowTitle(text + kInserted);
    });
}
