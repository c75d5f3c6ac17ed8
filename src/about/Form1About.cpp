// The main window's command that opens the About window.
#include "app/TForm1.h"

void TForm1::mnuVersionClick() {}
