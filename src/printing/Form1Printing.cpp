// The main window's print commands.
#include "app/TForm1.h"

void TForm1::mnuPrinterClick() {}
void TForm1::mnuPrinterSenntakuHaniClick() {}
void TForm1::mnuPrintSettingClick() {}
