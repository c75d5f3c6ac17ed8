#pragma once

#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

// Writing to files the program keeps (documents, the settings file, the
// journal): a buffer goes out whole or the write fails, and a rename or a
// new file is made to last by syncing its folder.
namespace filewriting {

// Writes all of `bytes` at the descriptor's position, or at `offset`
// without moving it; a write cut short by a signal goes on. False with errno
// set when the system refused (ENOSPC when it took nothing more).
bool writeAll(int fd, QByteArrayView bytes);
bool writeAllAt(int fd, QByteArrayView bytes, off_t offset);

// The folder that holds `path` ("/" for a file at the root).
QString folderOf(const QString &path);

// Flushes the folder to disk, so that a name made or changed in it (a
// rename) lasts. A file system that cannot sync a folder has nothing to
// lose by it: that is not a failure.
void syncFolder(const QString &folder);
void syncFolderOf(const QString &path);

}   // namespace filewriting
