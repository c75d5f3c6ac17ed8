#include "document/Iso2022Jp.h"

#include "document/LegacyCodec.h"

#include <cstring>
#include <string_view>

namespace iso2022jp {
namespace {

constexpr uchar kEscape = 0x1B;
constexpr uchar kShiftOut = 0x0E;
constexpr uchar kShiftIn = 0x0F;

enum class Set {
    Ascii,
    Roman,
    Katakana,
    Kanji,
    Supplementary
};

struct Escape {
    std::string_view bytes;
    Set set;
    bool oldKanji = false;
};

constexpr Escape kEscapes[] = {
    {"\x1B(B", Set::Ascii},
    {"\x1B(J", Set::Roman},
    {"\x1B(I", Set::Katakana},
    {"\x1B$B", Set::Kanji},
    {"\x1B$@", Set::Kanji, true},
    {"\x1B$(D", Set::Supplementary},
};

// Roman's 0x5C and 0x7E on their way through the EUC-JP converter: bytes
// that no 7-bit input gives otherwise, read as U+0080 and U+0081.
constexpr char kRomanYen = '\x80';
constexpr char kRomanOverline = '\x81';
constexpr char16_t kYen = 0x00A5;
constexpr char16_t kOverline = 0x203E;

const Escape *escapeAt(QByteArrayView bytes)
{
    for (const Escape &e : kEscapes) {
        if (bytes.startsWith(QByteArrayView(e.bytes.data(), qsizetype(e.bytes.size()))))
            return &e;
    }
    return nullptr;
}

bool isGraphic(uchar b)
{
    return b >= 0x21 && b <= 0x7E;
}

// The sets of more than ASCII's repertoire: after them a writer returns to
// a single-byte set before the end of the text.
bool isWide(Set set)
{
    return set == Set::Katakana || set == Set::Kanji || set == Set::Supplementary;
}

// Whether every character of the EUC-JP bytes (as the converter writes
// them) has a place in ISO-2022-JP: not the C1 controls, nor ESC, SO and
// SI, which would read as switches.
bool fitsSevenBits(QByteArrayView euc)
{
    const qsizetype n = euc.size();
    for (qsizetype i = 0; i < n;) {
        const uchar b = uchar(euc[i]);
        if (b < 0x80) {
            if (b == kEscape || b == kShiftOut || b == kShiftIn)
                return false;
            ++i;
        } else if (b == 0x8E) {
            i += 2;
        } else if (b == 0x8F) {
            i += 3;
        } else if (b >= 0xA1 && b <= 0xFE) {
            i += 2;
        } else {
            return false;
        }
        if (i > n)
            return false;
    }
    return true;
}

// Writes characters, switching sets where one needs it.
class Writer {
public:
    Writer(QByteArray &out, Form form) : m_out(out), m_form(form) {}

    // EUC-JP bytes that fitsSevenBits() accepted.
    void appendEuc(QByteArrayView euc)
    {
        const qsizetype n = euc.size();
        for (qsizetype i = 0; i < n;) {
            const uchar b = uchar(euc[i]);
            if (b < 0x80) {
                appendSingle(char(b));
                ++i;
            } else if (b == 0x8E) {
                appendIn(Set::Katakana, euc.sliced(i + 1, 1));
                i += 2;
            } else if (b == 0x8F) {
                appendIn(Set::Supplementary, euc.sliced(i + 1, 2));
                i += 3;
            } else {
                appendIn(Set::Kanji, euc.sliced(i, 2));
                i += 2;
            }
        }
    }

    // A character of ASCII (and of Roman, but for 0x5C and 0x7E).
    void appendSingle(char c)
    {
        if (c == '\\' || c == '~')
            switchTo(Set::Ascii);
        else if (m_set != Set::Ascii && m_set != Set::Roman)
            switchTo(returnSet());
        m_out.append(c);
    }

    // Roman's own characters: 0x5C is ¥, 0x7E is ‾.
    void appendRoman(char c)
    {
        switchTo(Set::Roman);
        m_out.append(c);
    }

    // The text ends in ASCII, or in Roman for a writer that returns to it.
    void finish()
    {
        if (isWide(m_set) || (m_set == Set::Roman && returnSet() == Set::Ascii))
            switchTo(returnSet());
    }

private:
    Set returnSet() const { return m_form.returnsToRoman ? Set::Roman : Set::Ascii; }

    void appendIn(Set set, QByteArrayView eucBytes)
    {
        switchTo(set);
        for (char b : eucBytes)
            m_out.append(char(b & 0x7F));
    }

    void switchTo(Set set)
    {
        if (set == m_set)
            return;
        m_set = set;
        for (const Escape &e : kEscapes) {
            if (e.set == set && (set != Set::Kanji || e.oldKanji == m_form.oldKanjiEscape)) {
                m_out.append(e.bytes.data(), qsizetype(e.bytes.size()));
                return;
            }
        }
    }

