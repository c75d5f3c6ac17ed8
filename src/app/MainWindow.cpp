#include "app/MainWindow.h"

#include "about/AboutWindow.h"
#include "app/BottomBar.h"
#include "app/DisplayChoice.h"
#include "app/ShortcutGuard.h"
#include "calendar/CalendarWindow.h"
#include "common/AppTexts.h"
#include "common/DroppedFiles.h"
#include "common/FailureBoundary.h"
#include "common/MessageBox.h"
#include "common/ModalDialogs.h"
#include "common/OuterGeometry.h"
#include "common/PanelButton.h"
#include "common/WindowStacking.h"
#include "document/DocumentController.h"
#include "document/DocumentTexts.h"
#include "editor/EditSurface.h"
#include "editor/MemoAccessible.h"
#include "editor/MemoView.h"
#include "editor/TextBreaks.h"
#include "editor/TextCommands.h"
#include "journal/JournalController.h"
#include "journal/JournalLocation.h"
#include "printing/PrintController.h"
#include "search/SearchController.h"
#include "settings/Presentation.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsTexts.h"
#include "web/WebCommands.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int kDesignWidth = 655;
constexpr int kDesignHeight = 432;
// How long after it first shows the window tells its opacity again, for a
// compositor that missed it (see Presentation::repeatWindowOpacity).
constexpr int kOpacityRepeatMs = 500;

}   // namespace

MainWindow::MainWindow(const QStringList &arguments, QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(texts::kInitialCaption);
    setFont(QFont(texts::kWindowFontName, 8));
    stacking::setStaysOnTop(*this, true);
    buildControls();
    buildMenus();
    buildSubsystems();
    bindMenus();
    connectControls();
    m_geometry->set(0, 0, kDesignHeight, kDesignWidth);
    failure::guard(this, [this, &arguments] { start(arguments); });
}

MainWindow::~MainWindow()
{
    setAcceptDrops(false);
}

void MainWindow::createCompanions()
{
    m_ownAbout = std::make_unique<AboutWindow>(this);
    m_ownCalendar = std::make_unique<CalendarWindow>(this, m_text);
    setCompanions(m_ownAbout.get(), m_ownCalendar.get());
}

void MainWindow::setCompanions(AboutWindow *about, CalendarWindow *calendar)
{
    m_about = about;
    m_calendar = calendar;
    // However the About window closes, the window is on top again.
    if (about) {
        connect(about, &AboutWindow::closing, this, [this] {
            if (!m_presentation->isOnTop())
                m_presentation->setOnTop(true);
        });
    }
}

