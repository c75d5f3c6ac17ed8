#pragma once

#include <QStringList>

#include <optional>

class QMimeData;

// The rule for what a drag brings: local files, and nothing else, are the
// main window's to open; the memo turns such a drag down and takes any
// other (text) as its own.
namespace droppedfiles {

// The local files a drag carries, under their names as the system keeps
// them, or nothing when it carries anything else.
std::optional<QStringList> localFiles(const QMimeData *data);

}   // namespace droppedfiles
