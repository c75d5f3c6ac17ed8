#pragma once

#include "common/Ownership.h"

#include <QByteArray>
#include <QString>

#include <limits>
#include <optional>
#include <stop_token>

// The one way the program reads a file whole (documents, journals, the
// settings file). Only a regular file is read: a pipe could hold the window
// up for as long as its other end pleases, a device could be endless or act
// on being opened. So nothing is opened that the name shows to be anything
// else, the open never waits, and the type and size are checked again on
// what was opened, since the name may mean something else by then.
namespace regularfile {

struct Failure {
    enum class Kind {
        System,        // the system refused (missing, no permission ...): `error` says why
        NotRegular,    // a folder (`error` EISDIR), a link where none may be (ELOOP), or no file at all
        TooLarge,      // more than the bytes allowed
        NotTheUsers,   // not the user's own (`distrust` says why), where only such a file may be read
    };
    Kind kind;
    int error = 0;
    Distrust distrust = Distrust::None;
};

struct Options {
    // A symbolic link is read through to its target, or refused.
    bool followLinks = true;
    qint64 maxBytes = std::numeric_limits<qint64>::max();
    // Only a file of the user's own that nobody else may write is read: one
    // of the program's private files, which another user must not plant.
    bool usersOwnOnly = false;
    // Asked between stretches of the read: a stop ends it with WorkCancelled.
    std::stop_token stop = {};
};

// The file's bytes in `bytes`, or why not. Throws WorkCancelled when
// `options.stop` is asked for meanwhile.
std::optional<Failure> read(const QString &path, QByteArray &bytes, const Options &options = {});

}   // namespace regularfile
