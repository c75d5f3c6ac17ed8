/*
 * Holds the program's fixed captions, hints, button labels and font names as shared QString
 * constants.
 */
#pragma once

#include <QString>

// The program's own texts, as it shows them. Each is defined once.
namespace texts {

inline const QString kAppTitle = QStringLiteral("Velkan2018");
inline const QString kInitialCaption = QStringLiteral("Velkan");

// The design caption has a leading space, while the on and off captions end in an ideographic
// space.
inline const QString kFrontButtonDesign = QStringLiteral(" 最前面表示");
inline const QString kFrontButtonOn = QStringLiteral("最前面表示\u3000");
inline const QString kFrontButtonOff = QStringLiteral("通常表示\u3000");
inline const QString kOpaqueCaption = QStringLiteral("非透明");
inline const QString kTranslucentCaption = QStringLiteral("半透明");

inline const QString kFrontButtonHint = QStringLiteral("クリックで表示切替");
inline const QString kTranslucentButtonHint = QStringLiteral("クリックで半透明切替");
inline const QString kSliderHint = QStringLiteral("スライドで透明度を調整出来ます");
inline const QString kFieldHint = QStringLiteral("メモ＆Google検索欄");
inline const QString kGoogleButton = QStringLiteral("Google");
inline const QString kStatusDesign = QStringLiteral("  ");

// The program's question box and its buttons.
inline const QString kConfirmTitle = QStringLiteral("確認");
// The & in "(&Y)" and "(&N)" marks the letter as the button's keyboard mnemonic.
inline const QString kYes = QStringLiteral("はい(&Y)");
inline const QString kNo = QStringLiteral("いいえ(&N)");
inline const QString kCancel = QStringLiteral("キャンセル");

// The name must match the installed font's family name character for character, including its
// half-width katakana.
inline const QString kMemoFontName = QStringLiteral("HGPｺﾞｼｯｸM");
inline const QString kWindowFontName = QStringLiteral("Tahoma");

}   // namespace texts
