/*
 * Builds the menu bar and the context menu from one table of entries, and binds each item to its
 * command. Each entry names its parent container, so build walks the table in order and makes each
 * menu before its items. It records every action by its id, then hides separators that would show
 * with nothing around them. bind then connects each item and tick action to its entry's command,
 * or to the command of the entry named in its "same as" column, run through failure::guard with
 * the subsystems MainWindow supplies. build must run before bind, since bind looks up every action
 * by id.
 */
#include "app/MenuTable.h"

#include "common/FailureBoundary.h"
#include "document/DocumentController.h"
#include "editor/TextCommands.h"
#include "printing/PrintController.h"
#include "search/SearchController.h"
#include "settings/Presentation.h"
#include "web/WebCommands.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace menus {
namespace {

using K = Kind;
using Id = MenuId;
using S = Subsystems;
namespace pre = lineprefixes;

// clang-format off
const Entry kEntries[] = {
    // id, parent, kind, caption, shortcut, tick, hint, command, same as
    {Id::FileMenu, Id::MenuBar, K::Menu, u"ファイル(&F)", u"", false, u"", nullptr, Id::None},
    {Id::FileNew, Id::FileMenu, K::Item, u"新規", u"", false, u"", [](const S &s) { s.documents.newDocument(); }, Id::None},
    {Id::FileOpen, Id::FileMenu, K::Item, u"ファイルを開く", u"", false, u"", [](const S &s) { s.documents.open(); }, Id::None},
    {Id::FileSaveAs, Id::FileMenu, K::Item, u"名前を付けて保存", u"", false, u"", [](const S &s) { s.documents.saveAs(); }, Id::None},
    {Id::FileSave, Id::FileMenu, K::Item, u"上書き保存", u"Ctrl+S", false, u"", [](const S &s) { s.documents.save(); }, Id::None},
    {Id::FilePageSetup, Id::FileMenu, K::Item, u"印刷設定", u"", false, u"", [](const S &s) { s.printing.pageSetup(); }, Id::None},
    {Id::FilePrintSelection, Id::FileMenu, K::Item, u"印刷(選択範囲のみ)", u"", false, u"", [](const S &s) { s.printing.printSelectedLines(); }, Id::None},
    {Id::FilePrintAll, Id::FileMenu, K::Item, u"印刷(全行\uFF09", u"", false, u"", [](const S &s) { s.printing.printAllLines(); }, Id::None},
    {Id::FileExit, Id::FileMenu, K::Item, u"終了", u"", false, u"", [](const S &s) { s.documents.exit(); }, Id::None},

    {Id::EditMenu, Id::MenuBar, K::Menu, u"編集(&E)", u"", false, u"", nullptr, Id::None},
    {Id::None, Id::EditMenu, K::Separator, u"-", u"", false, u"", nullptr, Id::None},
    {Id::EditUndo, Id::EditMenu, K::Item, u"元に戻す", u"Ctrl+Z", false, u"", [](const S &s) { s.text.undo(); }, Id::None},
    {Id::EditCut, Id::EditMenu, K::Item, u"切り取り", u"Ctrl+X", false, u"", [](const S &s) { s.text.cut(); }, Id::None},
    {Id::EditCopy, Id::EditMenu, K::Item, u"コピー", u"Ctrl+C", false, u"", [](const S &s) { s.text.copy(); }, Id::None},
    {Id::EditPaste, Id::EditMenu, K::Item, u"貼り付け", u"Ctrl+V", false, u"", [](const S &s) { s.text.paste(); }, Id::None},
    {Id::EditSelectAll, Id::EditMenu, K::Item, u"すべて選択", u"Ctrl+A", false, u"", [](const S &s) { s.text.toggleSelectAll(); }, Id::None},
    {Id::EditFind, Id::EditMenu, K::Item, u"検索", u"Ctrl+F", false, u"", [](const S &s) { s.search.openFind(); }, Id::None},
    {Id::EditReplace, Id::EditMenu, K::Item, u"置換", u"Ctrl+H", false, u"", [](const S &s) { s.search.openReplace(); }, Id::None},
    {Id::None, Id::EditMenu, K::Separator, u"-", u"", false, u"", nullptr, Id::None},
    {Id::EditGoToStart, Id::EditMenu, K::Item, u"先頭行に移動", u"Ctrl+B", false, u"", [](const S &s) { s.text.goToStart(); }, Id::None},
    {Id::EditGoToEnd, Id::EditMenu, K::Item, u"末尾に移動", u"Ctrl+E", false, u"", [](const S &s) { s.text.goToEnd(); }, Id::None},

    {Id::DeleteMenu, Id::MenuBar, K::Menu, u"  削除(&D)", u"", false, u"", nullptr, Id::None},
    {Id::DeleteEmptyLines, Id::DeleteMenu, K::Item, u"空白行削除(全行)", u"Ctrl+K", false, u"半角全角のみの行は削除しません", [](const S &s) { s.text.removeEmptyLines(Scope::AllLines); }, Id::None},
    {Id::DeleteEmptyLinesInSelection, Id::DeleteMenu, K::Item, u"空白行削除(選択範囲\uFF09", u"", false, u"", [](const S &s) { s.text.removeEmptyLines(Scope::Selection); }, Id::None},
    {Id::DeleteBlanks, Id::DeleteMenu, K::Item, u"行中空白削除(全行)", u"Ctrl+P", false, u"先頭の半角と全角スペースもカット", [](const S &s) { s.text.removeBlanks(Scope::AllLines); }, Id::None},
    {Id::DeleteBlanksInSelection, Id::DeleteMenu, K::Item, u"行中空白削除(選択範囲)", u"", false, u"", [](const S &s) { s.text.removeBlanks(Scope::Selection); }, Id::None},
    {Id::DeleteEmptyLinesAndBlanks, Id::DeleteMenu, K::Item, u"空白＆行中空白削除(全行\uFF09", u"Ctrl+Q", false, u"", [](const S &s) { s.text.removeEmptyLinesAndBlanks(Scope::AllLines); }, Id::None},
    {Id::DeleteEmptyLinesAndBlanksInSelection, Id::DeleteMenu, K::Item, u"空白＆行中空白削除(選択範囲)", u"", false, u"", [](const S &s) { s.text.removeEmptyLinesAndBlanks(Scope::Selection); }, Id::None},

    {Id::InsertMenu, Id::MenuBar, K::Menu, u"挿入(&I)", u"", false, u"", nullptr, Id::None},
    {Id::InsertSeparatorLine, Id::InsertMenu, K::Item, u"区切り線挿入", u"Ctrl+L", false, u"", [](const S &s) { s.text.insertSeparatorLine(); }, Id::None},
    {Id::None, Id::InsertMenu, K::Separator, u"-", u"", false, u"", nullptr, Id::None},
    {Id::InsertQuoteAll, Id::InsertMenu, K::Item, u"引用文字\u2019＞'(全行)", u"Ctrl+I", false, u"", [](const S &s) { s.text.prefixAllLines(pre::kQuote); }, Id::None},
    {Id::InsertQuoteSelection, Id::InsertMenu, K::Item, u"引用文字\u2019＞\u2019(選択範囲)", u"Ctrl+J", false, u"", [](const S &s) { s.text.prefixSelectedLines(pre::kQuote); }, Id::None},
    {Id::InsertIndentAll, Id::InsertMenu, K::Item, u"スペース(全行)", u"Ctrl+T", false, u"", [](const S &s) { s.text.prefixAllLines(pre::kIndent); }, Id::None},
    {Id::InsertIndentSelection, Id::InsertMenu, K::Item, u"スペース(選択範囲)", u"Ctrl+U", false, u"", [](const S &s) { s.text.prefixSelectedLines(pre::kIndent); }, Id::None},
    {Id::None, Id::InsertMenu, K::Separator, u"-", u"", false, u"", nullptr, Id::None},
    {Id::InsertLenticularBrackets, Id::InsertMenu, K::Item, u"【】(選択範囲前後)挿入", u"", false, u"", [](const S &s) { s.text.encloseSelection(brackets::kLenticular); }, Id::None},
    {Id::InsertCornerBrackets, Id::InsertMenu, K::Item, u"「」(選択範囲前後)挿入", u"", false, u"", [](const S &s) { s.text.encloseSelection(brackets::kCorner); }, Id::None},
    {Id::InsertWhiteCornerBrackets, Id::InsertMenu, K::Item, u"『』(選択範囲前後)挿入", u"", false, u"", [](const S &s) { s.text.encloseSelection(brackets::kWhiteCorner); }, Id::None},
    {Id::InsertSquareBrackets, Id::InsertMenu, K::Item, u" [ ] (選択範囲前後)挿入", u"", false, u"", [](const S &s) { s.text.encloseSelection(brackets::kSquare); }, Id::None},
    {Id::InsertAngleBrackets, Id::InsertMenu, K::Item, u"＜＞ (選択範囲前後)挿入", u"", false, u"", [](const S &s) { s.text.encloseSelection(brackets::kFullwidthAngle); }, Id::None},
    {Id::InsertParentheses, Id::InsertMenu, K::Item, u" ( ) (選択範囲前後)挿入", u"", false, u"", [](const S &s) { s.text.encloseSelection(brackets::kFullwidthParenthesis); }, Id::None},
    {Id::None, Id::InsertMenu, K::Separator, u"-", u"", false, u"", nullptr, Id::None},
    {Id::InsertBulletDoubleCircle, Id::InsertMenu, K::Item, u"行頭に'◎'挿入(選択範囲)", u"", false, u"", [](const S &s) { s.text.prefixSelectedLines(pre::kDoubleCircle); }, Id::None},
    {Id::InsertBulletCircle, Id::InsertMenu, K::Item, u"行頭に'●'挿入(選択範囲)", u"", false, u"", [](const S &s) { s.text.prefixSelectedLines(pre::kBlackCircle); }, Id::None},
    {Id::InsertBulletDiamond, Id::InsertMenu, K::Item, u"行頭に'◆'挿入(選択範囲)", u"", false, u"", [](const S &s) { s.text.prefixSelectedLines(pre::kBlackDiamond); }, Id::None},
    {Id::InsertBulletSquare, Id::InsertMenu, K::Item, u"行頭に'■'挿入(選択範囲)", u"", false, u"", [](const S &s) { s.text.prefixSelectedLines(pre::kBlackSquare); }, Id::None},
    {Id::InsertBulletDot, Id::InsertMenu, K::Item, u"行頭に'・'挿入(選択範囲)", u"", false, u"", [](const S &s) { s.text.prefixSelectedLines(pre::kMiddleDot); }, Id::None},
    {Id::InsertBulletIndentedDot, Id::InsertMenu, K::Item, u"行頭に'\u3000・'挿入(選択範囲)", u"", false, u"", [](const S &s) { s.text.prefixSelectedLines(pre::kIndentedDot); }, Id::None},
    {Id::InsertBulletIndentedBar, Id::InsertMenu, K::Item, u"行頭に'\u3000\u2015'挿入(選択範囲)", u"", false, u"", [](const S &s) { s.text.prefixSelectedLines(pre::kIndentedBar); }, Id::None},
    {Id::None, Id::InsertMenu, K::Separator, u"-", u"", false, u"", nullptr, Id::None},
    {Id::InsertDateFromCalendar, Id::InsertMenu, K::Item, u"カレンダーから日付入力", u"", false, u"", [](const S &s) { s.showCalendar(); }, Id::None},
    {Id::InsertDate, Id::InsertMenu, K::Item, u"日      付", u"Ctrl+D", false, u"", [](const S &s) { s.text.insertDate(); }, Id::None},
    {Id::InsertTime, Id::InsertMenu, K::Item, u"現在時刻", u"Ctrl+N", false, u"", [](const S &s) { s.text.insertTime(); }, Id::None},
    {Id::InsertDateTime, Id::InsertMenu, K::Item, u"日      時", u"Ctrl+G", false, u"", [](const S &s) { s.text.insertDateTime(); }, Id::None},

    {Id::ViewMenu, Id::MenuBar, K::Menu, u"表示書式(&V)", u"", false, u"", nullptr, Id::None},
    {Id::ViewOnTop, Id::ViewMenu, K::Tick, u"最前面表示", u"", true, u"", [](const S &s) { s.presentation.toggleOnTop(); }, Id::None},
    {Id::ViewWordWrap, Id::ViewMenu, K::Tick, u"右端で折り返す", u"", true, u"", [](const S &s) { s.presentation.toggleWordWrap(); }, Id::None},
    {Id::None, Id::ViewMenu, K::Separator, u"-", u"", false, u"", nullptr, Id::None},
    {Id::ViewFont, Id::ViewMenu, K::Item, u"フォントの設定", u"", false, u"", [](const S &s) { s.presentation.chooseFont(); }, Id::None},
    {Id::ViewFontBigger, Id::ViewMenu, K::Item, u"フォントサイズ拡大", u"Ctrl+Shift+B", false, u"", [](const S &s) { s.presentation.enlargeFont(); }, Id::None},
    {Id::ViewFontSmaller, Id::ViewMenu, K::Item, u"フォントサイズ縮小", u"Ctrl+Shift+S", false, u"", [](const S &s) { s.presentation.shrinkFont(); }, Id::None},
    {Id::ViewMemoColor, Id::ViewMenu, K::Item, u"背景色の設定", u"", false, u"", [](const S &s) { s.presentation.chooseMemoColor(); }, Id::None},
    {Id::None, Id::ViewMenu, K::Separator, u"-", u"", false, u"", nullptr, Id::None},
    {Id::ViewOpaqueWhileActive, Id::ViewMenu, K::Tick, u"入力中は不透明", u"", false, u"", [](const S &s) { s.presentation.toggleOpaqueWhileActive(); }, Id::None},

    {Id::HelpMenu, Id::MenuBar, K::Menu, u"ヘルプ(&H)", u"", false, u"", nullptr, Id::None},
    {Id::HelpAbout, Id::HelpMenu, K::Item, u"このソフトについて", u"", false, u"", [](const S &s) { s.showAbout(); }, Id::None},

    // The context menu: most items run a main-menu item's command.
    {Id::ContextSearchGoogle, Id::ContextMenu, K::Item, u"選択文字列Goolge検索", u"", false, u"", [](const S &s) { s.web.searchSelection(); }, Id::None},
    {Id::ContextOpenLink, Id::ContextMenu, K::Item, u"選択したURLを開く", u"", false, u"URL以外の文字列では開きません", [](const S &s) { s.web.openSelectedLink(); }, Id::None},
    {Id::None, Id::ContextMenu, K::Separator, u"-", u"", false, u"", nullptr, Id::None},
    {Id::ContextLineBreak, Id::ContextMenu, K::Item, u"改行挿入(1行)", u"", false, u"", [](const S &s) { s.text.insertLineBreaks(1); }, Id::None},
    {Id::ContextTwoLineBreaks, Id::ContextMenu, K::Item, u"改行挿入(2行)", u"", false, u"", [](const S &s) { s.text.insertLineBreaks(2); }, Id::None},
    {Id::ContextDeleteSelection, Id::ContextMenu, K::Item, u"選択文字列削除", u"", false, u"", [](const S &s) { s.text.deleteSelection(); }, Id::None},
    {Id::None, Id::ContextMenu, K::Separator, u"-", u"", false, u"", nullptr, Id::None},
    {Id::ContextUndo, Id::ContextMenu, K::Item, u"元に戻す", u"", false, u"", nullptr, Id::EditUndo},
    {Id::ContextCut, Id::ContextMenu, K::Item, u"切り取り", u"", false, u"", nullptr, Id::EditCut},
    {Id::ContextCopy, Id::ContextMenu, K::Item, u"コピー", u"", false, u"", nullptr, Id::EditCopy},
    {Id::ContextPaste, Id::ContextMenu, K::Item, u"貼り付け", u"", false, u"", nullptr, Id::EditPaste},
    {Id::ContextSelectAll, Id::ContextMenu, K::Item, u"すべて選択", u"", false, u"", nullptr, Id::EditSelectAll},
    {Id::None, Id::ContextMenu, K::Separator, u"-", u"", false, u"", nullptr, Id::None},
    {Id::ContextSeparatorLine, Id::ContextMenu, K::Item, u"区切り線挿入", u"", false, u"", nullptr, Id::InsertSeparatorLine},
    {Id::None, Id::ContextMenu, K::Separator, u"-", u"", false, u"", nullptr, Id::None},
    {Id::ContextQuoteAll, Id::ContextMenu, K::Item, u"引用文字\u2019＞\u2019(全行)挿入", u"", false, u"", nullptr, Id::InsertQuoteAll},
    {Id::ContextQuoteSelection, Id::ContextMenu, K::Item, u"引用文字\u2018＞\u2019(選択範囲)挿入", u"", false, u"", nullptr, Id::InsertQuoteSelection},
    {Id::ContextIndentAll, Id::ContextMenu, K::Item, u"スペース(全行)挿入", u"", false, u"", nullptr, Id::InsertIndentAll},
    {Id::ContextIndentSelection, Id::ContextMenu, K::Item, u"スペース(選択範囲)挿入", u"", false, u"", nullptr, Id::InsertIndentSelection},
    {Id::None, Id::ContextMenu, K::Separator, u"-", u"", false, u"", nullptr, Id::None},
    {Id::ContextBracketsMenu, Id::ContextMenu, K::Menu, u"カッコ(選択範囲前後)挿入", u"", false, u"", nullptr, Id::None},
    {Id::ContextLenticularBrackets, Id::ContextBracketsMenu, K::Item, u"【】", u"", false, u"", nullptr, Id::InsertLenticularBrackets},
    {Id::ContextCornerBrackets, Id::ContextBracketsMenu, K::Item, u"「」", u"", false, u"", nullptr, Id::InsertCornerBrackets},
    {Id::ContextWhiteCornerBrackets, Id::ContextBracketsMenu, K::Item, u"『』", u"", false, u"", nullptr, Id::InsertWhiteCornerBrackets},
    {Id::ContextSquareBrackets, Id::ContextBracketsMenu, K::Item, u" []", u"", false, u"", nullptr, Id::InsertSquareBrackets},
    {Id::ContextAngleBrackets, Id::ContextBracketsMenu, K::Item, u"＜＞", u"", false, u"", nullptr, Id::InsertAngleBrackets},
    {Id::ContextParentheses, Id::ContextBracketsMenu, K::Item, u"\uFF08 \uFF09", u"", false, u"", nullptr, Id::InsertParentheses},
    {Id::ContextBulletsMenu, Id::ContextMenu, K::Menu, u"行頭文字(選択範囲)挿入", u"", false, u"", nullptr, Id::None},
    {Id::ContextBulletDoubleCircle, Id::ContextBulletsMenu, K::Item, u"◎", u"", false, u"", nullptr, Id::InsertBulletDoubleCircle},
    {Id::ContextBulletCircle, Id::ContextBulletsMenu, K::Item, u"●", u"", false, u"", nullptr, Id::InsertBulletCircle},
    {Id::ContextBulletDiamond, Id::ContextBulletsMenu, K::Item, u"◆", u"", false, u"", nullptr, Id::InsertBulletDiamond},
    {Id::ContextBulletSquare, Id::ContextBulletsMenu, K::Item, u"■", u"", false, u"", nullptr, Id::InsertBulletSquare},
    {Id::ContextBulletDot, Id::ContextBulletsMenu, K::Item, u"・", u"", false, u"", nullptr, Id::InsertBulletDot},
    {Id::ContextBulletIndentedDot, Id::ContextBulletsMenu, K::Item, u"\u3000・", u"", false, u"", nullptr, Id::InsertBulletIndentedDot},
    {Id::ContextBulletIndentedBar, Id::ContextBulletsMenu, K::Item, u"\u3000\u2015", u"", false, u"", nullptr, Id::InsertBulletIndentedBar},
    {Id::None, Id::ContextMenu, K::Separator, u"-", u"", false, u"", nullptr, Id::None},
};
// clang-format on

const Entry &entry(MenuId id)
{
    // Finds an entry by a linear scan of the table. bind calls it once for each item that borrows
    // its command, so the cost is only paid at start-up. The id must appear in the table; every
    // sameAs in it names a main-menu entry, such as ContextCut naming EditCut.
    for (const Entry &e : kEntries) {
        if (e.id == id)
            return e;
    }
    Q_UNREACHABLE();
}

}   // namespace

