#pragma once

#include <QSize>
#include <QWidget>

class MonthCalendar;
class QPushButton;
class TextCommands;

// The calendar window: created hidden at start and kept for the whole run;
// closing it only hides it. It stays in front of other windows whatever the
// main window does, and puts a date or a range of dates into the memo.
class CalendarWindow : public QWidget {
    Q_OBJECT
public:
    // Dates go into the memo through `commands`, written as its locale
    // writes them; errors show over `mainWindow`.
    CalendarWindow(QWidget *mainWindow, TextCommands *commands);

    // Shows the window without waiting for it: the first time centred over
    // the main window, later where it was left; brought to the front. It
    // stays in front of the main window, whatever is clicked there.
    void showOverMainWindow();

    // The window's outer size for 1, 2, 3, 6 or 12 months.
    void showMonths(int months);
    // The caption tells how many days the selection spans.
    void showSelectionLength();
    void insertSelectedDate();
    void insertSelectedRange();

    MonthCalendar *monthCalendar() const { return m_month; }
    QWidget *buttonBar() const { return m_bar; }
    QPushButton *rangeButton() const { return m_rangeButton; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void keepAboveMainWindow();
    // The window's outer size, title bar and frame included. The frame is
    // known only once the window manager has framed the window, so the size
    // is applied again then.
    void setOuterSize(QSize size);
    void applyOuterSize();
    // Puts text and a line break in place of the memo's selection, with the
    // snapshot taken first, and says so in the caption.
    void insertIntoMemo(const QString &text);

    QWidget *m_main;
    TextCommands *m_commands;
    MonthCalendar *m_month = nullptr;
    QWidget *m_bar = nullptr;
    QPushButton *m_rangeButton = nullptr;
    QSize m_outer;             // empty while the design client size holds
    int m_framingChecks = 0;   // left to wait for the window manager's frame
};
