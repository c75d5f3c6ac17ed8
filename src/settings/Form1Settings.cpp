// Reading the settings file at start and writing it at each close.
#include "app/TForm1.h"

void TForm1::readSettingsFile() {}
void TForm1::writeSettingsFile() {}
