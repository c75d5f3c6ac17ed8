#include "app/MenuTable.h"
#include "app/TForm1.h"
#include "editor/EditSurface.h"
#include "editor/MemoEdit.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

struct Shown {
    const char *name;
    const char16_t *caption;
    const char *shortcut;
};

// The menus as the user must see them, top to bottom.
const Shown kMainMenu[] = {
    {"New1", u"新規", ""}, {"Open1", u"ファイルを開く", ""}, {"SaveAs1", u"名前を付けて保存", ""},
    {"Save1", u"上書き保存", "Ctrl+S"}, {"mnuPrintSetting", u"印刷設定", ""},
    {"mnuPrinterSenntakuHani", u"印刷(選択範囲のみ)", ""}, {"mnuPrinter", u"印刷(全行）", ""}, {"Close1", u"終了", ""},
    {"mnuUndo", u"元に戻す", "Ctrl+Z"}, {"mnuCut", u"切り取り", "Ctrl+X"}, {"mnuCopy", u"コピー", "Ctrl+C"},
    {"mnuPaste", u"貼り付け", "Ctrl+V"}, {"mnuSelectAll", u"すべて選択", "Ctrl+A"}, {"mnuKensaku", u"検索", "Ctrl+F"},
    {"mnuTikan", u"置換", "Ctrl+H"}, {"mnuSentou", u"先頭行に移動", "Ctrl+B"}, {"mnuMatubi", u"末尾に移動", "Ctrl+E"},
    {"mnKuhakuSakujyo", u"空白行削除(全行)", "Ctrl+K"}, {"mnKuhakuSakujyoSentaku", u"空白行削除(選択範囲）", ""},
    {"mnKuhakuSakujyoKanzen", u"行中空白削除(全行)", "Ctrl+P"},
    {"mnKuhakuSakujyoKanzenSentaku", u"行中空白削除(選択範囲)", ""},
    {"mnuKuhakuGyoutyuKuhakuZenbuSakujyo", u"空白＆行中空白削除(全行）", "Ctrl+Q"},
    {"mnuKuhakuGyoutyuKuhakuSentakuSakujyo", u"空白＆行中空白削除(選択範囲)", ""},
    {"mnuKugiri", u"区切り線挿入", "Ctrl+L"}, {"mnuInyoufuFuka", u"引用文字’＞'(全行)", "Ctrl+I"},
    {"InyoSentaku", u"引用文字’＞’(選択範囲)", "Ctrl+J"}, {"InsertSpaceAll", u"スペース(全行)", "Ctrl+T"},
    {"InsertSpaceSelect", u"スペース(選択範囲)", "Ctrl+U"}, {"mnSentakuZengo1", u"【】(選択範囲前後)挿入", ""},
    {"mnSentakuzenngo2", u"「」(選択範囲前後)挿入", ""}, {"mnSentakuZengo5", u"『』(選択範囲前後)挿入", ""},
    {"mnSentakuZengo4", u" [ ] (選択範囲前後)挿入", ""}, {"mnSentakuZengo6", u"＜＞ (選択範囲前後)挿入", ""},
    {"mnSentakuZengo3", u" ( ) (選択範囲前後)挿入", ""}, {"mnuGyouto0Sentaku", u"行頭に'◎'挿入(選択範囲)", ""},
    {"mnuGyoutou2Sentaku", u"行頭に'●'挿入(選択範囲)", ""}, {"mnuGyouto1Sentaku", u"行頭に'◆'挿入(選択範囲)", ""},
    {"mnuGyoutou3Sentaku", u"行頭に'■'挿入(選択範囲)", ""}, {"mnuGyoutou5Sentaku", u"行頭に'・'挿入(選択範囲)", ""},
    {"mnuGyoutou4Sentaku", u"行頭に'　・'挿入(選択範囲)", ""}, {"mnuGyoutou6Sentaku", u"行頭に'　―'挿入(選択範囲)", ""},
    {"mnCalendarInputDay", u"カレンダーから日付入力", ""}, {"mnuGetDay", u"日      付", "Ctrl+D"},
    {"mnuGetTime", u"現在時刻", "Ctrl+N"}, {"mnuGetDayTime", u"日      時", "Ctrl+G"},
    {"mnuFront", u"最前面表示", ""}, {"mnuWordWrap", u"右端で折り返す", ""}, {"mnuFont", u"フォントの設定", ""},
    {"fontSizeBigger", u"フォントサイズ拡大", "Ctrl+Shift+B"}, {"fontSizeSmaller", u"フォントサイズ縮小", "Ctrl+Shift+S"},
    {"mnuMemoColor", u"背景色の設定", ""}, {"mnuVersion", u"このソフトについて", ""},
};

