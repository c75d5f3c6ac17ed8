#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

// The one way the program writes a file it keeps (documents and the
// settings file alike), so that the file is never left damaged.
namespace atomicfile {

struct Failure {
    enum class Kind {
        Create,    // the file could not be made or opened for writing
        Write,     // its content could not be written in full
        Changed,   // the file was no longer as expected: nothing was replaced
    };
    Kind kind;
    int error;   // the system's error number; 0 when there is none
};

struct Options {
    // Make the folder (and those above it) when it does not exist yet.
    bool makeFolder = false;
    // Asked once the new content is written in full, right before it takes
    // the file's place (or before a file kept in place is overwritten):
    // false leaves the file as it is, and replace() fails as Changed. So
    // another program's save that landed while this one was writing is not
    // overwritten unasked.
    std::function<bool()> stillExpected = {};
    // Where a file written in place keeps its new content until the write
    // is done (see rewriterecord): a private folder of the user's own. When
    // empty, a write in place that is cut short leaves the file damaged.
    QString rewriteRecords = {};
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
// user's file in a sticky folder; its new content is kept first in
// Options::rewriteRecords, from where the next start finishes a write that
// was cut short. On failure the old file is as it was and no new file is
// left behind.
//
// The new content is written to a file without a name (O_TMPFILE) that is
// given one only for the rename, so a program killed while writing leaves
// nothing behind. Where the file system has no such files, it is written
// under a name of its own (".velkan2018-" and eight letters or digits),
// locked while it is written; such a file of the user's that no program
// holds is a leftover of a killed save, and each save removes those it
// finds in its folder.
std::optional<Failure> replace(const QString &path, QByteArrayView bytes, const Options &options = {});

// Removes the leftovers of killed saves from the folder (see replace()).
void removeLeftovers(const QString &folder);

}   // namespace atomicfile
