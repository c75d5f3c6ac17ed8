#pragma once

#include <QString>
#include <QStringView>

// The addresses the web commands hand to the browser.
namespace web {

// Google's web search with its fixed query; the search text follows "q=".
inline const QString kGoogleSearch = QStringLiteral("https://www.google.com/search?hl=ja&output=search&q=");

// The search text as the query wants it: UTF-8, percent-encoded with
// upper-case hexadecimal digits, a space as "+", and only A-Z, a-z, 0-9 and
// ! $ ' ( ) * - . @ _ left as they are. An unpaired surrogate is sent as
// U+FFFD. Nothing is trimmed.
QString encodeQuery(QStringView text);

// The complete search address for a search text.
QString searchAddress(QStringView text);

// What opening a selected text as a web address comes to.
struct Link {
    enum class Verdict {
        NothingSelected,
        NoMark,       // none of "http://", "https://", "www" anywhere in the text
        NotAtStart,   // a mark, but the text does not begin with one: nothing opens
        Open,
    };
    Verdict verdict;
    QString address;   // for Open: the text, with "http://" in front of "www"
};
Link linkToOpen(QStringView selected);

}   // namespace web