const Shown kContextMenu[] = {
    {"mnRGoogole", u"選択文字列Goolge検索", ""}, {"mnROpenLink", u"選択したURLを開く", ""},
    {"mnRkaigou1", u"改行挿入(1行)", ""}, {"mnRkaigyou2", u"改行挿入(2行)", ""},
    {"mnRSentakuMojiretuSakujyo", u"選択文字列削除", ""}, {"mnRUndo", u"元に戻す", ""}, {"mnRCut", u"切り取り", ""},
    {"mnRCopy", u"コピー", ""}, {"mnRPaste", u"貼り付け", ""}, {"mnRSelectAll", u"すべて選択", ""},
    {"mnRRKugiri", u"区切り線挿入", ""}, {"mnRInyouZSounyu1", u"引用文字’＞’(全行)挿入", ""},
    {"mnRInyouSSounyu1", u"引用文字‘＞’(選択範囲)挿入", ""}, {"mnRSpaceSonyu1", u"スペース(全行)挿入", ""},
    {"mnRSpaceSentaku", u"スペース(選択範囲)挿入", ""}, {"N16", u"カッコ(選択範囲前後)挿入", ""},
    {"mnRSentakuZengo1", u"【】", ""}, {"mnRSentakuzenngo2", u"「」", ""}, {"mnRSentakuZengo", u"『』", ""},
    {"mnRSentakuZengo4", u" []", ""}, {"mnRSentakuZengo5", u"＜＞", ""}, {"mnRSentakuZengo6", u"（ ）", ""},
    {"N15", u"行頭文字(選択範囲)挿入", ""}, {"smenuGyouto0", u"◎", ""}, {"smnuGyouto2", u"●", ""},
    {"smnuGyouto3", u"◆", ""}, {"smnuGyoutou4", u"■", ""}, {"smenuGyoutou4", u"・", ""},
    {"smnuGyoutou6", u"　・", ""}, {"smnuGyouto6Sentaku", u"　―", ""},
};

// Visible items of a menu and its submenus, in order, as "name" strings.
void collect(QMenu *menu, QStringList &names)
{
    for (QAction *a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        names.append(a->objectName().isEmpty() && a->menu() ? a->menu()->objectName() : a->objectName());
        if (a->menu())
            collect(a->menu(), names);
    }
}

const menus::Entry &entry(const char *name)
{
    for (const menus::Entry &e : menus::entries()) {
        if (qstrcmp(e.name, name) == 0)
            return e;
    }
    qFatal("no menu entry %s", name);
}

} // namespace

Q_DECLARE_METATYPE(menus::Handler)

class TestMenus : public QObject {
    Q_OBJECT
private slots:
    void mainMenuShowsEveryItem()
    {
        auto form = testsupport::makeForm();
        QStringList bar;
        QStringList names;
        for (QAction *top : form->menuBar()->actions()) {
            bar.append(top->text());
            collect(top->menu(), names);
        }
        QCOMPARE(bar, QStringList({QStringLiteral("ファイル(&F)"), QStringLiteral("編集(&E)"), QStringLiteral("  削除(&D)"),
                                   QStringLiteral("挿入(&I)"), QStringLiteral("表示書式(&V)"),
                                   QStringLiteral("ヘルプ(&H)")}));
        QStringList expected;
        for (const Shown &s : kMainMenu) {
            expected.append(QString::fromLatin1(s.name));
            QAction *a = form->action(QString::fromLatin1(s.name));
            QVERIFY2(a, s.name);
            QCOMPARE(a->text(), QString::fromUtf16(s.caption));
            QCOMPARE(a->shortcut(), QKeySequence(QString::fromLatin1(s.shortcut)));
        }
        QCOMPARE(names, expected);
        QVERIFY(form->action("mnuFront")->isChecked());
        QVERIFY(form->action("mnuWordWrap")->isChecked());
        QCOMPARE(form->action("mnKuhakuSakujyo")->statusTip(), QStringLiteral("半角全角のみの行は削除しません"));
        QCOMPARE(form->action("mnKuhakuSakujyoKanzen")->statusTip(), QStringLiteral("先頭の半角と全角スペースもカット"));
    }

