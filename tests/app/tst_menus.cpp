/*
 * Checks the menu bar and the context menu against fixed lists of what the user must see:
 * captions, shortcuts, order, check states, status tips and which separators show. collect()
 * flattens a menu depth first, skipping separators and hidden items, so in the expected lists a
 * submenu's items follow its own entry. Other tests inspect menus::entries() directly: a context
 * item that mirrors a main-menu command has no command of its own and names its target through
 * sameAs. The last test sends shortcuts to the note field and to the memo to show that they act on
 * the memo from either place.
 */
#include "app/BottomBar.h"
#include "app/MainWindow.h"
#include "app/MenuTable.h"
#include "editor/EditSurface.h"
#include "editor/MemoView.h"
#include "editor/TextCommands.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

using testsupport::parts;

namespace {

// One expected menu row: the item's id, its caption as a UTF-16 literal and its shortcut in the
// text form QKeySequence parses; an empty shortcut means the item has none.
struct Shown {
    MenuId id;
    const char16_t *caption;
    const char *shortcut;
};

// The menus as the user must see them, top to bottom.
const Shown kMainMenu[] = {
    {MenuId::FileNew, u"新規", ""},
    {MenuId::FileOpen, u"ファイルを開く", ""},
    {MenuId::FileSaveAs, u"名前を付けて保存", ""},
    {MenuId::FileSave, u"上書き保存", "Ctrl+S"},
    {MenuId::FilePageSetup, u"印刷設定", ""},
    {MenuId::FilePrintSelection, u"印刷(選択範囲のみ)", ""},
    {MenuId::FilePrintAll, u"印刷(全行）", ""},
    {MenuId::FileExit, u"終了", ""},
    {MenuId::EditUndo, u"元に戻す", "Ctrl+Z"},
    {MenuId::EditCut, u"切り取り", "Ctrl+X"},
    {MenuId::EditCopy, u"コピー", "Ctrl+C"},
    {MenuId::EditPaste, u"貼り付け", "Ctrl+V"},
    {MenuId::EditSelectAll, u"すべて選択", "Ctrl+A"},
    {MenuId::EditFind, u"検索", "Ctrl+F"},
    {MenuId::EditReplace, u"置換", "Ctrl+H"},
    {MenuId::EditGoToStart, u"先頭行に移動", "Ctrl+B"},
    {MenuId::EditGoToEnd, u"末尾に移動", "Ctrl+E"},
    {MenuId::DeleteEmptyLines, u"空白行削除(全行)", "Ctrl+K"},
    {MenuId::DeleteEmptyLinesInSelection, u"空白行削除(選択範囲）", ""},
    {MenuId::DeleteBlanks, u"行中空白削除(全行)", "Ctrl+P"},
    {MenuId::DeleteBlanksInSelection, u"行中空白削除(選択範囲)", ""},
    {MenuId::DeleteEmptyLinesAndBlanks, u"空白＆行中空白削除(全行）", "Ctrl+Q"},
    {MenuId::DeleteEmptyLinesAndBlanksInSelection, u"空白＆行中空白削除(選択範囲)", ""},
    {MenuId::InsertSeparatorLine, u"区切り線挿入", "Ctrl+L"},
    {MenuId::InsertQuoteAll, u"引用文字’＞'(全行)", "Ctrl+I"},
    {MenuId::InsertQuoteSelection, u"引用文字’＞’(選択範囲)", "Ctrl+J"},
    {MenuId::InsertIndentAll, u"スペース(全行)", "Ctrl+T"},
    {MenuId::InsertIndentSelection, u"スペース(選択範囲)", "Ctrl+U"},
    {MenuId::InsertLenticularBrackets, u"【】(選択範囲前後)挿入", ""},
    {MenuId::InsertCornerBrackets, u"「」(選択範囲前後)挿入", ""},
    {MenuId::InsertWhiteCornerBrackets, u"『』(選択範囲前後)挿入", ""},
    {MenuId::InsertSquareBrackets, u" [ ] (選択範囲前後)挿入", ""},
    {MenuId::InsertAngleBrackets, u"＜＞ (選択範囲前後)挿入", ""},
    {MenuId::InsertParentheses, u" ( ) (選択範囲前後)挿入", ""},
    {MenuId::InsertBulletDoubleCircle, u"行頭に'◎'挿入(選択範囲)", ""},
    {MenuId::InsertBulletCircle, u"行頭に'●'挿入(選択範囲)", ""},
    {MenuId::InsertBulletDiamond, u"行頭に'◆'挿入(選択範囲)", ""},
    {MenuId::InsertBulletSquare, u"行頭に'■'挿入(選択範囲)", ""},
    {MenuId::InsertBulletDot, u"行頭に'・'挿入(選択範囲)", ""},
    {MenuId::InsertBulletIndentedDot, u"行頭に'　・'挿入(選択範囲)", ""},
    {MenuId::InsertBulletIndentedBar, u"行頭に'　―'挿入(選択範囲)", ""},
    {MenuId::InsertDateFromCalendar, u"カレンダーから日付入力", ""},
    {MenuId::InsertDate, u"日      付", "Ctrl+D"},
    {MenuId::InsertTime, u"現在時刻", "Ctrl+N"},
    {MenuId::InsertDateTime, u"日      時", "Ctrl+G"},
    {MenuId::ViewOnTop, u"最前面表示", ""},
    {MenuId::ViewWordWrap, u"右端で折り返す", ""},
    {MenuId::ViewFont, u"フォントの設定", ""},
    {MenuId::ViewFontBigger, u"フォントサイズ拡大", "Ctrl+Shift+B"},
    {MenuId::ViewFontSmaller, u"フォントサイズ縮小", "Ctrl+Shift+S"},
    {MenuId::ViewMemoColor, u"背景色の設定", ""},
    {MenuId::ViewOpaqueWhileActive, u"入力中は不透明", ""},
    {MenuId::HelpAbout, u"このソフトについて", ""},
};

// The bracket and bullet submenu entries come just before their own six and seven items; no
// context row has a shortcut.
const Shown kContextMenu[] = {
    {MenuId::ContextSearchGoogle, u"選択文字列Goolge検索", ""},
    {MenuId::ContextOpenLink, u"選択したURLを開く", ""},
    {MenuId::ContextLineBreak, u"改行挿入(1行)", ""},
    {MenuId::ContextTwoLineBreaks, u"改行挿入(2行)", ""},
    {MenuId::ContextDeleteSelection, u"選択文字列削除", ""},
    {MenuId::ContextUndo, u"元に戻す", ""},
    {MenuId::ContextCut, u"切り取り", ""},
    {MenuId::ContextCopy, u"コピー", ""},
    {MenuId::ContextPaste, u"貼り付け", ""},
    {MenuId::ContextSelectAll, u"すべて選択", ""},
    {MenuId::ContextSeparatorLine, u"区切り線挿入", ""},
    {MenuId::ContextQuoteAll, u"引用文字’＞’(全行)挿入", ""},
    {MenuId::ContextQuoteSelection, u"引用文字‘＞’(選択範囲)挿入", ""},
    {MenuId::ContextIndentAll, u"スペース(全行)挿入", ""},
    {MenuId::ContextIndentSelection, u"スペース(選択範囲)挿入", ""},
    {MenuId::ContextBracketsMenu, u"カッコ(選択範囲前後)挿入", ""},
    {MenuId::ContextLenticularBrackets, u"【】", ""},
    {MenuId::ContextCornerBrackets, u"「」", ""},
    {MenuId::ContextWhiteCornerBrackets, u"『』", ""},
    {MenuId::ContextSquareBrackets, u" []", ""},
    {MenuId::ContextAngleBrackets, u"＜＞", ""},
    {MenuId::ContextParentheses, u"（ ）", ""},
    {MenuId::ContextBulletsMenu, u"行頭文字(選択範囲)挿入", ""},
    {MenuId::ContextBulletDoubleCircle, u"◎", ""},
    {MenuId::ContextBulletCircle, u"●", ""},
    {MenuId::ContextBulletDiamond, u"◆", ""},
    {MenuId::ContextBulletSquare, u"■", ""},
    {MenuId::ContextBulletDot, u"・", ""},
    {MenuId::ContextBulletIndentedDot, u"　・", ""},
    {MenuId::ContextBulletIndentedBar, u"　―", ""},
};

// Visible items of a menu and its submenus, in order, by id.
void collect(QMenu *menu, QList<MenuId> &ids)
{
    // Ids are read from each action's data as an int, so every visible action must carry its
    // MenuId there; an action without data reads as 0. A submenu's own action is recorded before
    // the items inside it.
    for (QAction *a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        ids.append(MenuId(a->data().toInt()));
        if (a->menu())
            collect(a->menu(), ids);
    }
}

// Linear search of the table by id; an id missing from the table ends the whole test run through
// qFatal rather than failing a single check.
const menus::Entry &entry(MenuId id)
{
    for (const menus::Entry &e : menus::entries()) {
        if (e.id == id)
            return e;
    }
    qFatal("no menu entry %d", int(id));
}

// The separators of a menu and its submenus, in order.
void separators(QMenu *menu, QList<QAction *> &found)
{
    // Unlike collect(), this keeps hidden separators, because the test checks which ones are
    // hidden; submenu actions themselves are not added.
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            found.append(a);
        else if (a->menu())
            separators(a->menu(), found);
    }
}

}   // namespace

