#include "common/PanelButton.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace {

// Windows-style bevel: light on the top and left edges, dark on the others;
// swapped for a lowered one.
void drawBevel(QPainter &p, QRect r, const QPalette &pal, bool raised, int width)
{
    const QColor light = pal.color(QPalette::Light);
    const QColor dark = pal.color(QPalette::Dark);
    for (int i = 0; i < width; ++i) {
        p.setPen(raised ? light : dark);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(raised ? dark : light);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        r.adjust(1, 1, -1, -1);
    }
}

// The inner bevel, two rings deep like a 3-D control's edge: raised has a
// face lighter than the bar and a deep shadow under it; lowered is sunk,
// with a darker face and the shadow on top, so the three states differ at
// a glance even where the palette's light colour is close to the face.
void drawInnerBevel(QPainter &p, QRect r, const QPalette &pal, bool raised)
{
    const QColor face = pal.color(QPalette::Button);
    p.fillRect(r, raised ? face.lighter(108) : face.darker(118));
    const QColor outerTopLeft = raised ? pal.color(QPalette::Light) : pal.color(QPalette::Dark);
    const QColor outerBottomRight = raised ? pal.color(QPalette::Shadow) : pal.color(QPalette::Light);
    const QColor innerTopLeft = raised ? pal.color(QPalette::Midlight) : pal.color(QPalette::Shadow);
    const QColor innerBottomRight = raised ? pal.color(QPalette::Dark) : pal.color(QPalette::Midlight);
    const auto ring = [&p](const QRect &q, const QColor &topLeft, const QColor &bottomRight) {
        p.setPen(topLeft);
        p.drawLine(q.topLeft(), q.topRight());
        p.drawLine(q.topLeft(), q.bottomLeft());
        p.setPen(bottomRight);
        p.drawLine(q.bottomLeft(), q.bottomRight());
        p.drawLine(q.topRight(), q.bottomRight());
    };
    ring(r, outerTopLeft, outerBottomRight);
    ring(r.adjusted(1, 1, -1, -1), innerTopLeft, innerBottomRight);
}

// What a screen reader finds of a panel button: a button named by its
// caption, described by its hint, with its check state, whose press (and
// toggle) does what a click does. Qt's own interface for buttons offers a
// checkable button's toggle alone, which would flip the state without the
// click's command.
class PanelButtonAccessible : public QAccessibleWidget {
public:
    explicit PanelButtonAccessible(PanelButton *button) : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && button()->accessibleName().isEmpty())
            return button()->caption().trimmed();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        s.pressed = button()->isDown();
        return s;
    }
    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (button()->isEnabled())
            names = QStringList{pressAction(), toggleAction()} + names;
        return names;
    }
    void doAction(const QString &name) override
    {
        if (name == pressAction() || name == toggleAction()) {
            if (button()->isEnabled())
                button()->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    PanelButton *button() const { return static_cast<PanelButton *>(widget()); }
};

QAccessibleInterface *panelButtonAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("PanelButton") && object && object->isWidgetType())
        return new PanelButtonAccessible(static_cast<PanelButton *>(object));
    return nullptr;
}

}   // namespace

PanelButton::PanelButton(const QString &caption, QWidget *parent) : QAbstractButton(parent)
{
    static const bool registered = [] {
        QAccessible::installFactory(panelButtonAccessible);
        return true;
    }();
    Q_UNUSED(registered);
    setText(caption);
    setCheckable(true);
    // Tab reaches it after the Google button; Space or Enter clicks it.
    setFocusPolicy(Qt::TabFocus);
}

void PanelButton::setCaption(const QString &caption)
{
    setText(caption);
}

void PanelButton::setInnerBevel(Bevel bevel)
{
    m_bevel = bevel;
    update();
}

QSize PanelButton::sizeHint() const
{
    // The bar gives each panel button its size; this is what it would take
    // on its own.
    const QSize text = fontMetrics().size(Qt::TextSingleLine, caption());
    return {text.width() + 12, text.height() + 8};
}

void PanelButton::nextCheckState()
{
    // The owner sets the state once it has acted on the click.
}

void PanelButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPalette &pal = palette();
    const QRect r = rect().adjusted(0, 0, -1, -1);
    drawBevel(p, r, pal, true, 1);
    if (m_bevel != Bevel::None)
        drawInnerBevel(p, r.adjusted(2, 2, -2, -2), pal, m_bevel == Bevel::Raised);
    p.setPen(pal.color(QPalette::ButtonText));
    QRect textRect = rect();
    if (m_bevel == Bevel::Lowered || isDown())
        textRect.translate(1, 1);
    p.drawText(textRect, Qt::AlignCenter, caption());
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(4, 4, -4, -4);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}

void PanelButton::keyPressEvent(QKeyEvent *event)
{
    // Enter clicks it too, as Space does for any button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
