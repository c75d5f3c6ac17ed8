/*
 * Builds a calendar window that stays above other windows: a month calendar on top, and below it a
 * fixed-height bar with five month-count buttons and a range button. The month buttons set an
 * outer size. applyOuterSize turns that into a client size by taking off the frame, and runs again
 * when the window is shown. Clicking the calendar puts the selection's day count in the caption. A
 * double click inserts the start date into the main window's memo, and the range button inserts
 * start and end. Both insertions go through insertIntoMemo, which saves the memo's text in bkTxt
 * first.
 */
#include "calendar/TfmCalender.h"

#include "app/TForm1.h"
#include "app/Texts.h"
#include "calendar/CalendarDates.h"
#include "calendar/CalendarTexts.h"
#include "calendar/MonthCalendar.h"
#include "editor/DateText.h"
#include "editor/EditSurface.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

using namespace calendartexts;

namespace {

// 24-pixel buttons plus the bar layout's 1-pixel top and bottom margins give 24+1+1 = 26.
constexpr int kBarHeight = 26;

// Qt::TabFocus lets the button take focus by Tab only, so clicking it does not take focus away
// from the calendar.
QPushButton *barButton(QWidget *bar, const char *name, const QString &text, const QString &hint, int width)
{
    auto *button = new QPushButton(text, bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setFixedSize(width, 24);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

// No parent makes this a top-level window of its own, and the hint keeps it above other windows.
TfmCalender::TfmCalender(TForm1 *mainWindow)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), m_main(mainWindow)
{
    setObjectName(QStringLiteral("fmCalender"));
    setWindowTitle(kCaption);
    setFont(QFont(texts::kWindowFontName, 8));

    MonthCalendar1 = new MonthCalendar(this);
    MonthCalendar1->setObjectName(QStringLiteral("MonthCalendar1"));
    MonthCalendar1->setToolTip(kCalendarHint);
    // Without a main window the calendar keeps its default date locale.
    if (m_main)
        MonthCalendar1->setDateLocale(m_main->stampLocale);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setToolTip(kBarHint);
    Panel1->setFixedHeight(kBarHeight);
    btn1MonthShow = barButton(Panel1, "btn1MonthShow", QStringLiteral("1M"), QStringLiteral("1ヶ月分表示"), 18);
    btn2MonthShow = barButton(Panel1, "btn2MonthShow", QStringLiteral("2M"), QStringLiteral("2ヶ月分表示"), 18);
    btn3MonthShow = barButton(Panel1, "btn3MonthShow", QStringLiteral("3M"), QStringLiteral("3ヶ月分表示"), 18);
    btn6MonthShow = barButton(Panel1, "btn6MonthShow", QStringLiteral("6M"), QStringLiteral("6ヶ月分表示"), 20);
    btn12MonthShow = barButton(Panel1, "btn12MonthShow", QStringLiteral("12M"), QStringLiteral("12ヶ月分表示"), 24);
    // The five month buttons take 18+18+18+20+24 = 98 pixels and this one 81, so with the margins
    // the bar needs 181 of the 218-pixel starting width.
    btnKikanSounyu = barButton(Panel1, "btnKikanSounyu", kRangeButton, kRangeButtonHint, 81);
    // The month buttons are narrow: their captions need every pixel.
    for (QPushButton *b : {btn1MonthShow, btn2MonthShow, btn3MonthShow, btn6MonthShow, btn12MonthShow})
        b->setStyleSheet(QStringLiteral("QPushButton { padding: 0px; }"));

    auto *bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(1, 1, 1, 1);
    bar->setSpacing(0);
    for (QPushButton *b : {btn1MonthShow, btn2MonthShow, btn3MonthShow, btn6MonthShow, btn12MonthShow})
        bar->addWidget(b);
    // The stretch takes all spare width, which pushes the range button to the right edge.
    bar->addStretch(1);
    bar->addWidget(btnKikanSounyu);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Stretch factor 1 gives the calendar all extra height, while the bar keeps its fixed 26.
    column->addWidget(MonthCalendar1, 1);
    column->addWidget(Panel1);

    connect(btn1MonthShow, &QPushButton::clicked, this, [this] { btn1MonthShowClick(); });
    connect(btn2MonthShow, &QPushButton::clicked, this, [this] { btn2MonthShowClick(); });
    connect(btn3MonthShow, &QPushButton::clicked, this, [this] { btn3MonthShowClick(); });
    connect(btn6MonthShow, &QPushButton::clicked, this, [this] { btn6MonthShowClick(); });
    connect(btn12MonthShow, &QPushButton::clicked, this, [this] { btn12MonthShowClick(); });
    connect(btnKikanSounyu, &QPushButton::clicked, this, [this] { btnKikanSounyuClick(); });
    connect(MonthCalendar1, &MonthCalendar::clicked, this, [this] { MonthCalendar1Click(); });
    connect(MonthCalendar1, &MonthCalendar::doubleClicked, this, [this] { MonthCalendar1DblClick(); });

    // The client size that holds until a size button sets m_outer.
    resize(218, 213);
}

// --- showing and size -------------------------------------------------------

void TfmCalender::showOverMainWindow()
{
    // Placed once shown, when the frame it is centred with is known.
    show();
    // m_placed is set on the first call only, so later calls leave the window where the user moved
    // it.
    if (!m_placed && m_main) {
        m_placed = true;
        const QRect over = m_main->frameGeometry();
        const QSize outer = frameGeometry().size();
        // A main frame centred at (500,400) and an outer size of 234×251 give (500−117, 400−125) =
        // (383,275).
        QPoint place = over.center() - QPoint(outer.width() / 2, outer.height() / 2);
        // Only the left and top edges are clamped to the virtual desktop, which keeps the title
        // bar reachable. The right and bottom edges may still go off screen.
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

void TfmCalender::setOuterSize(int width, int height)
{
    m_outer = QSize(width, height);
    applyOuterSize();
}

void TfmCalender::applyOuterSize()
{
    // An empty m_outer means no size button has been clicked yet, so the design size stays.
    if (m_outer.isEmpty())
        return;
    // The frame's extent is the outer size minus the client size. With a frame adding 8×30, an
    // outer 234×251 gives a client size of 226×221. std::max keeps each side at least 1.
    const QSize frame = frameGeometry().size() - geometry().size();
    resize(std::max(1, m_outer.width() - frame.width()), std::max(1, m_outer.height() - frame.height()));
}

void TfmCalender::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Once framed, the window keeps the outer size a size button gave it.
    applyOuterSize();
    // Applied again 100 ms later because the window manager may report the frame only after the
    // show event.
    QTimer::singleShot(100, this, [this] { applyOuterSize(); });
}

// Outer sizes per button: 1M 234×251, 2M 448×251, 3M 660×251, 6M 660×410, 12M 660×729.
void TfmCalender::btn1MonthShowClick()
{
    setOuterSize(234, 251);
}

void TfmCalender::btn2MonthShowClick()
{
    setOuterSize(448, 251);
}

void TfmCalender::btn3MonthShowClick()
{
    setOuterSize(660, 251);
}

void TfmCalender::btn6MonthShowClick()
{
    setOuterSize(660, 410);
}

void TfmCalender::btn12MonthShowClick()
{
    setOuterSize(660, 729);
}

// --- the selection and the memo ----------------------------------------------

void TfmCalender::MonthCalendar1Click()
{
    // dayCount is given the selection's start and end, and the caption shows its result between
    // kSpanBefore and kSpanAfter.
    const qint64 days = calendardates::dayCount(MonthCalendar1->selectionStart(), MonthCalendar1->selectionEnd());
    setWindowTitle(kSpanBefore + QString::number(days) + kSpanAfter);
}

void TfmCalender::MonthCalendar1DblClick()
{
    // Only the selection start is inserted, formatted with the main window's stampLocale. This
    // needs m_main to be set.
    const QString start = datetext::dateText(MonthCalendar1->selectionStart(), m_main->stampLocale);
    insertIntoMemo(start);
}

void TfmCalender::btnKikanSounyuClick()
{
    // Both ends use the same locale, joined by kRangeSeparator.
    const QString range = datetext::dateText(MonthCalendar1->selectionStart(), m_main->stampLocale)
                          + kRangeSeparator
                          + datetext::dateText(MonthCalendar1->selectionEnd(), m_main->stampLocale);
    insertIntoMemo(range);
}

void TfmCalender::insertIntoMemo(const QString &text)
{
    m_main->run([&] {
        // The memo's whole text is copied into bkTxt before the selection is replaced, so the
        // earlier text is kept.
        m_main->bkTxt = m_main->memo()->text();
        // The CRLF ending puts each inserted date or range on its own line.
        m_main->memo()->setSelText(text + QStringLiteral("\r\n"));
        setWindowTitle(text + kInserted);
    });
}
