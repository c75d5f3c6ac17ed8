#include "settings/Presentation.h"

#include "common/AppTexts.h"
#include "common/ModalDialogs.h"
#include "common/PanelButton.h"
#include "common/WindowStacking.h"
#include "editor/EditSurface.h"
#include "editor/MemoView.h"
#include "settings/MemoFontDialog.h"

#include <QAction>
#include <QColorDialog>
#include <QGuiApplication>
#include <QSlider>
#include <QWindow>

#include <algorithm>
#include <limits>
#include <utility>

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

}   // namespace

Presentation::Presentation(const Controls &controls, QObject *parent)
    : QObject(parent), m_controls(controls), m_look(*controls.memo->widget())
{
    // The window with the keyboard focus is the active one; none of the
    // program's when another program's window is active.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focus) {
        const bool here = isOurs(focus);
        if (here == m_workingHere)
            return;
        m_workingHere = here;
        showWindowOpacity();
    });
    // Checked, as a screen reader reads the buttons: on top, see-through.
    m_controls.onTopButton->setChecked(isOnTop());
}

// --- stay on top ------------------------------------------------------------

bool Presentation::isOnTop() const
{
    return m_controls.onTopTick->isChecked();
}

void Presentation::setOnTop(bool on)
{
    m_controls.onTopTick->setChecked(on);
    if (!m_unavailable)
        stacking::setStaysOnTop(*m_controls.window, on);
    m_controls.onTopButton->setCaption(on ? texts::kFrontButtonOn : texts::kFrontButtonOff);
    m_controls.onTopButton->setChecked(on);
    noticeIfUnavailable();
}

void Presentation::toggleOnTop()
{
    setOnTop(!isOnTop());
}

void Presentation::toggleOnTopFromButton()
{
    const bool on = !isOnTop();
    setOnTop(on);
    m_controls.onTopButton->setInnerBevel(on ? PanelButton::Bevel::Raised : PanelButton::Bevel::Lowered);
}

// --- opacity ----------------------------------------------------------------

int Presentation::opacityPosition() const
{
    return m_controls.opacitySlider->value();
}

void Presentation::showOpacity()
{
    const int position = m_controls.opacitySlider->value();
    showWindowOpacity();
    const int percent = (position - kSliderLowest) / 2;
    m_controls.opacitySlider->setToolTip(QString::number(percent) + u'%');
    const bool opaque = percent == 100;
    PanelButton *button = m_controls.translucencyButton;
    button->setInnerBevel(opaque ? PanelButton::Bevel::Raised : PanelButton::Bevel::Lowered);
    button->setCaption(opaque ? texts::kOpaqueCaption : texts::kTranslucentCaption);
    button->setChecked(!opaque);   // checked: see-through
}

void Presentation::toggleTranslucency()
{
    // Moving the slider shows the new opacity before the caption is set.
    PanelButton *button = m_controls.translucencyButton;
    if (button->caption() == texts::kOpaqueCaption) {
        button->setInnerBevel(PanelButton::Bevel::Lowered);
        m_controls.opacitySlider->setValue(kTranslucent);
        button->setCaption(texts::kTranslucentCaption);
    } else {
        button->setInnerBevel(PanelButton::Bevel::Raised);
        m_controls.opacitySlider->setValue(kOpaque);
        button->setCaption(texts::kOpaqueCaption);
    }
}

bool Presentation::opaqueWhileActive() const
{
    return m_controls.opaqueWhileActiveTick->isChecked();
}

void Presentation::setOpaqueWhileActive(bool on)
{
    m_controls.opaqueWhileActiveTick->setChecked(on);
    showWindowOpacity();
}

void Presentation::toggleOpaqueWhileActive()
{
    setOpaqueWhileActive(!opaqueWhileActive());
}

void Presentation::showWindowOpacity()
{
    if (m_unavailable) {
        noticeIfUnavailable();
        return;
    }
    m_controls.window->setWindowOpacity(shownOpacity() / 255.0);
}

int Presentation::shownOpacity() const
{
    return opaqueWhileActive() && m_workingHere ? kOpaque : m_controls.opacitySlider->value();
}

