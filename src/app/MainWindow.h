#pragma once

#include "app/MenuTable.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <memory>

class AboutWindow;
class BottomBar;
class CalendarWindow;
class DocumentController;
class EditSurface;
class JournalController;
class MemoView;
class OuterGeometry;
class Presentation;
class PrintController;
class SearchController;
class SettingsFile;
class TextCommands;
class WebCommands;

// The main window: the memo, the bottom bar and the two menus. It builds
// one object per subsystem, binds the menu rows and the bar's controls to
// them, and relays what must be shown; the commands themselves live in the
// subsystems.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // `arguments` are the command line's, the program's name left out.
    explicit MainWindow(const QStringList &arguments, QWidget *parent = nullptr);
    ~MainWindow() override;

    void setCompanions(AboutWindow *about, CalendarWindow *calendar);

    // The window's parts, for the menu table and for tests.
    EditSurface &memo() const { return *m_memo; }
    MemoView &memoView() const { return *m_memoView; }
    BottomBar &bottomBar() const { return *m_bar; }
    QMenu &contextMenu() const { return *m_contextMenu; }
    QAction *action(MenuId id) const;
    OuterGeometry &outerGeometry() const { return *m_geometry; }
    TextCommands &textCommands() const { return *m_text; }
    DocumentController &documents() const { return *m_documents; }
    SearchController &search() const { return *m_search; }
    Presentation &presentation() const { return *m_presentation; }
    PrintController &printing() const { return *m_printing; }
    WebCommands &web() const { return *m_web; }
    SettingsFile &settingsFile() const { return *m_settings; }
    JournalController &journal() const { return *m_journal; }

    void showCalendar();
    void showAbout();
    // Told to end at once (a signal, the session ending): the settings are
    // written and the unsaved text stays in the journal; nothing is asked.
    void endWithoutQuestions();

signals:
    // The close went through: the program ends.
    void terminated();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Files dropped anywhere on the window, the memo included.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildControls();
    void buildMenus();
    void buildSubsystems();
    void connectControls();
    void start(const QStringList &arguments);
    // The settings file is written, then the save prompt asked; false when
    // the window stays open.
    bool mayClose();
    void showStatus();

    MemoView *m_memoView = nullptr;
    EditSurface *m_memo = nullptr;
    BottomBar *m_bar = nullptr;
    QMenu *m_contextMenu = nullptr;
    menus::Actions m_actions;
    OuterGeometry *m_geometry = nullptr;
    TextCommands *m_text = nullptr;
    DocumentController *m_documents = nullptr;
    SearchController *m_search = nullptr;
    Presentation *m_presentation = nullptr;
    PrintController *m_printing = nullptr;
    WebCommands *m_web = nullptr;
    std::unique_ptr<SettingsFile> m_settings;
    JournalController *m_journal = nullptr;
    bool m_endingWithoutQuestions = false;
    QPointer<AboutWindow> m_about;
    QPointer<CalendarWindow> m_calendar;
};
