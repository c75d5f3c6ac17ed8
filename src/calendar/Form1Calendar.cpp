// The main window's command that shows the calendar window.
#include "app/TForm1.h"

#include "calendar/TfmCalender.h"

void TForm1::mnCalendarInputDayClick()
{
    if (m_calendar)
        m_calendar->showOverMainWindow();
}
