#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <span>

// Colour values as the settings file keeps them. A value is 32 bits: a plain
// colour is $00BBGGRR (red in the lowest byte); a value with its top bit set
// stands for a desktop colour (window, window text, button face, ...) whose
// number is its lowest byte, drawn in whatever that colour is at the time.
namespace colortext {

struct NamedColor {
    QStringView name;
    quint32 value;
};

// The 52 colour names, in the order that decides which name a value is
// written with when several share it.
std::span<const NamedColor> names();

// The first name whose value matches, else "$" and eight upper-case
// hexadecimal digits.
QString toText(quint32 value);

// A name of the table (ASCII letters in either case) or an integer as the
// settings file reads integers; nothing when the text is neither.
std::optional<quint32> fromText(QStringView text);

inline constexpr quint32 kWindow = 0xFF000005;       // clWindow
inline constexpr quint32 kWindowText = 0xFF000008;   // clWindowText
inline constexpr quint32 kBlack = 0x00000000;        // clBlack

inline bool isSystemColor(quint32 value)
{
    return (value & 0x80000000u) != 0;
}

// The number of a desktop colour: the value's lowest byte.
inline int systemColorIndex(quint32 value)
{
    return int(value & 0xFFu);
}

inline quint32 fromRgb(int red, int green, int blue)
{
    return quint32(red & 0xFF) | quint32(green & 0xFF) << 8 | quint32(blue & 0xFF) << 16;
}

inline int red(quint32 value) { return int(value & 0xFF); }
inline int green(quint32 value) { return int(value >> 8 & 0xFF); }
inline int blue(quint32 value) { return int(value >> 16 & 0xFF); }

}   // namespace colortext
