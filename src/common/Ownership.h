#pragma once

#include <sys/types.h>

// Why a file or folder of the program's private state may not be trusted.
// The journals hold the user's unsaved text and are written back over the
// files they name, so they, and the folder that holds them, must be the
// user's own, as ssh and gpg want theirs: a real file or folder (not a
// symbolic link, which could lead anywhere), owned by the user, that
// nobody else may write to.
enum class Distrust {
    None,
    SymbolicLink,
    OtherOwner,
    OthersMayWrite,
};

// The verdict on what lstat() says of a file or folder, for the user `user`.
Distrust judgeOwnership(mode_t mode, uid_t owner, uid_t user);
