// The main window's document commands and the close sequence's save prompt.
#include "app/TForm1.h"

void TForm1::New1Click() {}
void TForm1::Open1Click() {}
void TForm1::Save1Click() {}
void TForm1::SaveAs1Click() {}
void TForm1::Close1Click() {}
void TForm1::FilesDropped(const QStringList &) {}
void TForm1::loadCommandLineFile() {}
void TForm1::confirmClose(CloseAction &) {}
