#include "app/MenuTable.h"

#include "app/TForm1.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace menus {
namespace {

using K = Kind;
using F = TForm1;

// clang-format off
const Entry kEntries[] = {
    // parent        name                 kind        caption                      shortcut  tick  hint  runs  own handler
    {"MainMenu1", "N1", K::Menu, u"ファイル(&F)", u"", false, u"", nullptr, ""},
    {"N1", "New1", K::Item, u"新規", u"", false, u"", &F::New1Click, "New1Click"},
    {"N1", "Open1", K::Item, u"ファイルを開く", u"", false, u"", &F::Open1Click, "Open1Click"},
    {"N1", "SaveAs1", K::Item, u"名前を付けて保存", u"", false, u"", &F::SaveAs1Click, "SaveAs1Click"},
    {"N1", "Save1", K::Item, u"上書き保存", u"Ctrl+S", false, u"", &F::Save1Click, "Save1Click"},
    {"N1", "mnuPrintSetting", K::Item, u"印刷設定", u"", false, u"", &F::mnuPrintSettingClick, "mnuPrintSettingClick"},
    {"N1", "mnuPrinterSenntakuHani", K::Item, u"印刷(選択範囲のみ)", u"", false, u"", &F::mnuPrinterSenntakuHaniClick, "mnuPrinterSenntakuHaniClick"},
    {"N1", "mnuPrinter", K::Item, u"印刷(全行\uFF09", u"", false, u"", &F::mnuPrinterClick, "mnuPrinterClick"},
    {"N1", "Close1", K::Item, u"終了", u"", false, u"", &F::Close1Click, "Close1Click"},

    {"MainMenu1", "N6", K::Menu, u"編集(&E)", u"", false, u"", nullptr, ""},
    {"N6", "N8", K::Separator, u"-", u"", false, u"", nullptr, ""},
    {"N6", "mnuUndo", K::Item, u"元に戻す", u"Ctrl+Z", false, u"", &F::mnuUndoClick, "mnuUndoClick"},
    {"N6", "mnuCut", K::Item, u"切り取り", u"Ctrl+X", false, u"", &F::mnuCutClick, "mnuCutClick"},
    {"N6", "mnuCopy", K::Item, u"コピー", u"Ctrl+C", false, u"", &F::mnuCopyClick, "mnuCopyClick"},
    {"N6", "mnuPaste", K::Item, u"貼り付け", u"Ctrl+V", false, u"", &F::mnuPasteClick, "mnuPasteClick"},
    {"N6", "mnuSelectAll", K::Item, u"すべて選択", u"Ctrl+A", false, u"", &F::mnuSelectAllClick, "mnuSelectAllClick"},
    {"N6", "mnuKensaku", K::Item, u"検索", u"Ctrl+F", false, u"", &F::mnuKensakuClick, "mnuKensakuClick"},
    {"N6", "mnuTikan", K::Item, u"置換", u"Ctrl+H", false, u"", &F::mnuTikanClick, "mnuTikanClick"},
    {"N6", "N7", K::Separator, u"-", u"", false, u"", nullptr, ""},
    {"N6", "mnuSentou", K::Item, u"先頭行に移動", u"Ctrl+B", false, u"", &F::mnuSentouClick, "mnuSentouClick"},
    {"N6", "mnuMatubi", K::Item, u"末尾に移動", u"Ctrl+E", false, u"", &F::mnuMatubiClick, "mnuMatubiClick"},

    {"MainMenu1", "D1", K::Menu, u"  削除(&D)", u"", false, u"", nullptr, ""},
    {"D1", "mnKuhakuSakujyo", K::Item, u"空白行削除(全行)", u"Ctrl+K", false, u"半角全角のみの行は削除しません", &F::mnKuhakuSakujyoClick, "mnKuhakuSakujyoClick"},
    {"D1", "mnKuhakuSakujyoSentaku", K::Item, u"空白行削除(選択範囲\uFF09", u"", false, u"", &F::mnKuhakuSakujyoSentakuClick, "mnKuhakuSakujyoSentakuClick"},
    {"D1", "mnKuhakuSakujyoKanzen", K::Item, u"行中空白削除(全行)", u"Ctrl+P", false, u"先頭の半角と全角スペースもカット", &F::mnKuhakuSakujyoKanzenClick, "mnKuhakuSakujyoKanzenClick"},
    {"D1", "mnKuhakuSakujyoKanzenSentaku", K::Item, u"行中空白削除(選択範囲)", u"", false, u"", &F::mnKuhakuSakujyoKanzenSentakuClick, "mnKuhakuSakujyoKanzenSentakuClick"},
    {"D1", "mnuKuhakuGyoutyuKuhakuZenbuSakujyo", K::Item, u"空白＆行中空白削除(全行\uFF09", u"Ctrl+Q", false, u"", &F::mnuKuhakuGyoutyuKuhakuZenbuSakujyoClick, "mnuKuhakuGyoutyuKuhakuZenbuSakujyoClick"},
    {"D1", "mnuKuhakuGyoutyuKuhakuSentakuSakujyo", K::Item, u"空白＆行中空白削除(選択範囲)", u"", false, u"", &F::mnuKuhakuGyoutyuKuhakuSentakuSakujyoClick, "mnuKuhakuGyoutyuKuhakuSentakuSakujyoClick"},

    {"MainMenu1", "MnuSonyu", K::Menu, u"挿入(&I)", u"", false, u"", nullptr, ""},
    {"MnuSonyu", "mnuKugiri", K::Item, u"区切り線挿入", u"Ctrl+L", false, u"", &F::mnuKugiriClick, "mnuKugiriClick"},
    {"MnuSonyu", "N14", K::Separator, u"-", u"", false, u"", nullptr, ""},
    {"MnuSonyu", "mnuInyoufuFuka", K::Item, u"引用文字\u2019＞'(全行)", u"Ctrl+I", false, u"", &F::mnuInyoufuFukaClick, "mnuInyoufuFukaClick"},
    {"MnuSonyu", "InyoSentaku", K::Item, u"引用文字\u2019＞\u2019(選択範囲)", u"Ctrl+J", false, u"", &F::InyoSentakuClick, "InyoSentakuClick"},
    {"MnuSonyu", "InsertSpaceAll", K::Item, u"スペース(全行)", u"Ctrl+T", false, u"", &F::InsertSpaceAllClick, "InsertSpaceAllClick"},
    {"MnuSonyu", "InsertSpaceSelect", K::Item, u"スペース(選択範囲)", u"Ctrl+U", false, u"", &F::InsertSpaceSelectClick, "InsertSpaceSelectClick"},
    {"MnuSonyu", "N4", K::Separator, u"-", u"", false, u"", nullptr, ""},
    {"MnuSonyu", "mnSentakuZengo1", K::Item, u"【】(選択範囲前後)挿入", u"", false, u"", &F::mnSentakuZengo1Click, "mnSentakuZengo1Click"},
    {"MnuSonyu", "mnSentakuzenngo2", K::Item, u"「」(選択範囲前後)挿入", u"", false, u"", &F::mnSentakuzenngo2Click, "mnSentakuzenngo2Click"},
    {"MnuSonyu", "mnSentakuZengo5", K::Item, u"『』(選択範囲前後)挿入", u"", false, u"", &F::mnSentakuZengo5Click, "mnSentakuZengo5Click"},
    {"MnuSonyu", "mnSentakuZengo4", K::Item, u" [ ] (選択範囲前後)挿入", u"", false, u"", &F::mnSentakuZengo4Click, "mnSentakuZengo4Click"},
    {"MnuSonyu", "mnSentakuZengo6", K::Item, u"＜＞ (選択範囲前後)挿入", u"", false, u"", &F::mnSentakuZengo6Click, "mnSentakuZengo6Click"},
    {"MnuSonyu", "mnSentakuZengo3", K::Item, u" ( ) (選択範囲前後)挿入", u"", false, u"", &F::mnSentakuZengo3Click, "mnSentakuZengo3Click"},
    {"MnuSonyu", "N9", K::Separator, u"-", u"", false, u"", nullptr, ""},
    {"MnuSonyu", "mnuGyouto0Sentaku", K::Item, u"行頭に'◎'挿入(選択範囲)", u"", false, u"", &F::mnuGyouto0SentakuClick, "mnuGyouto0SentakuClick"},
    {"MnuSonyu", "mnuGyoutou2Sentaku", K::Item, u"行頭に'●'挿入(選択範囲)", u"", false, u"", &F::mnuGyoutou2SentakuClick, "mnuGyoutou2SentakuClick"},
    {"MnuSonyu", "mnuGyouto1Sentaku", K::Item, u"行頭に'◆'挿入(選択範囲)", u"", false, u"", &F::mnuGyouto1SentakuClick, "mnuGyouto1SentakuClick"},
    {"MnuSonyu", "mnuGyoutou3Sentaku", K::Item, u"行頭に'■'挿入(選択範囲)", u"", false, u"", &F::mnuGyoutou3SentakuClick, "mnuGyoutou3SentakuClick"},
    {"MnuSonyu", "mnuGyoutou5Sentaku", K::Item, u"行頭に'・'挿入(選択範囲)", u"", false, u"", &F::mnuGyoutou5SentakuClick, "mnuGyoutou5SentakuClick"},
    {"MnuSonyu", "mnuGyoutou4Sentaku", K::Item, u"行頭に'\u3000・'挿入(選択範囲)", u"", false, u"", &F::mnuGyoutou4SentakuClick, "mnuGyoutou4SentakuClick"},
    {"MnuSonyu", "mnuGyoutou6Sentaku", K::Item, u"行頭に'\u3000\u2015'挿入(選択範囲)", u"", false, u"", &F::mnuGyoutou6SentakuClick, "mnuGyoutou6SentakuClick"},
    {"MnuSonyu", "N5", K::Separator, u"-", u"", false, u"", nullptr, ""},
    {"MnuSonyu", "mnCalendarInputDay", K::Item, u"カレンダーから日付入力", u"", false, u"", &F::mnCalendarInputDayClick, "mnCalendarInputDayClick"},
    {"MnuSonyu", "mnuGetDay", K::Item, u"日      付", u"Ctrl+D", false, u"", &F::mnuGetDayClick, "mnuGetDayClick"},
    {"MnuSonyu", "mnuGetTime", K::Item, u"現在時刻", u"Ctrl+N", false, u"", &F::mnuGetTimeClick, "mnuGetTimeClick"},
    {"MnuSonyu", "mnuGetDayTime", K::Item, u"日      時", u"Ctrl+G", false, u"", &F::mnuGetDayTimeClick, "mnuGetDayTimeClick"},

    {"MainMenu1", "N2", K::Menu, u"表示書式(&V)", u"", false, u"", nullptr, ""},
    {"N2", "mnuFront", K::Item, u"最前面表示", u"", true, u"", &F::mnuFrontClick, "mnuFrontClick"},
    {"N2", "mnuWordWrap", K::Item, u"右端で折り返す", u"", true, u"", &F::mnuWordWrapClick, "mnuWordWrapClick"},
    {"N2", "N3", K::Separator, u"-", u"", false, u"", nullptr, ""},
    {"N2", "mnuFont", K::Item, u"フォントの設定", u"", false, u"", &F::mnuFontClick, "mnuFontClick"},
    {"N2", "fontSizeBigger", K::Item, u"フォントサイズ拡大", u"Ctrl+Shift+B", false, u"", &F::fontSizeBiggerClick, "fontSizeBiggerClick"},
    {"N2", "fontSizeSmaller", K::Item, u"フォントサイズ縮小", u"Ctrl+Shift+S", false, u"", &F::fontSizeSmallerClick, "fontSizeSmallerClick"},
    {"N2", "mnuMemoColor", K::Item, u"背景色の設定", u"", false, u"", &F::mnuMemoColorClick, "mnuMemoColorClick"},

    {"MainMenu1", "N11", K::Menu, u"ヘルプ(&H)", u"", false, u"", nullptr, ""},
    {"N11", "mnuVersion", K::Item, u"このソフトについて", u"", false, u"", &F::mnuVersionClick, "mnuVersionClick"},

    // The context menu: most items forward to a main-menu handler.
    {"PopupMenu1", "mnRGoogole", K::Item, u"選択文字列Goolge検索", u"", false, u"", &F::mnRGoogoleClick, "mnRGoogoleClick"},
    {"PopupMenu1", "mnROpenLink", K::Item, u"選択したURLを開く", u"", false, u"URL以外の文字列では開きません", &F::mnROpenLinkClick, "mnROpenLinkClick"},
    {"PopupMenu1", "N19", K::Separator, u"-", u"", false, u"", nullptr, ""},
    {"PopupMenu1", "mnRkaigou1", K::Item, u"改行挿入(1行)", u"", false, u"", &F::mnRkaigou1Click, "mnRkaigou1Click"},
    {"PopupMenu1", "mnRkaigyou2", K::Item, u"改行挿入(2行)", u"", false, u"", &F::mnRkaigyou2Click, "mnRkaigyou2Click"},
    {"PopupMenu1", "mnRSentakuMojiretuSakujyo", K::Item, u"選択文字列削除", u"", false, u"", &F::mnRSentakuMojiretuSakujyoClick, "mnRSentakuMojiretuSakujyoClick"},
    {"PopupMenu1", "N10", K::Separator, u"-", u"", false, u"", nullptr, ""},
    {"PopupMenu1", "mnRUndo", K::Item, u"元に戻す", u"", false, u"", &F::mnuUndoClick, "mnRUndoClick"},
    {"PopupMenu1", "mnRCut", K::Item, u"切り取り", u"", false, u"", &F::mnuCutClick, "mnRCutClick"},
    {"PopupMenu1", "mnRCopy", K::Item, u"コピー", u"", false, u"", &F::mnuCopyClick, "mnRCopyClick"},
    {"PopupMenu1", "mnRPaste", K::Item, u"貼り付け", u"", false, u"", &F::mnuPasteClick, "mnRPasteClick"},
    {"PopupMenu1", "mnRSelectAll", K::Item, u"すべて選択", u"", false, u"", &F::mnuSelectAllClick, "mnRSelectAllClick"},
    {"PopupMenu1", "N12", K::Separator, u"-", u"", false, u"", nullptr, ""},
    {"PopupMenu1", "mnRRKugiri", K::Item, u"区切り線挿入", u"", false, u"", &F::mnuKugiriClick, "mnRRKugiriClick"},
    {"PopupMenu1", "N18", K::Separator, u"-", u"", false, u"", nullptr, ""},
    {"PopupMenu1", "mnRInyouZSounyu1", K::Item, u"引用文字\u2019＞\u2019(全行)挿入", u"", false, u"", &F::mnuInyoufuFukaClick, "mnRInyouZSounyu1Click"},
    {"PopupMenu1", "mnRInyouSSounyu1", K::Item, u"引用文字\u2018＞\u2019(選択範囲)挿入", u"", false, u"", &F::InyoSentakuClick, "mnRInyouSSounyu1Click"},
    {"PopupMenu1", "mnRSpaceSonyu1", K::Item, u"スペース(全行)挿入", u"", false, u"", &F::InsertSpaceAllClick, "mnRSpaceSonyu1Click"},
    {"PopupMenu1", "mnRSpaceSentaku", K::Item, u"スペース(選択範囲)挿入", u"", false, u"", &F::InsertSpaceSelectClick, "mnRSpaceSentakuClick"},
    {"PopupMenu1", "N17", K::Separator, u"-", u"", false, u"", nullptr, ""},
    {"PopupMenu1", "N16", K::Menu, u"カッコ(選択範囲前後)挿入", u"", false, u"", nullptr, ""},
    {"N16", "mnRSentakuZengo1", K::Item, u"【】", u"", false, u"", &F::mnSentakuZengo1Click, "mnRSentakuZengo1Click"},
    {"N16", "mnRSentakuzenngo2", K::Item, u"「」", u"", false, u"", &F::mnSentakuzenngo2Click, "mnRSentakuzenngo2Click"},
    {"N16", "mnRSentakuZengo", K::Item, u"『』", u"", false, u"", &F::mnSentakuZengo5Click, "mnRSentakuZengoClick"},
    {"N16", "mnRSentakuZengo4", K::Item, u" []", u"", false, u"", &F::mnSentakuZengo4Click, "mnRSentakuZengo4Click"},
    {"N16", "mnRSentakuZengo5", K::Item, u"＜＞", u"", false, u"", &F::mnSentakuZengo6Click, "mnRSentakuZengo5Click"},
    {"N16", "mnRSentakuZengo6", K::Item, u"\uFF08 \uFF09", u"", false, u"", &F::mnSentakuZengo3Click, "mnRSentakuZengo6Click"},
    {"PopupMenu1", "N15", K::Menu, u"行頭文字(選択範囲)挿入", u"", false, u"", nullptr, ""},
    {"N15", "smenuGyouto0", K::Item, u"◎", u"", false, u"", &F::mnuGyouto0SentakuClick, "smenuGyouto0Click"},
    {"N15", "smnuGyouto2", K::Item, u"●", u"", false, u"", &F::mnuGyoutou2SentakuClick, "smnuGyouto2Click"},
    {"N15", "smnuGyouto3", K::Item, u"◆", u"", false, u"", &F::mnuGyouto1SentakuClick, "smnuGyouto3Click"},
    {"N15", "smnuGyoutou4", K::Item, u"■", u"", false, u"", &F::mnuGyoutou3SentakuClick, "smnuGyoutou4Click"},
    {"N15", "smenuGyoutou4", K::Item, u"・", u"", false, u"", &F::mnuGyoutou5SentakuClick, "smenuGyoutou4Click"},
    {"N15", "smnuGyoutou6", K::Item, u"\u3000・", u"", false, u"", &F::mnuGyoutou4SentakuClick, "smnuGyoutou6Click"},
    {"N15", "smnuGyouto6Sentaku", K::Item, u"\u3000\u2015", u"", false, u"", &F::mnuGyoutou6SentakuClick, "smnuGyouto6SentakuClick"},
    {"PopupMenu1", "N13", K::Separator, u"-", u"", false, u"", nullptr, ""},
};
// clang-format on

} // namespace

