#pragma once

#include <QString>

// The texts of the journal of unsaved text, as the program shows them.
namespace journaltexts {

// The question at start for each memo a program left unsaved.
// %1: the file (or kNoFile), %2: when it was recorded, %3: its characters,
// %4: its first line.
inline const QString kRestoreQuestion = QStringLiteral(
    "保存されないまま終了したメモがあります。復元しますか？\n\n"
    "ファイル: %1\n"
    "記録した日時: %2\n"
    "文字数: %3\n"
    "先頭の行: %4\n\n"
    "はい: このメモを復元します。\n"
    "いいえ: このメモを破棄します。\n"
    "キャンセル: 今は復元せず、次の起動のときにもう一度確認します。");
inline const QString kNoFile = QStringLiteral("(なし)");
inline const QString kTimeFormat = QStringLiteral("yyyy/MM/dd HH:mm:ss");
// Added to the question. %1: the journal's new name.
inline const QString kDamagedTail = QStringLiteral(
    "\n\n記録の末尾が壊れていたため、最後の変更の一部が欠けている可能性があります。"
    "壊れた記録は %1 として残します。");
// Added to the question. %1: how many more.
inline const QString kMoreWaiting = QStringLiteral(
    "\n\nほかにも保存されていないメモが %1 件あります。"
    "このメモを復元したときは、それらは次の起動のときに確認します。");

// %1: the names the damaged journals were put aside under.
inline const QString kCannotRestore = QStringLiteral(
    "保存されないまま終了したメモの記録が壊れているため、復元できませんでした。\n"
    "記録は次の名前で残してあります:\n%1");
// %1: the journal that could not be moved aside.
inline const QString kCannotRestoreInPlace = QStringLiteral("%1 (名前を変えられなかったため、そのままにしてあります)");

// %1: the folder, %2: the system's description of the error.
inline const QString kCannotReadFolder = QStringLiteral(
    "保存されないまま終了したメモがあるかどうか、フォルダー %1 を読めないため確認できませんでした。%2");
// The journals' folder is not the user's own. %1: the folder, %2: why.
inline const QString kUntrustedFolder = QStringLiteral(
    "保存していないメモを記録するフォルダー %1 は、%2ため使いません。"
    "このフォルダーにある記録からの復元もしません。\n"
    "このままプログラムが異常終了すると、保存していない変更は失われます。\n"
    "フォルダーを削除するか、自分だけが書き込めるフォルダーにしてください。");
inline const QString kFolderIsALink = QStringLiteral("シンボリックリンクである");
inline const QString kFolderOfAnotherUser = QStringLiteral("ほかのユーザーが所有している");
inline const QString kFolderOthersMayWrite = QStringLiteral("ほかのユーザーも書き込める");
// Files of the folder that may not be used. %1: the folder, %2: a line for
// each, kUntrustedLine.
inline const QString kUntrustedRecords = QStringLiteral(
    "保存していないメモを記録するフォルダー %1 にある次の記録は、次の理由で使いません。"
    "これらの記録からの復元も、中断された保存の続きもしません。\n"
    "記録は次の名前で残してあります:\n%2");
// %1: the name it was put aside under, %2: why (one of the reasons above, or below).
inline const QString kUntrustedLine = QStringLiteral("%1 (%2ため)");
inline const QString kInAnOpenFolder = QStringLiteral("ほかのユーザーも書き込めるフォルダーにあった");
inline const QString kRecordDamaged = QStringLiteral("壊れている");
// A save cut short by the end of the program, finished at start. %1: the files.
inline const QString kRewriteFinished = QStringLiteral(
    "前回、次のファイルの保存が途中で中断されていたため、保存を最後まで行いました:\n%1");
// %1: the file, %2: the system's description of the error.
inline const QString kRewriteNotFinished = QStringLiteral(
    "前回、途中で中断されたファイル %1 の保存を最後まで行えませんでした。%2\n"
    "次の起動のときにもう一度行います。");
inline const QString kCannotRecord = QStringLiteral(
    "保存していないメモをフォルダー %1 に記録できません。%2\n"
    "このままプログラムが異常終了すると、保存していない変更は失われます。");

}   // namespace journaltexts
