#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>
#include <stop_token>

// ISO-2022-JP ("JIS"), the 7-bit encoding of Japanese mail and news: plain
// ASCII bytes in which escape sequences switch between character sets.
//   ESC ( B  ASCII                 ESC $ B  JIS X 0208 (kanji, kana)
//   ESC ( J  JIS X 0201 Roman      ESC $ @  the same, by its 1978 name
//            (0x5C is ¥, 0x7E is ‾)
//   ESC ( I  half-width katakana   ESC $ ( D  JIS X 0212 (more kanji)
// A text starts in ASCII. The double-byte sets are read with the table of
// code page 932 and EUC-JP (legacycodec::kEucJp), so one character has one
// code point whichever of these files it comes from.
namespace iso2022jp {

// The escapes a writer chose where two mean the same: ESC $ B or ESC $ @
// for JIS X 0208, and ASCII (ESC ( B) or JIS X 0201 Roman (ESC ( J) as the
// set it returns to after double-byte and katakana text.
struct Form {
    bool oldKanjiEscape = false;   // ESC $ @
    bool returnsToRoman = false;   // ESC ( J
    friend bool operator==(const Form &, const Form &) = default;
};

// Whether the bytes hold an escape sequence that switches to one of the
// Japanese sets. A quick look that says nothing of the rest of the bytes.
bool hasJapaneseEscape(QByteArrayView bytes);

struct Decoded {
    QString text;
    Form form;   // as the first escapes of the bytes show it
};

// Nothing unless every byte is 7-bit, every escape sequence one of those
// above, and every character one the sets define. A stop asked for
// meanwhile ends it with WorkCancelled.
std::optional<Decoded> decode(QByteArrayView bytes, const std::stop_token &stop = {});

// The bytes of the text, switching sets only where a character needs it and
// returning to ASCII or Roman before the end: as mail programs write it.
// A character none of the sets holds (and ESC, SO, SI, which would read as
// switches) becomes "?". A stop asked for meanwhile ends it with
// WorkCancelled.
QByteArray encode(QStringView text, Form form, const std::stop_token &stop = {});

// The position of the first character encode() cannot write (a whole
// surrogate pair counts as one), or -1.
qsizetype firstUnrepresentable(QStringView text);

}   // namespace iso2022jp