class TestMenus : public QObject {
    Q_OBJECT
private slots:
    void mainMenuShowsEveryItem()
    {
        auto window = testsupport::makeWindow();
        QStringList bar;
        QList<MenuId> names;
        for (QAction *top : window->menuBar()->actions()) {
            bar.append(top->text());
            collect(top->menu(), names);
        }
        // Top-level captions carry their & mnemonic markers, and the delete menu's caption begins
        // with two spaces.
        QCOMPARE(bar, QStringList({QStringLiteral("ファイル(&F)"), QStringLiteral("編集(&E)"), QStringLiteral("  削除(&D)"),
                                   QStringLiteral("挿入(&I)"), QStringLiteral("表示書式(&V)"),
                                   QStringLiteral("ヘルプ(&H)")}));
        QList<MenuId> expected;
        for (const Shown &s : kMainMenu) {
            expected.append(s.id);
            // action() must find every expected id, including items inside submenus.
            QAction *a = parts(*window).action(s.id);
            QVERIFY(a);
            QCOMPARE(a->text(), QString::fromUtf16(s.caption));
            // An empty shortcut string builds an empty QKeySequence, so rows without a shortcut
            // check that none is set.
            QCOMPARE(a->shortcut(), QKeySequence(QString::fromLatin1(s.shortcut)));
        }
        // Compared after the loop, so a wrong order or an extra or missing visible item shows up
        // as one list mismatch.
        QCOMPARE(names, expected);
        // On-top and word wrap start checked, in line with the window's stay-on-top flag and the
        // memo's word wrap at start.
        QVERIFY(parts(*window).action(MenuId::ViewOnTop)->isChecked());
        QVERIFY(parts(*window).action(MenuId::ViewWordWrap)->isChecked());
        QVERIFY(parts(*window).action(MenuId::ViewOpaqueWhileActive)->isCheckable());
        QVERIFY(!parts(*window).action(MenuId::ViewOpaqueWhileActive)->isChecked());
        QCOMPARE(parts(*window).action(MenuId::DeleteEmptyLines)->statusTip(), QStringLiteral("半角全角のみの行は削除しません"));
        QCOMPARE(parts(*window).action(MenuId::DeleteBlanks)->statusTip(), QStringLiteral("先頭の半角と全角スペースもカット"));
    }

