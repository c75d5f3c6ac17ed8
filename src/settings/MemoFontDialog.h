#pragma once

#include <QFontDialog>

class QComboBox;

// The memo's font dialog: Qt's own font dialog (never the desktop's, so that
// it can be driven and extended), with the text colour among its effects,
// as the memo's font has a colour of its own.
class MemoFontDialog : public QFontDialog {
    Q_OBJECT
public:
    explicit MemoFontDialog(QWidget *parent);

    // The colour shown: one of the sixteen basic colours, or any other as
    // an extra "custom" entry.
    void setColor(const QColor &color);
    QColor color() const;

    QComboBox *colorBox() const { return m_colors; }

private:
    QComboBox *m_colors;
};
