#include "common/ScreenPlacement.h"

#include <algorithm>
#include <climits>

namespace placement {
namespace {

// What of a title bar must lie on a monitor for the mouse to take it.
constexpr int kGripWidth = 48;
constexpr int kGripHeight = 8;

// How far apart two rectangles lie; 0 when they meet.
qint64 distance(const QRect &a, const QRect &b)
{
    const qint64 dx = std::max({qint64(0), qint64(b.left()) - a.right(), qint64(a.left()) - b.right()});
    const qint64 dy = std::max({qint64(0), qint64(b.top()) - a.bottom(), qint64(a.top()) - b.bottom()});
    return dx * dx + dy * dy;
}

// The nearest start of a span of `length` inside [low, low + room); its low
// end when it does not fit.
int clampInto(int start, int length, int low, int room)
{
    return std::max(low, std::min(start, low + room - length));
}

}   // namespace

QPoint reachable(const QRect &outer, int titleHeight, const QList<Screen> &screens)
{
    const QRect title(outer.topLeft(), QSize(outer.width(), std::max(1, titleHeight)));
    const QSize grip(std::min(kGripWidth, title.width()), std::min(kGripHeight, title.height()));
    const Screen *nearest = nullptr;
    qint64 nearestDistance = LLONG_MAX;
    for (const Screen &screen : screens) {
        const QRect onScreen = title.intersected(screen.geometry);
        if (onScreen.width() >= grip.width() && onScreen.height() >= grip.height())
            return outer.topLeft();
        const qint64 d = distance(title, screen.geometry);
        if (d < nearestDistance) {
            nearestDistance = d;
            nearest = &screen;
        }
    }
    if (!nearest)
        return outer.topLeft();
    const QRect area = nearest->available.isValid() ? nearest->available : nearest->geometry;
    return {clampInto(outer.left(), outer.width(), area.left(), area.width()),
            clampInto(outer.top(), outer.height(), area.top(), area.height())};
}

QPoint centredOver(const QRect &over, QSize outer, const QRect &desktop)
{
    return {std::max(desktop.left(), over.left() + (over.width() - outer.width()) / 2),
            std::max(desktop.top(), over.top() + (over.height() - outer.height()) / 2)};
}

}   // namespace placement
