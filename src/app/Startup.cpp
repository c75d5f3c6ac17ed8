#include "app/Startup.h"

#include "about/TForm2.h"
#include "app/Fonts.h"
#include "app/TForm1.h"
#include "app/Texts.h"
#include "calendar/TfmCalender.h"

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

    TForm1 form1(QApplication::arguments().mid(1));
    TForm2 form2(&form1);
    TfmCalender calendar(&form1);
    form1.setCompanions(&form2, &calendar);
    QObject::connect(&form1, &TForm1::terminated, &app, &QApplication::quit, Qt::QueuedConnection);

    form1.show();
    return QApplication::exec();
}
