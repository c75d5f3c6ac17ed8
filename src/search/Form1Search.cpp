// The main window's find and replace commands.
#include "app/TForm1.h"

void TForm1::mnuKensakuClick() {}
void TForm1::mnuTikanClick() {}
