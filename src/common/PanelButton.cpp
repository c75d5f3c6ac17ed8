#include "common/PanelButton.h"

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

} // namespace

PanelButton::PanelButton(const QString &caption, QWidget *parent) : QFrame(parent), m_caption(caption)
{
    // Tab reaches it after the Google button; Space or Enter clicks it.
    setFocusPolicy(Qt::TabFocus);
}

void PanelButton::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
}

void PanelButton::setInnerBevel(Bevel bevel)
{
    m_bevel = bevel;
    update();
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
    if (m_bevel == Bevel::Lowered || m_pressed)
        textRect.translate(1, 1);
    p.drawText(textRect, Qt::AlignCenter, m_caption);
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(4, 4, -4, -4);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}

void PanelButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
    }
}

void PanelButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    update();
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

void PanelButton::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit clicked();
        break;
    default:
        QFrame::keyPressEvent(event);
    }
}
