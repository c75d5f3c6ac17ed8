#include "app/BottomBar.h"

#include "common/AppTexts.h"
#include "common/PanelButton.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

namespace {

constexpr int kHeight = 27;

// Lays the bar out as its design has it: the controls side by side from the
// left at their own sizes, each centred in the bar's height, and the last
// item (the status label) against the right edge, as wide as its size hint.
// A window narrower than the bar lets the label lie over the controls
// rather than push it out of sight, and the bar asks for no width of its own.
class BarLayout : public QLayout {
public:
    explicit BarLayout(QWidget *parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
    ~BarLayout() override
    {
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem *item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override
    {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    QSize sizeHint() const override
    {
        int width = 0;
        for (const QLayoutItem *item : m_items)
            width += item->sizeHint().width();
        const QMargins m = contentsMargins();
        return {width + m.left() + m.right(), kHeight};
    }
    QSize minimumSize() const override { return {0, kHeight}; }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        const QRect inside = rect.marginsRemoved(contentsMargins());
        const auto centred = [&inside](int x, QSize size) {
            return QRect(x, inside.top() + (inside.height() - size.height()) / 2, size.width(), size.height());
        };
        int x = inside.left();
        for (qsizetype i = 0; i + 1 < m_items.size(); ++i) {
            const QSize size = m_items[i]->sizeHint();
            m_items[i]->setGeometry(centred(x, size));
            x += size.width();
        }
        if (!m_items.isEmpty()) {
            const QSize size = m_items.last()->sizeHint();
            m_items.last()->setGeometry(centred(inside.right() + 1 - size.width(), size));
        }
    }

private:
    QList<QLayoutItem *> m_items;
};

}   // namespace

BottomBar::BottomBar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("bottomBar"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setFixedHeight(kHeight);

    m_onTopButton = new PanelButton(texts::kFrontButtonDesign, this);
    m_onTopButton->setObjectName(QStringLiteral("onTopButton"));
    m_onTopButton->setToolTip(texts::kFrontButtonHint);

    m_translucencyButton = new PanelButton(texts::kOpaqueCaption, this);
    m_translucencyButton->setObjectName(QStringLiteral("translucencyButton"));
    m_translucencyButton->setToolTip(texts::kTranslucentButtonHint);

    m_opacitySlider = new QSlider(Qt::Horizontal, this);
    m_opacitySlider->setObjectName(QStringLiteral("opacitySlider"));
    m_opacitySlider->setRange(55, 255);
    m_opacitySlider->setValue(255);
    // The tooltip shows the opacity once it is moved; the hint stays its name.
    m_opacitySlider->setToolTip(texts::kSliderHint);
    m_opacitySlider->setAccessibleName(texts::kSliderHint);
    m_opacitySlider->setFocusPolicy(Qt::ClickFocus);

    m_noteField = new QLineEdit(this);
    m_noteField->setObjectName(QStringLiteral("noteField"));
    m_noteField->setToolTip(texts::kFieldHint);
    m_noteField->setAccessibleName(texts::kFieldHint);
    m_noteField->setFocusPolicy(Qt::ClickFocus);
    // Files dragged onto the field are the window's to open, as anywhere else.
    m_noteField->setAcceptDrops(false);

    m_googleButton = new QPushButton(texts::kGoogleButton, this);
    m_googleButton->setObjectName(QStringLiteral("googleButton"));
    m_googleButton->setFocusPolicy(Qt::StrongFocus);

    m_statusLabel = new QLabel(texts::kStatusDesign, this);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_statusLabel->setFont(QFont(texts::kWindowFontName, 9));
    m_statusLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto *layout = new BarLayout(this);
    const auto place = [layout](QWidget *control, QSize size) {
        control->setFixedSize(size);
        layout->addWidget(control);
    };
    place(m_onTopButton, {72, 25});
    place(m_translucencyButton, {41, 25});
    place(m_opacitySlider, {82, 25});
    place(m_noteField, {173, 21});
    place(m_googleButton, {49, 23});
    m_statusLabel->setFixedHeight(kHeight - 2);
    layout->addWidget(m_statusLabel);
}

void BottomBar::showStatus(const QString &text)
{
    m_statusLabel->setText(text);
}
