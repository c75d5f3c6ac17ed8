#include "app/BottomBar.h"

#include "common/AppTexts.h"
#include "common/PanelButton.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

namespace {

constexpr int kHeight = 27;

} // namespace

BottomBar::BottomBar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("bottomBar"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setFixedHeight(kHeight);

    m_onTopButton = new PanelButton(texts::kFrontButtonDesign, this);
    m_onTopButton->setObjectName(QStringLiteral("onTopButton"));
    m_onTopButton->setGeometry(1, 1, 72, 25);
    m_onTopButton->setToolTip(texts::kFrontButtonHint);

    m_translucencyButton = new PanelButton(texts::kOpaqueCaption, this);
    m_translucencyButton->setObjectName(QStringLiteral("translucencyButton"));
    m_translucencyButton->setGeometry(73, 1, 41, 25);
    m_translucencyButton->setToolTip(texts::kTranslucentButtonHint);

    m_opacitySlider = new QSlider(Qt::Horizontal, this);
    m_opacitySlider->setObjectName(QStringLiteral("opacitySlider"));
    m_opacitySlider->setGeometry(114, 1, 82, 25);
    m_opacitySlider->setRange(55, 255);
    m_opacitySlider->setValue(255);
    m_opacitySlider->setToolTip(texts::kSliderHint);
    m_opacitySlider->setFocusPolicy(Qt::ClickFocus);

    m_noteField = new QLineEdit(this);
    m_noteField->setObjectName(QStringLiteral("noteField"));
    m_noteField->setGeometry(196, 3, 173, 21);
    m_noteField->setToolTip(texts::kFieldHint);
    m_noteField->setFocusPolicy(Qt::ClickFocus);
    // Files dragged onto the field are the window's to open, as anywhere else.
    m_noteField->setAcceptDrops(false);

    m_googleButton = new QPushButton(texts::kGoogleButton, this);
    m_googleButton->setObjectName(QStringLiteral("googleButton"));
    m_googleButton->setGeometry(369, 2, 49, 23);
    m_googleButton->setFocusPolicy(Qt::StrongFocus);

    m_statusLabel = new QLabel(texts::kStatusDesign, this);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_statusLabel->setFont(QFont(texts::kWindowFontName, 9));
    m_statusLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    placeStatusLabel();
}

void BottomBar::showStatus(const QString &text)
{
    m_statusLabel->setText(text);
    placeStatusLabel();
}

void BottomBar::placeStatusLabel()
{
    const int width = m_statusLabel->sizeHint().width();
    m_statusLabel->setGeometry(this->width() - 1 - width, 1, width, height() - 2);
}

void BottomBar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    placeStatusLabel();
}

bool BottomBar::event(QEvent *event)
{
    // A child's size hint changed: the label's width follows its text.
    if (event->type() == QEvent::LayoutRequest && m_statusLabel)
        placeStatusLabel();
    return QFrame::event(event);
}
