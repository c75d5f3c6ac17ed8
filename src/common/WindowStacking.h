#pragma once

class QWidget;

// A window's place in the stacking order: kept above normal windows, or not.
namespace stacking {

// Only the window system's attribute changes: the window is not
// re-created, moved or activated.
void setStaysOnTop(QWidget &window, bool on);
bool staysOnTop(const QWidget &window);

}   // namespace stacking
