#pragma once

#include <QFrame>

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
