#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// The one way the program writes a file it keeps (documents and the
// settings file alike), so that the file is never left damaged.
namespace atomicfile {

struct Failure {
    enum class Kind {
        Create,   // the file could not be made or opened for writing
        Write,    // its content could not be written in full
    };
    Kind kind;
    int error;   // the system's error number; 0 when there is none
};

struct Options {
    // Make the folder (and those above it) when it does not exist yet.
    bool makeFolder = false;
};

// Replaces a file's content: a new file in the same folder is written,
// checked, flushed to disk and renamed over the old one; it gets the old
// one's owner, group and mode. A symbolic link is written through to its
// target. A file the user may not write, or whose mode lets nobody write
// it, is left alone (by root too). A file that a new one could not stand
// in for unchanged is rewritten in place once room for the new content is
// reserved: one with several hard links (so the links stay joined), one
// whose owner or group the user cannot give a new file (so the same people
// may read it), one in a folder where no new file may be made, or another
// user's file in a sticky folder. On failure the old file is as it was and
// no new file is left behind.
std::optional<Failure> replace(const QString &path, QByteArrayView bytes, Options options = {});

} // namespace atomicfile
