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
// checked, flushed to disk and renamed over the old one, which keeps its
// mode and, where allowed, its owner and group. A symbolic link is written
// through to its target. A file the user may not write, or whose mode lets
// nobody write it, is left alone (by root too). A file with several hard
// links (or in a folder where no new file may be made, or another user's
// file in a sticky folder) is rewritten in place once room for the new
// content is reserved, so the links stay joined. On failure the old file
// is as it was and no new file is left behind.
std::optional<Failure> replace(const QString &path, QByteArrayView bytes, Options options = {});

} // namespace atomicfile
