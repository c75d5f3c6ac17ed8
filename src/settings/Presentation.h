#pragma once

#include "settings/MemoLook.h"

#include <QObject>

#include <functional>

class EditSurface;
class PanelButton;
class QAction;
class QSlider;
class QWidget;
class QWindow;

// How the main window presents itself and its memo: kept on top or not,
// its opacity, word wrap, the memo's font and background colour.
//
// The window shows the slider's opacity; with the option "opaque while
// working here" ticked, it is fully opaque while the user works in the
// program (the main window or one of its own dialogs and windows is the
// active window) and shows the slider's opacity again once another
// program's window becomes active. The slider, its hint and the
// translucency button go by the slider's value either way.
class Presentation : public QObject {
    Q_OBJECT
public:
    struct Controls {
        QWidget *window;
        EditSurface *memo;
        PanelButton *onTopButton;
        PanelButton *translucencyButton;
        QSlider *opacitySlider;
        QAction *onTopTick;
        QAction *wordWrapTick;
        QAction *opaqueWhileActiveTick;
    };

    explicit Presentation(const Controls &controls, QObject *parent = nullptr);

    MemoLook &memoLook() { return m_look; }
    const MemoLook &memoLook() const { return m_look; }

    // --- stay on top ---
    bool isOnTop() const;
    // The stay-on-top state as one switch: the menu's tick, the window's
    // stacking and the on-top button's caption (its bevel is left alone).
    void setOnTop(bool on);
    void toggleOnTop();
    // The button also shows the new state in its bevel.
    void toggleOnTopFromButton();

    // --- opacity ---
    int opacityPosition() const;
    // The slider moved: the window's opacity, the slider's hint and the
    // translucency button follow.
    void showOpacity();
    void toggleTranslucency();
    bool opaqueWhileActive() const;
    void setOpaqueWhileActive(bool on);
    void toggleOpaqueWhileActive();
    // Tells the window system the window's opacity once more. Mutter (GNOME)
    // takes no notice of an X11 window's opacity set before it has taken
    // the window in through XWayland, only of a change after: the window
    // calls this a moment after it first shows.
    void repeatWindowOpacity();

    // --- word wrap, font, colour ---
    bool wordWrap() const;
    void toggleWordWrap();
    void chooseFont();
    void enlargeFont();
    void shrinkFont();
    void chooseMemoColor();

    // The stored slider position, on-top and word-wrap switches, as the
    // settings file gives them at start.
    void applyStored(qint32 sliderPosition, qint32 onTop, qint32 wordWrap);

    // Where the window system can neither keep the window on top nor make
    // it see-through (Wayland): the switches, the slider and their captions
    // work on as ever, and are stored, for a start where it can; the window
    // is left as it is, and `notice` runs once, as soon as the window is
    // meant to stay on top or be see-through (at once if it is already).
    void setUnavailable(std::function<void()> notice);

private:
    // The window's opacity as the slider and the option give it now, 0 to 255.
    int shownOpacity() const;
    void showWindowOpacity();
    // Runs the notice, once, if the window is meant to stay on top or be
    // see-through where it cannot.
    void noticeIfUnavailable();
    // Whether the window with the keyboard focus is the main window or one
    // of its own (dialogs, the calendar, the About window).
    bool isOurs(const QWindow *focus) const;

    Controls m_controls;
    MemoLook m_look;
    bool m_workingHere = false;   // the user works in the program
    bool m_unavailable = false;   // the window system honours neither
    std::function<void()> m_notice;
};
