/*
 * Tests displaychoice, which chooses between Qt's X and Wayland platforms before the application
 * starts. parseDisplay splits an X DISPLAY string into host and number, xServerReachable connects
 * to the server that string names, platformVariable works out from the current QT_QPA_PLATFORM, a
 * command-line flag and a reachability probe what the variable should become, and preferX11
 * applies that to the real environment. Listener opens a listening socket for the probe to connect
 * to, and ScopedVariable sets an environment variable and restores it on leaving scope, so each
 * test leaves the process environment as it found it.
 */
#include "app/DisplayChoice.h"

#include <QTemporaryDir>
#include <QTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <optional>

namespace {

// A server that listens and never answers: all an X server's first step
// shows a client that only connects.
class Listener {
public:
    // On a unix socket: the file at `path`, or the abstract name `path`.
    static Listener unixSocket(const QByteArray &path, bool abstract)
    {
        // SOCK_CLOEXEC keeps the socket out of child processes; from here the Listener owns the
        // fd, so a failed bind still closes it.
        Listener listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // An abstract name begins with a zero byte in sun_path, which the zeroed address already
        // supplies, so the name is copied one byte in.
        const size_t offset = abstract ? 1 : 0;
        std::memcpy(address.sun_path + offset, path.constData(), size_t(path.size()));
        // A file path counts its terminating zero, an abstract name its leading one instead: for a
        // 10-byte path both lengths come to offsetof(sun_path) + 11.
        const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + size_t(path.size()) + (abstract ? 0 : 1));
        // m_ok records whether bind and listen both succeeded; a failed Listener still owns its
        // socket and closes it.
        listener.m_ok = ::bind(listener.m_fd, reinterpret_cast<sockaddr *>(&address), length) == 0
                        && ::listen(listener.m_fd, 1) == 0;
        return listener;
    }
    // On the loopback address: the X display port 6000 + number of the
    // first free number from 50 on.
    static Listener tcpDisplay(int *number)
    {
        // Tries display numbers 50 to 99; a Listener that fails to bind is closed by its
        // destructor before the next port. If none binds, *number ends at 100 and a Listener with
        // no socket and ok() false is returned.
        for (*number = 50; *number < 100; ++*number) {
            Listener listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
            sockaddr_in address{};
            address.sin_family = AF_INET;
            // Display n listens on TCP port 6000 + n, so display 50 is port 6050; htons puts it in
            // network byte order.
            address.sin_port = htons(uint16_t(6000 + *number));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            listener.m_ok = ::bind(listener.m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
                            && ::listen(listener.m_fd, 1) == 0;
            if (listener.m_ok)
                return listener;
        }
        return Listener(-1);
    }
    // Moving takes the fd and leaves -1 behind, so only the new owner closes it; returning from
    // the factories relies on this.
    Listener(Listener &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)), m_ok(other.m_ok) {}
    ~Listener() { close(); }
    bool ok() const { return m_ok; }
    // Setting m_fd to -1 makes a second close, and the destructor after an explicit close, do
    // nothing.
    void close()
    {
        if (m_fd >= 0)
            ::close(std::exchange(m_fd, -1));
    }

private:
    // Private, so Listeners come only from the two factories; m_ok stays false until bind and
    // listen succeed.
    explicit Listener(int fd) : m_fd(fd) {}
    int m_fd;
    bool m_ok = false;
};

// Sets an environment variable for as long as it lives.
class ScopedVariable {
public:
    // Remembers whether the variable was set and its old value, then sets it, or unsets it when
    // value is a null QByteArray.
    ScopedVariable(const char *name, const QByteArray &value)
        : m_name(name), m_was(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // A variable that was unset before is unset again rather than left empty.
    ~ScopedVariable()
    {
        if (m_was)
            qputenv(m_name, *m_was);
        else
            qunsetenv(m_name);
    }

private:
    // The name is kept as a pointer, so it must outlive the object; the tests pass string
    // literals.
    const char *m_name;
    std::optional<QByteArray> m_was;
};

}   // namespace

