#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TForm1;

// The About window: created hidden at start and kept for the whole run.
// However it is closed, the main window is on top afterwards.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(TForm1 *mainWindow);

    QFrame *Panel1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Image1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *Button1 = nullptr;

    void Button1Click();
    void FormClose();
    void Label2Click();
    void Label2MouseMove();
    void Label2MouseLeave();

    // The About text's background and text colours.
    void setMemoColors(const QColor &background, const QColor &text);

    // Every end of the modal showing (Escape too, which closes no window)
    // runs FormClose.
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setLabelColor(const QColor &color);

    TForm1 *m_main;
};
