/*
 * Sets or clears the stay-on-top hint in a widget's window flags and reads it back; a widget that
 * already has a native window gets the new flags pushed straight to it.
 */
#include "common/WindowStacking.h"

#include <QWidget>
#include <QWindow>

namespace stacking {

void setStaysOnTop(QWidget &window, bool on)
{
    Qt::WindowFlags flags = window.windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    if (QWindow *native = window.windowHandle()) {
        // QWidget::setWindowFlags would hide and re-create a shown window.
        window.overrideWindowFlags(flags);
        native->setFlags(flags);
    } else {
        window.setWindowFlags(flags);
    }
}

bool staysOnTop(const QWidget &window)
{
    return window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

}   // namespace stacking
