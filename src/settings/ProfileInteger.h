#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Integers in the settings file.
namespace profileint {

// Reads an integer the way the settings file's values are read: a text longer
// than two characters that starts with "0x" or "0X" has those two replaced by
// "$"; then leading spaces are skipped, an optional "+" or "-" follows, then
// hexadecimal digits introduced by "$", "x", "X", "0x" or "0X", or decimal
// digits, and nothing after them. Hexadecimal takes up to 32 bits (read as
// a signed 32-bit value, so $FF000005 is negative); decimal must fit the
// signed 32-bit range. Anything else gives no value.
std::optional<qint32> parse(QStringView text);

// The value of a key: its text parsed, or the fallback when the key is
// missing or its text does not parse.
qint32 valueOr(const std::optional<QString> &text, qint32 fallback);

// Decimal digits, with "-" in front of a negative value.
QString toText(qint32 value);

}   // namespace profileint
