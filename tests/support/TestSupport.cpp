#include "app/MainWindow.h"
#include "common/ModalDialogs.h"
#include "settings/SettingsLocation.h"
#include "support/TestSupport.h"

#include <QDialog>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

namespace testsupport {

ModalScript::ModalScript(Answer answer) : m_answer(std::move(answer))
{
    modal::setHook([this](QDialog &dialog) {
        ShownDialog shown;
        shown.title = dialog.windowTitle();
        shown.className = QString::fromLatin1(dialog.metaObject()->className());
        if (auto *box = qobject_cast<QMessageBox *>(&dialog)) {
            shown.text = box->text();
            shown.icon = box->icon();
        }
        m_shown.append(shown);
        if (m_answer)
            return m_answer(dialog);
        if (auto *box = qobject_cast<QMessageBox *>(&dialog)) {
            QAbstractButton *button = box->defaultButton() ? box->defaultButton() : box->escapeButton();
            return button ? int(box->standardButton(button)) : int(QMessageBox::Ok);
        }
        return int(QDialog::Rejected);
    });
}

ModalScript::~ModalScript()
{
    modal::setHook({});
}

QStringList ModalScript::texts() const
{
    QStringList out;
    for (const ShownDialog &d : m_shown)
        out.append(d.text);
    return out;
}

QString freshSettingsPath()
{
    // One folder for the whole test program, removed when it ends.
    static QTemporaryDir root;
    static int made = 0;
    const QString folder = root.filePath(QString::number(++made));
    QDir().mkpath(folder);
    return folder + QStringLiteral("/Velkan2018.ini");
}

bool showActive(MainWindow &window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

std::unique_ptr<MainWindow> makeWindow(const QStringList &arguments)
{
    return makeWindowWithSettings(freshSettingsPath(), arguments);
}

std::unique_ptr<MainWindow> makeWindowWithSettings(const QString &settingsPath, const QStringList &arguments)
{
    settingslocation::setOverride(settingsPath);
    return std::make_unique<MainWindow>(arguments);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace testsupport