    void contextMenuShowsEveryItem()
    {
        auto form = testsupport::makeForm();
        QStringList names;
        collect(form->popupMenu(), names);
        QStringList expected;
        for (const Shown &s : kContextMenu) {
            expected.append(QString::fromLatin1(s.name));
            QAction *a = form->action(QString::fromLatin1(s.name));
            QVERIFY2(a, s.name);
            QCOMPARE(a->text(), QString::fromUtf16(s.caption));
            QVERIFY(a->shortcut().isEmpty());
        }
        QCOMPARE(names, expected);
        QCOMPARE(form->action("mnROpenLink")->statusTip(), QStringLiteral("URL以外の文字列では開きません"));
    }

    void separatorsAtTheEdgesAreHidden()
    {
        auto form = testsupport::makeForm();
        QVERIFY(!form->action("N8")->isVisible());
        QVERIFY(!form->action("N13")->isVisible());
        for (const char *shown : {"N7", "N14", "N4", "N9", "N5", "N3", "N19", "N10", "N12", "N18", "N17"})
            QVERIFY2(form->action(QString::fromLatin1(shown))->isVisible(), shown);

        QMenu menu;
        QAction *lead = menu.addSeparator();
        menu.addAction(QStringLiteral("a"));
        QAction *first = menu.addSeparator();
        QAction *second = menu.addSeparator();
        menu.addAction(QStringLiteral("b"));
        QAction *tail = menu.addSeparator();
        menus::hideRedundantSeparators(&menu);
        QVERIFY(!lead->isVisible());
        QVERIFY(first->isVisible());
        QVERIFY(!second->isVisible());
        QVERIFY(!tail->isVisible());
    }