std::span<const Entry> entries()
{
    return kEntries;
}

void hideRedundantSeparators(QMenu *menu)
{
    QAction *pending = nullptr;   // a separator waiting for a visible item after it
    bool anyItemBefore = false;
    for (QAction *a : menu->actions()) {
        if (!a->isSeparator()) {
            if (pending && a->isVisible()) {
                pending->setVisible(true);
                pending = nullptr;
            }
            anyItemBefore = anyItemBefore || a->isVisible();
            continue;
        }
        a->setVisible(false);
        if (anyItemBefore && !pending)
            pending = a;
    }
}

void build(TForm1 *form, QMenuBar *bar, QMenu *popup, std::map<QString, QAction *> &actions)
{
    std::map<QString, QMenu *> containers;
    QList<QMenu *> built{popup};
    for (const Entry &e : entries()) {
        const QString parent = QString::fromLatin1(e.parent);
        const QString name = QString::fromLatin1(e.name);
        QMenu *into = parent == u"PopupMenu1" ? popup : nullptr;
        if (!into && parent != u"MainMenu1")
            into = containers.at(parent);

        if (e.kind == Kind::Menu) {
            QMenu *menu = into ? into->addMenu(e.caption.toString()) : bar->addMenu(e.caption.toString());
            menu->setObjectName(name);
            containers[name] = menu;
            actions[name] = menu->menuAction();
            built.append(menu);
            continue;
        }
        QAction *action = e.kind == Kind::Separator ? into->addSeparator() : into->addAction(e.caption.toString());
        action->setObjectName(name);
        actions[name] = action;
        if (e.kind == Kind::Separator)
            continue;
        if (!e.shortcut.isEmpty())
            action->setShortcut(QKeySequence(e.shortcut.toString(), QKeySequence::PortableText));
        if (!e.hint.isEmpty())
            action->setStatusTip(e.hint.toString());
        if (e.ticked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        const Handler handler = e.runs;
        QObject::connect(action, &QAction::triggered, form, [form, action, handler] {
            // Qt ticks a tick item by itself; the tick is the handler's to set.
            if (action->isCheckable())
                action->setChecked(!action->isChecked());
            form->run([form, handler] { (form->*handler)(); });
        });
    }
    for (QMenu *menu : built)
        hideRedundantSeparators(menu);
}

} // namespace menus
