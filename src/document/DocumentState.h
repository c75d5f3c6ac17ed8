#pragma once

#include "document/FileIdentity.h"
#include "document/TextEncoding.h"

#include <QString>

#include <optional>

// What the main window knows about its document besides the memo's text and
// modified flag. The caption shows the path (or a placeholder caption); the
// path to write to lives here, resolved once, since a relative name given
// on the command line stays the file it named at start.
struct DocumentState {
    QString path;      // empty while the caption is a placeholder
    QString caption;   // as shown, before the title bar's escaping
    // The file as it stood when it was last loaded or saved, and a later
    // change the user chose not to load.
    std::optional<fileidentity::Identity> identity;
    std::optional<fileidentity::Identity> dismissedChange;
    // Set by each successful load; every save writes in it.
    textencoding::Encoding encoding = textencoding::Encoding::Utf8;
    // False while the memo holds the text of a file whose bytes a save
    // cannot write back as they were; the next save asks first.
    bool writesBackAsRead = true;
    // The names last chosen in the open and the save dialog, offered again.
    QString lastOpenName;
    QString lastSaveName;
};
