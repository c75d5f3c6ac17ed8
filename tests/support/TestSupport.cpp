/*
 * Helpers the GUI tests share: building a main window whose settings live in a fresh temporary
 * folder per call, reaching the window's subsystems by searching its child objects, and scripting
 * the answers to modal dialogs. parts() needs each subsystem type to appear exactly once under the
 * window and aborts the test program otherwise, and WindowParts::action finds menu items by the
 * integer id stored in their data. ModalScript installs a process-wide hook in its constructor and
 * clears it in its destructor, so a second script replaces the first's hook and destroying either
 * one clears it.
 */
#include "support/TestSupport.h"
#include "app/BottomBar.h"
#include "app/MainWindow.h"
#include "common/ModalDialogs.h"
#include "common/OuterGeometry.h"
#include "document/DocumentController.h"
#include "editor/EditSurface.h"
#include "editor/MemoView.h"
#include "editor/TextCommands.h"
#include "journal/JournalController.h"
#include "printing/PrintController.h"
#include "search/SearchController.h"
#include "settings/Presentation.h"
#include "settings/SettingsLocation.h"
#include "web/WebCommands.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace testsupport {
namespace {

// The one child of its kind (and name, when one is given) the window holds.
template <typename T>
T &onlyChild(MainWindow &window, const QString &name = {})
{
    // findChildren searches all descendants, not only direct children, and an empty name matches
    // any object name, so a second object of the kind anywhere below the window ends the run.
    const QList<T *> found = window.findChildren<T *>(name);
    if (found.size() != 1)
        qFatal("The main window holds %lld %s, not one", qint64(found.size()), T::staticMetaObject.className());
    return *found.first();
}

}   // namespace

WindowParts parts(MainWindow &window)
{
    // A braced list is evaluated left to right, so the first kind that is missing or repeated is
    // the one named in the abort message.
    return {window,
            onlyChild<EditSurface>(window),
            onlyChild<MemoView>(window),
            onlyChild<BottomBar>(window),
            onlyChild<QMenu>(window, QStringLiteral("contextMenu")),
            onlyChild<OuterGeometry>(window),
            onlyChild<TextCommands>(window),
            onlyChild<DocumentController>(window),
            onlyChild<SearchController>(window),
            onlyChild<Presentation>(window),
            onlyChild<PrintController>(window),
            onlyChild<WebCommands>(window),
            onlyChild<JournalController>(window)};
}

QAction *WindowParts::action(MenuId id) const
{
    // The menus mark each item and menu with its id.
    QAction *found = nullptr;
    // Only actions whose data holds an int are compared; an action with no data or a string is
    // skipped, so toInt's zero for non-numbers can never match an id of zero.
    for (QAction *a : window.findChildren<QAction *>()) {
        if (a->data().typeId() != QMetaType::Int || a->data().toInt() != int(id))
            continue;
        // A repeated id aborts rather than picking one, so a test never drives the wrong item;
        // when no item carries the id the result is nullptr.
        if (found)
            qFatal("Two menu items of id %d", int(id));
        found = a;
    }
    return found;
}

ModalScript::ModalScript(Answer answer) : m_answer(std::move(answer))
{
    // The lambda captures this, so the script must outlive every dialog raised while its hook is
    // installed.
    modal::setHook([this](QDialog &dialog) {
        ShownDialog shown;
        shown.title = dialog.windowTitle();
        shown.className = QString::fromLatin1(dialog.metaObject()->className());
        // Text and icon are recorded only for message boxes; any other dialog keeps empty text and
        // NoIcon.
        if (auto *box = qobject_cast<QMessageBox *>(&dialog)) {
            shown.text = box->text();
            shown.icon = box->icon();
        }
        // Recording comes first, so a dialog counts in shown() whether the scripted answer or the
        // default handles it.
        m_shown.append(shown);
        if (m_answer)
            return m_answer(dialog);
        if (auto *box = qobject_cast<QMessageBox *>(&dialog)) {
            // The default button wins, then the escape button, then Ok; for example, a Yes/No box
            // whose default is No yields QMessageBox::No.
            QAbstractButton *button = box->defaultButton() ? box->defaultButton() : box->escapeButton();
            return button ? int(box->standardButton(button)) : int(QMessageBox::Ok);
        }
        // Any dialog other than a message box is rejected, as if cancelled.
        return int(QDialog::Rejected);
    });
}

ModalScript::~ModalScript()
{
    // Leaves no hook holding a pointer to this destroyed script.
    modal::setHook({});
}

QStringList ModalScript::texts() const
{
    // One entry per shown dialog, in the order shown, empty for dialogs that were not message
    // boxes.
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
    // Numbered subfolders 1, 2, 3 and on give each call an empty folder of its own under the
    // shared root.
    const QString folder = root.filePath(QString::number(++made));
    QDir().mkpath(folder);
    return folder + QStringLiteral("/Velkan2018.ini");
}

bool showActive(MainWindow &window)
{
    window.show();
    window.activateWindow();
    // qWaitForWindowActive gives up after its timeout and then returns false.
    return QTest::qWaitForWindowActive(&window);
}

std::unique_ptr<MainWindow> makeWindow(const QStringList &arguments)
{
    return makeWindowWithSettings(freshSettingsPath(), arguments);
}

std::unique_ptr<MainWindow> makeWindowWithSettings(const QString &settingsPath, const QStringList &arguments)
{
    // The override is process-wide: it stays in force for this window and any built later until
    // the next call replaces it.
    settingslocation::setOverride(settingsPath);
    return std::make_unique<MainWindow>(arguments);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // An unreadable file gives a marker rather than empty bytes, so a comparison with expected
    // content fails visibly even when the expected content is empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // QVERIFY and QCOMPARE return from this function on failure, so writing stops and the test is
    // marked failed, but the caller runs on.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

}   // namespace testsupport
