#pragma once

#include <QFrame>

class PanelButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

// The bar under the memo: the on-top and translucency buttons, the opacity
// slider, the note field with its Google button at fixed places from the
// left, and the status label kept against the right edge, as wide as its
// text.
class BottomBar : public QFrame {
    Q_OBJECT
public:
    explicit BottomBar(QWidget *parent);

    PanelButton *onTopButton() const { return m_onTopButton; }
    PanelButton *translucencyButton() const { return m_translucencyButton; }
    QSlider *opacitySlider() const { return m_opacitySlider; }
    QLineEdit *noteField() const { return m_noteField; }
    QPushButton *googleButton() const { return m_googleButton; }
    QLabel *statusLabel() const { return m_statusLabel; }

    void showStatus(const QString &text);

private:
    PanelButton *m_onTopButton = nullptr;
    PanelButton *m_translucencyButton = nullptr;
    QSlider *m_opacitySlider = nullptr;
    QLineEdit *m_noteField = nullptr;
    QPushButton *m_googleButton = nullptr;
    QLabel *m_statusLabel = nullptr;
};
