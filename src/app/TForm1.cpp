/*
 * Builds the main window: it creates the memo and the bottom bar's controls, builds both menus,
 * and connects every control signal to a handler that runs through the failure boundary. Closing
 * writes the settings, asks about unsaved text, and emits terminated only when the close goes
 * through. The outer geometry is applied when it is set and again on the first show, then
 * rechecked on a timer until the window manager's frame is known. Stay-on-top is switched on the
 * live native window without re-creating it.
 */
#include "app/TForm1.h"

#include "app/BottomBar.h"
#include "app/MenuTable.h"
#include "about/TForm2.h"
#include "app/ShortcutGuard.h"
#include "app/Texts.h"
#include "calendar/TfmCalender.h"
#include "editor/EditSurface.h"
#include "editor/MemoEdit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

constexpr int kBarHeight = 27;
constexpr int kDesignWidth = 655;
constexpr int kDesignHeight = 432;

} // namespace

TForm1::TForm1(const QStringList &arguments, QWidget *parent) : QMainWindow(parent), m_arguments(arguments)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(texts::kInitialCaption);
    setFont(QFont(texts::kWindowFontName, 8));
    setTopmost(true);
    buildControls();
    buildMenus();
    connectControls();
    // A top and left of 0 means centred: the design size is centred in the work area.
    setOuterGeometry(0, 0, kDesignHeight, kDesignWidth);
    // Runs after the controls and menus exist, because the settings and the command-line file act
    // on them.
    run([this] { FormCreate(); });
}

TForm1::~TForm1()
{
    run([this] { FormDestroy(); });
}

void TForm1::setCompanions(TForm2 *about, TfmCalender *calendar)
{
    m_about = about;
    m_calendar = calendar;
}

QAction *TForm1::action(const QString &name) const
{
    const auto it = m_actions.find(name);
    // Gives nullptr for a name no menu item has.
    return it == m_actions.end() ? nullptr : it->second;
}

