#pragma once

#include <QString>

// The texts of the web commands, as the program shows them.
namespace webtexts {

inline const QString kInfoTitle = QStringLiteral("情報");
inline const QString kNothingToSearch = QStringLiteral("Googleで検索する文字列が選択されていません！");
inline const QString kNoAddressSelected = QStringLiteral("URLが選択されていません");
inline const QString kNotAnAddress = QStringLiteral("有効なURLではありません(http https wwwを含んでいないとエラーになります)");

}   // namespace webtexts
