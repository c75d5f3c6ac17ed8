#include "app/Startup.h"

#include "app/CommandLine.h"
#include "app/DisplayChoice.h"
#include "app/EndRequests.h"
#include "app/MainWindow.h"
#include "common/AppTexts.h"
#include "common/Fonts.h"
#include "common/NativePath.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

namespace {

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

}   // namespace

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
        print(stderr, commandline::refusalText(request));
        return commandline::kUsageError;
    case commandline::Action::Run:
        break;
    }

    displaychoice::preferX11(request.platform.has_value());
    // Qt sees the program's name and the platform asked for only: it would
    // take a file named like one of its own options (-reverse, -style) for
    // that option. Its settings stay open to the user through its
    // environment variables.
    QByteArray platformOption = QByteArrayLiteral("-platform");
    QByteArray platform = request.platform.value_or(QString()).toLocal8Bit();
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr, nullptr, nullptr};
    if (request.platform) {
        qtArgv[qtArgc++] = platformOption.data();
        qtArgv[qtArgc++] = platform.data();
    }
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
