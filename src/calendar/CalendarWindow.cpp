#include "calendar/CalendarWindow.h"

#include "calendar/CalendarDates.h"
#include "calendar/CalendarTexts.h"
#include "calendar/MonthCalendar.h"
#include "common/AppTexts.h"
#include "common/FailureBoundary.h"
#include "common/ScreenPlacement.h"
#include "common/WindowPlace.h"
#include "editor/DateText.h"
#include "editor/TextCommands.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

using namespace calendartexts;

namespace {

constexpr int kBarHeight = 26;
// How long an outer size waits for the window manager's frame: 40 checks
// 50 ms apart.
constexpr int kFramingChecks = 40;
constexpr int kFramingCheckMs = 50;

// The size buttons: how many months each shows and the window's outer size then.
struct MonthsButton {
    int months;
    QSize outerSize;
    int width;
};
constexpr MonthsButton kMonthsButtons[] = {
    {1, {234, 251}, 18},
    {2, {448, 251}, 18},
    {3, {660, 251}, 18},
    {6, {660, 410}, 20},
    {12, {660, 729}, 24},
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

}   // namespace

// A window of its own that the main window owns: a dialog to the window
// manager (only such a window can be transient for another on X11), with
// the title bar and buttons of an ordinary window.
CalendarWindow::CalendarWindow(QWidget *mainWindow, TextCommands *commands)
    : QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                           | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      m_main(mainWindow), m_commands(commands)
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

    if (m_main) {
        new WindowPlace(*this, m_main, [main = m_main](QSize outer) {
            const QScreen *s = main->screen();
            return placement::centredOver(WindowPlace::outerGeometry(*main), outer, s ? s->virtualGeometry() : QRect());
        });
    }
}

// --- showing and size -------------------------------------------------------

void CalendarWindow::showOverMainWindow()
{
    keepAboveMainWindow();
    show();
    raise();
    activateWindow();
}

void CalendarWindow::keepAboveMainWindow()
{
    // Transient for the main window, as a window the main window owns: the
    // window manager keeps it above the main window when the memo is
    // clicked, even while both stay on top. It stays a window of its own,
    // with its own on-top state.
    if (!m_main)
        return;
    QWindow *own = windowHandle();
    if (!own) {
        winId();
        own = windowHandle();
    }
    QWindow *main = m_main->window()->windowHandle();
    if (own && main && own->transientParent() != main)
        own->setTransientParent(main);
}

void CalendarWindow::setOuterSize(QSize size)
{
    m_outer = size;
    m_framingChecks = kFramingChecks;
    applyOuterSize();
}

void CalendarWindow::applyOuterSize()
{
    if (m_outer.isEmpty())
        return;
    const QSize frame = frameGeometry().size() - geometry().size();
    resize(std::max(1, m_outer.width() - frame.width()), std::max(1, m_outer.height() - frame.height()));
    // Until the window manager has framed the window (later on a busy
    // desktop) its frame counts nothing: the size is put right once it has.
    if (frame.isNull() && isVisible() && m_framingChecks > 0) {
        --m_framingChecks;
        QTimer::singleShot(kFramingCheckMs, this, [this] { applyOuterSize(); });
    }
}

void CalendarWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Once framed, the window keeps the outer size a size button gave it.
    m_framingChecks = kFramingChecks;
    applyOuterSize();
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
