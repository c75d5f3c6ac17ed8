#pragma once

#include <QAbstractButton>

// A panel used as a button: a caption in a raised panel, with an inner
// bevel that is none, raised or lowered. To Qt, and so to keyboards and
// screen readers, it is a checkable button whose caption is its name, its
// hint its description, and whose check state its owner sets (a click never
// changes it by itself: the owner decides what a click means).
class PanelButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Bevel {
        None,
        Raised,
        Lowered
    };

    PanelButton(const QString &caption, QWidget *parent);

    QString caption() const { return text(); }
    void setCaption(const QString &caption);
    Bevel innerBevel() const { return m_bevel; }
    void setInnerBevel(Bevel bevel);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Bevel m_bevel = Bevel::None;
};
