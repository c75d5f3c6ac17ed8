#pragma once

#include <QString>
#include <QUrl>

// What the About window says: the version label, the maker's web page and
// the About text with the contact lines of the build.
namespace abouttext {

inline const QString kCaption = QStringLiteral("Velkanについて");
inline const QString kVersionLabel = QStringLiteral("Velkan2018 ver1.10");
inline const QString kVersionHint = QStringLiteral("作者HPへ");
inline const QString kCloseButton = QStringLiteral("閉じる");

// The maker's web page as the build names it; an empty URL when it is no
// http or https address, so nothing but a web page is ever opened.
QUrl makerUrl();

// The three contact lines: web address, site name with initials, e-mail
// address with name.
QString makerSite();
QString makerMail();

// The whole About text, lines joined by LF.
QString aboutText();

}   // namespace abouttext
