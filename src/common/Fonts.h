#pragma once

class QApplication;

namespace fonts {

// The design's Windows font names stay the program's names (they are stored
// and written back); Linux fonts stand in for them.
void installSubstitutes();

// Qt's own dialogs and buttons speak Japanese, whatever the locale.
void installJapaneseTranslation(QApplication &app);

}   // namespace fonts