std::span<const Entry> entries()
{
    // Gives the table in order, as a view over the static array, which lives for the whole run.
    // build relies on this order to make each menu before its items, and bind relies on it to
    // visit each item once.
    return kEntries;
}

// Shows a separator only when a visible item lies both before and after it, and of several in a
// row only the first. Traced on [separator, Undo, separator, separator, Find]: the first separator
// stays hidden because no item came before it. The second becomes pending, the third is hidden
// because one is already pending, and Find shows the second. So the Edit menu loses its leading
// separator and the context menu its trailing one.
void hideRedundantSeparators(QMenu *menu)
{
    QAction *pending = nullptr;   // a separator waiting for a visible item after it
    // Set by the first visible item; until then, separators are leading ones and are never made
    // pending.
    bool anyItemBefore = false;
    for (QAction *a : menu->actions()) {
        if (!a->isSeparator()) {
            // A visible item releases the pending separator. An invisible one neither releases it
            // nor counts as an item before the next separator.
            if (pending && a->isVisible()) {
                pending->setVisible(true);
                pending = nullptr;
            }
            anyItemBefore = anyItemBefore || a->isVisible();
            continue;
        }
        // Every separator is hidden first, so a second call after items change visibility works
        // everything out again and keeps nothing from the first call.
        a->setVisible(false);
        // Only the first separator after an item waits; later ones in the same run stay hidden.
        if (anyItemBefore && !pending)
            pending = a;
    }
}

