#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where a window goes on the desktop, in outer (frame) coordinates: the
// arithmetic alone, for the windows that place themselves.
namespace placement {

// One monitor: its whole area and the part panels and docks leave free.
struct Screen {
    QRect geometry;
    QRect available;
};

// The outer top-left at which a window of the given outer bounds can be
// reached: the bounds' own when enough of the title bar (the top
// `titleHeight` pixels) lies on a monitor to take it with the mouse;
// otherwise the nearest place inside the free area of the monitor nearest
// to the title bar. With no monitor at all, the bounds' own.
QPoint reachable(const QRect &outer, int titleHeight, const QList<Screen> &screens);

// The outer top-left that centres a window of size `outer` over the outer
// bounds `over`, but never left of or above the desktop's left and top edges.
QPoint centredOver(const QRect &over, QSize outer, const QRect &desktop);

}   // namespace placement
