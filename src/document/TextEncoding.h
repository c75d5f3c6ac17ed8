#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>
#include <stop_token>

// The encodings a text file is read and written in. A file with a byte-order
// mark is in the encoding it marks. One without is, in this order:
// ISO-2022-JP when its bytes are 7-bit and switch to Japanese sets by escape
// sequences; UTF-8 when they are valid UTF-8; EUC-JP when the charset
// detector takes them for it; and code page 932 (a Japanese Windows' legacy
// page) otherwise. A guess is taken only when writing the decoded text again
// gives the file's bytes back exactly; else the next rule decides. The
// unmarked encodings are written back without a mark.
namespace textencoding {

enum class Encoding {
    Utf8,           // no mark
    Utf8WithMark,   // EF BB BF
    Utf16Le,        // FF FE
    Utf16Be,        // FE FF
    Cp932,          // no mark
    // Journals store the number: new encodings take new numbers at the end.
    EucJp,       // no mark; the mapping of code page 932 (legacycodec::kEucJp)
    EucJpUnix,   // no mark; as Unix tools write it (legacycodec::kEucJpUnix)
    // ISO-2022-JP by the escapes a file was written with (iso2022jp::Form):
    Iso2022Jp,                  // ESC $ B, back to ASCII by ESC ( B
    Iso2022JpToRoman,           // ESC $ B, back to JIS X 0201 Roman by ESC ( J
    Iso2022JpOldKanji,          // ESC $ @, back by ESC ( B
    Iso2022JpOldKanjiToRoman,   // ESC $ @, back by ESC ( J
};
inline constexpr Encoding kLastEncoding = Encoding::Iso2022JpOldKanjiToRoman;

// The mark written in front of the text (empty for the unmarked encodings).
QByteArrayView byteOrderMark(Encoding encoding);

// A short name for messages: "UTF-8", "UTF-16LE", "Shift_JIS", "EUC-JP" ...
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
    // fails: a byte sequence it does not define becomes U+FFFD. EUC-JP and
    // ISO-2022-JP are taken only when they give these very bytes back.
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
// a UTF-16 text is ignored. A stop asked for meanwhile ends it soon, in
// whichever encoding (the look at each one it tries included), with
// WorkCancelled.
Decoded decode(QByteArrayView bytes, const std::stop_token &stop = {});

// The bytes without a mark, decoded in a given encoding; nothing when they
// hold a sequence it does not define (code page 932 always reads).
std::optional<QString> decodeAs(QByteArrayView bytes, Encoding encoding, const std::stop_token &stop = {});

// The position of the first character (a whole surrogate pair counts as
// one) that the encoding cannot write, or -1 when it can write them all.
// The Japanese legacy encodings lack characters; in UTF-8 an unpaired
// surrogate becomes U+FFFD, as in every UTF-8 writer.
qsizetype firstUnrepresentable(QStringView text, Encoding encoding);

// The file's bytes: the mark, then the text. A character that code page
// 932, EUC-JP or ISO-2022-JP cannot write becomes "?".
QByteArray encode(QStringView text, Encoding encoding);

}   // namespace textencoding
