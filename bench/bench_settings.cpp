// Presentation on a big memo, and the settings file at start and close.
#include "Bench.h"
#include "app/MainWindow.h"
#include "editor/EditSurface.h"
#include "settings/IniFile.h"
#include "settings/Presentation.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsLocation.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

using testsupport::parts;

namespace {

void settingsRows(const bench::Config &config, bench::Table &table)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Velkan2018.ini"));
    settingslocation::setOverride(path);

    MainWindow window({});

    const testsupport::WindowParts w = parts(window);
    // The window's settings file works on these very parts.
    SettingsFile settings(window, w.outerGeometry, w.presentation);
    window.show();
    QCoreApplication::processEvents();
    EditSurface *memo = &w.memo;
    // Toggles only when the wrap setting differs, so the memo matches the configuration before
    // anything is timed.
    if (memo->wordWrap() != config.wordWrap)
        w.presentation.toggleWordWrap();
    memo->setText(bench::generateText(config.characters));
    QCoreApplication::processEvents();

    // Toggling twice brings wrap back to where it started, so the later rows run with the
    // configured setting.
    table.add(QStringLiteral("word wrap toggled twice"), config, bench::millis(bench::ms([&] {
                  w.presentation.toggleWordWrap();
                  w.presentation.toggleWordWrap();
                  QCoreApplication::processEvents();
              })));
    table.add(QStringLiteral("font one point larger"), config, bench::millis(bench::ms([&] {
                  w.presentation.enlargeFont();
                  QCoreApplication::processEvents();
              })));
    // The file that this writes is read back below as the "typical" settings bytes.
    table.add(QStringLiteral("write the settings file (close)"), config,
              bench::spread(20, [&] { settings.write(); }));
    QFile typical(path);
    // If the file cannot be opened, the bytes are empty and the next row times the parsing of
    // nothing.
    const QByteArray typicalBytes = typical.open(QIODevice::ReadOnly) ? typical.readAll() : QByteArray();
    // Parses from bytes already in memory, so only parsing and key lookup are timed, not file
    // input.
    table.add(QStringLiteral("read the 13 keys (start)"), config, bench::spread(20, [&] {
                  const IniFile ini = IniFile::fromBytes(typicalBytes);
                  for (const settingskeys::KeyInfo &k : settingskeys::readOrder())
                      (void)ini.value(k.section, k.name);
              }));

    // A settings file as big as the memo's text, nearly all of it junk.
    QByteArray junk = bench::generateText(config.characters).toUtf8();
    // Turning every '[' into '(' keeps junk lines from opening sections, which leaves the trailing
    // [Form] as the only section header.
    junk.replace('[', '(');
    QFile file(path);
    // Truncate overwrites the settings just written. If opening fails, nothing is written and the
    // rows below time whatever file is left there.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(junk + "\n[Form]\nWidth=700\n");
    file.close();
    table.add(QStringLiteral("settings file as big as the text: read"), config,
              bench::millis(bench::ms([&] { settings.read(); })));
    table.add(QStringLiteral("settings file as big as the text: write"), config,
              bench::millis(bench::ms([&] { settings.write(); })));
    // An empty override puts the settings location back to its default for the benches that
    // follow.
    settingslocation::setOverride(QString());
}

const bench::Registrar registrar("settings", settingsRows);

}   // namespace
