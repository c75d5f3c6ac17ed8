#pragma once

#include <QString>

// Where the settings file lies.
namespace settingslocation {

// Beside the program file, with its name and the extension ".ini", when the
// program's folder is writable (a portable copy); otherwise
// <configHome>/Velkan2018/Velkan2018.ini (an installed copy).
QString locate(const QString &programFile, bool programFolderWritable, const QString &configHome);

// The settings file of this run: the override when one is set, else the
// place above for the running program and $XDG_CONFIG_HOME.
QString path();

// Tests point the program at a settings file of their own; an empty path
// restores the real place.
void setOverride(const QString &path);

}   // namespace settingslocation
