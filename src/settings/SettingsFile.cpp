#include "settings/SettingsFile.h"

#include "common/AtomicFile.h"
#include "common/Errors.h"
#include "common/FailureBoundary.h"
#include "common/OuterGeometry.h"
#include "common/RegularFile.h"
#include "settings/ColorText.h"
#include "settings/IniFile.h"
#include "settings/Presentation.h"
#include "settings/ProfileInteger.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsLocation.h"
#include "settings/SettingsTexts.h"

#include <QDir>
#include <QFile>
#include <QWidget>

#include <optional>

using settingskeys::Key;

namespace {

// Far more than any settings file holds; a larger one is not read.
constexpr qint64 kMostBytes = 64 * 1024 * 1024;

// The file's content, or nothing when it cannot be read (missing among
// others); `notAFile` tells when something else stands in its place.
std::optional<IniFile> load(const QString &path, bool *notAFile = nullptr)
{
    QByteArray bytes;
    const std::optional<regularfile::Failure> failed = regularfile::read(path, bytes, {.maxBytes = kMostBytes});
    if (notAFile)
        *notAFile = failed && failed->kind == regularfile::Failure::Kind::NotRegular;
    if (failed)
        return std::nullopt;
    return IniFile::fromBytes(bytes);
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

}   // namespace

SettingsFile::SettingsFile(QWidget &window, OuterGeometry &geometry, Presentation &presentation)
    : m_window(window), m_geometry(geometry), m_presentation(presentation)
{
}

void SettingsFile::read()
{
    const QString path = settingslocation::path();
    bool notAFile = false;
    const IniFile ini = load(path, &notAFile).value_or(IniFile());
    if (notAFile)
        failure::report(&m_window, settingstexts::kNotAFile.arg(QDir::toNativeSeparators(path)));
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
    MemoLook &look = m_presentation.memoLook();
    look.setFontName(text(Key::FontName));
    look.setFontColor(colorValue(text(Key::FontColor)));
    const QString memoColor = text(Key::MemoColor);
    const qint32 position = integer(Key::SliderPosition);
    const qint32 onTop = integer(Key::OnTop);
    const qint32 wordWrap = integer(Key::WordWrap);

    m_geometry.set(top, left, height, width);
    look.setColor(colorValue(memoColor));
    // Only the low 8 bits count; of those, the four styles.
    look.setFontStyle(style & 0x0F);
    look.setFontPitch(pitch & 0xFF);
    look.setFontSize(size);
    m_presentation.applyStored(position, onTop, wordWrap);
    m_presentation.setOpaqueWhileActive(integer(Key::OpaqueWhileActive) != 0);
}

void SettingsFile::write()
{
    // The bounds the window has, with its frame; while minimised, those it
    // comes back to.
    QRect outer = m_window.frameGeometry();
    const QRect inner = m_window.geometry();
    if (m_window.isMinimized() && !m_window.isMaximized() && m_window.normalGeometry().isValid()) {
        const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                             outer.bottom() - inner.bottom());
        outer = m_window.normalGeometry().marginsAdded(frame);
    }
    const MemoLook &look = m_presentation.memoLook();

    settingskeys::Values values;
    at(values, Key::Top) = profileint::toText(outer.top());
    at(values, Key::Left) = profileint::toText(outer.left());
    at(values, Key::Height) = profileint::toText(outer.height());
    at(values, Key::Width) = profileint::toText(outer.width());
    at(values, Key::MemoColor) = colortext::toText(look.color());
    at(values, Key::FontStyle) = profileint::toText(look.fontStyle());
    at(values, Key::FontPitch) = profileint::toText(look.fontPitch());
    at(values, Key::FontSize) = profileint::toText(look.fontSize());
    at(values, Key::FontName) = look.fontName();
    at(values, Key::FontColor) = colortext::toText(look.fontColor());
    at(values, Key::SliderPosition) = profileint::toText(m_presentation.opacityPosition());
    at(values, Key::OnTop) = profileint::toText(m_presentation.isOnTop() ? 1 : 0);
    at(values, Key::WordWrap) = profileint::toText(m_presentation.wordWrap() ? 1 : 0);
    at(values, Key::OpaqueWhileActive) = profileint::toText(m_presentation.opaqueWhileActive() ? 1 : 0);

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
    if (atomicfile::replace(path, ini->toBytes(), {.makeFolder = true}))
        throw VelkanError(settingstexts::kCannotWrite.arg(shownPath));
}

void SettingsFile::writeAtClose()
{
    try {
        write();
    } catch (const VelkanError &) {
        if (m_closeStopped)
            return;
        m_closeStopped = true;
        throw;
    }
    m_closeStopped = false;
}
