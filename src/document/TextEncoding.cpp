#include "document/TextEncoding.h"

#include "common/Errors.h"

#include "document/EncodingDetector.h"
#include "document/Iso2022Jp.h"
#include "document/LegacyCodec.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>
#include <utility>

namespace textencoding {
namespace {

using legacycodec::kCp932;
using legacycodec::kStretch;
using legacycodec::throwIfStopped;

constexpr char16_t kReplacement = 0xFFFD;

bool isContinuation(uchar b)
{
    return (b & 0xC0) == 0x80;
}

// Whether the next eight bytes (or units) are all ASCII.
bool asciiWord(const uchar *p)
{
    quint64 word;
    std::memcpy(&word, p, sizeof word);
    return (word & 0x8080808080808080ULL) == 0;
}

// Strict UTF-8 (no overlong form, no surrogate, nothing past U+10FFFF, no
// sequence cut short); every character is kept, U+FEFF and NUL included.
// Written out here because it runs over every byte of every file opened,
// at several times the speed of the general converter.
std::optional<QString> decodeUtf8(QByteArrayView bytes, const std::stop_token &stop = {})
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    const uchar *p = reinterpret_cast<const uchar *>(bytes.data());
    const uchar *const end = p + bytes.size();
    const uchar *nextLook = p;
    while (p < end) {
        if (p >= nextLook) {
            throwIfStopped(stop);
            nextLook = p + kStretch;
        }
        if (end - p >= 8 && asciiWord(p)) {
            for (int k = 0; k < 8; ++k)
                *out++ = p[k];
            p += 8;
            continue;
        }
        const uchar b = *p;
        if (b < 0x80) {
            *out++ = b;
            ++p;
        } else if (b >= 0xC2 && b <= 0xDF) {
            if (end - p < 2 || !isContinuation(p[1]))
                return std::nullopt;
            *out++ = char16_t(((b & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            if (end - p < 3 || !isContinuation(p[1]) || !isContinuation(p[2]))
                return std::nullopt;
            if ((b == 0xE0 && p[1] < 0xA0) || (b == 0xED && p[1] >= 0xA0))
                return std::nullopt;   // overlong, or a surrogate
            *out++ = char16_t(((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            if (end - p < 4 || !isContinuation(p[1]) || !isContinuation(p[2]) || !isContinuation(p[3]))
                return std::nullopt;
            if ((b == 0xF0 && p[1] < 0x90) || (b == 0xF4 && p[1] >= 0x90))
                return std::nullopt;   // overlong, or past U+10FFFF
            const char32_t c = ((b & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
            *out++ = QChar::highSurrogate(c);
            *out++ = QChar::lowSurrogate(c);
            p += 4;
        } else {
            return std::nullopt;
        }
    }
    text.truncate(out - reinterpret_cast<char16_t *>(text.data()));
    text.squeeze();
    return text;
}

// Standard UTF-8; an unpaired surrogate, which UTF-8 cannot hold, becomes
// U+FFFD as in every UTF-8 writer.
void appendUtf8(QStringView text, QByteArray &out)
{
    const qsizetype start = out.size();
    out.resize(start + text.size() * 3);
    uchar *o = reinterpret_cast<uchar *>(out.data()) + start;
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    while (p < end) {
        const char16_t c = *p;
        if (c < 0x80) {
            *o++ = uchar(c);
            ++p;
        } else if (c < 0x800) {
            *o++ = uchar(0xC0 | (c >> 6));
            *o++ = uchar(0x80 | (c & 0x3F));
            ++p;
        } else if (QChar::isHighSurrogate(c) && end - p >= 2 && QChar::isLowSurrogate(p[1])) {
            const char32_t u = QChar::surrogateToUcs4(c, p[1]);
            *o++ = uchar(0xF0 | (u >> 18));
            *o++ = uchar(0x80 | ((u >> 12) & 0x3F));
            *o++ = uchar(0x80 | ((u >> 6) & 0x3F));
            *o++ = uchar(0x80 | (u & 0x3F));
            p += 2;
        } else {
            const char16_t w = QChar::isSurrogate(c) ? kReplacement : c;
            *o++ = uchar(0xE0 | (w >> 12));
            *o++ = uchar(0x80 | ((w >> 6) & 0x3F));
            *o++ = uchar(0x80 | (w & 0x3F));
            ++p;
        }
    }
    out.truncate(o - reinterpret_cast<uchar *>(out.data()));
}

QString decodeUtf16(QByteArrayView bytes, bool littleEndian, const std::stop_token &stop)
{
    const qsizetype units = bytes.size() / 2;
    QString text(units, Qt::Uninitialized);
    for (qsizetype at = 0; at < units; at += kStretch) {
        throwIfStopped(stop);
        const qsizetype count = std::min(kStretch, units - at);
        if (littleEndian)
            qFromLittleEndian<char16_t>(bytes.data() + 2 * at, count, text.data() + at);
        else
            qFromBigEndian<char16_t>(bytes.data() + 2 * at, count, text.data() + at);
    }
    return text;
}

// Code page 932's byte structure: single bytes 00-7F and A1-DF; a lead byte
// 81-9F or E0-FC followed by a trail byte 40-7E or 80-FC.
bool isCp932Lead(uchar b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool isCp932Trail(uchar b)
{
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

bool isCp932Single(uchar b)
{
    return b <= 0x7F || (b >= 0xA1 && b <= 0xDF);
}

// The careful way, for bytes that the fast way found faults in: each byte
// sequence the page does not define becomes one U+FFFD (ICU would give
// U+001A for some of them, which a save would write back as a control
// character without notice).
QString decodeCp932Carefully(QByteArrayView bytes, const std::stop_token &stop)
{
    legacycodec::Decoder decoder(kCp932);
    QString out;
    out.reserve(bytes.size());
    const auto appendRun = [&](QByteArrayView run) {
        if (run.isEmpty())
            return;
        if (const std::optional<QString> decoded = decoder.decode(run)) {
            out.append(*decoded);
            return;
        }
        // A well-formed run holds an undefined pair: one character at a time.
        for (qsizetype k = 0; k < run.size();) {
            const qsizetype length = isCp932Lead(uchar(run[k])) ? 2 : 1;
            const std::optional<QString> character = decoder.decode(run.sliced(k, length));
            out.append(character && character->size() == 1 ? *character : QString(QChar(kReplacement)));
            k += length;
        }
    };
    qsizetype runStart = 0;
    qsizetype i = 0;
    qsizetype nextLook = 0;
    const qsizetype n = bytes.size();
    while (i < n) {
        if (i >= nextLook) {
            throwIfStopped(stop);
            nextLook = i + kStretch;
        }
        const uchar b = uchar(bytes[i]);
        if (isCp932Single(b)) {
            ++i;
        } else if (isCp932Lead(b) && i + 1 < n && isCp932Trail(uchar(bytes[i + 1]))) {
            i += 2;
        } else {
            appendRun(bytes.sliced(runStart, i - runStart));
            out.append(QChar(kReplacement));
            runStart = ++i;
        }
    }
    appendRun(bytes.sliced(runStart));
    out.squeeze();
    return out;
}

QString decodeCp932(QByteArrayView bytes, const std::stop_token &stop)
{
    std::optional<QString> text = legacycodec::Decoder(kCp932).decode(bytes, stop);
    return text ? std::move(*text) : decodeCp932Carefully(bytes, stop);
}

// Which byte forms code page 932 reads and then writes back as they were:
// each single byte it defines and, for each lead byte, the trail bytes that
// make the one form of their character that is written.
class Cp932Forms {
public:
    static const Cp932Forms &instance()
    {
        static const Cp932Forms forms;
        return forms;
    }

    // Whether the bytes are all such forms.
    bool roundTrip(QByteArrayView bytes, const std::stop_token &stop) const
    {
        const uchar *p = reinterpret_cast<const uchar *>(bytes.data());
        const uchar *const end = p + bytes.size();
        const uchar *nextLook = p;
        while (p < end) {
            if (p >= nextLook) {
                throwIfStopped(stop);
                nextLook = p + kStretch;
            }
            const Kind kind = m_kind[*p];
            if (kind == Kind::KeptSingle)
                ++p;
            else if (kind == Kind::Lead && end - p >= 2 && m_pair[(p[0] << 8) | p[1]])
                p += 2;
            else
                return false;
        }
        return true;
    }

private:
    Cp932Forms()
    {
        legacycodec::Decoder decoder(kCp932);
        legacycodec::Encoder encoder(kCp932);
        const auto writtenBack = [&](QByteArrayView form) {
            const std::optional<QString> text = decoder.decode(form);
            if (!text || text->contains(QChar(kReplacement)))
                return false;
            const std::optional<QByteArray> again = encoder.encode(*text);
            return again && *again == form;
        };
        for (int b = 0; b < 256; ++b) {
            const char single = char(b);
            if (isCp932Lead(uchar(b)))
                m_kind[b] = Kind::Lead;
            else if (writtenBack(QByteArrayView(&single, 1)))
                m_kind[b] = Kind::KeptSingle;
        }
        for (int lead = 0; lead < 256; ++lead) {
            if (!isCp932Lead(uchar(lead)))
                continue;
            for (int trail = 0; trail < 256; ++trail) {
                const char pair[2] = {char(lead), char(trail)};
                if (isCp932Trail(uchar(trail)))
                    m_pair[(lead << 8) | trail] = writtenBack(QByteArrayView(pair, 2));
            }
        }
    }

    enum class Kind : uchar {
        LostSingle,
        KeptSingle,
        Lead
    };
    std::array<Kind, 256> m_kind{};
    std::bitset<65536> m_pair;
};

// The ISO-2022-JP encodings and the escapes each writes.
constexpr std::pair<Encoding, iso2022jp::Form> kIso2022JpForms[] = {
    {Encoding::Iso2022Jp, {false, false}},
    {Encoding::Iso2022JpToRoman, {false, true}},
    {Encoding::Iso2022JpOldKanji, {true, false}},
    {Encoding::Iso2022JpOldKanjiToRoman, {true, true}},
};

std::optional<iso2022jp::Form> iso2022JpForm(Encoding encoding)
{
    for (const auto &[e, form] : kIso2022JpForms) {
        if (e == encoding)
            return form;
    }
    return std::nullopt;
}

Encoding iso2022JpEncoding(iso2022jp::Form form)
{
    for (const auto &[e, f] : kIso2022JpForms) {
        if (f == form)
            return e;
    }
    Q_UNREACHABLE();
}

// ICU's table for the encodings it converts, or nothing.
const char *legacyTable(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Cp932:
        return legacycodec::kCp932;
    case Encoding::EucJp:
        return legacycodec::kEucJp;
    case Encoding::EucJpUnix:
        return legacycodec::kEucJpUnix;
    case Encoding::Utf8:
    case Encoding::Utf8WithMark:
    case Encoding::Utf16Le:
    case Encoding::Utf16Be:
    case Encoding::Iso2022Jp:
    case Encoding::Iso2022JpToRoman:
    case Encoding::Iso2022JpOldKanji:
    case Encoding::Iso2022JpOldKanjiToRoman:
        break;
    }
    return nullptr;
}

// A file without a mark, when it is 7-bit ISO-2022-JP that its own
// encoding writes back as it was.
std::optional<Decoded> decodeIso2022Jp(QByteArrayView bytes, const std::stop_token &stop)
{
    if (!iso2022jp::hasJapaneseEscape(bytes))
        return std::nullopt;
    std::optional<iso2022jp::Decoded> jis = iso2022jp::decode(bytes, stop);
    if (!jis || iso2022jp::encode(jis->text, jis->form, stop) != bytes)
        return std::nullopt;
    return Decoded{iso2022JpEncoding(jis->form), std::move(jis->text)};
}

// A file without a mark that is not UTF-8, when the detector takes it for
// EUC-JP and one of its tables writes it back as it was: first the one
// that agrees with code page 932, then the one of Unix tools.
std::optional<Decoded> decodeEucJp(QByteArrayView bytes, const std::stop_token &stop)
{
    if (!encodingdetector::saysEucJp(bytes))
        return std::nullopt;
    for (const Encoding encoding : {Encoding::EucJp, Encoding::EucJpUnix}) {
        const char *table = legacyTable(encoding);
        std::optional<QString> text = legacycodec::Decoder(table).decode(bytes, stop);
        if (text && legacycodec::writesBack(*text, table, bytes, stop)) {
            return Decoded{encoding, std::move(text)};
        }
    }
    return std::nullopt;
}

}   // namespace

QByteArrayView byteOrderMark(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8WithMark:
        return "\xEF\xBB\xBF";
    case Encoding::Utf16Le:
        return "\xFF\xFE";
    case Encoding::Utf16Be:
        return "\xFE\xFF";
    default:   // the others have none
        return {};
    }
}

QString displayName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case Encoding::Utf8WithMark:
        return QStringLiteral("UTF-8 (BOM)");
    case Encoding::Utf16Le:
        return QStringLiteral("UTF-16LE");
    case Encoding::Utf16Be:
        return QStringLiteral("UTF-16BE");
    case Encoding::Cp932:
        return QStringLiteral("Shift_JIS");
    case Encoding::EucJp:
    case Encoding::EucJpUnix:
        return QStringLiteral("EUC-JP");
    case Encoding::Iso2022Jp:
    case Encoding::Iso2022JpToRoman:
    case Encoding::Iso2022JpOldKanji:
    case Encoding::Iso2022JpOldKanjiToRoman:
        break;
    }
    return QStringLiteral("ISO-2022-JP");
}

std::optional<Encoding> markedEncoding(QByteArrayView bytes)
{
    for (Encoding e : {Encoding::Utf8WithMark, Encoding::Utf16Le, Encoding::Utf16Be}) {
        if (bytes.startsWith(byteOrderMark(e)))
            return e;
    }
    return std::nullopt;
}

qsizetype minimumDecodedLength(QByteArrayView bytes)
{
    const std::optional<Encoding> marked = markedEncoding(bytes);
    if (marked == Encoding::Utf16Le || marked == Encoding::Utf16Be)
        return (bytes.size() - 2) / 2;
    // ISO-2022-JP, as it is written back, takes at most an escape of four
    // bytes and two bytes a unit, and three bytes at the end: 6u + 3 bytes.
    if (!marked && bytes.contains(char(0x1B)))
        return bytes.size() / 7;
    // UTF-8 and EUC-JP take at most three bytes a unit (UTF-8 four for two),
    // code page 932 two.
    return (bytes.size() - (marked ? 3 : 0)) / 3;
}

std::optional<QString> decodeAs(QByteArrayView bytes, Encoding encoding, const std::stop_token &stop)
{
    switch (encoding) {
    case Encoding::Utf8:
    case Encoding::Utf8WithMark:
        return decodeUtf8(bytes, stop);
    case Encoding::Utf16Le:
    case Encoding::Utf16Be:
        if (bytes.size() == 1)
            return std::nullopt;
        return decodeUtf16(bytes, encoding == Encoding::Utf16Le, stop);
    case Encoding::Cp932:
        return decodeCp932(bytes, stop);
    case Encoding::EucJp:
    case Encoding::EucJpUnix:
        return legacycodec::Decoder(legacyTable(encoding)).decode(bytes, stop);
    case Encoding::Iso2022Jp:
    case Encoding::Iso2022JpToRoman:
    case Encoding::Iso2022JpOldKanji:
    case Encoding::Iso2022JpOldKanjiToRoman:
        break;
    }
    std::optional<iso2022jp::Decoded> jis = iso2022jp::decode(bytes, stop);
    return jis ? std::optional<QString>(std::move(jis->text)) : std::nullopt;
}

Decoded decode(QByteArrayView bytes, const std::stop_token &stop)
{
    if (const std::optional<Encoding> marked = markedEncoding(bytes)) {
        const QByteArrayView text = bytes.sliced(byteOrderMark(*marked).size());
        const bool utf16 = marked == Encoding::Utf16Le || marked == Encoding::Utf16Be;
        return {*marked, decodeAs(text, *marked, stop), !utf16 || text.size() % 2 == 0};
    }
    if (std::optional<Decoded> jis = decodeIso2022Jp(bytes, stop))
        return std::move(*jis);
    if (std::optional<QString> utf8 = decodeUtf8(bytes, stop))
        return {Encoding::Utf8, std::move(utf8)};
    if (std::optional<Decoded> euc = decodeEucJp(bytes, stop))
        return std::move(*euc);
    QString text = decodeCp932(bytes, stop);
    throwIfStopped(stop);
    return {Encoding::Cp932, std::move(text), Cp932Forms::instance().roundTrip(bytes, stop)};
}

qsizetype firstUnrepresentable(QStringView text, Encoding encoding)
{
    if (const char *table = legacyTable(encoding))
        return legacycodec::firstUnrepresentable(text, table);
    if (iso2022JpForm(encoding))
        return iso2022jp::firstUnrepresentable(text);
    return -1;
}

QByteArray encode(QStringView text, Encoding encoding)
{
    if (const char *table = legacyTable(encoding))
        return legacycodec::encodeReplacing(text, table);
    if (const std::optional<iso2022jp::Form> form = iso2022JpForm(encoding))
        return iso2022jp::encode(text, *form);
    QByteArray out(byteOrderMark(encoding).toByteArray());
    if (encoding != Encoding::Utf16Le && encoding != Encoding::Utf16Be) {
        appendUtf8(text, out);
        return out;
    }
    const qsizetype markSize = out.size();
    out.resize(markSize + text.size() * 2);
    if (text.isEmpty())
        return out;
    if (encoding == Encoding::Utf16Le)
        qToLittleEndian<char16_t>(text.utf16(), text.size(), out.data() + markSize);
    else
        qToBigEndian<char16_t>(text.utf16(), text.size(), out.data() + markSize);
    return out;
}

}   // namespace textencoding
