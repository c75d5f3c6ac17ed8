#pragma once

#include "settings/IniFile.h"

#include <QString>
#include <QStringView>

#include <array>
#include <span>

// The keys of the settings file, as one table: section, key, type and
// default, in the order they are read; and the order they are written in.
namespace settingskeys {

enum class Key {
    Top,
    Left,
    Height,
    Width,
    FontStyle,
    FontPitch,
    FontSize,
    FontName,
    FontColor,
    MemoColor,
    SliderPosition,
    OnTop,
    WordWrap,
    OpaqueWhileActive,
};
inline constexpr int kKeyCount = 14;

enum class Type {
    Integer,
    Text,
    ColorText
};

struct KeyInfo {
    Key key;
    QStringView section;
    QStringView name;
    Type type;
    qint32 defaultNumber;      // integer keys
    QStringView defaultText;   // text and colour keys
    // Written only once it holds another value than its default, and from
    // then on: the file of someone who never changed it stays as it was.
    bool writtenOnceSet = false;
};

std::span<const KeyInfo> readOrder();
std::span<const Key, kKeyCount> writeOrder();
const KeyInfo &info(Key key);

// The value of an integer key, or its default when missing or not a number.
qint32 readInteger(const IniFile &file, Key key);

// The text of a text or colour key, or its default when missing.
QString readText(const IniFile &file, Key key);

// The text each key is written with, indexed by Key.
using Values = std::array<QString, kKeyCount>;

// Writes every key in the write order (a key written only once set, only
// when its value is not the default or the file holds it already).
void writeAll(IniFile &file, const Values &values);

}   // namespace settingskeys
