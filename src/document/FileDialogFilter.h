#pragma once

#include <QString>
#include <QStringList>

namespace filedialogfilter {

// Turns a filter written as "label|patterns|label|patterns..." (patterns
// separated by ";") into the file dialog's entries, "label(patterns)".
// "*.*" means every file, as "*" does here: a name without a dot is listed
// too, and choosing the entry leaves the typed name's extension alone.
QStringList entries(const QString &pairs);

}   // namespace filedialogfilter
