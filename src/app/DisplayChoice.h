#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// Which of Qt's platform plugins the program runs on. Staying on top and
// being see-through are asked of the window system, and only X11 can be
// asked for them: Wayland's protocols let a program ask for neither, while
// GNOME's and KDE's compositors honour both for the X11 windows of XWayland.
// So wherever an X server is reachable the program runs on X11, even when
// QT_QPA_PLATFORM names wayland for the whole session; -platform on its own
// command line still decides.
namespace displaychoice {

// An X display name as DISPLAY holds it: [host]:number[.screen].
struct XDisplay {
    QString host;   // empty, or "unix", for the local socket
    int number = 0;
    bool local() const { return host.isEmpty() || host == QLatin1String("unix"); }
};
std::optional<XDisplay> parseDisplay(const QString &display);

// Whether an X server accepts a connection at the display named: a local
// display at its socket in `socketFolder` (or Linux's abstract socket of
// that name), a display on a host (forwarded by ssh, say) at its TCP port.
bool xServerReachable(const QString &display, const QString &socketFolder = QStringLiteral("/tmp/.X11-unix"));

// What QT_QPA_PLATFORM is to hold before Qt starts, given what it holds
// (Qt's list of plugins, tried in turn, ";" between them): xcb first where
// the choice is open or names wayland and an X server is reachable (asked
// only then), followed by what was there (wayland where nothing was), for
// an X server that answers but turns the program away (no cookie for its
// XAUTHORITY); nothing (leave it as it is) otherwise, and always when the
// user named a platform on the command line.
std::optional<QByteArray> platformVariable(const QByteArray &current, bool platformOnCommandLine,
                                           const std::function<bool()> &xReachable);

// Sets QT_QPA_PLATFORM as platformVariable says, asking DISPLAY's server.
// Before Qt starts.
void preferX11(bool platformOnCommandLine);

// Whether windows on the Qt platform plugin named can stay on top of
// others and be see-through.
bool keepsOnTopAndOpacity(const QString &platformName);

}   // namespace displaychoice
