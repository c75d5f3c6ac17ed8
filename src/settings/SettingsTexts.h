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

inline const QString kFontColorLabel = QStringLiteral("色(&C):");
inline const QString kCustomColor = QStringLiteral("カスタム");

} // namespace settingstexts
