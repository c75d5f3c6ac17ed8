/*
 * Converts between text and the legacy Japanese tables through Qt's stateless converters. A
 * converter that fails is replaced, so one bad call does not spoil later ones.
 * Encoder::encodeCodePoint accepts a code point only if its own Decoder reads the bytes back as
 * the same text. The free functions each run forEachSlice over a fresh Encoder: slices that encode
 * whole are taken at once, and the rest are walked code point by code point. encodeReplacing
 * writes "?" for a rejected code point, writesBack compares each piece with the given bytes in
 * order, and firstUnrepresentable stops at the first rejection.
 */
#include "document/LegacyCodec.h"

namespace legacycodec {

using Flag = QStringConverter::Flag;

Decoder::Decoder(const char *name)
    : m_name(name), m_decoder(std::in_place, name, Flag::Stateless),
      m_aloneBelow(qstrcmp(name, kCp932) == 0 ? 0x40 : 0x80)
{
}

std::optional<QString> Decoder::decode(QByteArrayView bytes)
{
    QString text = m_decoder->decode(bytes);
    if (!m_decoder->hasError())
        return text;
    m_decoder.emplace(m_name, Flag::Stateless);
    return std::nullopt;
}

std::optional<QString> Decoder::decode(QByteArrayView bytes, const std::stop_token &stop)
{
    QString text;
    text.reserve(bytes.size());
    const uchar *const data = reinterpret_cast<const uchar *>(bytes.data());
    for (qsizetype at = 0; at < bytes.size();) {
        throwIfStopped(stop);
        qsizetype end = std::min(at + kStretch, bytes.size());
        // The stretch grows until its last byte is below m_aloneBelow, so no multibyte character
        // is split. For EUC-JP, a stretch ending on 0xA4 0xA2 takes in bytes until one under 0x80
        // is included, or until the input ends.
        while (end < bytes.size() && data[end - 1] >= m_aloneBelow)
            ++end;
        const std::optional<QString> part = decode(bytes.sliced(at, end - at));
        if (!part)
            return std::nullopt;
        text.append(*part);
        at = end;
    }
    text.squeeze();
    return text;
}

Encoder::Encoder(const char *name)
    : m_name(name), m_encoder(std::in_place, name, Flag::Stateless), m_check(name)
{
}

std::optional<QByteArray> Encoder::encode(QStringView text)
{
    QByteArray bytes = m_encoder->encode(text);
    if (!m_encoder->hasError())
        return bytes;
    m_encoder.emplace(m_name, Flag::Stateless);
    return std::nullopt;
}

std::optional<QByteArray> Encoder::encodeCodePoint(QStringView codePoint)
{
    if (containsSurrogate(codePoint))
        return std::nullopt;   // nothing outside the BMP, nor a surrogate
    std::optional<QByteArray> bytes = encode(codePoint);
    // Empty output, or a read-back that differs, counts as unwritable.
    if (!bytes || bytes->isEmpty() || m_check.decode(*bytes) != codePoint.toString())
        return std::nullopt;
    return bytes;
}

QByteArray encodeReplacing(QStringView text, const char *name)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    Encoder encoder(name);
    forEachSlice(
        text, encoder,
        [&](const QByteArray &bytes) {
            out.append(bytes);
            return true;
        },
        [&](qsizetype, QStringView codePoint) {
            // A rejected code point becomes one "?" byte, and a surrogate pair also becomes a
            // single "?".
            out.append(encoder.encodeCodePoint(codePoint).value_or(QByteArray("?")));
            return true;
        });
    return out;
}

bool writesBack(QStringView text, const char *name, QByteArrayView bytes, const std::stop_token &stop)
{
    Encoder encoder(name);
    qsizetype at = 0;
    bool same = true;
    const auto matches = [&](QByteArrayView part) {
        // After the first mismatch, same stays false and at stops moving.
        same = same && bytes.sliced(at).startsWith(part);
        if (same)
            at += part.size();
        return same;
    };
    forEachSlice(
        text, encoder,
        [&](const QByteArray &part) {
            matches(part);
            return true;
        },
        [&](qsizetype, QStringView codePoint) {
            const std::optional<QByteArray> part = encoder.encodeCodePoint(codePoint);
            same = same && part.has_value();
            return same && matches(*part);
        },
        stop);
    // Bytes left past at mean the file holds more than the text writes.
    return same && at == bytes.size();
}

qsizetype firstUnrepresentable(QStringView text, const char *name)
{
    Encoder encoder(name);
    qsizetype found = -1;
    forEachSlice(
        text, encoder, [](const QByteArray &) { return true; },
        [&](qsizetype at, QStringView codePoint) {
            if (encoder.encodeCodePoint(codePoint))
                return true;
            found = at;
            return false;
        });
    return found;
}

}   // namespace legacycodec
