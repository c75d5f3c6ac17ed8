#include "settings/SettingsLocation.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace settingslocation {
namespace {

QString &overridePath()
{
    static QString path;
    return path;
}

// A copy installed into the system's program folders keeps its settings in
// the user's configuration folder, even when the folder happens to be
// writable (as it is for root).
bool installedCopy(const QString &folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    for (const QString &system : {QString::fromUtf8(VELKAN_INSTALL_BINDIR), QStringLiteral("/usr/bin"),
                                  QStringLiteral("/usr/local/bin"), QStringLiteral("/bin")}) {
        if (canonical == QFileInfo(system).canonicalFilePath())
            return true;
    }
    return false;
}

}   // namespace

QString locate(const QString &programFile, bool programFolderWritable, const QString &configHome)
{
    if (programFolderWritable) {
        const QFileInfo program(programFile);
        return program.absolutePath() + u'/' + program.completeBaseName() + QStringLiteral(".ini");
    }
    return configHome + QStringLiteral("/Velkan2018/Velkan2018.ini");
}

QString path()
{
    if (!overridePath().isEmpty())
        return overridePath();
    const QString program = QCoreApplication::applicationFilePath();
    const QFileInfo folder(QFileInfo(program).absolutePath());
    return locate(program, folder.isWritable() && !installedCopy(folder.absoluteFilePath()),
                  QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

void setOverride(const QString &path)
{
    overridePath() = path;
}

}   // namespace settingslocation
