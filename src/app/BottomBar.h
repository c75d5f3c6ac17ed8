#pragma once

#include <QFrame>

class QLabel;

// A panel used as a button: a caption in a raised panel, with an inner
// bevel that is none, raised or lowered.
class PanelButton : public QFrame {
    Q_OBJECT
public:
    enum class Bevel { None, Raised, Lowered };

    PanelButton(const QString &caption, QWidget *parent);

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    Bevel innerBevel() const { return m_bevel; }
    void setInnerBevel(Bevel bevel);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_caption;
    Bevel m_bevel = Bevel::None;
    bool m_pressed = false;
};

// The bar under the memo: children at fixed places from the left, and one
// label kept against the right edge, as wide as its text.
class BottomBar : public QFrame {
    Q_OBJECT
public:
    explicit BottomBar(QWidget *parent);

    void setRightLabel(QLabel *label);
    void placeRightLabel();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    QLabel *m_right = nullptr;
};
