// The main window's presentation commands: on top, opacity, word wrap, font
// and background colour.
#include "app/TForm1.h"

void TForm1::mnuFrontClick() {}
void TForm1::HyojiKirikaeBtnClick() {}
void TForm1::HantomeiBtnClick() {}
void TForm1::TrackBar1Change() {}
void TForm1::mnuWordWrapClick() {}
void TForm1::mnuFontClick() {}
void TForm1::fontSizeBiggerClick() {}
void TForm1::fontSizeSmallerClick() {}
void TForm1::mnuMemoColorClick() {}
