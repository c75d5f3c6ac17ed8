// The main window's blank-line and blank-space removal commands.
#include "app/TForm1.h"

void TForm1::mnKuhakuSakujyoClick() {}
void TForm1::mnKuhakuSakujyoSentakuClick() {}
void TForm1::mnKuhakuSakujyoKanzenClick() {}
void TForm1::mnKuhakuSakujyoKanzenSentakuClick() {}
void TForm1::mnuKuhakuGyoutyuKuhakuZenbuSakujyoClick() {}
void TForm1::mnuKuhakuGyoutyuKuhakuSentakuSakujyoClick() {}
