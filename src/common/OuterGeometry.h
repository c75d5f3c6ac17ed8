#pragma once

#include <QObject>
#include <QSize>

class QWidget;

// A window's bounds as the settings file keeps them: the outer (frame)
// geometry, title bar and border included. Qt places the client area, and
// the frame the window manager adds is known only once the window is
// shown, so the bounds are applied again then, and once more whenever the
// frame turns out other than it was taken to be.
class OuterGeometry : public QObject {
    Q_OBJECT
public:
    explicit OuterGeometry(QWidget &window);

    // Puts the window at an outer geometry; with no position (top and left
    // both 0) it is centred in the work area, never left of or above the
    // desktop's edges. A position off every screen is brought onto the
    // nearest one, so that the title bar can be reached.
    void set(int top, int left, int height, int width);

    // The window was shown: the frame is about to become known.
    void windowShown();

private:
    void apply();
    void watchFrame(int tick);

    QWidget &m_window;
    struct Bounds {
        int top = 0, left = 0, height = 0, width = 0;
    } m_bounds;
    bool m_pending = false;
    QSize m_frameUsed;   // the frame the bounds were last applied with
};
