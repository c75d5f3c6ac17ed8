#pragma once

#include <QString>

// The texts the print commands show. Each is defined once.
namespace printtexts {

inline const QString kPrintAllTitle = QStringLiteral("印刷");
inline const QString kPrintSelectedTitle = QStringLiteral("印刷範囲部分のみを印刷します");
inline const QString kPrinterNotPrinting = QStringLiteral("プリンタは現在印刷を行っていません");
inline const QString kJobBeingSent = QStringLiteral("印刷実行中です");

}   // namespace printtexts
