// The main window's command that shows the calendar window.
#include "app/TForm1.h"

void TForm1::mnCalendarInputDayClick() {}