class TestDisplayChoice : public QObject {
    Q_OBJECT
private slots:
    void parseDisplay_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("local");
        // Local means no host or the host 'unix'; 'localhost' is a host name, so it is not local.
        QTest::newRow("local") << ":0" << true << "" << 0 << true;
        // The screen after the dot does not change the number.
        QTest::newRow("local with a screen") << ":1.0" << true << "" << 1 << true;
        QTest::newRow("unix socket named") << "unix:12" << true << "unix" << 12 << true;
        QTest::newRow("ssh's forwarded display") << "localhost:10.0" << true << "localhost" << 10 << false;
        QTest::newRow("empty") << "" << false << "" << 0 << false;
        QTest::newRow("a Wayland socket's name") << "wayland-0" << false << "" << 0 << false;
        QTest::newRow("no number") << ":" << false << "" << 0 << false;
        QTest::newRow("not a number") << ":x" << false << "" << 0 << false;
        // The number must be plain digits: a sign, nothing, or letters make the string invalid.
        QTest::newRow("negative") << ":-1" << false << "" << 0 << false;
        QTest::newRow("signed") << ":+1" << false << "" << 0 << false;
        // A double colon and a path before the colon are refused rather than read as a host.
        QTest::newRow("DECnet") << "node::0" << false << "" << 0 << false;
        QTest::newRow("a socket's path") << "/tmp/launch-x/org.xquartz:0" << false << "" << 0 << false;
    }
    void parseDisplay()
    {
        QFETCH(QString, display);
        QFETCH(bool, valid);
        QFETCH(QString, host);
        QFETCH(int, number);
        QFETCH(bool, local);
        const std::optional<displaychoice::XDisplay> parsed = displaychoice::parseDisplay(display);
        QCOMPARE(parsed.has_value(), valid);
        if (!parsed)
            return;
        QCOMPARE(parsed->host, host);
        QCOMPARE(parsed->number, number);
        QCOMPARE(parsed->local(), local);
    }

    void platformVariable_data()
    {
        QTest::addColumn<QByteArray>("current");
        QTest::addColumn<bool>("onCommandLine");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QByteArray>("chosen");   // null: left as it is
        QTest::addColumn<bool>("asked");          // whether X was asked at all
        const QByteArray left;
        // With no platform set, or only blanks, X is probed, and 'xcb;' is put in front only if it
        // answers; a null result leaves the variable as it is.
        QTest::newRow("open choice, X there") << QByteArray() << false << true << QByteArray("xcb;wayland") << true;
        QTest::newRow("open choice, no X") << QByteArray() << false << false << left << true;
        QTest::newRow("blank is open") << QByteArray(" ") << false << true << QByteArray("xcb;wayland") << true;
        // A wayland value is kept whole after 'xcb;', options and later list entries included:
        // 'wayland;xcb' becomes 'xcb;wayland;xcb'.
        QTest::newRow("wayland for the session, XWayland there")
            << QByteArray("wayland") << false << true << QByteArray("xcb;wayland") << true;
        QTest::newRow("wayland-egl") << QByteArray("wayland-egl") << false << true << QByteArray("xcb;wayland-egl") << true;
        QTest::newRow("wayland first in a list")
            << QByteArray("wayland;xcb") << false << true << QByteArray("xcb;wayland;xcb") << true;
        QTest::newRow("wayland with its options")
            << QByteArray("wayland:nogl") << false << true << QByteArray("xcb;wayland:nogl") << true;
        QTest::newRow("wayland, no X: stays native") << QByteArray("wayland") << false << false << left << true;
        // Values that already name xcb, or a platform other than wayland, are left alone without
        // probing X.
        QTest::newRow("xcb already") << QByteArray("xcb") << false << true << left << false;
        QTest::newRow("a platform of its own") << QByteArray("offscreen") << false << true << left << false;
        // When the command line gives -platform, nothing is probed or changed, even with no
        // variable set.
        QTest::newRow("-platform on the command line")
            << QByteArray("wayland") << true << true << left << false;
        QTest::newRow("-platform, open choice") << QByteArray() << true << true << left << false;
    }
    void platformVariable()
    {
        QFETCH(QByteArray, current);
        QFETCH(bool, onCommandLine);
        QFETCH(bool, reachable);
        QFETCH(QByteArray, chosen);
        QFETCH(bool, asked);
        bool wasAsked = false;
        // The probe is passed as a callable, so the test decides reachability and records whether
        // platformVariable calls it at all.
        const std::optional<QByteArray> result = displaychoice::platformVariable(current, onCommandLine, [&] {
            wasAsked = true;
            return reachable;
        });
        QCOMPARE(result.has_value(), !chosen.isNull());
        if (result)
            QCOMPARE(*result, chosen);
        QCOMPARE(wasAsked, asked);
    }

    // A server at the display's socket file, at its abstract name, or on a
    // host's TCP port is found; one that is not there, or no longer, is not.
    void xServerReachable()
    {
        // Passing the temporary folder as the socket directory lets the test place X sockets named
        // X<n> where the probe looks.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QByteArray base = QFile::encodeName(folder.path());
        Listener file = Listener::unixSocket(base + "/X7", false);
        // X9 exists only as an abstract name, no file, so reaching ':9' shows that abstract names
        // are tried too.
        Listener abstract = Listener::unixSocket(base + "/X9", true);
        QVERIFY(file.ok());
        QVERIFY(abstract.ok());
        QVERIFY(displaychoice::xServerReachable(QStringLiteral(":7"), folder.path()));
        QVERIFY(displaychoice::xServerReachable(QStringLiteral("unix:7.0"), folder.path()));
        QVERIFY(displaychoice::xServerReachable(QStringLiteral(":9"), folder.path()));
        // Display 8 has no listener, and a Wayland socket name does not parse, so neither is
        // reachable.
        QVERIFY(!displaychoice::xServerReachable(QStringLiteral(":8"), folder.path()));
        QVERIFY(!displaychoice::xServerReachable(QStringLiteral("wayland-0"), folder.path()));
        // Closing leaves the socket file in place but nothing accepts, so ':7' becomes
        // unreachable: the probe connects rather than checking for the file.
        file.close();
        QVERIFY(!displaychoice::xServerReachable(QStringLiteral(":7"), folder.path()));

        int number = 0;
        Listener tcp = Listener::tcpDisplay(&number);
        QVERIFY(tcp.ok());
        // A host before the colon sends the probe over TCP to port 6000 + number.
        const QString display = QStringLiteral("127.0.0.1:%1.0").arg(number);
        QVERIFY(displaychoice::xServerReachable(display));
        tcp.close();
        QVERIFY(!displaychoice::xServerReachable(display));
    }

    // Before Qt starts, a session that names wayland is moved to the X
    // server DISPLAY names, if it answers.
    void preferX11()
    {
        // Linux's abstract socket of an unlikely display: no file is made.
        const int number = 4000 + int(::getpid() % 1000);
        const QByteArray display = ":" + QByteArray::number(number);
        // DISPLAY stays set for the whole test and is restored at its end; the number, 4000 to
        // 4999, varies with the process id.
        const ScopedVariable displayVariable("DISPLAY", display);
        {
            const ScopedVariable platform("QT_QPA_PLATFORM", "wayland");
            // With no server listening yet, the variable keeps its wayland value.
            displaychoice::preferX11(false);
            QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("wayland"));
        }
        // An abstract name on the usual X socket path lets the probe reach the display without a
        // file being created under /tmp.
        Listener server = Listener::unixSocket("/tmp/.X11-unix/X" + QByteArray::number(number), true);
        QVERIFY(server.ok());
        {
            const ScopedVariable platform("QT_QPA_PLATFORM", "wayland");
            displaychoice::preferX11(false);
            QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("xcb;wayland"));
        }
        {
            const ScopedVariable platform("QT_QPA_PLATFORM", "wayland");
            // With true the variable is left alone although the server answers, matching the
            // onCommandLine rows of platformVariable.
            displaychoice::preferX11(true);
            QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("wayland"));
        }
    }

    void keepsOnTopAndOpacity_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("keeps");
        // Only the wayland platforms here give false; xcb and offscreen give true.
        QTest::newRow("xcb") << "xcb" << true;
        QTest::newRow("wayland") << "wayland" << false;
        QTest::newRow("wayland-egl") << "wayland-egl" << false;
        QTest::newRow("offscreen") << "offscreen" << true;
    }
    void keepsOnTopAndOpacity()
    {
        QFETCH(QString, platform);
        QFETCH(bool, keeps);
        QCOMPARE(displaychoice::keepsOnTopAndOpacity(platform), keeps);
    }
};

// QTEST_GUILESS_MAIN runs these tests with a QCoreApplication, since nothing here opens a window.
QTEST_GUILESS_MAIN(TestDisplayChoice)
#include "tst_displaychoice.moc"
