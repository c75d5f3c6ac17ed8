#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringView>

#include <algorithm>
#include <optional>

// Qt's converters for the legacy Japanese encodings (code page 932),
// which Qt takes from ICU, by ICU's name for each. Every answer speaks of its
// own call only, and a text is encoded in slices, so that one character the
// encoding lacks costs a look at its own slice only.
namespace legacycodec {

// ICU's names for the tables. Code page 932 as Japanese Windows has it (0x5C
// is U+005C, 0x8160 is U+FF5E).
inline constexpr char kCp932[] = "windows-31j";

// Text is checked and written in slices of this many UTF-16 units.
inline constexpr qsizetype kSlice = 4096;

inline bool containsSurrogate(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); });
}

// The length of the code point starting at i: 2 for a surrogate pair, else 1.
inline qsizetype codePointLength(QStringView text, qsizetype i)
{
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
}

// A slice boundary that does not split a surrogate pair.
inline qsizetype sliceEnd(QStringView text, qsizetype from)
{
    qsizetype end = std::min(text.size(), from + kSlice);
    if (end < text.size() && text[end - 1].isHighSurrogate())
        --end;
    return end;
}

// ICU's converters go on reporting an error once they met one, whatever
// resetState() does, so a converter that failed is replaced.
class Decoder {
public:
    explicit Decoder(const char *name);
    // Nothing when the bytes hold a sequence the encoding does not define.
    std::optional<QString> decode(QByteArrayView bytes);

private:
    const char *m_name;
    std::optional<QStringDecoder> m_decoder;
};

class Encoder {
public:
    explicit Encoder(const char *name);
    // Nothing when the text holds a character the encoding lacks.
    std::optional<QByteArray> encode(QStringView text);
    // The bytes of one code point, when the encoding writes it and reads it
    // back as it was.
    std::optional<QByteArray> encodeCodePoint(QStringView codePoint);

private:
    const char *m_name;
    std::optional<QStringEncoder> m_encoder;
    Decoder m_check;
};

// Goes through the text a slice at a time: `whole` gets the bytes of a slice
// the encoder wrote at once and says whether it took them; a slice it did
// not take, or that the encoder could not write whole, goes to `onCodePoint`
// one code point at a time (its position, the code point), until that
// returns false.
template <typename OnSlice, typename OnCodePoint>
void forEachSlice(QStringView text, Encoder &encoder, OnSlice &&whole, OnCodePoint &&onCodePoint)
{
    for (qsizetype from = 0; from < text.size();) {
        const qsizetype end = sliceEnd(text, from);
        const QStringView slice = text.sliced(from, end - from);
        if (!containsSurrogate(slice)) {
            if (const std::optional<QByteArray> encoded = encoder.encode(slice); encoded && whole(*encoded)) {
                from = end;
                continue;
            }
        }
        for (qsizetype i = from; i < end;) {
            const qsizetype length = codePointLength(text, i);
            if (!onCodePoint(i, text.sliced(i, length)))
                return;
            i += length;
        }
        from = end;
    }
}

// The encoding's bytes for the text; a character it lacks becomes "?".
QByteArray encodeReplacing(QStringView text, const char *name);

// The position of the first character (a whole surrogate pair counts as
// one) that the encoding cannot write, or -1 when it can write them all.
qsizetype firstUnrepresentable(QStringView text, const char *name);

} // namespace legacycodec
