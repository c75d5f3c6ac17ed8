#pragma once

#include <QString>

// Where the journals of unsaved text lie.
namespace journallocation {

// An installed copy, whose settings lie in the user's configuration folder
// (<configHome>/Velkan2018), keeps its journals in the user's state folder:
// <stateHome>/Velkan2018. Any other copy (a portable one, with its settings
// beside the program, or one given its own settings file) keeps them beside
// its settings: <settings folder>/Velkan2018-journal.
QString folderFor(const QString &settingsFile, const QString &configHome, const QString &stateHome);

// The folder of this run: for the settings file of this run, the user's
// configuration folder and $XDG_STATE_HOME (by default ~/.local/state).
QString folder();

}   // namespace journallocation