    void contextItemsForwardToTheirCommands_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QByteArray>("ownHandler");
        QTest::addColumn<menus::Handler>("runs");
        QTest::newRow("undo") << QByteArray("mnRUndo") << QByteArray("mnRUndoClick") << &TForm1::mnuUndoClick;
        QTest::newRow("cut") << QByteArray("mnRCut") << QByteArray("mnRCutClick") << &TForm1::mnuCutClick;
        QTest::newRow("copy") << QByteArray("mnRCopy") << QByteArray("mnRCopyClick") << &TForm1::mnuCopyClick;
        QTest::newRow("paste") << QByteArray("mnRPaste") << QByteArray("mnRPasteClick") << &TForm1::mnuPasteClick;
        QTest::newRow("select all") << QByteArray("mnRSelectAll") << QByteArray("mnRSelectAllClick")
                                    << &TForm1::mnuSelectAllClick;
        QTest::newRow("separator") << QByteArray("mnRRKugiri") << QByteArray("mnRRKugiriClick") << &TForm1::mnuKugiriClick;
        QTest::newRow("quote all") << QByteArray("mnRInyouZSounyu1") << QByteArray("mnRInyouZSounyu1Click")
                                   << &TForm1::mnuInyoufuFukaClick;
        QTest::newRow("quote sel") << QByteArray("mnRInyouSSounyu1") << QByteArray("mnRInyouSSounyu1Click")
                                   << &TForm1::InyoSentakuClick;
        QTest::newRow("space all") << QByteArray("mnRSpaceSonyu1") << QByteArray("mnRSpaceSonyu1Click")
                                   << &TForm1::InsertSpaceAllClick;
        QTest::newRow("space sel") << QByteArray("mnRSpaceSentaku") << QByteArray("mnRSpaceSentakuClick")
                                   << &TForm1::InsertSpaceSelectClick;
        QTest::newRow("【】") << QByteArray("mnRSentakuZengo1") << QByteArray("mnRSentakuZengo1Click")
                            << &TForm1::mnSentakuZengo1Click;
        QTest::newRow("「」") << QByteArray("mnRSentakuzenngo2") << QByteArray("mnRSentakuzenngo2Click")
                            << &TForm1::mnSentakuzenngo2Click;
        QTest::newRow("『』") << QByteArray("mnRSentakuZengo") << QByteArray("mnRSentakuZengoClick")
                            << &TForm1::mnSentakuZengo5Click;
        QTest::newRow("[]") << QByteArray("mnRSentakuZengo4") << QByteArray("mnRSentakuZengo4Click")
                            << &TForm1::mnSentakuZengo4Click;
        QTest::newRow("＜＞") << QByteArray("mnRSentakuZengo5") << QByteArray("mnRSentakuZengo5Click")
                            << &TForm1::mnSentakuZengo6Click;
        QTest::newRow("（ ）") << QByteArray("mnRSentakuZengo6") << QByteArray("mnRSentakuZengo6Click")
                             << &TForm1::mnSentakuZengo3Click;
        QTest::newRow("◎") << QByteArray("smenuGyouto0") << QByteArray("smenuGyouto0Click")
                           << &TForm1::mnuGyouto0SentakuClick;
        QTest::newRow("●") << QByteArray("smnuGyouto2") << QByteArray("smnuGyouto2Click")
                           << &TForm1::mnuGyoutou2SentakuClick;
        QTest::newRow("◆") << QByteArray("smnuGyouto3") << QByteArray("smnuGyouto3Click")
                           << &TForm1::mnuGyouto1SentakuClick;
        QTest::newRow("■") << QByteArray("smnuGyoutou4") << QByteArray("smnuGyoutou4Click")
                           << &TForm1::mnuGyoutou3SentakuClick;
        QTest::newRow("・") << QByteArray("smenuGyoutou4") << QByteArray("smenuGyoutou4Click")
                           << &TForm1::mnuGyoutou5SentakuClick;
        QTest::newRow("　・") << QByteArray("smnuGyoutou6") << QByteArray("smnuGyoutou6Click")
                            << &TForm1::mnuGyoutou4SentakuClick;
        QTest::newRow("　―") << QByteArray("smnuGyouto6Sentaku") << QByteArray("smnuGyouto6SentakuClick")
                            << &TForm1::mnuGyoutou6SentakuClick;
    }
    void contextItemsForwardToTheirCommands()
    {
        QFETCH(QByteArray, item);
        QFETCH(QByteArray, ownHandler);
        QFETCH(menus::Handler, runs);
        const menus::Entry &e = entry(item.constData());
        QCOMPARE(QByteArray(e.handlerName), ownHandler);
        QVERIFY(e.runs == runs);
    }

    void shortcutsActOnTheMemoFromAnywhere()
    {
        auto form = testsupport::makeForm();
        QVERIFY(testsupport::showActive(*form));
        EditSurface *memo = form->memo();
        memo->setText(QStringLiteral("memo text"));

        // In the one-line field: Ctrl+A selects the memo, Ctrl+C copies it, Ctrl+V pastes into it.
        form->Edit1->setText(QStringLiteral("field"));
        form->Edit1->setFocus();
        QTest::keyClick(form->Edit1, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(memo->selText(), QStringLiteral("memo text"));
        QTest::keyClick(form->Edit1, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("memo text"));
        memo->setSelStart(4);
        QGuiApplication::clipboard()->setText(QStringLiteral("!"));
        QTest::keyClick(form->Edit1, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(memo->text(), QStringLiteral("memo! text"));
        QCOMPARE(form->Edit1->text(), QStringLiteral("field"));
        QVERIFY(form->Edit1->hasFocus());

        // In the memo, Ctrl+Z is the program's Undo: the snapshot comes back.
        form->Memo1->setFocus();
        form->bkTxt = QStringLiteral("snapshot");
        QTest::keyClicks(form->Memo1, "typed");
        QTest::keyClick(form->Memo1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(memo->text(), QStringLiteral("snapshot"));
        QVERIFY(form->bkTxt.isEmpty());

        // Ctrl+A twice: select all, then nothing selected.
        QTest::keyClick(form->Memo1, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(memo->selLength(), memo->textLength());
        QTest::keyClick(form->Memo1, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(memo->selLength(), 0);
        QCOMPARE(memo->selStart(), 0);
    }
};

QTEST_MAIN(TestMenus)
#include "tst_menus.moc"
