#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>
#include <optional>

class QWidget;

// Where a window of the program's own shows itself: the first time at a
// place worked out from its outer size, every later time exactly where it
// was when it was closed, title bar and border included.
//
// The window manager frames a window only after it is shown, and the frame
// Qt reports for a hidden window is not to be trusted. So the window is
// placed by its client area, with the frame last seen on it; for its first
// showing the frame is taken to be its owner's, and once its own frame is
// known the first place is worked out again.
class WindowPlace : public QObject {
    Q_OBJECT
public:
    // The outer top-left of the first showing, for a window of that outer size.
    using FirstPlace = std::function<QPoint(QSize outer)>;

    // `owner` is the window whose frame stands in for the window's own until
    // that is known; it may be null.
    WindowPlace(QWidget &window, const QWidget *owner, FirstPlace firstPlace);

    // A shown window's outer bounds, from its client area and the frame the
    // window manager reports (none while it reports none).
    static QRect outerGeometry(const QWidget &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showing();
    void noteWhereItIs();
    void putAt(QPoint outerTopLeft);
    void settleFirstPlace(int step);
    QMargins frame() const;

    QWidget &m_window;
    const QWidget *m_owner;
    FirstPlace m_firstPlace;
    std::optional<QPoint> m_place;     // the outer top-left
    std::optional<QMargins> m_frame;   // the window's own frame, once seen
    QPoint m_requestedClient;          // where the client area was last put
};
