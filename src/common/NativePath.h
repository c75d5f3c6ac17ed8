#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// File names as the system keeps them (bytes) and as the program shows and
// stores them (text), losing nothing either way. A name is UTF-8 almost
// always; a byte that is no part of valid UTF-8 (a name from an old Latin-1
// or EUC-JP system) becomes a lone surrogate U+DC80..U+DCFF, which no
// decoded text can hold, and goes back to the disk as that very byte. So a
// file with such a name opens and saves where it is; Qt's own file names
// would turn the byte into U+FFFD and name another file.
namespace nativepath {

QString decode(QByteArrayView bytes);
QByteArray encode(QStringView path);

// Whether a name Qt handed over (a file dialog's, a dropped file's) lost a
// byte it could not decode: such a name may not name the file the user saw.
bool mayHaveLostBytes(QStringView path);

}   // namespace nativepath
