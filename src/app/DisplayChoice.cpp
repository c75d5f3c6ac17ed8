#include "app/DisplayChoice.h"

#include <QList>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace displaychoice {

namespace {

// X servers listen on TCP port 6000 + the display's number.
constexpr int kTcpBase = 6000;
// How long a display on another host may take to answer.
constexpr int kTcpWaitMs = 1000;

class Socket {
public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

bool connectUnix(const QByteArray &path, bool abstract)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An abstract name starts with a NUL byte and is not NUL-terminated.
    const qsizetype offset = abstract ? 1 : 0;
    if (path.size() + offset + 1 > qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path + offset, path.constData(), size_t(path.size()));
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(offset + path.size() + (abstract ? 0 : 1)));
    const Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    return socket.fd() >= 0 && ::connect(socket.fd(), reinterpret_cast<const sockaddr *>(&address), length) == 0;
}

bool connectTcp(const QString &host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.toLocal8Bit().constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return false;
    bool reached = false;
    for (const addrinfo *a = found; a && !reached; a = a->ai_next) {
        const Socket socket(::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol));
        if (socket.fd() < 0)
            continue;
        if (::connect(socket.fd(), a->ai_addr, a->ai_addrlen) == 0) {
            reached = true;
        } else if (errno == EINPROGRESS) {
            pollfd waiting{socket.fd(), POLLOUT, 0};
            int error = 0;
            socklen_t size = sizeof error;
            reached = ::poll(&waiting, 1, kTcpWaitMs) == 1
                      && ::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        }
    }
    ::freeaddrinfo(found);
    return reached;
}

bool namesWayland(const QByteArray &current)
{
    // Each entry may carry the plugin's options after a colon.
    const QList<QByteArray> plugins = current.split(';');
    for (const QByteArray &plugin : plugins) {
        if (plugin.trimmed().startsWith("wayland"))
            return true;
    }
    return false;
}

}   // namespace

std::optional<XDisplay> parseDisplay(const QString &display)
{
    const qsizetype colon = display.lastIndexOf(u':');
    if (colon < 0)
        return std::nullopt;
    // host:number and host::number (DECnet, never local); the screen is
    // the client's business.
    QString host = display.left(colon);
    if (host.endsWith(u':'))
        return std::nullopt;
    // A path in front of the number is the socket itself (as XQuartz's
    // launchd gives it); this program asks only displays it can find.
    if (host.contains(u'/'))
        return std::nullopt;
    QStringView rest = QStringView(display).sliced(colon + 1);
    const qsizetype dot = rest.indexOf(u'.');
    if (dot >= 0)
        rest = rest.first(dot);
    bool ok = false;
    const int number = rest.toInt(&ok);
    if (!ok || number < 0 || rest.startsWith(u'+'))
        return std::nullopt;
    return XDisplay{std::move(host), number};
}

bool xServerReachable(const QString &display, const QString &socketFolder)
{
    const std::optional<XDisplay> parsed = parseDisplay(display);
    if (!parsed)
        return false;
    if (!parsed->local())
        return parsed->number <= 65535 - kTcpBase && connectTcp(parsed->host, kTcpBase + parsed->number);
    const QByteArray path = (socketFolder + QStringLiteral("/X") + QString::number(parsed->number)).toLocal8Bit();
    // Xlib and xcb try the abstract socket first, then the file.
    return connectUnix(path, true) || connectUnix(path, false);
}

std::optional<QByteArray> platformVariable(const QByteArray &current, bool platformOnCommandLine,
                                           const std::function<bool()> &xReachable)
{
    if (platformOnCommandLine)
        return std::nullopt;
    if (!current.trimmed().isEmpty() && !namesWayland(current))
        return std::nullopt;   // X11 already, or a platform of its own (offscreen, vnc, ...)
    if (!xReachable())
        return std::nullopt;
    const QByteArray rest = current.trimmed();
    return QByteArray("xcb;") + (rest.isEmpty() ? QByteArray("wayland") : rest);
}

void preferX11(bool platformOnCommandLine)
{
    const auto reachable = [] { return xServerReachable(qEnvironmentVariable("DISPLAY")); };
    const std::optional<QByteArray> chosen = platformVariable(qgetenv("QT_QPA_PLATFORM"), platformOnCommandLine, reachable);
    if (chosen)
        qputenv("QT_QPA_PLATFORM", *chosen);
}

bool keepsOnTopAndOpacity(const QString &platformName)
{
    return !platformName.startsWith(QLatin1String("wayland"));
}

}   // namespace displaychoice
