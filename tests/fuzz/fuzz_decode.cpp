// libFuzzer target: the encoding detection, the decoders, the line-break
// normalisation and the encoders, on arbitrary bytes. Besides crashes and
// undefined behaviour it checks what loading and saving promise:
// - only a UTF-8 mark or a UTF-16 mark with one byte after it fails;
// - a decoded text saved again in its encoding gives back the file's bytes
//   exactly when the decoder says it does: always for UTF-8, for UTF-16
//   without a final odd byte; code page 932, where some characters have two
//   byte forms, gives back at least the same text; EUC-JP and ISO-2022-JP,
//   chosen only when they do, always;
// - the lower bound used to refuse huge files never exceeds the real length;
// - normalised text holds no lone CR or LF;
// - any text that code page 932, EUC-JP or ISO-2022-JP claims to write whole
//   reads back the same;
// - the program's own UTF-8 decoder and encoder agree with Qt's, byte for
//   byte and in what they refuse.
#include "document/TextEncoding.h"
#include "editor/TextBreaks.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using textencoding::Encoding;

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_decode: broken promise: %s\n", what);
        std::abort();
    }
}

bool hasLoneBreak(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n')
            return true;
        if (text[i] == u'\r') {
            if (i + 1 == text.size() || text[i + 1] != u'\n')
                return true;
            ++i;
        }
    }
    return false;
}

using Flag = QStringConverter::Flag;

void checkUtf8AgainstQt(QByteArrayView bytes)
{
    QStringDecoder qt(QStringConverter::Utf8, Flag::Stateless | Flag::ConvertInitialBom);
    const QString expected = qt.decode(bytes);
    const std::optional<QString> ours = textencoding::decodeAs(bytes, Encoding::Utf8);
    require(ours.has_value() == !qt.hasError(), "utf-8 validity as Qt sees it");
    if (ours)
        require(*ours == expected, "utf-8 text as Qt decodes it");
}

void checkFile(QByteArrayView bytes)
{
    checkUtf8AgainstQt(bytes);
    const textencoding::Decoded decoded = textencoding::decode(bytes);
    const std::optional<Encoding> marked = textencoding::markedEncoding(bytes);
    const qsizetype markSize = marked ? textencoding::byteOrderMark(*marked).size() : 0;
    if (!decoded.text) {
        require(marked == Encoding::Utf8WithMark || bytes.size() - markSize == 1, "only a mark's text fails");
        return;
    }
    const QString &text = *decoded.text;
    require(textencoding::minimumDecodedLength(bytes) <= text.size(), "lower bound of the length");

    const QByteArray saved = textencoding::encode(text, decoded.encoding);
    require((saved == bytes) == decoded.roundTrips, "the bytes come back exactly when promised");
    switch (decoded.encoding) {
    case Encoding::Utf8:
    case Encoding::Utf8WithMark:
        require(decoded.roundTrips, "utf-8 round trip");
        break;
    case Encoding::Utf16Le:
    case Encoding::Utf16Be:
        require(saved == bytes.first(bytes.size() - (bytes.size() - markSize) % 2), "utf-16 round trip");
        require(decoded.roundTrips == ((bytes.size() - markSize) % 2 == 0), "utf-16 round trip promised");
        break;
    case Encoding::Cp932:
        require(!marked, "cp932 has no mark");
        if (textencoding::firstUnrepresentable(text, Encoding::Cp932) < 0)
            require(textencoding::decodeAs(saved, Encoding::Cp932) == text, "cp932 text round trip");
        break;
    case Encoding::EucJp:
    case Encoding::EucJpUnix:
    case Encoding::Iso2022Jp:
    case Encoding::Iso2022JpToRoman:
    case Encoding::Iso2022JpOldKanji:
    case Encoding::Iso2022JpOldKanjiToRoman:
        require(!marked && decoded.roundTrips, "a guessed Japanese encoding gives the bytes back");
        require(textencoding::firstUnrepresentable(text, decoded.encoding) < 0, "what it read, it writes");
        break;
    }

    const QString normalized = textbreaks::normalize(text);
    require(!hasLoneBreak(normalized), "normalised breaks");
}

// The bytes as a UTF-16 text, as a memo could hold it after an edit.
void checkText(const uint8_t *data, size_t size)
{
    // Copied unit by unit: QString::fromUtf16() would read a mark.
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(text.data(), data, size_t(text.size()) * 2);
    for (Encoding e : {Encoding::Cp932, Encoding::EucJp, Encoding::EucJpUnix, Encoding::Iso2022Jp,
                       Encoding::Iso2022JpOldKanjiToRoman}) {
        const qsizetype bad = textencoding::firstUnrepresentable(text, e);
        require(bad >= -1 && bad < text.size(), "position in range");
        const QByteArray bytes = textencoding::encode(text, e);
        if (bad < 0)
            require(textencoding::decodeAs(bytes, e) == text, "a legacy encoding writes what it claims");
        else
            require(bytes.contains('?'), "what it cannot write becomes ?");
    }
    QStringEncoder qt(QStringConverter::Utf8, Flag::Stateless | Flag::ConvertInitialBom);
    require(textencoding::encode(text, Encoding::Utf8) == QByteArray(qt.encode(text)), "utf-8 bytes as Qt writes them");
    for (Encoding e : {Encoding::Utf16Le, Encoding::Utf16Be}) {
        const QByteArray bytes = textencoding::encode(text, e);
        const textencoding::Decoded back = textencoding::decode(bytes);
        require(back.encoding == e && back.text == text, "utf-16 keeps every unit");
    }
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    checkFile(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (size % 2 == 0)
        checkText(data, size);
    return 0;
}
