#pragma once

#include "app/MenuTable.h"

#include <QByteArray>
#include <QList>
#include <QMessageBox>
#include <QMetaType>
#include <QString>

#include <functional>
#include <memory>

class QDialog;
class MainWindow;

namespace testsupport {

// What a modal dialog showed, as the user saw it.
struct ShownDialog {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString className;
};

// Answers every modal dialog while it lives: records what was shown, then
// lets `answer` act on the real dialog and return its result. Without an
// answer, a message box gets its default (or escape) button.
class ModalScript {
public:
    using Answer = std::function<int(QDialog &)>;
    explicit ModalScript(Answer answer = {});
    ~ModalScript();

    const QList<ShownDialog> &shown() const { return m_shown; }
    QStringList texts() const;

private:
    Answer m_answer;
    QList<ShownDialog> m_shown;
};

// A file's bytes, or "<missing>" when it cannot be read.
QByteArray readFile(const QString &path);
// Writes the bytes to the file, replacing it; a failure fails the test.
void writeFile(const QString &path, const QByteArray &bytes);

// Shows the window and waits until it is the active one, as shortcuts need;
// false when it never became active.
bool showActive(MainWindow &window);

// A main window as the program starts it, with no arguments. Its settings
// file lies in a fresh temporary folder of its own, never beside the test
// program or in the user's configuration.
std::unique_ptr<MainWindow> makeWindow(const QStringList &arguments = {});

// The path of a settings file in a fresh, empty temporary folder.
QString freshSettingsPath();

// A main window that reads, and at its close writes, the given settings file.
std::unique_ptr<MainWindow> makeWindowWithSettings(const QString &settingsPath, const QStringList &arguments = {});

} // namespace testsupport

// Menu items by id in data-driven tests.
Q_DECLARE_METATYPE(MenuId)
