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
class MemoDocument;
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

    // Makes the About window and the calendar window, in this order, kept
    // for the whole run.
    void createCompanions();
    // Companion windows made elsewhere instead (tests make their own);
    // either may be null.
    void setCompanions(AboutWindow *about, CalendarWindow *calendar);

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
    void bindMenus();
    QAction *action(MenuId id) const;
    void connectControls();
    void start(const QStringList &arguments);
    // The settings file is written, then the save prompt asked; false when
    // the window stays open.
    bool mayClose();
    void showStatus();
    void showCalendar();
    void showAbout();

    MemoDocument *m_document = nullptr;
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
    std::unique_ptr<const menus::Subsystems> m_subsystems;
    bool m_endingWithoutQuestions = false;
    bool m_shownOnce = false;   // the opacity is told again after the first show
    std::unique_ptr<AboutWindow> m_ownAbout;
    std::unique_ptr<CalendarWindow> m_ownCalendar;
    QPointer<AboutWindow> m_about;
    QPointer<CalendarWindow> m_calendar;
};
