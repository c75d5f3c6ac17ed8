#include "common/WindowPlace.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// How long the first showing waits for the window's own frame, in steps.
constexpr int kSettleStepMs = 25;
constexpr int kSettleSteps = 80;

// The frame the window manager gave a shown window; nothing while the
// window is hidden or not framed yet.
std::optional<QMargins> shownFrame(const QWidget &window)
{
    const QWindow *native = window.windowHandle();
    if (!native || !window.isVisible())
        return std::nullopt;
    const QMargins frame = native->frameMargins();
    if (frame.isNull() || frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0)
        return std::nullopt;
    return frame;
}

QPoint topLeft(const QMargins &frame)
{
    return {frame.left(), frame.top()};
}

}   // namespace

WindowPlace::WindowPlace(QWidget &window, const QWidget *owner, FirstPlace firstPlace)
    : QObject(&window), m_window(window), m_owner(owner), m_firstPlace(std::move(firstPlace))
{
    window.installEventFilter(this);
}

QRect WindowPlace::outerGeometry(const QWidget &window)
{
    return window.geometry().marginsAdded(shownFrame(window).value_or(QMargins()));
}

QMargins WindowPlace::frame() const
{
    if (m_frame)
        return *m_frame;
    if (m_owner) {
        if (const std::optional<QMargins> owners = shownFrame(*m_owner->window()))
            return *owners;
    }
    return {};
}

bool WindowPlace::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window) {
        switch (event->type()) {
        case QEvent::Show:
            // Sent before the window is mapped: it appears in its place.
            showing();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Hide:
            noteWhereItIs();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowPlace::showing()
{
    const bool first = !m_place;
    if (first)
        m_place = m_firstPlace(m_window.size().grownBy(frame()));
    putAt(*m_place);
    if (first && !m_frame)
        settleFirstPlace(0);
}

void WindowPlace::putAt(QPoint outerTopLeft)
{
    // The client area goes where it is asked to; a move of the frame would
    // count the frame Qt believes the hidden window has.
    m_requestedClient = outerTopLeft + topLeft(frame());
    m_window.setGeometry(QRect(m_requestedClient, m_window.size()));
    m_place = outerTopLeft;
}

void WindowPlace::noteWhereItIs()
{
    if (const std::optional<QMargins> own = shownFrame(m_window))
        m_frame = own;
    // The client area's place is what Qt knows for certain; until the frame
    // is known the window stands where it was put.
    if (m_frame && m_window.testAttribute(Qt::WA_WState_Created))
        m_place = m_window.geometry().topLeft() - topLeft(*m_frame);
}

void WindowPlace::settleFirstPlace(int step)
{
    QTimer::singleShot(kSettleStepMs, this, [this, step] {
        if (!m_window.isVisible())
            return;
        const std::optional<QMargins> own = shownFrame(m_window);
        if (!own) {
            if (step < kSettleSteps)
                settleFirstPlace(step + 1);
            return;
        }
        m_frame = own;
        // Unless the user has moved it meanwhile, the window is centred
        // anew with its own frame.
        if (m_window.geometry().topLeft() != m_requestedClient)
            return;
        const QPoint exact = m_firstPlace(m_window.size().grownBy(*own));
        if (exact != m_window.geometry().topLeft() - topLeft(*own))
            putAt(exact);
    });
}