Actions build(QMenuBar &bar, QMenu &context)
{
    // The caller supplies the context menu. Each menu made from the table joins this map under its
    // own id when its entry is reached, so a parent must come earlier in the table than its
    // children, or at() throws std::out_of_range.
    std::map<MenuId, QMenu *> containers{{MenuId::ContextMenu, &context}};
    // These are the menus whose separators are tidied at the end: the context menu and each
    // top-level menu or submenu made below. The menu bar itself is not among them.
    QList<QMenu *> built{&context};
    Actions actions;
    for (const Entry &e : entries()) {
        // MenuBar as parent means a top-level menu on the bar, which has no container. Every
        // separator and item in the table has a menu as its parent, so into is non-null for them.
        QMenu *into = e.parent == MenuId::MenuBar ? nullptr : containers.at(e.parent);
        if (e.kind == Kind::Menu) {
            QMenu *menu = into ? into->addMenu(e.caption.toString()) : bar.addMenu(e.caption.toString());
            containers[e.id] = menu;
            // A menu's own action carries its id as data, like each item's, and goes into the map.
            // So a whole menu can be found by id, and MainWindow's loading switch disables menus
            // along with items.
            menu->menuAction()->setData(int(e.id));
            actions[e.id] = menu->menuAction();
            built.append(menu);
            continue;
        }
        if (e.kind == Kind::Separator) {
            // Separators get no entry in the map; all of them have the id None.
            into->addSeparator();
            continue;
        }
        // QMenu::addAction makes the action a child of the menu, so the returned map only borrows
        // it, and the action lives as long as its menu.
        QAction *action = into->addAction(e.caption.toString());
        action->setData(int(e.id));
        actions[e.id] = action;
        if (!e.shortcut.isEmpty())
            action->setShortcut(QKeySequence(e.shortcut.toString(), QKeySequence::PortableText));
        // The hint becomes the status tip that Qt sends out when the pointer rests on the item.
        if (!e.hint.isEmpty())
            action->setStatusTip(e.hint.toString());
        if (e.kind == Kind::Tick) {
            // A tick item's starting state comes from the table: the on-top and word-wrap items
            // start ticked, and the opaque-while-active item does not.
            action->setCheckable(true);
            action->setChecked(e.ticked);
        }
    }
    // Separators are tidied only after all entries are added, because whether one shows depends on
    // the items after it.
    for (QMenu *menu : built)
        hideRedundantSeparators(menu);
    return actions;
}

