// The main window's insertions at the caret.
#include "app/TForm1.h"

void TForm1::mnSentakuZengo1Click() {}
void TForm1::mnSentakuzenngo2Click() {}
void TForm1::mnSentakuZengo5Click() {}
void TForm1::mnSentakuZengo4Click() {}
void TForm1::mnSentakuZengo6Click() {}
void TForm1::mnSentakuZengo3Click() {}
void TForm1::mnRkaigou1Click() {}
void TForm1::mnRkaigyou2Click() {}
void TForm1::mnRSentakuMojiretuSakujyoClick() {}
void TForm1::mnuGetDayClick() {}
void TForm1::mnuGetTimeClick() {}
void TForm1::mnuGetDayTimeClick() {}
void TForm1::mnuKugiriClick() {}
