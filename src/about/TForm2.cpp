/*
 * Builds the same fixed-size About dialog as a TForm2 tied to the TForm1 main window: a panel with
 * the version label and picture, the read-only About text and a close button, all at absolute
 * positions. The version label's hover, leave and left-click events reach the dialog's event
 * filter, which hands them to the Label2 handlers. The close button, the window's close and done()
 * each run FormClose, which uses the stored main window pointer to put that window on top again
 * when its mnuFront action is unchecked.
 */
#include "about/TForm2.h"

#include "about/AboutText.h"
#include "app/TForm1.h"
#include "app/Texts.h"

#include <QAction>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace abouttext;

namespace {

// The close button's font name names no installed font: the font mapper
// substitutes a Japanese gothic, or any sans.
const QString kButtonFontName = QStringLiteral("AboutForm");

// Pixel sizing keeps the design's pixel heights; the sans-serif hint lets the matcher substitute a
// sans family for a missing one.
QFont pixelFont(const QString &family, int pixels)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace

// The main window pointer is kept for FormClose, which does nothing when it is null.
TForm2::TForm2(TForm1 *mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                              | Qt::WindowCloseButtonHint),
      m_main(mainWindow)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(kCaption);
    setFont(QFont(texts::kWindowFontName, 8));
    // The children have fixed geometries and no layout: the close button at 312,342 with size
    // 48×26 reaches exactly 360,368, inside 364×368.
    setFixedSize(364, 368);
    setBackgroundRole(QPalette::Button);   // clBtnFace
    setAutoFillBackground(true);
    // Gives the placeholder family its fallback list, tried in order.
    QFont::insertSubstitutions(kButtonFontName, {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP"),
                                                 QStringLiteral("VL PGothic"), QStringLiteral("DejaVu Sans")});

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Panel1->setGeometry(8, 8, 352, 79);

    Label2 = new QLabel(kVersionLabel, Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(48, 21, 224, 25);
    Label2->setFont(pixelFont(texts::kWindowFontName, 21));
    Label2->setCursor(Qt::PointingHandCursor);
    Label2->setToolTip(kVersionHint);
    // Mouse tracking is needed for MouseMove to arrive without a button held, so that the hover
    // colour appears.
    Label2->setMouseTracking(true);
    // The window's clBtnFace background would give it the button text colour.
    Label2->setForegroundRole(QPalette::WindowText);
    Label2->setAutoFillBackground(false);
    // The dialog's eventFilter sees the label's events before the label does.
    Label2->installEventFilter(this);
    setLabelColor(palette().color(QPalette::Link));   // clHotLight until the mouse first passes

    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(285, 6, 51, 62);
    Image1->setScaledContents(true);
    // The pixmap is stretched to 51×62 whatever its own size.
    Image1->setPixmap(QPixmap(QStringLiteral(":/icons/velkan2018-144.png")));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 93, 352, 243);
    Memo1->setReadOnly(true);
    // The bar is always shown so that the wrap width stays fixed as the text grows.
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setPlainText(aboutText());
    setMemoColors(palette().color(QPalette::Text), Qt::white);   // clWindowText on clWhite at design

    Button1 = new QPushButton(kCloseButton, this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(312, 342, 48, 26);
    Button1->setFont(pixelFont(kButtonFontName, 11));
    // Enter does not press this button by default.
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TForm2::setMemoColors(const QColor &background, const QColor &text)
{
    QPalette p = Memo1->palette();
    // All three colour groups get the same colours, so focus or enabled state does not change the
    // text's look.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, background);
        p.setColor(group, QPalette::Text, text);
    }
    Memo1->setPalette(p);
}

void TForm2::setLabelColor(const QColor &color)
{
    QPalette p = Label2->palette();
    p.setColor(QPalette::WindowText, color);
    Label2->setPalette(p);
}

// --- closing ----------------------------------------------------------------

void TForm2::Button1Click()
{
    FormClose();
    close();
}

void TForm2::FormClose()
{
    if (!m_main)
        return;
    // setFrontState(true) is called only while the mnuFront action is unchecked.
    if (!m_main->action(QStringLiteral("mnuFront"))->isChecked())
        m_main->setFrontState(true);
}

void TForm2::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TForm2::closeEvent(QCloseEvent *event)
{
    FormClose();
    QDialog::closeEvent(event);
}

// --- the version label ------------------------------------------------------

void TForm2::Label2Click()
{
    // Only a web page: the build's address is used when it is http or https.
    const QUrl url = makerUrl();
    // makerUrl() is empty unless the address is http or https, so nothing else is opened.
    if (!url.isEmpty())
        QDesktopServices::openUrl(url);
}

void TForm2::Label2MouseMove()
{
    setLabelColor(Qt::red);
}

void TForm2::Label2MouseLeave()
{
    setLabelColor(palette().color(QPalette::Highlight));
}

bool TForm2::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Label2) {
        switch (event->type()) {
        case QEvent::MouseMove:
            Label2MouseMove();
            break;
        case QEvent::Leave:
            Label2MouseLeave();
            break;
        case QEvent::MouseButtonRelease: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // The release must be the left button and fall inside the label, in its own
            // coordinates, so pressing and then dragging off the label cancels the click.
            if (mouse->button() == Qt::LeftButton && Label2->rect().contains(mouse->position().toPoint()))
                Label2Click();
            break;
        }
        default:
            break;
        }
    }
    // The event is always passed on, so the label still gets it.
    return QDialog::eventFilter(watched, event);
}
