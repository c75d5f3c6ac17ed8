#pragma once

#include <QByteArrayView>

// What the universal charset detector (uchardet, the detector of many
// editors and players) takes a file's bytes for. It weighs how often
// characters and their pairs occur in text of each language, which no rule
// on the bytes alone can do: short texts and half-width katakana are valid
// EUC-JP and valid code page 932 alike.
namespace encodingdetector {

// How many bytes the detector reads at most, from the first byte that is not
// ASCII on: enough for a sure answer on Japanese text (ASCII tells it
// nothing), and a few milliseconds whatever the size of the file.
inline constexpr qsizetype kWindow = 256 * 1024;

// Whether the detector takes the bytes for EUC-JP.
bool saysEucJp(QByteArrayView bytes);

}   // namespace encodingdetector
