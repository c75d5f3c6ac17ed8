/*
 * Converts 32-bit colour values to and from the text the settings file keeps. Both directions walk
 * one 52-entry table of names in its order. toText writes the first entry whose value matches,
 * else a "$" hexadecimal form. fromText accepts a name, with only ASCII case folded, else hands
 * the text to profileint::parse. Table order therefore decides which name a value shared by
 * several entries is written with.
 */
#include "settings/ColorText.h"

#include "settings/ProfileInteger.h"

#include <array>

namespace colortext {
namespace {

constexpr std::array<NamedColor, 52> kNames{{
    {u"clBlack", 0x00000000},
    {u"clMaroon", 0x00000080},
    {u"clGreen", 0x00008000},
    {u"clOlive", 0x00008080},
    {u"clNavy", 0x00800000},
    {u"clPurple", 0x00800080},
    {u"clTeal", 0x00808000},
    {u"clGray", 0x00808080},
    {u"clSilver", 0x00C0C0C0},
    {u"clRed", 0x000000FF},
    {u"clLime", 0x0000FF00},
    {u"clYellow", 0x0000FFFF},
    {u"clBlue", 0x00FF0000},
    {u"clFuchsia", 0x00FF00FF},
    {u"clAqua", 0x00FFFF00},
    {u"clWhite", 0x00FFFFFF},
    {u"clMoneyGreen", 0x00C0DCC0},
    {u"clSkyBlue", 0x00F0CAA6},
    {u"clCream", 0x00F0FBFF},
    {u"clMedGray", 0x00A4A0A0},
    {u"clActiveBorder", 0xFF00000A},
    {u"clActiveCaption", 0xFF000002},
    {u"clAppWorkSpace", 0xFF00000C},
    {u"clBackground", 0xFF000001},
    {u"clBtnFace", 0xFF00000F},
    {u"clBtnHighlight", 0xFF000014},
    {u"clBtnShadow", 0xFF000010},
    {u"clBtnText", 0xFF000012},
    {u"clCaptionText", 0xFF000009},
    {u"clDefault", 0x20000000},
    {u"clGradientActiveCaption", 0xFF00001B},
    {u"clGradientInactiveCaption", 0xFF00001C},
    {u"clGrayText", 0xFF000011},
    {u"clHighlight", 0xFF00000D},
    {u"clHighlightText", 0xFF00000E},
    {u"clHotLight", 0xFF00001A},
    {u"clInactiveBorder", 0xFF00000B},
    {u"clInactiveCaption", 0xFF000003},
    {u"clInactiveCaptionText", 0xFF000013},
    {u"clInfoBk", 0xFF000018},
    {u"clInfoText", 0xFF000017},
    {u"clMenu", 0xFF000004},
    {u"clMenuBar", 0xFF00001E},
    {u"clMenuHighlight", 0xFF00001D},
    {u"clMenuText", 0xFF000007},
    {u"clNone", 0x1FFFFFFF},
    {u"clScrollBar", 0xFF000000},
    {u"cl3DDkShadow", 0xFF000015},
    {u"cl3DLight", 0xFF000016},
    {u"clWindow", 0xFF000005},
    {u"clWindowFrame", 0xFF000006},
    {u"clWindowText", 0xFF000008},
}};

// Only ASCII letters fold: "CLWHITE" names clWhite, but full-width letters
// name nothing.
bool equalsIgnoringAsciiCase(QStringView a, QStringView b)
{
    // Views of different lengths never match, which also lets the loop index both by the same i.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        // Only 'A' to 'Z' shift down to lower case, e.g. 'W' (0x57) becomes 'w' (0x77); every
        // other code unit must match exactly.
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y - u'A' + u'a');
        if (x != y)
            return false;
    }
    return true;
}

}   // namespace

std::span<const NamedColor> names()
{
    return kNames;
}

QString toText(quint32 value)
{
    for (const NamedColor &entry : kNames) {
        if (entry.value == value)
            return entry.name.toString();
    }
    // A value with no name, e.g. 0x00ABCDEF, becomes "$00ABCDEF": zero-padded to eight digits,
    // then upper-cased.
    return u'$' + QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<quint32> fromText(QStringView text)
{
    for (const NamedColor &entry : kNames) {
        if (equalsIgnoringAsciiCase(entry.name, text))
            return entry.value;
    }
    // Names are tried first, so a table name never reaches the integer parser; a negative parsed
    // value keeps its bits, e.g. -1 becomes 0xFFFFFFFF.
    if (const std::optional<qint32> number = profileint::parse(text))
        return quint32(*number);
    return std::nullopt;
}

}   // namespace colortext
