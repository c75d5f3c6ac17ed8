#include "web/SearchAddress.h"

namespace web {
namespace {

bool keptAsIs(char32_t c)
{
    // Only ASCII ranges match here, so a non-ASCII letter is encoded.
    if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9'))
        return true;
    switch (c) {
    case U'!':
    case U'$':
    case U'\'':
    case U'(':
    case U')':
    case U'*':
    case U'-':
    case U'.':
    case U'@':
    case U'_':
        return true;
    default:
        return false;
    }
}

void appendByte(QString &out, unsigned byte)
{
    // Upper-case digits: byte 0xE3 gives "%E3".
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    out.append(u'%');
    out.append(QChar(kHex[(byte >> 4) & 0xF]));
    out.append(QChar(kHex[byte & 0xF]));
}

void appendUtf8(QString &out, char32_t c)
{
    // Example: U+3042 is below 0x10000, so it takes three bytes, E3 81 82, written as "%E3%81%82".
    if (c < 0x80) {
        appendByte(out, c);
    } else if (c < 0x800) {
        appendByte(out, 0xC0 | (c >> 6));
        appendByte(out, 0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        appendByte(out, 0xE0 | (c >> 12));
        appendByte(out, 0x80 | ((c >> 6) & 0x3F));
        appendByte(out, 0x80 | (c & 0x3F));
    } else {
        // Reached only from a joined surrogate pair. Example: U+1F600 gives F0 9F 98 80.
        appendByte(out, 0xF0 | (c >> 18));
        appendByte(out, 0x80 | ((c >> 12) & 0x3F));
        appendByte(out, 0x80 | ((c >> 6) & 0x3F));
        appendByte(out, 0x80 | (c & 0x3F));
    }
}

}   // namespace

QString encodeQuery(QStringView text)
{
    QString out;
    out.reserve(text.size() * 3);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        char32_t c = unit.unicode();
        // A joined pair also moves i past its low half. A lone half becomes U+FFFD and is sent as
        // %EF%BF%BD.
        if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(unit, text[++i]);
        else if (unit.isSurrogate())
            c = QChar::ReplacementCharacter;
        // The space is checked first, since keptAsIs does not cover it. Appending the unit itself
        // is enough because every kept character is a single ASCII unit.
        if (c == U' ')
            out.append(u'+');
        else if (keptAsIs(c))
            out.append(unit);
        else
            appendUtf8(out, c);
    }
    return out;
}

QString searchAddress(QStringView text)
{
    return kGoogleSearch + encodeQuery(text);
}

Link linkToOpen(QStringView selected)
{
    using V = Link::Verdict;
    static constexpr QStringView kHttp = u"http://";
    static constexpr QStringView kHttps = u"https://";
    static constexpr QStringView kWww = u"www";
    if (selected.isEmpty())
        return {V::NothingSelected, {}};
    if (selected.startsWith(kHttp) || selected.startsWith(kHttps))
        return {V::Open, selected.toString()};
    if (selected.startsWith(kWww))
        return {V::Open, kHttp.toString().append(selected)};
    if (selected.contains(kHttp) || selected.contains(kHttps) || selected.contains(kWww))
        return {V::NotAtStart, {}};
    return {V::NoMark, {}};
}

}   // namespace web
