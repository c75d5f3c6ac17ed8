#include "app/Startup.h"

#include "about/AboutWindow.h"
#include "app/MainWindow.h"
#include "calendar/CalendarWindow.h"
#include "common/AppTexts.h"
#include "common/Fonts.h"
#include "journal/EndRequests.h"

#include <QApplication>
#include <QIcon>

void preferX11OnWayland()
{
    const bool wayland = qgetenv("XDG_SESSION_TYPE") == "wayland" || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    // Only where XWayland runs (DISPLAY is set): without it, xcb could not
    // start at all. An empty QT_QPA_PLATFORM is no choice, as Qt reads it.
    const bool xwayland = !qEnvironmentVariableIsEmpty("DISPLAY");
    if (wayland && xwayland && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

int runVelkan(int argc, char **argv)
{
    preferX11OnWayland();
    QApplication app(argc, argv);
    QApplication::setApplicationName(texts::kAppTitle);
    QIcon icon;
    for (int size : {16, 32, 48, 144, 256})
        icon.addFile(QStringLiteral(":/icons/velkan2018-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    fonts::installSubstitutes();
    fonts::installJapaneseTranslation(app);

    MainWindow window(QApplication::arguments().mid(1));
    AboutWindow about(&window);
    CalendarWindow calendar(&window, &window.textCommands());
    window.setCompanions(&about, &calendar);
    QObject::connect(&window, &MainWindow::terminated, &app, &QApplication::quit, Qt::QueuedConnection);
    EndRequests endRequests;
    QObject::connect(&endRequests, &EndRequests::endRequested, &window, &MainWindow::endWithoutQuestions);

    window.show();
    return QApplication::exec();
}
