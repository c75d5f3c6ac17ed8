#pragma once

#include <QString>

// The texts of find and replace, as the program shows them.
namespace searchtexts {

inline const QString kFindTitle = QStringLiteral("検索");
inline const QString kReplaceTitle = QStringLiteral("置換");
inline const QString kFindLabel = QStringLiteral("検索する文字列(&N):");
inline const QString kReplaceLabel = QStringLiteral("置換後の文字列(&P):");
inline const QString kFindNext = QStringLiteral("次を検索(&F)");
inline const QString kReplace = QStringLiteral("置換(&R)");
inline const QString kReplaceAll = QStringLiteral("すべて置換(&A)");
inline const QString kCancel = QStringLiteral("キャンセル");

inline const QString kNotFound = QStringLiteral("検索文字がありません");
// %1: the number of replacements.
inline const QString kReplacedCount = QStringLiteral("置換した文字列は%1箇所です");
inline const QString kTooLarge = QStringLiteral("テキストがメモの容量を超えています");

}   // namespace searchtexts
