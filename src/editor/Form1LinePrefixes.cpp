// The main window's line-prefix commands and the selected-line range.
#include "app/TForm1.h"

void TForm1::Memo1KeyUp() {}
void TForm1::Memo1MouseUp() {}
void TForm1::GetSelInfo() {}
void TForm1::Sonyu() {}
void TForm1::AllSonyu() {}
void TForm1::mnuInyoufuFukaClick() {}
void TForm1::InyoSentakuClick() {}
void TForm1::InsertSpaceAllClick() {}
void TForm1::InsertSpaceSelectClick() {}
void TForm1::mnuGyouto0SentakuClick() {}
void TForm1::mnuGyoutou2SentakuClick() {}
void TForm1::mnuGyouto1SentakuClick() {}
void TForm1::mnuGyoutou3SentakuClick() {}
void TForm1::mnuGyoutou5SentakuClick() {}
void TForm1::mnuGyoutou4SentakuClick() {}
void TForm1::mnuGyoutou6SentakuClick() {}
