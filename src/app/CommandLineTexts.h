#pragma once

#include <QString>

// What the program says on the command line, where it has no window.
namespace commandlinetexts {

// %1: the program's name.
inline const QString kHelp = QStringLiteral(
    "使い方: %1 [オプション] [ファイル]\n"
    "最前面に表示でき、半透明にもできるメモ帳です。ファイルを指定すると、起動時に開きます。\n"
    "\n"
    "  -h, --help        この説明を表示して終了します\n"
    "      --version     バージョンを表示して終了します\n"
    "  -platform 名前    Qt の表示方式 (xcb、wayland など) を指定します\n"
    "      --            これより後の引数はすべてファイル名として扱います\n"
    "                    (「-」で始まる名前のファイルを開くとき)\n"
    "\n"
    "最前面表示と半透明表示は X11 でだけ使えます (Wayland にはその仕組みがありません)。\n"
    "そのため X サーバー (X11 または XWayland) に接続できるときは、環境変数\n"
    "QT_QPA_PLATFORM が wayland を指定していても X11 (xcb) で動きます。\n"
    "-platform を指定したときは、それに従います。\n");

// %1: the program's name; %2: its version.
inline const QString kVersion = QStringLiteral("%1 %2\n");

// %1: the program's name; %2: the option as it was given.
inline const QString kMissingValue = QStringLiteral(
    "%1: オプション %2 には値が必要です\n"
    "使い方は「%1 --help」で表示できます。\n");

// %1: the program's name; %2: the option as it was given.
inline const QString kUnknownOption = QStringLiteral(
    "%1: 不明なオプションです: %2\n"
    "使い方は「%1 --help」で表示できます。\n");

}   // namespace commandlinetexts
