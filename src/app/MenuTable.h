#pragma once

#include <QStringView>

#include <functional>
#include <map>
#include <span>

class DocumentController;
class PrintController;
class Presentation;
class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class SearchController;
class TextCommands;
class WebCommands;

// Every menu, item and submenu of the two menus, by a stable id.
enum class MenuId {
    None,   // separators
    MenuBar,
    ContextMenu,

    FileMenu,
    FileNew,
    FileOpen,
    FileSaveAs,
    FileSave,
    FilePageSetup,
    FilePrintSelection,
    FilePrintAll,
    FileExit,

    EditMenu,
    EditUndo,
    EditCut,
    EditCopy,
    EditPaste,
    EditSelectAll,
    EditFind,
    EditReplace,
    EditGoToStart,
    EditGoToEnd,

    DeleteMenu,
    DeleteEmptyLines,
    DeleteEmptyLinesInSelection,
    DeleteBlanks,
    DeleteBlanksInSelection,
    DeleteEmptyLinesAndBlanks,
    DeleteEmptyLinesAndBlanksInSelection,

    InsertMenu,
    InsertSeparatorLine,
    InsertQuoteAll,
    InsertQuoteSelection,
    InsertIndentAll,
    InsertIndentSelection,
    InsertLenticularBrackets,
    InsertCornerBrackets,
    InsertWhiteCornerBrackets,
    InsertSquareBrackets,
    InsertAngleBrackets,
    InsertParentheses,
    InsertBulletDoubleCircle,
    InsertBulletCircle,
    InsertBulletDiamond,
    InsertBulletSquare,
    InsertBulletDot,
    InsertBulletIndentedDot,
    InsertBulletIndentedBar,
    InsertDateFromCalendar,
    InsertDate,
    InsertTime,
    InsertDateTime,

    ViewMenu,
    ViewOnTop,
    ViewWordWrap,
    ViewFont,
    ViewFontBigger,
    ViewFontSmaller,
    ViewMemoColor,
    ViewOpaqueWhileActive,

    HelpMenu,
    HelpAbout,

    ContextSearchGoogle,
    ContextOpenLink,
    ContextLineBreak,
    ContextTwoLineBreaks,
    ContextDeleteSelection,
    ContextUndo,
    ContextCut,
    ContextCopy,
    ContextPaste,
    ContextSelectAll,
    ContextSeparatorLine,
    ContextQuoteAll,
    ContextQuoteSelection,
    ContextIndentAll,
    ContextIndentSelection,
    ContextBracketsMenu,
    ContextLenticularBrackets,
    ContextCornerBrackets,
    ContextWhiteCornerBrackets,
    ContextSquareBrackets,
    ContextAngleBrackets,
    ContextParentheses,
    ContextBulletsMenu,
    ContextBulletDoubleCircle,
    ContextBulletCircle,
    ContextBulletDiamond,
    ContextBulletSquare,
    ContextBulletDot,
    ContextBulletIndentedDot,
    ContextBulletIndentedBar,
};

// Both menus of the main window, written once as data: one row per menu,
// item or separator, in the order they show.
namespace menus {

// A tick item's tick is the state it stands for; `ticked` gives it at start.
enum class Kind {
    Menu,
    Item,
    Tick,
    Separator
};

// What the items act on: one object per subsystem, and the two companion
// windows.
struct Subsystems {
    TextCommands &text;
    DocumentController &documents;
    SearchController &search;
    Presentation &presentation;
    PrintController &printing;
    WebCommands &web;
    std::function<void()> showCalendar;
    std::function<void()> showAbout;
};

// What an item runs.
using Command = void (*)(const Subsystems &);

struct Entry {
    MenuId id;
    MenuId parent;   // MenuBar, ContextMenu, or the menu row above
    Kind kind;
    QStringView caption;
    QStringView shortcut;   // QKeySequence's portable text, empty for none
    bool ticked;            // a tick item ticked at start
    QStringView hint;
    Command command;   // what the item runs; none for a menu or separator
    MenuId sameAs;     // a context item that runs this main-menu item's command
};

std::span<const Entry> entries();

using Actions = std::map<MenuId, QAction *>;

// Builds the menu bar and the context menu from the table, with their
// captions, shortcuts, hints and ticks. Separators at the start or end of a
// menu, or right after another separator, are hidden.
Actions build(QMenuBar &bar, QMenu &context);

// Binds every item to its command, once the subsystems are built (some of
// them keep their state in the tick items). Each command runs through the
// failure boundary, with `window` as the error box's parent; `subsystems`
// must live as long as the actions.
void bind(const Actions &actions, const Subsystems &subsystems, QWidget &window);

void hideRedundantSeparators(QMenu *menu);

}   // namespace menus
