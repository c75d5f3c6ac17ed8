/*
 * Picks the folder for this run's journals. folder() gathers the settings file, the configuration
 * home and a state home from the environment, and folderFor() compares folders only after
 * cleaning, so a trailing slash or a '.' segment does not change the choice.
 */
#include "journal/JournalLocation.h"

#include "settings/SettingsLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace journallocation {

QString folderFor(const QString &settingsFile, const QString &configHome, const QString &stateHome)
{
    const QString settingsFolder = QFileInfo(settingsFile).absolutePath();
    // Example: settings at /home/u/.config/Velkan2018/v.ini with configHome /home/u/.config give
    // <stateHome>/Velkan2018.
    if (QDir::cleanPath(settingsFolder) == QDir::cleanPath(configHome + QStringLiteral("/Velkan2018")))
        return QDir::cleanPath(stateHome + QStringLiteral("/Velkan2018"));
    return QDir::cleanPath(settingsFolder + QStringLiteral("/Velkan2018-journal"));
}

QString folder()
{
    // As the XDG base directories say: a relative $XDG_STATE_HOME is ignored.
    QString stateHome = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(stateHome))
        stateHome = QDir::homePath() + QStringLiteral("/.local/state");
    return folderFor(settingslocation::path(), QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                     stateHome);
}

}   // namespace journallocation
