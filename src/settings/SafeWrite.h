#pragma once

#include <QByteArray>
#include <QString>

namespace safewrite {

// Replaces a file's content so that it is never left damaged: the bytes go
// to a new file in the same folder, every write is checked and flushed to
// the disk, and only then does it take the old file's place. The old
// file's mode, owner and group carry over; a symbolic link is written
// through to its target. A missing folder is made. On any failure the new
// file is removed, the old one stays as it was, and the result is false.
bool replaceFile(const QString &path, const QByteArray &bytes);

} // namespace safewrite