void TForm1::buildControls()
{
    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Memo1 = new MemoEdit(central);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFont(QFont(texts::kMemoFontName, 12));
    // The memo's editing logic sits in this wrapper; the handlers reach it through memo().
    m_memo = new EditSurface(Memo1, this);
    m_memo->setWordWrap(true);
    column->addWidget(Memo1, 1);

    Panel1 = new BottomBar(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(kBarHeight);
    column->addWidget(Panel1);

    // The bar's controls sit side by side, each starting where the last ends: 1+72=73, 73+41=114,
    // 114+82=196, 196+173=369.
    HyojiKirikaeBtn = new PanelButton(texts::kFrontButtonDesign, Panel1);
    HyojiKirikaeBtn->setObjectName(QStringLiteral("HyojiKirikaeBtn"));
    HyojiKirikaeBtn->setGeometry(1, 1, 72, 25);
    HyojiKirikaeBtn->setToolTip(texts::kFrontButtonHint);

    HantomeiBtn = new PanelButton(texts::kOpaqueCaption, Panel1);
    HantomeiBtn->setObjectName(QStringLiteral("HantomeiBtn"));
    HantomeiBtn->setGeometry(73, 1, 41, 25);
    HantomeiBtn->setToolTip(texts::kTranslucentButtonHint);

    TrackBar1 = new QSlider(Qt::Horizontal, Panel1);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setGeometry(114, 1, 82, 25);
    // The slider starts at the top of its 55 to 255 range.
    TrackBar1->setRange(55, 255);
    TrackBar1->setValue(255);
    TrackBar1->setToolTip(texts::kSliderHint);
    // Click focus keeps the slider and the field out of tab navigation, which the tab order below
    // covers only for the memo and the three buttons.
    TrackBar1->setFocusPolicy(Qt::ClickFocus);

    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(196, 3, 173, 21);
    Edit1->setToolTip(texts::kFieldHint);
    Edit1->setFocusPolicy(Qt::ClickFocus);
    // Files dragged onto the field are the window's to open, as anywhere else.
    Edit1->setAcceptDrops(false);

    GKensakuBtn = new QPushButton(texts::kGoogleButton, Panel1);
    GKensakuBtn->setObjectName(QStringLiteral("GKensakuBtn"));
    GKensakuBtn->setGeometry(369, 2, 49, 23);
    GKensakuBtn->setFocusPolicy(Qt::StrongFocus);

    lblGenzaiGyo = new QLabel(texts::kStatusDesign, Panel1);
    lblGenzaiGyo->setObjectName(QStringLiteral("lblGenzaiGyo"));
    lblGenzaiGyo->setFont(QFont(texts::kWindowFontName, 9));
    lblGenzaiGyo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Panel1->setRightLabel(lblGenzaiGyo);

    setCentralWidget(central);
    setTabOrder(Memo1, GKensakuBtn);
    setTabOrder(GKensakuBtn, HyojiKirikaeBtn);
    setTabOrder(HyojiKirikaeBtn, HantomeiBtn);
    Memo1->setFocus();
}

void TForm1::buildMenus()
{
    menuBar()->setFont(QApplication::font());
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    menus::build(this, menuBar(), PopupMenu1, m_actions);

    QList<QKeySequence> shortcuts;
    // Every item with a non-empty shortcut is gathered, so the guard hands those keys to the menus
    // whether focus is in the memo or in the field.
    for (const auto &[name, a] : m_actions) {
        if (!a->shortcut().isEmpty())
            shortcuts.append(a->shortcut());
    }
    auto *guard = new ShortcutGuard(shortcuts, this);
    Memo1->installEventFilter(guard);
    Edit1->installEventFilter(guard);
}

void TForm1::connectControls()
{
    // Wraps a member handler in a slot that calls it through run, so every connected handler
    // passes the failure boundary.
    const auto handler = [this](void (TForm1::*h)()) {
        return [this, h] { run([this, h] { (this->*h)(); }); };
    };
    connect(m_memo, &EditSurface::changed, this, handler(&TForm1::Memo1Change));
    // Once the display lines above the caret are counted, the figure is made exact.
    connect(m_memo, &EditSurface::settled, this, handler(&TForm1::Memo1Change));
    connect(Memo1, &MemoEdit::mouseMoved, this, handler(&TForm1::Memo1MouseMove));
    connect(Memo1, &MemoEdit::keyReleased, this, handler(&TForm1::Memo1KeyUp));
    connect(Memo1, &MemoEdit::mouseReleased, this, handler(&TForm1::Memo1MouseUp));
    // The memo signals where the menu should open; the popup goes exactly there.
    connect(Memo1, &MemoEdit::contextMenuWanted, this, [this](const QPoint &at) { PopupMenu1->popup(at); });
    connect(HyojiKirikaeBtn, &PanelButton::clicked, this, handler(&TForm1::HyojiKirikaeBtnClick));
    connect(HantomeiBtn, &PanelButton::clicked, this, handler(&TForm1::HantomeiBtnClick));
    connect(TrackBar1, &QSlider::valueChanged, this, handler(&TForm1::TrackBar1Change));
    connect(GKensakuBtn, &QPushButton::clicked, this, handler(&TForm1::GKensakuBtnClick));
    Edit1->installEventFilter(this);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // Key presses in the field are passed to Edit1KeyDown without being consumed, so the field
    // still receives them.
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        run([this, key] { Edit1KeyDown(key->key(), key->modifiers()); });
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- start and close --------------------------------------------------------

void TForm1::FormCreate()
{
    // Drops are accepted from creation until FormDestroy turns them off.
    setAcceptDrops(true);
    readSettingsFile();
    loadCommandLineFile();
}

void TForm1::FormClose(CloseAction &action)
{
    writeSettingsFile();
    // Settings are written on every close attempt; the question about unsaved text is asked only
    // when the memo is modified.
    if (m_memo->modified())
        confirmClose(action);
}

void TForm1::FormDestroy()
{
    setAcceptDrops(false);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // The close goes on unless FormClose sets None or the handler fails, which makes run return
    // false.
    CloseAction action = CloseAction::Hide;
    if (!run([this, &action] { FormClose(action); }) || action == CloseAction::None) {
        event->ignore();
        return;
    }
    event->accept();
    emit terminated();
}

// --- geometry ---------------------------------------------------------------

void TForm1::setOuterGeometry(int top, int left, int height, int width)
{
    // Positions stay within the window system's 16-bit coordinates, so a
    // stored value far off every screen does not wrap around.
    const auto coordinate = [](int v) { return std::clamp(v, -32768, 32767); };
    // Width and height are kept at 1 or more; a stored top of -40000 becomes -32768.
    m_outer = {coordinate(top), coordinate(left), std::max(1, height), std::max(1, width)};
    // Marks the geometry for one more application on the first show, when the frame is known.
    m_outerPending = true;
    applyOuterGeometry();
}

void TForm1::applyOuterGeometry()
{
    // Qt sizes the client area; the frame the window manager adds is only
    // known once the window is shown, so this runs again then. Like a
    // window's largest tracking size, the size stops at the desktop's size
    // and the frame: an enormous stored size asks for no enormous buffer.
    const QSize frame = frameGeometry().size() - geometry().size();
    QSize most(32767, 32767);
    if (const QScreen *s = screen())
        most = most.boundedTo(s->virtualSize() + frame);
    // For example, a stored width of 5000 on a 3840-wide desktop with a 10-pixel frame is capped
    // at 3850, which leaves a 3840 client.
    const int width = std::min(m_outer.width, most.width());
    const int height = std::min(m_outer.height, most.height());
    resize(std::max(1, width - frame.width()), std::max(1, height - frame.height()));
    // Any non-zero top or left is used as given; centring happens only at 0,0.
    if (m_outer.top != 0 || m_outer.left != 0) {
        move(m_outer.left, m_outer.top);
        return;
    }
    const QScreen *s = screen();
    if (!s)
        return;
    const QRect work = s->availableGeometry();
    const QRect desktop = s->virtualGeometry();
    // On a 1920×1040 work area at 0,0 a 655×432 window lands at (632, 304); a window wider than
    // the work area would get a negative x, which is then held at the desktop's left edge.
    const int x = std::max(desktop.left(), work.left() + (work.width() - width) / 2);
    const int y = std::max(desktop.top(), work.top() + (work.height() - height) / 2);
    move(x, y);
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first show after setOuterGeometry reapplies the geometry; later shows keep the
    // window where it is.
    if (!m_outerPending)
        return;
    m_outerPending = false;
    applyOuterGeometry();
    m_frameUsed = frameGeometry().size() - geometry().size();
    watchFrame(0);
}

void TForm1::watchFrame(int tick)
{
    // The window manager frames and places the window some time after it is
    // shown, and later still on a busy desktop: the outer geometry is applied
    // again shortly after, and once more when the frame becomes known, so
    // the frame is not added to the size.
    QTimer::singleShot(50, this, [this, tick] {
        const QSize frame = frameGeometry().size() - geometry().size();
        if (tick == 0 || frame != m_frameUsed) {
            m_frameUsed = frame;
            applyOuterGeometry();
        }
        if (frame.isNull() && tick < 100)
            watchFrame(tick + 1);
    });
}

void TForm1::setTopmost(bool on)
{
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    // A native window exists once the window has been shown or created.
    if (QWindow *native = windowHandle()) {
        // QWidget::setWindowFlags would hide and re-create a shown window.
        overrideWindowFlags(flags);
        native->setFlags(flags);
    } else {
        // Before a native window exists this only records the flags, so the constructor's call
        // costs no re-creation.
        setWindowFlags(flags);
    }
}

bool TForm1::isTopmost() const
{
    // overrideWindowFlags keeps the widget's own flags in step with the native window's, so this
    // holds on either path.
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}
