/*
 * Reads integers from profile values as 32-bit signed numbers, in decimal or in hexadecimal, and
 * writes them back in decimal. valueOr is the way in for a looked-up value: a missing text or one
 * that does not parse gives the fallback.
 */
#include "settings/ProfileInteger.h"

namespace profileint {
namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

int decimalDigit(QChar c)
{
    const char16_t u = c.unicode();
    return u >= u'0' && u <= u'9' ? u - u'0' : -1;
}

bool startsWithZeroX(QStringView text)
{
    return text.size() >= 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X');
}

}   // namespace

std::optional<qint32> parse(QStringView input)
{
    QString replaced;
    QStringView text = input;
    // A leading "0x" is rewritten to "$" so the checks below see one form. A bare "0x" is left
    // alone and then fails for lack of digits.
    if (text.size() > 2 && startsWithZeroX(text)) {
        replaced = QString(u'$').append(text.mid(2));
        text = replaced;
    }

    qsizetype i = 0;
    // Only spaces, not tabs, may come before the sign, and nothing may follow the digits.
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }

    bool hex = false;
    if (i < text.size() && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        hex = true;
        ++i;
    } else if (startsWithZeroX(text.mid(i))) {
        hex = true;
        i += 2;
    }

    const qsizetype firstDigit = i;
    quint64 magnitude = 0;
    // Decimal may reach 2^31 for a negative value; hexadecimal any 32 bits.
    const quint64 limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    for (; i < text.size(); ++i) {
        const int digit = hex ? hexDigit(text[i]) : decimalDigit(text[i]);
        if (digit < 0)
            return std::nullopt;
        // The limit is checked after each digit, so the magnitude stays below 2^36 and cannot
        // overflow 64 bits.
        magnitude = magnitude * (hex ? 16 : 10) + quint64(digit);
        if (magnitude > limit)
            return std::nullopt;
    }
    if (i == firstDigit)
        return std::nullopt;

    // Two's complement, as a 32-bit value: hexadecimal may set the top bit.
    quint32 bits = quint32(magnitude);
    // For example, "-2147483648" gives bits 0x80000000, the lowest qint32; "$FFFFFFFF" gives -1,
    // and "-$1" also gives -1.
    if (negative)
        bits = 0u - bits;
    return qint32(bits);
}

qint32 valueOr(const std::optional<QString> &text, qint32 fallback)
{
    if (!text)
        return fallback;
    return parse(*text).value_or(fallback);
}

QString toText(qint32 value)
{
    return QString::number(value);
}

}   // namespace profileint
