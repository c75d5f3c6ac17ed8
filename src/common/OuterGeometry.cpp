#include "common/OuterGeometry.h"

#include "common/ScreenPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// A title bar's height, while the window manager has not framed the window
// yet or gives it only a thin border.
constexpr int kUsualTitleHeight = 24;

QList<placement::Screen> screens()
{
    QList<placement::Screen> all;
    for (const QScreen *s : QGuiApplication::screens())
        all.append({s->geometry(), s->availableGeometry()});
    return all;
}

}   // namespace

OuterGeometry::OuterGeometry(QWidget &window) : QObject(&window), m_window(window) {}

void OuterGeometry::set(int top, int left, int height, int width)
{
    // Positions stay within the window system's 16-bit coordinates, so a
    // stored value far off every screen does not wrap around.
    const auto coordinate = [](int v) { return std::clamp(v, -32768, 32767); };
    m_bounds = {coordinate(top), coordinate(left), std::max(1, height), std::max(1, width)};
    m_pending = true;
    apply();
}

void OuterGeometry::apply()
{
    // Like a window's largest tracking size, the size stops at the
    // desktop's size and the frame: an enormous stored size asks for no
    // enormous buffer.
    const QSize frame = m_window.frameGeometry().size() - m_window.geometry().size();
    QSize most(32767, 32767);
    if (const QScreen *s = m_window.screen())
        most = most.boundedTo(s->virtualSize() + frame);
    const int width = std::min(m_bounds.width, most.width());
    const int height = std::min(m_bounds.height, most.height());
    m_window.resize(std::max(1, width - frame.width()), std::max(1, height - frame.height()));
    if (m_bounds.top != 0 || m_bounds.left != 0) {
        // A stored place off every screen (a monitor since removed, a damaged
        // file) is brought back where the title bar can be taken; one on a
        // screen is kept as it is, partly off the edge or not.
        const int titleHeight = std::max(kUsualTitleHeight, m_window.geometry().top() - m_window.frameGeometry().top());
        m_window.move(placement::reachable(QRect(m_bounds.left, m_bounds.top, width, height), titleHeight, screens()));
        return;
    }
    const QScreen *s = m_window.screen();
    if (!s)
        return;
    const QRect work = s->availableGeometry();
    const QRect desktop = s->virtualGeometry();
    const int x = std::max(desktop.left(), work.left() + (work.width() - width) / 2);
    const int y = std::max(desktop.top(), work.top() + (work.height() - height) / 2);
    m_window.move(x, y);
}

void OuterGeometry::windowShown()
{
    if (!m_pending)
        return;
    m_pending = false;
    apply();
    m_frameUsed = m_window.frameGeometry().size() - m_window.geometry().size();
    watchFrame(0);
}

void OuterGeometry::watchFrame(int tick)
{
    // The window manager frames and places the window some time after it is
    // shown, and later still on a busy desktop: the bounds are applied again
    // shortly after, and once more when the frame becomes known, so the
    // frame is not added to the size.
    QTimer::singleShot(50, this, [this, tick] {
        const QSize frame = m_window.frameGeometry().size() - m_window.geometry().size();
        if (tick == 0 || frame != m_frameUsed) {
            m_frameUsed = frame;
            apply();
        }
        if (frame.isNull() && tick < 100)
            watchFrame(tick + 1);
    });
}
