/*
 * Builds the fixed-size About dialog from absolutely placed children: a boxed panel holding the
 * version label and the picture, the read-only About text under it and a close button at the
 * bottom right. The dialog watches the version label's mouse events through its own event filter:
 * the label turns red while the mouse moves over it, and a left-button release inside it opens the
 * maker's page. The close button, the window's close and done() (Escape included) each emit
 * closing() before Qt ends the showing. When a main window is given, a WindowPlace object takes
 * over placing the dialog.
 */
#include "about/AboutWindow.h"

#include "about/AboutText.h"
#include "common/AppTexts.h"
#include "common/ScreenPlacement.h"
#include "common/WindowPlace.h"

#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

using namespace abouttext;

namespace {

// The close button's font name names no installed font: the font mapper
// substitutes a Japanese gothic, or any sans.
const QString kButtonFontName = QStringLiteral("AboutForm");

// Sizes the font in pixels, not points, so the text keeps the design's pixel height; the
// sans-serif hint lets the font matcher fall back to a sans family when the family is not
// installed.
QFont pixelFont(const QString &family, int pixels)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

}   // namespace

AboutWindow::AboutWindow(QWidget *mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                              | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("aboutWindow"));
    setWindowTitle(kCaption);
    setFont(QFont(texts::kWindowFontName, 8));
    // No layout manages the children, so this size must hold their fixed geometries: the close
    // button at 312,342 with size 48×26 ends exactly at 360,368, inside 364×368.
    setFixedSize(364, 368);
    setBackgroundRole(QPalette::Button);   // clBtnFace
    setAutoFillBackground(true);
    // Registers the fallback families for the placeholder name; they are tried in the order given.
    QFont::insertSubstitutions(kButtonFontName, {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP"),
                                                 QStringLiteral("VL PGothic"), QStringLiteral("DejaVu Sans")});

    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("panel"));
    m_panel->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_panel->setGeometry(8, 8, 352, 79);

    m_versionLabel = new QLabel(kVersionLabel, m_panel);
    m_versionLabel->setObjectName(QStringLiteral("versionLabel"));
    m_versionLabel->setGeometry(48, 21, 224, 25);
    // A 21-pixel font in a 25-pixel-high label leaves 4 pixels for ascent and descent slack.
    m_versionLabel->setFont(pixelFont(texts::kWindowFontName, 21));
    m_versionLabel->setCursor(Qt::PointingHandCursor);
    m_versionLabel->setToolTip(kVersionHint);
    // Without mouse tracking the label would get MouseMove only while a button is held, and the
    // red hover colour would not appear.
    m_versionLabel->setMouseTracking(true);
    // The window's clBtnFace background would give it the button text colour.
    m_versionLabel->setForegroundRole(QPalette::WindowText);
    m_versionLabel->setAutoFillBackground(false);
    // The dialog sees the label's events first; eventFilter below handles hover, leave and click.
    m_versionLabel->installEventFilter(this);
    setLabelColor(palette().color(QPalette::Link));   // clHotLight until the mouse first passes

    m_picture = new QLabel(m_panel);
    m_picture->setObjectName(QStringLiteral("picture"));
    m_picture->setGeometry(285, 6, 51, 62);
    m_picture->setScaledContents(true);
    // setScaledContents stretches the pixmap to the label's 51×62 box, whatever the image's own
    // size or aspect ratio.
    m_picture->setPixmap(QPixmap(QStringLiteral(":/icons/velkan2018-144.png")));

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("aboutText"));
    m_text->setGeometry(8, 93, 352, 243);
    m_text->setReadOnly(true);
    // With the bar always shown, the width that WidgetWidth wrapping uses does not change when the
    // text grows past the visible height.
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_text->setPlainText(abouttext::aboutText());
    setTextColors(palette().color(QPalette::Text), Qt::white);   // clWindowText on clWhite at design

    m_closeButton = new QPushButton(kCloseButton, this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setGeometry(312, 342, 48, 26);
    m_closeButton->setFont(pixelFont(kButtonFontName, 11));
    // Keeps the button from becoming the default button that Enter would press.
    m_closeButton->setAutoDefault(false);
    connect(m_closeButton, &QPushButton::clicked, this, [this] {
        emit closing();
        close();
    });

    // The first showing centres it over the main window, frames counted;
    // later showings keep the place where it was last (Qt's dialog would
    // centre it anew each time, with a guessed frame).
    if (mainWindow) {
        // The lambda gets the dialog's outer size and returns the place centred over the main
        // window's outer geometry, within its screen's virtual geometry, or an empty rectangle
        // when the main window has no screen.
        new WindowPlace(*this, mainWindow, [mainWindow](QSize outer) {
            const QScreen *s = mainWindow->screen();
            return placement::centredOver(WindowPlace::outerGeometry(*mainWindow), outer,
                                          s ? s->virtualGeometry() : QRect());
        });
    }
}

void AboutWindow::setTextColors(const QColor &background, const QColor &text)
{
    // Sets Base and Text in all three colour groups so the colours stay the same whether the
    // dialog is active, inactive or disabled.
    QPalette p = m_text->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, background);
        p.setColor(group, QPalette::Text, text);
    }
    m_text->setPalette(p);
}

void AboutWindow::setLabelColor(const QColor &color)
{
    QPalette p = m_versionLabel->palette();
    // Setting a role without a group sets it in every colour group.
    p.setColor(QPalette::WindowText, color);
    m_versionLabel->setPalette(p);
}

// --- closing ----------------------------------------------------------------

void AboutWindow::done(int result)
{
    emit closing();
    QDialog::done(result);
}

void AboutWindow::closeEvent(QCloseEvent *event)
{
    emit closing();
    QDialog::closeEvent(event);
}

// --- the version label ------------------------------------------------------

void AboutWindow::openMakerPage()
{
    // Only a web page: the build's address is used when it is http or https.
    const QUrl url = makerUrl();
    // makerUrl() is empty for any address that is not http or https, so only a web page can reach
    // the desktop service.
    if (!url.isEmpty())
        QDesktopServices::openUrl(url);
}

bool AboutWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_versionLabel) {
        switch (event->type()) {
        case QEvent::MouseMove:
            setLabelColor(Qt::red);
            break;
        case QEvent::Leave:
            // On leaving, the label takes the palette's Highlight colour, not the Link colour it
            // started with.
            setLabelColor(palette().color(QPalette::Highlight));
            break;
        case QEvent::MouseButtonRelease: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // A release counts as a click only with the left button and inside the label: pressing
            // on the label and releasing outside it opens nothing. The position is in the label's
            // own coordinates because the event was sent to the label.
            if (mouse->button() == Qt::LeftButton && m_versionLabel->rect().contains(mouse->position().toPoint()))
                openMakerPage();
            break;
        }
        default:
            break;
        }
    }
    // The event is always passed on and never swallowed, so the label still handles it itself.
    return QDialog::eventFilter(watched, event);
}