    void contextMenuShowsEveryItem()
    {
        auto window = testsupport::makeWindow();
        QList<MenuId> names;
        // The context menu is not in the menu bar, so it is collected straight from parts().
        collect(&parts(*window).contextMenu, names);
        QList<MenuId> expected;
        for (const Shown &s : kContextMenu) {
            expected.append(s.id);
            QAction *a = parts(*window).action(s.id);
            QVERIFY(a);
            QCOMPARE(a->text(), QString::fromUtf16(s.caption));
            QVERIFY(a->shortcut().isEmpty());
        }
        QCOMPARE(names, expected);
        QCOMPARE(parts(*window).action(MenuId::ContextOpenLink)->statusTip(), QStringLiteral("URL以外の文字列では開きません"));
    }

    void separatorsAtTheEdgesAreHidden()
    {
        auto window = testsupport::makeWindow();
        // The Edit menu starts with a separator and the context menu ends
        // with one: those two are hidden, every other one shows.
        QMenu *edit = parts(*window).action(MenuId::EditMenu)->menu();
        QVERIFY(edit->actions().first()->isSeparator());
        QVERIFY(!edit->actions().first()->isVisible());
        QVERIFY(parts(*window).contextMenu.actions().last()->isSeparator());
        QVERIFY(!parts(*window).contextMenu.actions().last()->isVisible());
        QList<QAction *> all;
        for (QAction *top : window->menuBar()->actions())
            separators(top->menu(), all);
        separators(&parts(*window).contextMenu, all);
        // 14 counts every separator in the menu-bar menus and the context menu, hidden ones
        // included; adding or removing a separator anywhere changes it.
        QCOMPARE(all.size(), 14);
        for (QAction *a : all) {
            // Only these two are edge separators; the other twelve must all be visible.
            const bool edge = a == edit->actions().first() || a == parts(*window).contextMenu.actions().last();
            QCOMPARE(a->isVisible(), !edge);
        }

        // A scratch menu tests hideRedundantSeparators on its own: a leading separator, a pair
        // between a and b, and a trailing one.
        QMenu menu;
        QAction *lead = menu.addSeparator();
        menu.addAction(QStringLiteral("a"));
        QAction *first = menu.addSeparator();
        QAction *second = menu.addSeparator();
        menu.addAction(QStringLiteral("b"));
        QAction *tail = menu.addSeparator();
        menus::hideRedundantSeparators(&menu);
        // Of the middle pair the first stays and the second is hidden, so one separator shows
        // between a and b.
        QVERIFY(!lead->isVisible());
        QVERIFY(first->isVisible());
        QVERIFY(!second->isVisible());
        QVERIFY(!tail->isVisible());
    }

