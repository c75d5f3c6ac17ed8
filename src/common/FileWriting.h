#pragma once

#include "common/FileDescriptor.h"

#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

#include <functional>

// Writing to files the program keeps (documents, the settings file, the
// journal): a buffer goes out whole or the write fails, and a rename or a
// new file is made to last by syncing its folder.
namespace filewriting {

// Writes all of `bytes` at the descriptor's position, or at `offset`
// without moving it; a write cut short by a signal goes on. False with errno
// set when the system refused (ENOSPC when it took nothing more).
bool writeAll(int fd, QByteArrayView bytes);
bool writeAllAt(int fd, QByteArrayView bytes, off_t offset);

// Flushes what was written to the file to disk, with what is needed to
// read it back (its length), not its times: false with errno set.
bool syncData(int fd);

// Takes each run of bytes in turn; false when it could not write them.
using ByteSink = std::function<bool(QByteArrayView bytes)>;

// Writes a file of the user's own (mode 0600, never through a symbolic
// link) anew: it is made under `staging`, `write` gives its content to the
// sink it is handed, in order, then it is flushed to disk, renamed to
// `path` and the folder synced. The file comes back open for writing (for
// appends); on failure the descriptor is empty, errno is set and nothing is
// left under `staging`. For the program's private files, which need no
// owner, mode or link of an earlier file kept (documents go through
// atomicfile).
FileDescriptor writePrivateFile(const QString &path, const QString &staging,
                                const std::function<bool(const ByteSink &sink)> &write);

// The folder that holds `path` ("/" for a file at the root).
QString folderOf(const QString &path);

// Flushes the folder to disk, so that a name made or changed in it (a
// rename) lasts. A file system that cannot sync a folder has nothing to
// lose by it: that is not a failure.
void syncFolder(const QString &folder);
void syncFolderOf(const QString &path);

}   // namespace filewriting
