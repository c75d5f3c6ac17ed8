#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringView>

#include "common/Errors.h"

#include <algorithm>
#include <optional>
#include <stop_token>

// Qt's converters for the legacy Japanese encodings (code page 932, EUC-JP),
// which Qt takes from ICU, by ICU's name for each. Every answer speaks of its
// own call only, and a text is encoded in slices, so that one character the
// encoding lacks costs a look at its own slice only.
namespace legacycodec {

// ICU's names for the tables. Code page 932 as Japanese Windows has it (0x5C
// is U+005C, 0x8160 is U+FF5E).
inline constexpr char kCp932[] = "windows-31j";
// EUC-JP with the same mapping as code page 932 (0xA1C1 is U+FF5E), NEC's
// row 13 and the IBM extensions (rows 0xF9 to 0xFC), as Windows and the web
// read it; JIS X 0212 (0x8F and two bytes) where it repeats none of them.
inline constexpr char kEucJp[] = "EUC-JP";
// EUC-JP as Unix tools write it (glibc's iconv among them): the mapping of
// the JIS tables (0xA1C1 is U+301C WAVE DASH) and every character of JIS X
// 0212 by its own three bytes; no NEC row 13.
inline constexpr char kEucJpUnix[] = "ibm-954";

// Text is checked and written in slices of this many UTF-16 units.
inline constexpr qsizetype kSlice = 4096;
// Bytes are decoded in stretches of about this many, with a look at the
// stop token before each; text is encoded with a look at it every this
// many units.
inline constexpr qsizetype kStretch = qsizetype(1) << 20;

inline void throwIfStopped(const std::stop_token &stop)
{
    if (stop.stop_requested())
        throw WorkCancelled();
}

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
    // The same, a stretch at a time, each ending after a byte that is no
    // part of a character of two or three bytes (so no character is cut);
    // a stop asked for meanwhile ends it with WorkCancelled.
    std::optional<QString> decode(QByteArrayView bytes, const std::stop_token &stop);

private:
    const char *m_name;
    std::optional<QStringDecoder> m_decoder;
    // A byte below this stands alone: code page 932's second bytes start
    // at 0x40, EUC-JP's at 0xA1.
    uchar m_aloneBelow;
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
// returns false. A stop asked for meanwhile ends it with WorkCancelled.
template <typename OnSlice, typename OnCodePoint>
void forEachSlice(QStringView text, Encoder &encoder, OnSlice &&whole, OnCodePoint &&onCodePoint,
                  const std::stop_token &stop = {})
{
    qsizetype nextLook = 0;
    for (qsizetype from = 0; from < text.size();) {
        if (from >= nextLook) {
            throwIfStopped(stop);
            nextLook = from + kStretch;
        }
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

// Whether the encoding writes the text as exactly these bytes; looked at a
// slice at a time, with no second copy of a big file. A stop asked for
// meanwhile ends it with WorkCancelled.
bool writesBack(QStringView text, const char *name, QByteArrayView bytes, const std::stop_token &stop = {});

// The position of the first character (a whole surrogate pair counts as
// one) that the encoding cannot write, or -1 when it can write them all.
qsizetype firstUnrepresentable(QStringView text, const char *name);

}   // namespace legacycodec
