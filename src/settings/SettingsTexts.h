#pragma once

#include <QString>

// The texts of the presentation commands and the settings file.
namespace settingstexts {

// %1: the colour text as read.
inline const QString kNotAnInteger = QStringLiteral("'%1' は整数ではありません");
// %1: the settings file's path.
inline const QString kCannotWrite = QStringLiteral("%1 に書き込めません");
// Something other than a file (a folder, a pipe, a device) stands where the
// settings file should be. %1: the path.
inline const QString kNotAFile = QStringLiteral(
    "設定ファイル %1 は通常のファイルではないため、読み込みません。既定の設定で起動します");

// Told once where the window system cannot do what the on-top switch and
// the opacity ask of it.
inline const QString kOnTopUnavailable = QStringLiteral(
    "このデスクトップ (Wayland) では、最前面表示と半透明表示が使えません。"
    "Wayland には、プログラムがウィンドウを最前面に置いたり半透明にしたりする仕組みがないためです。\n"
    "\n"
    "使うには、X11 または XWayland のセッションで起動してください。"
    "最前面と半透明の設定はこのまま保存され、次に X11 または XWayland で起動したときに働きます。");

inline const QString kFontColorLabel = QStringLiteral("色(&C):");
inline const QString kCustomColor = QStringLiteral("カスタム");

}   // namespace settingstexts