QAction *MainWindow::action(MenuId id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

// --- building -----------------------------------------------------------------

void MainWindow::buildControls()
{
    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    MemoAccessible::install();
    // The memo's document is the window's, lent to the view and the edit
    // surface. Made after the central widget, it goes after it: a window's
    // children go in the order they came, and the view borrows it to the end.
    m_document = new MemoDocument(this);
    m_memoView = new MemoView(*m_document, central);
    m_memoView->setObjectName(QStringLiteral("memo"));
    m_memoView->setFont(QFont(texts::kMemoFontName, 12));
    m_memo = new EditSurface(*m_document, m_memoView, this);
    m_memo->setWordWrap(true);
    column->addWidget(m_memoView, 1);

    m_bar = new BottomBar(central);
    column->addWidget(m_bar);

    setCentralWidget(central);
    setTabOrder(m_memoView, m_bar->googleButton());
    setTabOrder(m_bar->googleButton(), m_bar->onTopButton());
    setTabOrder(m_bar->onTopButton(), m_bar->translucencyButton());
    m_memoView->setFocus();
}

void MainWindow::buildMenus()
{
    menuBar()->setFont(QApplication::font());
    m_contextMenu = new QMenu(this);
    m_contextMenu->setObjectName(QStringLiteral("contextMenu"));
    m_actions = menus::build(*menuBar(), *m_contextMenu);

    QList<QKeySequence> shortcuts;
    for (const auto &[id, a] : m_actions) {
        if (!a->shortcut().isEmpty())
            shortcuts.append(a->shortcut());
    }
    auto *guard = new ShortcutGuard(shortcuts, this);
    m_memoView->installEventFilter(guard);
    m_bar->noteField()->installEventFilter(guard);
}

void MainWindow::buildSubsystems()
{
    m_geometry = new OuterGeometry(*this);
    m_text = new TextCommands(*m_memo, *this, this);
    m_documents = new DocumentController(*m_memo, *this, this);
    m_search = new SearchController(*m_memo, m_text->undoSnapshot(), *this, *action(MenuId::ViewOnTop), this);
    m_presentation = new Presentation({this, m_memo, m_bar->onTopButton(), m_bar->translucencyButton(),
                                       m_bar->opacitySlider(), action(MenuId::ViewOnTop), action(MenuId::ViewWordWrap),
                                       action(MenuId::ViewOpaqueWhileActive)},
                                      this);
    m_printing = new PrintController(
        *m_memo, *this, [this] { return m_text->selectedLines(); }, this);
    m_web = new WebCommands(*m_memo, *m_bar->noteField(), *this, this);
    m_settings = std::make_unique<SettingsFile>(*this, *m_geometry, *m_presentation);
    m_journal = new JournalController(*m_memo, *m_documents, *this, journallocation::folder(), this);
}

void MainWindow::bindMenus()
{
    m_subsystems.reset(new menus::Subsystems{*m_text, *m_documents, *m_search, *m_presentation, *m_printing, *m_web,
                                             [this] { showCalendar(); }, [this] { showAbout(); }});
    menus::bind(m_actions, *m_subsystems, *this);
}

void MainWindow::connectControls()
{
    // Every control runs its command through the failure boundary.
    const auto guarded = [this](auto command) {
        return [this, command] { failure::guard(this, command); };
    };
    const auto status = guarded([this] { showStatus(); });
    connect(m_memo, &EditSurface::changed, this, status);
    // Once the display lines above the caret are counted, the figure is made exact.
    connect(m_memo, &EditSurface::settled, this, status);
    connect(m_memoView, &MemoView::mouseMoved, this, status);
    connect(m_text, &TextCommands::statusOutdated, this, status);
    connect(m_documents, &DocumentController::statusOutdated, this, status);
    // While a file loads in the background the commands wait and the status
    // line shows how far it is.
    connect(m_documents, &DocumentController::loadingChanged, this, [this](bool loading) {
        for (const auto &[id, a] : m_actions)
            a->setEnabled(!loading);
    });
    connect(m_documents, &DocumentController::loadProgress, this,
            [this](int percent) { m_bar->showStatus(documenttexts::kLoading.arg(percent)); });

    const auto noteSelection = guarded([this] { m_text->noteSelectedLines(); });
    connect(m_memoView, &MemoView::keyReleased, this, noteSelection);
    connect(m_memoView, &MemoView::mouseReleased, this, noteSelection);
    connect(m_memoView, &MemoView::contextMenuWanted, this, [this](const QPoint &at) { m_contextMenu->popup(at); });

    connect(m_bar->onTopButton(), &PanelButton::clicked, this,
            guarded([this] { m_presentation->toggleOnTopFromButton(); }));
    connect(m_bar->translucencyButton(), &PanelButton::clicked, this,
            guarded([this] { m_presentation->toggleTranslucency(); }));
    connect(m_bar->opacitySlider(), &QSlider::valueChanged, this, guarded([this] { m_presentation->showOpacity(); }));
    connect(m_bar->googleButton(), &QPushButton::clicked, this, guarded([this] { m_web->searchNote(); }));
    m_bar->noteField()->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_bar->noteField() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        failure::guard(this, [this, key] { m_web->noteKeyPressed(key->key(), key->modifiers()); });
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- start and close ----------------------------------------------------------

void MainWindow::start(const QStringList &arguments)
{
    setAcceptDrops(true);
    m_settings->read();
    if (!displaychoice::keepsOnTopAndOpacity(QGuiApplication::platformName())) {
        m_presentation->setUnavailable([this] {
            // Told once the window is there to be seen.
            QTimer::singleShot(0, this, [this] {
                messagebox::tell(this, texts::kAppTitle, settingstexts::kOnTopUnavailable, messagebox::Icon::Warning);
            });
        });
    }
    m_journal->offerRecovered();
    m_documents->openCommandLineFile(arguments);
}

bool MainWindow::mayClose()
{
    m_settings->writeAtClose();
    return !m_memo->modified() || m_documents->confirmClose();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    bool close = false;
    if (m_endingWithoutQuestions) {
        // A settings file that cannot be written does not hold this end:
        // nobody may be there to answer a box (a logout, a signal).
        failure::guardWithoutDialog([this] { m_settings->write(); });
        close = true;
    } else {
        failure::guard(this, [this, &close] { close = mayClose(); });
    }
    if (!close) {
        event->ignore();
        return;
    }
    event->accept();
    m_text->stopRuns();
    m_documents->cancelLoad();
    if (!m_endingWithoutQuestions)
        m_journal->discard();
    emit terminated();
}

void MainWindow::endWithoutQuestions()
{
    m_endingWithoutQuestions = true;
    m_journal->recordAndKeep();
    close();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (!isActiveWindow()) {
        m_journal->recordSoon();
        return;
    }
    // Asked once the activation is through, not in the middle of it.
    QTimer::singleShot(0, this, [this] { failure::guard(this, [this] { m_documents->offerReloadIfChangedOnDisk(); }); });
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    m_geometry->windowShown();
    if (!std::exchange(m_shownOnce, true))
        QTimer::singleShot(kOpacityRepeatMs, this, [this] { m_presentation->repeatWindowOpacity(); });
}

// --- what the window relays ---------------------------------------------------

void MainWindow::showStatus()
{
    if (m_documents->loading())
        return;   // the load's progress stands there
    // Only the caret's line and the counts the document keeps are read: no
    // copy of the text, whatever its size.
    const EditSurface::CaretLine caret = m_memo->caretLineForStatus();
    m_bar->showStatus(statusline::compose(m_memo->characterCountWithoutBreaks(), qint64(caret.line) + 1));
}

void MainWindow::showCalendar()
{
    if (m_calendar)
        m_calendar->showOverMainWindow();
}

void MainWindow::showAbout()
{
    if (!m_about)
        return;
    // A window on top would cover the About window: off while it shows. Its
    // close puts the window on top again.
    if (m_presentation->isOnTop())
        m_presentation->setOnTop(false);
    // The slider's opacity, also while the option keeps this window opaque
    // (where the window system can show one at all).
    if (displaychoice::keepsOnTopAndOpacity(QGuiApplication::platformName()))
        m_about->setWindowOpacity(m_presentation->opacityPosition() / 255.0);
    const QPalette memo = m_memoView->palette();
    m_about->setTextColors(memo.color(QPalette::Base), memo.color(QPalette::Text));
    modal::exec(*m_about);
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (droppedfiles::localFiles(event->mimeData()))
        event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent *event)
{
    if (droppedfiles::localFiles(event->mimeData()))
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const std::optional<QStringList> files = droppedfiles::localFiles(event->mimeData());
    if (!files)
        return;
    event->acceptProposedAction();
    // The drag's source waits until this event returns; the files are taken
    // up once it has, so a question about unsaved text does not hold it.
    QTimer::singleShot(0, this, [this, paths = *files] {
        failure::guard(this, [this, &paths] { m_documents->openDroppedFiles(paths); });
    });
}
