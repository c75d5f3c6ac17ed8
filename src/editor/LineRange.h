#pragma once

#include <QtGlobal>

// A run of control lines by number, first to last (both included). The
// selected-line commands and the selection print work on the range noted
// when the user last let go of a key or mouse button in the memo.
struct LineRange {
    qint32 first = 0;
    qint32 last = 0;
};
