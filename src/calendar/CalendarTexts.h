/*
 * Fixed captions and hints of the calendar window. The window puts a day count between kSpanBefore
 * and kSpanAfter in its caption, joins two written dates with kRangeSeparator, and follows
 * inserted text with kInserted.
 */
#pragma once

#include <QString>

// The calendar window's texts, as it shows them.
namespace calendartexts {

inline const QString kCaption = QStringLiteral("カレンダーから日付入力");
inline const QString kCalendarHint = QStringLiteral("日付のみをダブルClickするとMemoに日付挿入します");
inline const QString kBarHint = QStringLiteral("期間選択するには開始日から終了日までをマウスでドラッグしてください。");
inline const QString kRangeButton = QStringLiteral("期間を挿入");
inline const QString kRangeButtonHint = QStringLiteral("選択した範囲の開始日～終了日を挿入します");
inline const QString kSpanBefore = QStringLiteral("選択範囲:");
inline const QString kSpanAfter = QStringLiteral("日間");
inline const QString kRangeSeparator = QStringLiteral("\uFF5E");
inline const QString kInserted = QStringLiteral("をメモに挿入しました");

}   // namespace calendartexts
