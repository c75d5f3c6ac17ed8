#pragma once

#include <QString>

// The texts the document commands show, as the program shows them.
namespace documenttexts {

inline const QString kNewFileCaption = QStringLiteral("NewFile");
inline const QString kNewTextCaption = QStringLiteral("NewText");

// File dialogs: the filter as pairs of a label and its patterns, and the
// save dialog's first name.
inline const QString kFileFilter = QStringLiteral("テキストファイル(*.txt)|*.txt|すべてのファイル(*.*)|*.*");
inline const QString kInitialSaveName = QStringLiteral("NewFile.txt");

// The save prompt, and the question before a save that would lose characters.
inline const QString kSavePrompt = QStringLiteral("変更されています。保存しますか？");

// %1: the encoding's name; %2: the first such character; %3: its code.
inline const QString kUnrepresentable = QStringLiteral(
    "この文字コード (%1) では保存できない文字「%2」(%3) があります。\n"
    "UTF-8 で保存しますか？\n\n"
    "はい: UTF-8 で保存します。\n"
    "いいえ: 保存できない文字を「?」に置き換えて保存します。\n"
    "キャンセル: 保存しません。");

// The question before a save that cannot write the opened file's bytes
// back as they were.
inline const QString kStrayFinalByte = QStringLiteral(
    "このファイルの最後の 1 バイトは UTF-16 の文字にならないため、保存すると失われます。\n"
    "保存しますか？");
inline const QString kSecondByteForm = QStringLiteral(
    "このファイルには、保存すると元とは違うバイト列で書かれる文字 (NEC・IBM 拡張文字の重複分など) があります。\n"
    "保存しますか？");
// The document's file was changed by another program. %1: its path.
inline const QString kChangedBeforeSave = QStringLiteral(
    "ファイル %1 は、読み込んだ後または保存した後に、ほかのプログラムによって変更されています。\n"
    "上書きしますか？\n\n"
    "はい: 上書きします。ほかのプログラムによる変更は失われます。\n"
    "いいえ: 別の名前で保存します。\n"
    "キャンセル: 保存しません。");
inline const QString kChangedOnDisk = QStringLiteral(
    "ファイル %1 は、ほかのプログラムによって変更されました。\n"
    "ファイルを読み込み直しますか？");

// Failures. %1 is the file's full path, %2 the system's description.
inline const QString kCannotOpen = QStringLiteral("ファイル %1 は開けません。 %2 ");
// A name that reached the program with bytes it could not read as UTF-8
// (through the file dialog); the file may well exist under its real name.
inline const QString kNameNotReadable = QStringLiteral(
    "ファイル %1 は開けません。ファイル名に UTF-8 の文字として読めないバイトが含まれているため、"
    "ここからはその名前を正しく受け取れません。ファイルをウィンドウにドロップするか、"
    "コマンドラインで指定すると開けます。");
inline const QString kUnmappable = QStringLiteral("Unicode 文字のマッピングがターゲットのマルチバイト コード ページに存在しません");
// The status line while a big file loads.
inline const QString kLoading = QStringLiteral("読み込み中… %1%");
inline const QString kTooLarge = QStringLiteral("テキストがメモの容量を超えています");
inline const QString kCannotCreate = QStringLiteral("ファイル \"%1\" を作成できません。%2");
inline const QString kWriteError = QStringLiteral("ストリームへの書き込みエラー");

}   // namespace documenttexts
