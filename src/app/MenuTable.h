#pragma once

#include <QString>
#include <QStringView>

#include <map>
#include <span>

class QAction;
class QMenu;
class QMenuBar;
class TForm1;

// Both menus of the main window, written once as data.
namespace menus {

using Handler = void (TForm1::*)();

enum class Kind { Menu, Item, Separator };

struct Entry {
    const char *parent;       // "MainMenu1", "PopupMenu1", or the name of the menu row above
    const char *name;
    Kind kind;
    QStringView caption;
    QStringView shortcut;     // QKeySequence's portable text, empty for none
    bool ticked;              // a tick item, ticked at start
    QStringView hint;
    Handler runs;             // the handler the item runs (a forward runs a main-menu handler)
    const char *handlerName;  // the item's own handler
};

std::span<const Entry> entries();

// Builds the menu bar and the context menu from the table. Every item runs
// its handler through the window's failure boundary. Separators at the
// start or end of a menu, or right after another separator, are hidden.
void build(TForm1 *form, QMenuBar *bar, QMenu *popup, std::map<QString, QAction *> &actions);

void hideRedundantSeparators(QMenu *menu);

} // namespace menus
