#pragma once

#include <QSize>
#include <QWidget>

class MonthCalendar;
class QPushButton;
class TForm1;

// The calendar window: created hidden at start and kept for the whole run;
// closing it only hides it. It stays in front of other windows whatever the
// main window does, and puts a date or a range of dates into the memo.
class TfmCalender : public QWidget {
    Q_OBJECT
public:
    explicit TfmCalender(TForm1 *mainWindow);

    // Shows the window without waiting for it: the first time centred over
    // the main window, later where it was left; brought to the front.
    void showOverMainWindow();

    MonthCalendar *MonthCalendar1 = nullptr;
    QWidget *Panel1 = nullptr;
    QPushButton *btn1MonthShow = nullptr;
    QPushButton *btn2MonthShow = nullptr;
    QPushButton *btn3MonthShow = nullptr;
    QPushButton *btn6MonthShow = nullptr;
    QPushButton *btn12MonthShow = nullptr;
    QPushButton *btnKikanSounyu = nullptr;

    void btn1MonthShowClick();
    void btn2MonthShowClick();
    void btn3MonthShowClick();
    void btn6MonthShowClick();
    void btn12MonthShowClick();
    void MonthCalendar1Click();
    void MonthCalendar1DblClick();
    void btnKikanSounyuClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The window's outer size, title bar and frame included. The frame is
    // known only once the window manager has framed the window, so the size
    // is applied again then.
    void setOuterSize(int width, int height);
    void applyOuterSize();
    // Puts text and a line break in place of the memo's selection, with the
    // snapshot taken first, and says so in the caption.
    void insertIntoMemo(const QString &text);

    TForm1 *m_main;
    QSize m_outer;   // empty while the design client size holds
    bool m_placed = false;
};
