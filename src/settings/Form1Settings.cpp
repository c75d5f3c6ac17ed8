// Reading the settings file at start and writing it at each close.
#include "app/TForm1.h"

#include "app/BottomBar.h"
#include "app/Texts.h"
#include "editor/MemoEdit.h"
#include "settings/ColorText.h"
#include "settings/IniFile.h"
#include "settings/MemoLook.h"
#include "settings/ProfileInteger.h"
#include "settings/SafeWrite.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsLocation.h"
#include "settings/SettingsTexts.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QSlider>

#include <optional>

using settingskeys::Key;

namespace {

// The file's content, or nothing when it cannot be opened (missing among others).
std::optional<IniFile> load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return IniFile::fromBytes(file.readAll());
}

quint32 colorValue(const QString &text)
{
    if (const std::optional<quint32> value = colortext::fromText(text))
        return *value;
    throw VelkanError(settingstexts::kNotAnInteger.arg(text));
}

QString &at(settingskeys::Values &values, Key key)
{
    return values[std::size_t(key)];
}

} // namespace

void TForm1::readSettingsFile()
{
    // A missing or unreadable file gives every default.
    const IniFile ini = load(settingslocation::path()).value_or(IniFile());
    const auto integer = [&ini](Key key) { return settingskeys::readInteger(ini, key); };
    const auto text = [&ini](Key key) { return settingskeys::readText(ini, key); };

    // All keys are read in one pass; the font's name and colour take effect
    // as they are read, so a bad font colour leaves the name applied.
    const qint32 top = integer(Key::Top);
    const qint32 left = integer(Key::Left);
    const qint32 height = integer(Key::Height);
    const qint32 width = integer(Key::Width);
    const qint32 style = integer(Key::FontStyle);
    const qint32 pitch = integer(Key::FontPitch);
    const qint32 size = integer(Key::FontSize);
    memolook::setFontName(*this, text(Key::FontName));
    memolook::setFontColor(*this, colorValue(text(Key::FontColor)));
    const QString memoColor = text(Key::MemoColor);
    const qint32 position = integer(Key::SliderPosition);
    const qint32 onTop = integer(Key::OnTop);
    const qint32 wordWrap = integer(Key::WordWrap);

    setOuterGeometry(top, left, height, width);
    memolook::setColor(*this, colorValue(memoColor));
    // Only the low 8 bits count; of those, the four styles.
    memolook::setFontStyle(*this, style & 0x0F);
    memolook::setFontPitch(*this, pitch & 0xFF);
    memolook::setFontSize(*this, size);

    // The slider clamps the value; TrackBar1Change runs only when it moves.
    TrackBar1->setValue(position);
    if (position != 255)
        HantomeiBtn->setCaption(texts::kTranslucentCaption);
    if (onTop == 0)
        setFrontState(false);
    if (wordWrap == 0)
        mnuWordWrapClick();
}

void TForm1::writeSettingsFile()
{
    // The bounds the window has, with its frame; while minimised, those it
    // comes back to.
    QRect outer = frameGeometry();
    if (isMinimized() && !isMaximized() && normalGeometry().isValid()) {
        const QMargins frame(geometry().left() - outer.left(), geometry().top() - outer.top(),
                             outer.right() - geometry().right(), outer.bottom() - geometry().bottom());
        outer = normalGeometry().marginsAdded(frame);
    }

    settingskeys::Values values;
    at(values, Key::Top) = profileint::toText(outer.top());
    at(values, Key::Left) = profileint::toText(outer.left());
    at(values, Key::Height) = profileint::toText(outer.height());
    at(values, Key::Width) = profileint::toText(outer.width());
    at(values, Key::MemoColor) = colortext::toText(memoLook.color);
    at(values, Key::FontStyle) = profileint::toText(memolook::fontStyle(*this));
    at(values, Key::FontPitch) = profileint::toText(memoLook.fontPitch);
    at(values, Key::FontSize) = profileint::toText(memoLook.fontSize);
    at(values, Key::FontName) = Memo1->font().family();
    at(values, Key::FontColor) = colortext::toText(memoLook.fontColor);
    at(values, Key::SliderPosition) = profileint::toText(TrackBar1->value());
    at(values, Key::OnTop) = profileint::toText(action(QStringLiteral("mnuFront"))->isChecked() ? 1 : 0);
    at(values, Key::WordWrap) = profileint::toText(action(QStringLiteral("mnuWordWrap"))->isChecked() ? 1 : 0);

    const QString path = settingslocation::path();
    const QString shownPath = QDir::toNativeSeparators(path);
    // Other sections and keys of an existing file stay; one that exists but
    // cannot be read is not written over blindly.
    std::optional<IniFile> ini = load(path);
    if (!ini && QFile::exists(path))
        throw VelkanError(settingstexts::kCannotWrite.arg(shownPath));
    if (!ini)
        ini.emplace();
    settingskeys::writeAll(*ini, values);
    if (!safewrite::replaceFile(path, ini->toBytes()))
        throw VelkanError(settingstexts::kCannotWrite.arg(shownPath));
}
