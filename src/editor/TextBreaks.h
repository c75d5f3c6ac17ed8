#pragma once

#include <QString>
#include <QStringView>

// Line breaks as the memo holds them (CR LF) and as the desktop passes them on.
namespace textbreaks {

inline constexpr QStringView kCrLf = u"\r\n";

// Every lone CR and every lone LF becomes CR LF; CR LF stays (LF CR is two breaks).
QString normalize(QStringView text);

// CR LF becomes LF, the form the clipboard carries between programs.
QString toDesktop(QStringView text);

} // namespace textbreaks

namespace statusline {

// "文字数:" C " 編集行:" L
QString compose(qint64 characters, qint64 line);

} // namespace statusline
