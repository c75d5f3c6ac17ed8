/*
 * Keeps the settings file's keys as one table plus a second ordering of them. kReadOrder gives
 * each key's section, name, type and default in the order they are read. kWriteOrder lists the
 * same 14 keys but puts MemoColor before the font keys. info finds a key's row by a linear search.
 * readInteger and readText go through that row to the file and fall back to the default. writeAll
 * walks the write order and leaves out a key flagged writtenOnceSet while it still holds its
 * default and the file lacks it.
 */
#include "settings/SettingsKeys.h"

#include "settings/ProfileInteger.h"

namespace settingskeys {
namespace {

using enum Key;
using enum Type;

// Rows with the same name, such as Color or Flg, are told apart only by their section.
// OpaqueWhileActive is the only row with writtenOnceSet set.
constexpr std::array<KeyInfo, kKeyCount> kReadOrder{{
    {Top, u"Form", u"TOP", Integer, 0, {}},
    {Left, u"Form", u"Left", Integer, 0, {}},
    {Height, u"Form", u"Height", Integer, 432, {}},
    {Width, u"Form", u"Width", Integer, 655, {}},
    {FontStyle, u"Font", u"Style", Integer, 0, {}},
    {FontPitch, u"Font", u"Pitch", Integer, 0, {}},
    {FontSize, u"Font", u"Size", Integer, 12, {}},
    {FontName, u"Font", u"Name", Text, 0, u"HGPｺﾞｼｯｸM"},
    {FontColor, u"Font", u"Color", ColorText, 0, u"clBlack"},
    {MemoColor, u"Memo", u"Color", ColorText, 0, u"clWindow"},
    {SliderPosition, u"TrackB", u"Posi", Integer, 255, {}},
    {OnTop, u"Front", u"Flg", Integer, 1, {}},
    {WordWrap, u"FormMigi", u"Flg", Integer, 1, {}},
    // Ours: opaque while the user works in the program, beside the opacity.
    {OpaqueWhileActive, u"TrackB", u"OpaqueWhileActive", Integer, 0, {}, true},
}};

// Holds the same keys as the read table. Only MemoColor moves: it is read after FontColor but
// written right after Width.
constexpr std::array<Key, kKeyCount> kWriteOrder{
    Top,
    Left,
    Height,
    Width,
    MemoColor,
    FontStyle,
    FontPitch,
    FontSize,
    FontName,
    FontColor,
    SliderPosition,
    OnTop,
    WordWrap,
    OpaqueWhileActive,
};

// The text a key's default is written as.
QString defaultText(const KeyInfo &k)
{
    // An integer default becomes decimal text, e.g. Height 432 gives "432", so writeAll can
    // compare texts.
    return k.type == Integer ? profileint::toText(k.defaultNumber) : k.defaultText.toString();
}

}   // namespace

std::span<const KeyInfo> readOrder()
{
    return kReadOrder;
}

std::span<const Key, kKeyCount> writeOrder()
{
    return kWriteOrder;
}

const KeyInfo &info(Key key)
{
    // Every Key has exactly one row, so the loop always returns before the end.
    for (const KeyInfo &entry : kReadOrder) {
        if (entry.key == key)
            return entry;
    }
    Q_UNREACHABLE();
}

qint32 readInteger(const IniFile &file, Key key)
{
    const KeyInfo &k = info(key);
    // A missing key and a text that does not parse both give the default.
    return profileint::valueOr(file.value(k.section, k.name), k.defaultNumber);
}

QString readText(const IniFile &file, Key key)
{
    const KeyInfo &k = info(key);
    // Only a missing key takes the default; an empty value is returned as it stands.
    return file.value(k.section, k.name).value_or(k.defaultText.toString());
}

void writeAll(IniFile &file, const Values &values)
{
    for (const Key key : kWriteOrder) {
        const KeyInfo &k = info(key);
        const QString &value = values[std::size_t(key)];
        // Example: OpaqueWhileActive "0" equals its default "0", and with no
        // TrackB/OpaqueWhileActive in the file it is skipped. Once "1" has been written, a later
        // "0" is written too, because the key now exists.
        if (k.writtenOnceSet && value == defaultText(k) && !file.value(k.section, k.name))
            continue;
        file.setValue(k.section, k.name, value);
    }
}

}   // namespace settingskeys
