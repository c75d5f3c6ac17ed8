#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Which file a path names and how it stood: its device and inode, its last
// modification (to the nanosecond) and its size. The document remembers it
// when it loads or saves a file, to notice another program's change.
namespace fileidentity {

struct Identity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 modifiedNs = 0;
    qint64 size = 0;
    bool operator==(const Identity &) const = default;
};

// The file the path names, symbolic links followed; nothing when there is
// none (deleted, or out of reach).
std::optional<Identity> of(const QString &path);

}   // namespace fileidentity
