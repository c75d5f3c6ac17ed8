// The main window's web search and link opening.
#include "app/TForm1.h"

void TForm1::GKensakuBtnClick() {}
void TForm1::Edit1KeyDown(int, Qt::KeyboardModifiers) {}
void TForm1::mnRGoogoleClick() {}
void TForm1::mnROpenLinkClick() {}