    void contextItemsRunTheirMainMenuCommands_data()
    {
        QTest::addColumn<MenuId>("item");
        QTest::addColumn<MenuId>("runs");
        QTest::newRow("undo") << MenuId::ContextUndo << MenuId::EditUndo;
        QTest::newRow("cut") << MenuId::ContextCut << MenuId::EditCut;
        QTest::newRow("copy") << MenuId::ContextCopy << MenuId::EditCopy;
        QTest::newRow("paste") << MenuId::ContextPaste << MenuId::EditPaste;
        QTest::newRow("select all") << MenuId::ContextSelectAll << MenuId::EditSelectAll;
        QTest::newRow("separator") << MenuId::ContextSeparatorLine << MenuId::InsertSeparatorLine;
        QTest::newRow("quote all") << MenuId::ContextQuoteAll << MenuId::InsertQuoteAll;
        QTest::newRow("quote sel") << MenuId::ContextQuoteSelection << MenuId::InsertQuoteSelection;
        QTest::newRow("space all") << MenuId::ContextIndentAll << MenuId::InsertIndentAll;
        QTest::newRow("space sel") << MenuId::ContextIndentSelection << MenuId::InsertIndentSelection;
        QTest::newRow("【】") << MenuId::ContextLenticularBrackets << MenuId::InsertLenticularBrackets;
        QTest::newRow("「」") << MenuId::ContextCornerBrackets << MenuId::InsertCornerBrackets;
        QTest::newRow("『』") << MenuId::ContextWhiteCornerBrackets << MenuId::InsertWhiteCornerBrackets;
        QTest::newRow("[]") << MenuId::ContextSquareBrackets << MenuId::InsertSquareBrackets;
        QTest::newRow("＜＞") << MenuId::ContextAngleBrackets << MenuId::InsertAngleBrackets;
        QTest::newRow("（ ）") << MenuId::ContextParentheses << MenuId::InsertParentheses;
        QTest::newRow("◎") << MenuId::ContextBulletDoubleCircle << MenuId::InsertBulletDoubleCircle;
        QTest::newRow("●") << MenuId::ContextBulletCircle << MenuId::InsertBulletCircle;
        QTest::newRow("◆") << MenuId::ContextBulletDiamond << MenuId::InsertBulletDiamond;
        QTest::newRow("■") << MenuId::ContextBulletSquare << MenuId::InsertBulletSquare;
        QTest::newRow("・") << MenuId::ContextBulletDot << MenuId::InsertBulletDot;
        QTest::newRow("　・") << MenuId::ContextBulletIndentedDot << MenuId::InsertBulletIndentedDot;
        QTest::newRow("　―") << MenuId::ContextBulletIndentedBar << MenuId::InsertBulletIndentedBar;
    }
    void contextItemsRunTheirMainMenuCommands()
    {
        QFETCH(MenuId, item);
        QFETCH(MenuId, runs);
        // The context item forwards to runs through sameAs and has no command of its own.
        const menus::Entry &e = entry(item);
        QCOMPARE(e.sameAs, runs);
        QVERIFY(!e.command);
        QVERIFY(entry(runs).command);
        // The target must have its own command and sit outside the context menu's top level.
        QVERIFY(entry(runs).parent != MenuId::ContextMenu);
    }