void Presentation::repeatWindowOpacity()
{
    const int shown = shownOpacity();
    if (m_unavailable || shown == kOpaque)
        return;   // opaque is how every window starts
    // The same value again would not reach the window system: one step off
    // and back.
    m_controls.window->setWindowOpacity((shown - 1) / 255.0);
    m_controls.window->setWindowOpacity(shown / 255.0);
}

void Presentation::setUnavailable(std::function<void()> notice)
{
    m_unavailable = true;
    m_notice = std::move(notice);
    noticeIfUnavailable();
}

void Presentation::noticeIfUnavailable()
{
    if (!m_notice || !(isOnTop() || m_controls.opacitySlider->value() < kOpaque))
        return;
    // Taken out first: the notice may show a box, and the box may run this again.
    const std::function<void()> notice = std::exchange(m_notice, nullptr);
    notice();
}

bool Presentation::isOurs(const QWindow *focus) const
{
    // The program's dialogs and windows stand on the main window (their
    // transient parent); its menus are popups of it.
    const QWindow *main = m_controls.window->windowHandle();
    for (const QWindow *w = focus; w && main; w = w->transientParent()) {
        if (w == main)
            return true;
    }
    return false;
}

// --- word wrap --------------------------------------------------------------

bool Presentation::wordWrap() const
{
    return m_controls.wordWrapTick->isChecked();
}

void Presentation::toggleWordWrap()
{
    const bool on = !wordWrap();
    m_controls.wordWrapTick->setChecked(on);
    // Without wrapping the memo shows both scroll bars.
    m_controls.memo->setWordWrap(on);
}

// --- font -------------------------------------------------------------------

void Presentation::chooseFont()
{
    const QWidget &memo = *m_controls.memo->widget();
    MemoFontDialog dialog(m_controls.window);
    dialog.setCurrentFont(memo.font());
    dialog.setColor(memolook::resolve(m_look.fontColor()));
    // The family the dialog shows for the memo's font: a name it does not
    // list (a font this desktop lacks) shows as its substitute.
    const QString shownFamily = dialog.currentFont().family();
    if (modal::exec(dialog) != QDialog::Accepted)
        return;

    const QFont chosen = dialog.currentFont();
    // Left on the family it showed, the memo keeps its own font name; a
    // family picked in the dialog brings its own pitch.
    if (chosen.family() != shownFamily) {
        m_look.setFontName(chosen.family());
        m_look.setFontPitch(0);
    }
    m_look.setFontStyle((chosen.bold() ? 1 : 0) | (chosen.italic() ? 2 : 0) | (chosen.underline() ? 4 : 0)
                        | (chosen.strikeOut() ? 8 : 0));
    m_look.setFontWeight(chosen.weight());
    m_look.setFontSize(chosen.pointSize() > 0 ? chosen.pointSize() : m_look.fontSize());
    m_look.setFontColor(memolook::fromColor(dialog.color()));
}

void Presentation::enlargeFont()
{
    m_look.setFontSize(stepSize(m_look.fontSize(), +1));
}

void Presentation::shrinkFont()
{
    qint32 size = stepSize(m_look.fontSize(), -1);
    if (size == 7)
        size = 8;
    m_look.setFontSize(size);
}

// --- background colour ------------------------------------------------------

void Presentation::chooseMemoColor()
{
    QColorDialog dialog(m_controls.window);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // A desktop colour is offered as its current RGB value, and comes back
    // as that plain colour on OK.
    dialog.setCurrentColor(memolook::resolve(m_look.color()));
    if (modal::exec(dialog) != QDialog::Accepted)
        return;
    m_look.setColor(memolook::fromColor(dialog.currentColor()));
}

// --- stored state -------------------------------------------------------------

void Presentation::applyStored(qint32 sliderPosition, qint32 onTop, qint32 wordWrap)
{
    // The slider clamps the value; showOpacity runs only when it moves.
    m_controls.opacitySlider->setValue(sliderPosition);
    if (sliderPosition != kOpaque) {
        m_controls.translucencyButton->setCaption(texts::kTranslucentCaption);
        m_controls.translucencyButton->setChecked(true);
    }
    if (onTop == 0)
        setOnTop(false);
    if (wordWrap == 0)
        toggleWordWrap();
}
