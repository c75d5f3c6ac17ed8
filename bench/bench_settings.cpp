// Presentation on a big memo, and the settings file at start and close.
#include "Bench.h"
#include "app/MainWindow.h"
#include "editor/EditSurface.h"
#include "settings/IniFile.h"
#include "settings/Presentation.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsLocation.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

void settingsRows(const bench::Config &config, bench::Table &table)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Velkan2018.ini"));
    settingslocation::setOverride(path);

    MainWindow window({});
    window.show();
    QCoreApplication::processEvents();
    EditSurface *memo = &window.memo();
    if (memo->wordWrap() != config.wordWrap)
        window.presentation().toggleWordWrap();
    memo->setText(bench::generateText(config.characters));
    QCoreApplication::processEvents();

    table.add(QStringLiteral("word wrap toggled twice"), config, bench::millis(bench::ms([&] {
        window.presentation().toggleWordWrap();
        window.presentation().toggleWordWrap();
        QCoreApplication::processEvents();
    })));
    table.add(QStringLiteral("font one point larger"), config, bench::millis(bench::ms([&] {
        window.presentation().enlargeFont();
        QCoreApplication::processEvents();
    })));
    table.add(QStringLiteral("write the settings file (close)"), config,
              bench::spread(20, [&] { window.settingsFile().write(); }));
    QFile typical(path);
    const QByteArray typicalBytes = typical.open(QIODevice::ReadOnly) ? typical.readAll() : QByteArray();
    table.add(QStringLiteral("read the 13 keys (start)"), config, bench::spread(20, [&] {
        const IniFile ini = IniFile::fromBytes(typicalBytes);
        for (const settingskeys::KeyInfo &k : settingskeys::readOrder())
            (void)ini.value(k.section, k.name);
    }));

    // A settings file as big as the memo's text, nearly all of it junk.
    QByteArray junk = bench::generateText(config.characters).toUtf8();
    junk.replace('[', '(');
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(junk + "\n[Form]\nWidth=700\n");
    file.close();
    table.add(QStringLiteral("settings file as big as the text: read"), config,
              bench::millis(bench::ms([&] { window.settingsFile().read(); })));
    table.add(QStringLiteral("settings file as big as the text: write"), config,
              bench::millis(bench::ms([&] { window.settingsFile().write(); })));
    settingslocation::setOverride(QString());
}

const bench::Registrar registrar("settings", settingsRows);

} // namespace
