#pragma once

#include "document/DocumentFile.h"
#include "document/FileIdentity.h"
#include "document/TextEncoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

// The journal file keeps the memo's unsaved text, so that it outlives the
// program however it ends. A header, then records, each closed by its own
// checksum, so that a file cut short or damaged still gives back every
// record before the damage:
//
//   header   "VLKNJRNL", the format's version (u32)
//   record   kind (u8), payload length (u32), payload,
//            CRC-32 of kind, length and payload (u32)
//
// Numbers are little-endian. A text is its count of UTF-16 units (u32) and
// the units (UTF-16LE), so every unit the memo held comes back as it was,
// NUL and unpaired surrogates included. The kinds:
//
//   'D' document   when it was written (i64, ms since the epoch), encoding
//                  (u8), selection start and length (i32 each), whether the
//                  file's identity follows (u8) and the identity (device,
//                  inode: u64; modification in ns, size: i64), caption, path
//   'T' text       the memo's whole text, in place of what came before
//   'E' edits      their count (u32), then each edit's position and the
//                  units it removed (u32 each) and the text it inserted,
//                  applied in order to the text
//
// Positions and lengths are in the memo's units (a line break is CR LF).
namespace journalformat {

inline constexpr QByteArrayView kMagic = "VLKNJRNL";
inline constexpr quint32 kVersion = 1;
inline constexpr qsizetype kHeaderSize = 12;
// More bytes than a journal of the biggest memo takes: its whole text
// (two bytes a unit), edits of as many bytes again before a new whole text
// replaces them, and the batch of edits that went past that. A larger file
// is no journal of ours.
inline constexpr qint64 kMostBytes = qint64(8) * documentfile::kMemoCapacity;

struct Document {
    qint64 writtenMs = 0;
    QString caption;
    QString path;   // empty when the memo names no file
    textencoding::Encoding encoding = textencoding::Encoding::Utf8;
    qint32 selectionStart = 0;
    qint32 selectionLength = 0;
    std::optional<fileidentity::Identity> identity;
    bool operator==(const Document &) const = default;
};

struct Edit {
    qint64 position = 0;
    qint64 removed = 0;
    QString inserted;
    bool operator==(const Edit &) const = default;
};

QByteArray header();
QByteArray documentRecord(const Document &document);
QByteArray editsRecord(const std::vector<Edit> &edits);
QByteArray textRecord(QStringView text);

// A text record of a big text, written piece by piece without joining the
// pieces: head, then each piece's bytes, then the checksum that ends it.
class TextRecordWriter {
public:
    // Takes each run of bytes in turn; false stops the writing.
    using Sink = std::function<bool(QByteArrayView bytes)>;
    TextRecordWriter(qsizetype units, Sink sink);
    bool add(QStringView piece);
    bool finish();

private:
    bool sendHead();

    Sink m_sink;
    QByteArray m_head;   // until it is sent
    quint32 m_crc;
};

quint32 crc32(QByteArrayView bytes, quint32 running = 0);

struct Parsed {
    enum class Status {
        Restorable,   // a document and a text were read
        Empty,        // no byte at all
        Foreign,      // not a journal, or one of a later version
        Damaged,      // a journal, but no document and text before the damage
    };
    Status status = Status::Empty;
    Document document;          // the last one read
    QString text;               // the text with every edit read applied
    bool damagedTail = false;   // bytes after the last good record
    qsizetype goodBytes = 0;    // the header and the good records
};

// Reads a journal's bytes, whatever they are: every record up to the first
// that is cut short, fails its checksum or makes no sense.
Parsed parse(QByteArrayView bytes);

}   // namespace journalformat
