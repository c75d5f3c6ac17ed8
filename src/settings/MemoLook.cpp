#include "settings/MemoLook.h"

#include "app/TForm1.h"
#include "editor/MemoEdit.h"
#include "settings/ColorText.h"

#include <QApplication>
#include <QPalette>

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
    {G::Active, R::Button},               // 0 scroll bar
    {G::Active, R::Dark},                 // 1 desktop background
    {G::Active, R::Highlight},            // 2 active caption
    {G::Inactive, R::Highlight},          // 3 inactive caption
    {G::Active, R::Window},               // 4 menu
    {G::Active, R::Base},                 // 5 window
    {G::Active, R::Shadow},               // 6 window frame
    {G::Active, R::WindowText},           // 7 menu text
    {G::Active, R::Text},                 // 8 window text
    {G::Active, R::HighlightedText},      // 9 caption text
    {G::Active, R::Window},               // 10 active border
    {G::Inactive, R::Window},             // 11 inactive border
    {G::Active, R::Dark},                 // 12 application workspace
    {G::Active, R::Highlight},            // 13 highlight
    {G::Active, R::HighlightedText},      // 14 highlighted text
    {G::Active, R::Button},               // 15 button face
    {G::Active, R::Dark},                 // 16 button shadow
    {G::Disabled, R::Text},               // 17 grey text
    {G::Active, R::ButtonText},           // 18 button text
    {G::Inactive, R::HighlightedText},    // 19 inactive caption text
    {G::Active, R::Light},                // 20 button highlight
    {G::Active, R::Shadow},               // 21 3-D dark shadow
    {G::Active, R::Midlight},             // 22 3-D light
    {G::Active, R::ToolTipText},          // 23 tooltip text
    {G::Active, R::ToolTipBase},          // 24 tooltip background
    {G::Active, R::NoRole},               // 25 (none)
    {G::Active, R::Link},                 // 26 hot-tracked item
    {G::Active, R::Highlight},            // 27 active caption gradient
    {G::Inactive, R::Highlight},          // 28 inactive caption gradient
    {G::Active, R::Highlight},            // 29 menu highlight
    {G::Active, R::Window},               // 30 menu bar
}};

void setPaletteRole(QWidget *widget, QPalette::ColorRole role, const QColor &color)
{
    QPalette palette = widget->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, role, color);
    widget->setPalette(palette);
}

} // namespace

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

void setColor(TForm1 &form, quint32 value)
{
    form.memoLook.color = value;
    setPaletteRole(form.Memo1, QPalette::Base, resolve(value));
}

void setFontColor(TForm1 &form, quint32 value)
{
    form.memoLook.fontColor = value;
    setPaletteRole(form.Memo1, QPalette::Text, resolve(value));
}

void setFontName(TForm1 &form, const QString &name)
{
    QFont font = form.Memo1->font();
    font.setFamily(name);
    form.Memo1->setFont(font);
}

int fontStyle(const TForm1 &form)
{
    const QFont font = form.Memo1->font();
    return (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) | (font.strikeOut() ? 8 : 0);
}

void setFontStyle(TForm1 &form, int bits)
{
    QFont font = form.Memo1->font();
    font.setBold(bits & 1);
    font.setItalic(bits & 2);
    font.setUnderline(bits & 4);
    font.setStrikeOut(bits & 8);
    form.Memo1->setFont(font);
}

void setFontPitch(TForm1 &form, int pitch)
{
    form.memoLook.fontPitch = pitch;
    QFont font = form.Memo1->font();
    font.setFixedPitch(pitch == 2);
    form.Memo1->setFont(font);
}

void setFontSize(TForm1 &form, qint32 points)
{
    form.memoLook.fontSize = points;
    QFont font = form.Memo1->font();
    font.setPointSize(std::max(1, points));
    form.Memo1->setFont(font);
}

} // namespace memolook
