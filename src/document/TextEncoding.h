#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// The encodings a text file is read and written in, recognised by the
// file's first bytes. A file without a byte-order mark is UTF-8 when its
// bytes are valid UTF-8 and code page 932 (a Japanese Windows' legacy page)
// otherwise; both are written back without a mark.
namespace textencoding {

enum class Encoding {
    Utf8,          // no mark
    Utf8WithMark,  // EF BB BF
    Utf16Le,       // FF FE
    Utf16Be,       // FE FF
    Cp932,         // no mark
};

// The mark written in front of the text (empty for the unmarked encodings).
QByteArrayView byteOrderMark(Encoding encoding);

// A short name for messages: "UTF-8", "UTF-16LE", "Shift_JIS" ...
QString displayName(Encoding encoding);

// The encoding that a file's first bytes mark (EF BB BF, then FF FE, then
// FE FF), or nothing for a file without a mark.
std::optional<Encoding> markedEncoding(QByteArrayView bytes);

// A lower bound of the number of UTF-16 units the bytes decode to; it lets
// a file far too large for the memo be refused before it is decoded.
qsizetype minimumDecodedLength(QByteArrayView bytes);

struct Decoded {
    Encoding encoding = Encoding::Utf8;
    // Empty when the bytes cannot be decoded: invalid UTF-8 after a UTF-8
    // mark, or exactly one byte after a UTF-16 mark. Code page 932 never
    // fails: a byte sequence it does not define becomes U+FFFD.
    std::optional<QString> text;
    // Whether encode() gives these very bytes back for the text. Not so
    // for a final odd byte of UTF-16, which no character holds, nor for code
    // page 932 bytes that it does not define or that are the second form of
    // a character (NEC's and IBM's extensions repeat some characters, and
    // only one form is written).
    bool roundTrips = true;
};

// Recognises the encoding and decodes the bytes after the mark. Nothing is
// lost on the way back: every character, NUL and U+FEFF included, is kept,
// and a UTF-16 text keeps even an unpaired surrogate. A final odd byte of
// a UTF-16 text is ignored.
Decoded decode(QByteArrayView bytes);

// The bytes without a mark, decoded in a given encoding.
std::optional<QString> decodeAs(QByteArrayView bytes, Encoding encoding);

// The position of the first character (a whole surrogate pair counts as
// one) that the encoding cannot write, or -1 when it can write them all.
// Only code page 932 lacks characters; in UTF-8 an unpaired surrogate
// becomes U+FFFD, as in every UTF-8 writer.
qsizetype firstUnrepresentable(QStringView text, Encoding encoding);

// The file's bytes: the mark, then the text. A character code page 932
// cannot write becomes "?".
QByteArray encode(QStringView text, Encoding encoding);

} // namespace textencoding
