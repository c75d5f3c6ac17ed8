#pragma once

#include "app/MenuTable.h"

#include <QByteArray>
#include <QList>
#include <QMessageBox>
#include <QMetaType>
#include <QString>

#include <functional>
#include <memory>

class BottomBar;
class DocumentController;
class EditSurface;
class JournalController;
class MainWindow;
class MemoView;
class OuterGeometry;
class Presentation;
class PrintController;
class QAction;
class QDialog;
class QMenu;
class SearchController;
class TextCommands;
class WebCommands;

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

// What a main window built, as the tests drive it: its controls and one
// object per subsystem (the memo through its edit surface, as every
// command reaches it).
struct WindowParts {
    MainWindow &window;
    EditSurface &memo;
    MemoView &memoView;
    BottomBar &bottomBar;
    QMenu &contextMenu;
    OuterGeometry &outerGeometry;
    TextCommands &textCommands;
    DocumentController &documents;
    SearchController &search;
    Presentation &presentation;
    PrintController &printing;
    WebCommands &web;
    JournalController &journal;

    // The menu item (or menu) of that id.
    QAction *action(MenuId id) const;
};

// The parts of a window, found among its children, where each is the only
// one of its kind; a window built otherwise fails the test program.
WindowParts parts(MainWindow &window);

}   // namespace testsupport

// Menu items by id in data-driven tests.
Q_DECLARE_METATYPE(MenuId)
