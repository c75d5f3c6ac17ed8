#pragma once

#include <QString>

// The texts of the presentation commands and the settings file.
namespace settingstexts {

// %1: the colour text as read.
inline const QString kNotAnInteger = QStringLiteral("'%1' は整数ではありません");
// %1: the settings file's path.
inline const QString kCannotWrite = QStringLiteral("%1 に書き込めません");

inline const QString kFontColorLabel = QStringLiteral("色(&C):");
inline const QString kCustomColor = QStringLiteral("カスタム");

} // namespace settingstexts
