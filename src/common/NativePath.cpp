/*
 * Converts file names between raw bytes and QString without losing a byte. decode turns each
 * well-formed UTF-8 sequence into its character and each other byte into one unit from U+DC80 to
 * U+DCFF. encode turns those back, so encoding what decode made gives the same bytes.
 * mayHaveLostBytes flags names read by a conversion that could not keep them.
 */
#include "common/NativePath.h"

namespace nativepath {
namespace {

constexpr char16_t kEscapedFirst = 0xDC80;
constexpr char16_t kEscapedLast = 0xDCFF;

// The length of the well-formed UTF-8 sequence at `at` (Unicode's table of
// well-formed byte sequences: no overlong form, no surrogate, nothing past
// U+10FFFF), and its code point; 0 when the byte there begins none.
int sequenceAt(QByteArrayView bytes, qsizetype at, char32_t &code)
{
    const auto byte = [&](qsizetype i) { return quint8(bytes[at + i]); };
    const quint8 lead = byte(0);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    int length = 0;
    quint8 low = 0x80;
    quint8 high = 0xBF;
    // C0 and C1 could only begin overlong forms, and F5 to FF begin nothing, so they fall to the
    // else.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        // The second byte's range shuts out overlong forms (E0, F0), surrogates (ED) and code
        // points past U+10FFFF (F4): ED A0 80 fails because A0 is above 9F.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // A sequence cut off by the end counts as ill-formed, and its lead byte is escaped alone.
    if (bytes.size() - at < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        const quint8 next = byte(i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    return length;
}

void appendUtf8(QByteArray &out, char32_t code)
{
    if (code < 0x80) {
        out.append(char(code));
    } else if (code < 0x800) {
        out.append(char(0xC0 | (code >> 6)));
        out.append(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.append(char(0xE0 | (code >> 12)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    } else {
        out.append(char(0xF0 | (code >> 18)));
        out.append(char(0x80 | ((code >> 12) & 0x3F)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    }
}

}   // namespace

QString decode(QByteArrayView bytes)
{
    QString out;
    // Every sequence yields no more units than it has bytes, so this is an upper bound.
    out.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        char32_t code = 0;
        if (const int length = sequenceAt(bytes, at, code)) {
            if (QChar::requiresSurrogates(code)) {
                out.append(QChar::highSurrogate(code));
                out.append(QChar::lowSurrogate(code));
            } else {
                out.append(QChar(char16_t(code)));
            }
            at += length;
        } else {
            // Only bytes from 0x80 up reach here, since ASCII always forms a sequence: byte 0xC3
            // becomes U+DCC3.
            out.append(QChar(char16_t(kEscapedFirst - 0x80 + quint8(bytes[at]))));
            ++at;
        }
    }
    return out;
}

QByteArray encode(QStringView path)
{
    QByteArray out;
    out.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i].unicode();
        // The pair test comes first, so a high surrogate followed by an escaped unit is read as
        // one pair.
        if (QChar::isHighSurrogate(unit) && i + 1 < path.size() && path[i + 1].isLowSurrogate()) {
            appendUtf8(out, QChar::surrogateToUcs4(unit, path[i + 1].unicode()));
            ++i;
        } else if (unit >= kEscapedFirst && unit <= kEscapedLast) {
            out.append(char(unit - kEscapedFirst + 0x80));
        } else if (QChar::isSurrogate(unit)) {
            appendUtf8(out, 0xFFFD);   // a stray surrogate no name of the system brought
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

bool mayHaveLostBytes(QStringView path)
{
    return path.contains(QChar::ReplacementCharacter);
}

}   // namespace nativepath