    // Every item runs something; only the context items forward.
    void everyItemRunsACommand()
    {
        for (const menus::Entry &e : menus::entries()) {
            // Separators and submenu entries are skipped; only plain items and tick items are
            // checked.
            if (e.kind != menus::Kind::Item && e.kind != menus::Kind::Tick)
                continue;
            QVERIFY(e.id != MenuId::None);
            // The != between two bools is an exclusive or, so an entry must have exactly one of a
            // command or a sameAs target; the message gives the entry's numeric id.
            QVERIFY2(bool(e.command) != (e.sameAs != MenuId::None), qPrintable(QString::number(int(e.id))));
        }
    }

    void shortcutsActOnTheMemoFromAnywhere()
    {
        auto window = testsupport::makeWindow();
        QVERIFY(testsupport::showActive(*window));
        EditSurface *memo = &parts(*window).memo;
        memo->setText(QStringLiteral("memo text"));

        // In the one-line field: Ctrl+A selects the memo, Ctrl+C copies it, Ctrl+V pastes into it.
        parts(*window).bottomBar.noteField()->setText(QStringLiteral("field"));
        parts(*window).bottomBar.noteField()->setFocus();
        // Pressed in the note field, Ctrl+A selects the whole memo, not the field's text.
        QTest::keyClick(parts(*window).bottomBar.noteField(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(memo->selectedText(), QStringLiteral("memo text"));
        QTest::keyClick(parts(*window).bottomBar.noteField(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("memo text"));
        // Setting the start drops the selection, leaving the caret at 4, between "memo" and "
        // text", where the "!" is pasted.
        memo->setSelectionStart(4);
        QGuiApplication::clipboard()->setText(QStringLiteral("!"));
        QTest::keyClick(parts(*window).bottomBar.noteField(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(memo->text(), QStringLiteral("memo! text"));
        // The field keeps its text and its focus, so the paste went to the memo without moving
        // focus.
        QCOMPARE(parts(*window).bottomBar.noteField()->text(), QStringLiteral("field"));
        QVERIFY(parts(*window).bottomBar.noteField()->hasFocus());

        // In the memo, Ctrl+Z is the program's Undo: the snapshot comes back.
        parts(*window).memoView.setFocus();
        parts(*window).textCommands.undoSnapshot().hold(QStringLiteral("snapshot"));
        QTest::keyClicks(&parts(*window).memoView, "typed");
        // The typing came after hold, yet Ctrl+Z brings back the held text rather than undoing
        // only the typing.
        QTest::keyClick(&parts(*window).memoView, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(memo->text(), QStringLiteral("snapshot"));
        QVERIFY(parts(*window).textCommands.undoSnapshot().text().isEmpty());

        // Ctrl+A twice: select all, then nothing selected.
        QTest::keyClick(&parts(*window).memoView, Qt::Key_A, Qt::ControlModifier);
        // Select all covers textLength(), the whole memo.
        QCOMPARE(memo->selectionLength(), memo->textLength());
        QTest::keyClick(&parts(*window).memoView, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(memo->selectionLength(), 0);
        QCOMPARE(memo->selectionStart(), 0);
    }
};

QTEST_MAIN(TestMenus)
#include "tst_menus.moc"
