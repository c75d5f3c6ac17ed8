#pragma once

#include <QString>
#include <QStringView>

// Line breaks as the memo holds them (CR LF) and as the desktop passes them on.
namespace textbreaks {

inline constexpr QStringView kCrLf = u"\r\n";

// Every lone CR and every lone LF becomes CR LF; CR LF stays (LF CR is two breaks).
QString normalize(QStringView text);
// Whether normalize would change anything.
bool hasLoneBreak(QStringView text);

// CR LF becomes LF, the form the clipboard carries between programs.
QString toDesktop(QStringView text);

// Text that comes in from outside the memo (the clipboard, a drop, an input
// method): besides every lone CR and LF, the line and paragraph separators
// (U+2028, U+2029) other programs break their lines with become CR LF, so the
// break the user sees is one the memo counts, saves and copies. Characters
// from a file keep their form; only what the user brings in is changed.
QString fromDesktop(QStringView text);

}   // namespace textbreaks

namespace statusline {

// "文字数:" C " 編集行:" L
QString compose(qint64 characters, qint64 line);

}   // namespace statusline