    QByteArray &m_out;
    Form m_form;
    Set m_set = Set::Ascii;
};

// Roman's character for a code point of its own, or 0.
char romanFor(QStringView codePoint)
{
    if (codePoint.size() == 1 && codePoint[0] == kYen)
        return '\\';
    if (codePoint.size() == 1 && codePoint[0] == kOverline)
        return '~';
    return 0;
}

// The EUC-JP bytes of a code point that ISO-2022-JP can write, or nothing.
std::optional<QByteArray> writableEuc(legacycodec::Encoder &encoder, QStringView codePoint)
{
    std::optional<QByteArray> euc = encoder.encodeCodePoint(codePoint);
    if (euc && !fitsSevenBits(*euc))
        euc.reset();
    return euc;
}

}   // namespace

bool hasJapaneseEscape(QByteArrayView bytes)
{
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    while (p < end) {
        p = static_cast<const char *>(std::memchr(p, kEscape, size_t(end - p)));
        if (!p)
            return false;
        const Escape *e = escapeAt(QByteArrayView(p, end - p));
        if (e && e->set != Set::Ascii)
            return true;
        ++p;
    }
    return false;
}

std::optional<Decoded> decode(QByteArrayView bytes, const std::stop_token &stop)
{
    // The bytes become EUC-JP (the same sets, with the high bit set) and are
    // read through its converter.
    QByteArray euc;
    euc.reserve(bytes.size());
    Set set = Set::Ascii;
    std::optional<bool> oldKanji;
    std::optional<bool> returnsToRoman;
    bool romanOwn = false;
    const qsizetype n = bytes.size();
    qsizetype nextLook = 0;
    for (qsizetype i = 0; i < n;) {
        if (i >= nextLook) {
            legacycodec::throwIfStopped(stop);
            nextLook = i + legacycodec::kStretch;
        }
        const uchar b = uchar(bytes[i]);
        if (b == kEscape) {
            const Escape *e = escapeAt(bytes.sliced(i));
            if (!e)
                return std::nullopt;
            if (e->set == Set::Kanji && !oldKanji)
                oldKanji = e->oldKanji;
            if (isWide(set) && !isWide(e->set) && !returnsToRoman)
                returnsToRoman = e->set == Set::Roman;
            set = e->set;
            i += qsizetype(e->bytes.size());
            continue;
        }
        if (b >= 0x80 || b == kShiftOut || b == kShiftIn)
            return std::nullopt;
        if (!isGraphic(b)) {
            euc.append(char(b));   // controls, space and DEL are the same in every set
            ++i;
            continue;
        }
        switch (set) {
        case Set::Ascii:
            euc.append(char(b));
            break;
        case Set::Roman:
            romanOwn = romanOwn || b == '\\' || b == '~';
            euc.append(b == '\\' ? kRomanYen : b == '~' ? kRomanOverline
                                                        : char(b));
            break;
        case Set::Katakana:
            if (b > 0x5F)
                return std::nullopt;
            euc.append('\x8E');
            euc.append(char(b | 0x80));
            break;
        case Set::Kanji:
        case Set::Supplementary:
            if (i + 1 == n || !isGraphic(uchar(bytes[i + 1])))
                return std::nullopt;
            if (set == Set::Supplementary)
                euc.append('\x8F');
            euc.append(char(b | 0x80));
            euc.append(char(uchar(bytes[i + 1]) | 0x80));
            ++i;
            break;
        }
        ++i;
    }
    std::optional<QString> text = legacycodec::Decoder(legacycodec::kEucJp).decode(euc, stop);
    if (!text)
        return std::nullopt;
    if (romanOwn) {
        char16_t *const units = reinterpret_cast<char16_t *>(text->data());
        for (qsizetype at = 0; at < text->size(); ++at) {
            if (at % legacycodec::kStretch == 0)
                legacycodec::throwIfStopped(stop);
            if (units[at] == uchar(kRomanYen))
                units[at] = kYen;
            else if (units[at] == uchar(kRomanOverline))
                units[at] = kOverline;
        }
    }
    return Decoded{std::move(*text), Form{oldKanji.value_or(false), returnsToRoman.value_or(false)}};
}

QByteArray encode(QStringView text, Form form, const std::stop_token &stop)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    Writer writer(out, form);
    legacycodec::Encoder encoder(legacycodec::kEucJp);
    legacycodec::forEachSlice(
        text, encoder,
        [&](const QByteArray &euc) {
            if (!fitsSevenBits(euc))
                return false;
            writer.appendEuc(euc);
            return true;
        },
        [&](qsizetype, QStringView codePoint) {
            if (const char roman = romanFor(codePoint))
                writer.appendRoman(roman);
            else if (const std::optional<QByteArray> euc = writableEuc(encoder, codePoint))
                writer.appendEuc(*euc);
            else
                writer.appendSingle('?');
            return true;
        },
        stop);
    writer.finish();
    return out;
}

qsizetype firstUnrepresentable(QStringView text)
{
    legacycodec::Encoder encoder(legacycodec::kEucJp);
    qsizetype found = -1;
    legacycodec::forEachSlice(
        text, encoder, [](const QByteArray &euc) { return fitsSevenBits(euc); },
        [&](qsizetype at, QStringView codePoint) {
            if (romanFor(codePoint) || writableEuc(encoder, codePoint))
                return true;
            found = at;
            return false;
        });
    return found;
}

}   // namespace iso2022jp
