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

} // namespace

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
    return locate(program, folder.isWritable(),
                  QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

void setOverride(const QString &path)
{
    overridePath() = path;
}

} // namespace settingslocation
