#include "settings/MemoLook.h"

#include "settings/ColorText.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <array>

namespace memolook {
namespace {

struct PaletteColor {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

using G = QPalette::ColorGroup;
using R = QPalette::ColorRole;

// Desktop colours by number, as the palette knows the screen elements.
constexpr std::array<PaletteColor, 31> kDesktopColors{{
    {G::Active, R::Button},              // 0 scroll bar
    {G::Active, R::Dark},                // 1 desktop background
    {G::Active, R::Highlight},           // 2 active caption
    {G::Inactive, R::Highlight},         // 3 inactive caption
    {G::Active, R::Window},              // 4 menu
    {G::Active, R::Base},                // 5 window
    {G::Active, R::Shadow},              // 6 window frame
    {G::Active, R::WindowText},          // 7 menu text
    {G::Active, R::Text},                // 8 window text
    {G::Active, R::HighlightedText},     // 9 caption text
    {G::Active, R::Window},              // 10 active border
    {G::Inactive, R::Window},            // 11 inactive border
    {G::Active, R::Dark},                // 12 application workspace
    {G::Active, R::Highlight},           // 13 highlight
    {G::Active, R::HighlightedText},     // 14 highlighted text
    {G::Active, R::Button},              // 15 button face
    {G::Active, R::Dark},                // 16 button shadow
    {G::Disabled, R::Text},              // 17 grey text
    {G::Active, R::ButtonText},          // 18 button text
    {G::Inactive, R::HighlightedText},   // 19 inactive caption text
    {G::Active, R::Light},               // 20 button highlight
    {G::Active, R::Shadow},              // 21 3-D dark shadow
    {G::Active, R::Midlight},            // 22 3-D light
    {G::Active, R::ToolTipText},         // 23 tooltip text
    {G::Active, R::ToolTipBase},         // 24 tooltip background
    {G::Active, R::NoRole},              // 25 (none)
    {G::Active, R::Link},                // 26 hot-tracked item
    {G::Active, R::Highlight},           // 27 active caption gradient
    {G::Inactive, R::Highlight},         // 28 inactive caption gradient
    {G::Active, R::Highlight},           // 29 menu highlight
    {G::Active, R::Window},              // 30 menu bar
}};

void setPaletteRole(QWidget *widget, QPalette::ColorRole role, const QColor &color)
{
    QPalette palette = widget->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, role, color);
    widget->setPalette(palette);
}

}   // namespace

QColor resolve(quint32 value, const QPalette &palette)
{
    using namespace colortext;
    if (!isSystemColor(value))
        return QColor(red(value), green(value), blue(value));
    const std::size_t index = std::size_t(systemColorIndex(value));
    // A number the desktop does not know is drawn black.
    if (index >= kDesktopColors.size() || kDesktopColors[index].role == QPalette::NoRole)
        return QColor(Qt::black);
    return palette.color(kDesktopColors[index].group, kDesktopColors[index].role);
}

QColor resolve(quint32 value)
{
    return resolve(value, QApplication::palette());
}

quint32 fromColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return colortext::fromRgb(rgb.red(), rgb.green(), rgb.blue());
}

}   // namespace memolook

QString MemoLook::fontName() const
{
    return m_memo.font().family();
}

int MemoLook::fontStyle() const
{
    const QFont font = m_memo.font();
    return (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) | (font.strikeOut() ? 8 : 0);
}

void MemoLook::setColor(quint32 value)
{
    m_color = value;
    memolook::setPaletteRole(&m_memo, QPalette::Base, memolook::resolve(value));
}

void MemoLook::setFontColor(quint32 value)
{
    m_fontColor = value;
    memolook::setPaletteRole(&m_memo, QPalette::Text, memolook::resolve(value));
}

void MemoLook::setFontName(const QString &name)
{
    QFont font = m_memo.font();
    font.setFamily(name);
    m_memo.setFont(font);
}

void MemoLook::setFontStyle(int bits)
{
    QFont font = m_memo.font();
    font.setBold(bits & 1);
    font.setItalic(bits & 2);
    font.setUnderline(bits & 4);
    font.setStrikeOut(bits & 8);
    m_memo.setFont(font);
}

void MemoLook::setFontWeight(QFont::Weight weight)
{
    QFont font = m_memo.font();
    font.setWeight(weight);
    m_memo.setFont(font);
}

void MemoLook::setFontPitch(int pitch)
{
    m_fontPitch = pitch;
    QFont font = m_memo.font();
    font.setFixedPitch(pitch == 2);
    m_memo.setFont(font);
}

void MemoLook::setFontSize(qint32 points)
{
    m_fontSize = points;
    QFont font = m_memo.font();
    font.setPointSize(std::max(1, points));
    m_memo.setFont(font);
}
