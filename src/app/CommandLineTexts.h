#pragma once

#include <QString>

// What the program says on the command line, where it has no window.
namespace commandlinetexts {

// %1: the program's name.
inline const QString kHelp = QStringLiteral(
    "使い方: %1 [オプション] [ファイル]\n"
    "最前面に表示でき、半透明にもできるメモ帳です。ファイルを指定すると、起動時に開きます。\n"
    "\n"
    "  -h, --help     この説明を表示して終了します\n"
    "      --version  バージョンを表示して終了します\n"
    "      --         これより後の引数はすべてファイル名として扱います\n"
    "                 (「-」で始まる名前のファイルを開くとき)\n");

// %1: the program's name; %2: its version.
inline const QString kVersion = QStringLiteral("%1 %2\n");

// %1: the program's name; %2: the option as it was given.
inline const QString kUnknownOption = QStringLiteral(
    "%1: 不明なオプションです: %2\n"
    "使い方は「%1 --help」で表示できます。\n");

} // namespace commandlinetexts
