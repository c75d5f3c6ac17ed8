#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The About window: created hidden at start and kept for the whole run.
// However it is closed, it says so (closing()), and the main window puts
// itself on top again.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget *mainWindow);

    // The About text's background and text colours.
    void setTextColors(const QColor &background, const QColor &text);

    QLabel *versionLabel() const { return m_versionLabel; }
    QLabel *picture() const { return m_picture; }
    QPlainTextEdit *textBox() const { return m_text; }
    QPushButton *closeButton() const { return m_closeButton; }

    // Every end of the modal showing (Escape too, which closes no window)
    // says closing().
    void done(int result) override;

signals:
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openMakerPage();
    void setLabelColor(const QColor &color);

    QFrame *m_panel = nullptr;
    QLabel *m_versionLabel = nullptr;
    QLabel *m_picture = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QPushButton *m_closeButton = nullptr;
};
