/*
 * Extends Qt's own font dialog with a combo box of text colours, placed beside the dialog's
 * strike-out and underline boxes. The constructor fills the combo with sixteen basic colours, each
 * storing its QColor as item data. setColor selects one of them or adds a single custom entry
 * after them, and color reads back the current item's data. The font choice itself is left to
 * QFontDialog.
 */
#include "settings/MemoFontDialog.h"

#include "settings/SettingsTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include <array>

namespace {

struct BasicColor {
    const char16_t *name;
    QRgb rgb;
};

// The sixteen colours a font dialog offers for text.
const std::array<BasicColor, 16> kBasicColors{{
    {u"黒", 0x000000},
    {u"栗色", 0x800000},
    {u"緑", 0x008000},
    {u"オリーブ", 0x808000},
    {u"紺", 0x000080},
    {u"紫", 0x800080},
    {u"青緑", 0x008080},
    {u"灰色", 0x808080},
    {u"銀色", 0xC0C0C0},
    {u"赤", 0xFF0000},
    {u"黄緑", 0x00FF00},
    {u"黄", 0xFFFF00},
    {u"青", 0x0000FF},
    {u"赤紫", 0xFF00FF},
    {u"水色", 0x00FFFF},
    {u"白", 0xFFFFFF},
}};

QIcon swatch(const QColor &color)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// The box of effects (strike-out, underline) of Qt's font dialog, or the
// dialog itself when its layout is not the expected one.
QLayout *effectsLayout(QFontDialog *dialog)
{
    // Uses the first check box found anywhere under the dialog and the layout of its group box. If
    // that box has another parent, or the group has no layout, the dialog's top layout is used
    // instead.
    if (auto *box = dialog->findChild<QCheckBox *>()) {
        if (auto *group = qobject_cast<QGroupBox *>(box->parentWidget()); group && group->layout())
            return group->layout();
    }
    return dialog->layout();
}

}   // namespace

MemoFontDialog::MemoFontDialog(QWidget *parent) : QFontDialog(parent)
{
    // The combo box is added to Qt's widget tree, which only the non-native dialog has.
    setOption(QFontDialog::DontUseNativeDialog);
    m_colors = new QComboBox(this);
    m_colors->setObjectName(QStringLiteral("FontColor"));
    for (const BasicColor &c : kBasicColors) {
        const QColor color = QColor::fromRgb(c.rgb);
        m_colors->addItem(swatch(color), QString::fromUtf16(c.name), color);
    }
    auto *label = new QLabel(settingstexts::kFontColorLabel, this);
    label->setBuddy(m_colors);
    QLayout *layout = effectsLayout(this);
    if (auto *box = qobject_cast<QBoxLayout *>(layout)) {
        box->addWidget(label);
        box->addWidget(m_colors);
    } else if (layout) {
        layout->addWidget(label);
        layout->addWidget(m_colors);
    }
}

void MemoFontDialog::setColor(const QColor &color)
{
    // Rebuilding the colour from rgb() drops alpha and any non-RGB spec, so it compares equal to
    // the stored item data; for example, a half-transparent pure red selects the basic red entry.
    const QColor rgb = QColor::fromRgb(color.rgb());
    const int basic = m_colors->findData(rgb);
    if (basic >= 0 && basic < int(kBasicColors.size())) {
        m_colors->setCurrentIndex(basic);
        return;
    }
    // Only one custom entry is kept: an earlier one after the sixteen basic colours is removed
    // before the new one is added.
    if (m_colors->count() > int(kBasicColors.size()))
        m_colors->removeItem(m_colors->count() - 1);
    m_colors->addItem(swatch(rgb), settingstexts::kCustomColor, rgb);
    m_colors->setCurrentIndex(m_colors->count() - 1);
}

QColor MemoFontDialog::color() const
{
    return m_colors->currentData().value<QColor>();
}
