#include "app/Startup.h"

#include "app/CommandLine.h"
#include "app/EndRequests.h"
#include "app/MainWindow.h"
#include "common/AppTexts.h"
#include "common/Fonts.h"
#include "common/NativePath.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

void preferX11OnWayland()
{
    const bool wayland = qgetenv("XDG_SESSION_TYPE") == "wayland" || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    // Only where XWayland runs (DISPLAY is set): without it, xcb could not
    // start at all. An empty QT_QPA_PLATFORM is no choice, as Qt reads it.
    const bool xwayland = !qEnvironmentVariableIsEmpty("DISPLAY");
    if (wayland && xwayland && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

namespace {

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

int runVelkan(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(nativepath::decode(argv[i]));
    const commandline::Request request = commandline::parse(arguments);
    switch (request.action) {
    case commandline::Action::Help:
        print(stdout, commandline::helpText());
        return 0;
    case commandline::Action::Version:
        print(stdout, commandline::versionText());
        return 0;
    case commandline::Action::Refuse:
        print(stderr, commandline::refusalText(request.refused));
        return commandline::kUsageError;
    case commandline::Action::Run:
        break;
    }

    preferX11OnWayland();
    // Qt sees the program's name only: it would take a file named like one
    // of its own options (-reverse, -style) for that option. Its settings
    // stay open to the user through its environment variables.
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName(texts::kAppTitle);
    // The desktop entry's name: taskbars and docks find the program's icon
    // and name through it (on Wayland it is the window's application id).
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.velkan2018.Velkan2018"));
    QIcon icon;
    for (int size : {16, 32, 48, 144, 256})
        icon.addFile(QStringLiteral(":/icons/velkan2018-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    fonts::installSubstitutes();
    fonts::installJapaneseTranslation(app);

    MainWindow window(request.files);
    window.createCompanions();
    QObject::connect(&window, &MainWindow::terminated, &app, &QApplication::quit, Qt::QueuedConnection);
    EndRequests endRequests;
    QObject::connect(&endRequests, &EndRequests::endRequested, &window, &MainWindow::endWithoutQuestions);

    window.show();
    return QApplication::exec();
}
