// The main window's presentation commands: on top, opacity, word wrap, font
// and background colour.
#include "app/TForm1.h"

#include "app/BottomBar.h"
#include "app/ModalDialogs.h"
#include "app/Texts.h"
#include "editor/EditSurface.h"
#include "editor/MemoEdit.h"
#include "settings/MemoFontDialog.h"
#include "settings/MemoLook.h"

#include <QAction>
#include <QColorDialog>
#include <QSlider>

#include <limits>

namespace {

constexpr int kOpaque = 255;
constexpr int kTranslucent = 155;
constexpr int kSliderLowest = 55;

// One point up or down, without wrapping round at the ends of the range.
qint32 stepSize(qint32 size, int step)
{
    const qint64 next = qint64(size) + step;
    return qint32(std::clamp<qint64>(next, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

} // namespace

// --- stay on top ------------------------------------------------------------

void TForm1::setFrontState(bool on)
{
    action(QStringLiteral("mnuFront"))->setChecked(on);
    setTopmost(on);
    HyojiKirikaeBtn->setCaption(on ? texts::kFrontButtonOn : texts::kFrontButtonOff);
}

void TForm1::mnuFrontClick()
{
    setFrontState(!action(QStringLiteral("mnuFront"))->isChecked());
}

void TForm1::HyojiKirikaeBtnClick()
{
    const bool on = !action(QStringLiteral("mnuFront"))->isChecked();
    setFrontState(on);
    HyojiKirikaeBtn->setInnerBevel(on ? PanelButton::Bevel::Raised : PanelButton::Bevel::Lowered);
}

// --- opacity ----------------------------------------------------------------

void TForm1::TrackBar1Change()
{
    const int position = TrackBar1->value();
    setWindowOpacity(position / 255.0);
    const int percent = (position - kSliderLowest) / 2;
    TrackBar1->setToolTip(QString::number(percent) + u'%');
    const bool opaque = percent == 100;
    HantomeiBtn->setInnerBevel(opaque ? PanelButton::Bevel::Raised : PanelButton::Bevel::Lowered);
    HantomeiBtn->setCaption(opaque ? texts::kOpaqueCaption : texts::kTranslucentCaption);
}

void TForm1::HantomeiBtnClick()
{
    // Moving the slider runs TrackBar1Change before the caption is set.
    if (HantomeiBtn->caption() == texts::kOpaqueCaption) {
        HantomeiBtn->setInnerBevel(PanelButton::Bevel::Lowered);
        TrackBar1->setValue(kTranslucent);
        HantomeiBtn->setCaption(texts::kTranslucentCaption);
    } else {
        HantomeiBtn->setInnerBevel(PanelButton::Bevel::Raised);
        TrackBar1->setValue(kOpaque);
        HantomeiBtn->setCaption(texts::kOpaqueCaption);
    }
}

// --- word wrap --------------------------------------------------------------

void TForm1::mnuWordWrapClick()
{
    QAction *wrap = action(QStringLiteral("mnuWordWrap"));
    const bool on = !wrap->isChecked();
    wrap->setChecked(on);
    // Without wrapping the memo shows both scroll bars.
    memo()->setWordWrap(on);
}

// --- font -------------------------------------------------------------------

void TForm1::mnuFontClick()
{
    MemoFontDialog dialog(this);   // FontDialog1
    dialog.setCurrentFont(Memo1->font());
    dialog.setColor(memolook::resolve(memoLook.fontColor));
    // The family the dialog shows for the memo's font: a name it does not
    // list (a font this desktop lacks) shows as its substitute.
    const QString shownFamily = dialog.currentFont().family();
    if (modal::exec(dialog) != QDialog::Accepted)
        return;

    const QFont chosen = dialog.currentFont();
    // Left on the family it showed, the memo keeps its own font name; a
    // family picked in the dialog brings its own pitch.
    if (chosen.family() != shownFamily) {
        memolook::setFontName(*this, chosen.family());
        memolook::setFontPitch(*this, 0);
    }
    memolook::setFontStyle(*this, (chosen.bold() ? 1 : 0) | (chosen.italic() ? 2 : 0) |
                                      (chosen.underline() ? 4 : 0) | (chosen.strikeOut() ? 8 : 0));
    // A weight between the two (light, semibold, ...) is kept for this run.
    QFont font = Memo1->font();
    font.setWeight(chosen.weight());
    Memo1->setFont(font);
    memolook::setFontSize(*this, chosen.pointSize() > 0 ? chosen.pointSize() : memoLook.fontSize);
    memolook::setFontColor(*this, memolook::fromColor(dialog.color()));
}

void TForm1::fontSizeBiggerClick()
{
    gmfs = stepSize(memoLook.fontSize, +1);
    memolook::setFontSize(*this, gmfs);
}

void TForm1::fontSizeSmallerClick()
{
    gmfs = stepSize(memoLook.fontSize, -1);
    if (gmfs == 7)
        gmfs = 8;
    memolook::setFontSize(*this, gmfs);
}

// --- background colour ------------------------------------------------------

void TForm1::mnuMemoColorClick()
{
    QColorDialog dialog(this);   // ColorDialog1
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // A desktop colour is offered as its current RGB value, and comes back
    // as that plain colour on OK.
    dialog.setCurrentColor(memolook::resolve(memoLook.color));
    if (modal::exec(dialog) != QDialog::Accepted)
        return;
    memolook::setColor(*this, memolook::fromColor(dialog.currentColor()));
}