void bind(const Actions &actions, const Subsystems &subsystems, QWidget &window)
{
    // Only item and tick entries run commands; menus and separators are skipped. The actions must
    // come from build over the same table, or at() throws. The subsystems are captured by
    // reference, so they must outlive the window's menus, as MainWindow's m_subsystems does.
    for (const Entry &e : entries()) {
        if (e.kind != Kind::Item && e.kind != Kind::Tick)
            continue;
        QAction *action = actions.at(e.id);
        // A context entry has no command of its own and borrows the command of its "same as"
        // entry. ContextCut names EditCut, so both run s.text.cut(). This lookup happens once
        // here, not on each click.
        const Command command = e.sameAs == MenuId::None ? e.command : entry(e.sameAs).command;
        // The window is the connection's context, so the connection ends when the window goes. For
        // the on-top item, ticked: a click makes Qt untick it before triggered is sent. The lambda
        // then ticks it again and leaves the final state to toggleOnTop.
        QObject::connect(action, &QAction::triggered, &window, [&window, &subsystems, action, command] {
            // Qt ticks a tick item by itself; the tick is the command's to set.
            if (action->isCheckable())
                action->setChecked(!action->isChecked());
            // The command runs inside failure::guard with the window as parent, as every control's
            // command does in MainWindow. The command is captured by copy, so nothing refers to
            // the loop's locals.
            failure::guard(&window, [&subsystems, command] { command(subsystems); });
        });
    }
}

}   // namespace menus
