/*
 * Writes a memo's journal as a header followed by framed records and reads one back. Each record
 * is a kind byte, a 32-bit little-endian payload length, the payload and a CRC-32 of all that
 * precedes the checksum in it; documentRecord, editsRecord and TextRecordWriter build them. parse
 * walks the records after the header and stops at the first one that is cut short, fails its
 * checksum or does not decode. From what came before, it keeps the latest document record and the
 * latest text record, with any edits records that followed the text applied to it.
 */
#include "journal/JournalFormat.h"

#include "journal/EditableText.h"

#include <QtEndian>

#include <array>
#include <utility>

namespace journalformat {
namespace {

using textencoding::Encoding;

// parse accepts only these three kinds; any other kind byte stops it as damage would.
constexpr char kDocumentKind = 'D';
constexpr char kTextKind = 'T';
constexpr char kEditsKind = 'E';
// Kind and length in front of the payload, checksum behind it.
constexpr qsizetype kRecordHead = 5;
// Example: a 10-byte payload makes a record of 5 + 10 + 4 = 19 bytes.
constexpr qsizetype kRecordTail = 4;

// CRC-32 (the polynomial of zlib and PNG), eight bytes at a step ("slicing
// by 8"): a whole text of many megabytes is checked in milliseconds.
using CrcTables = std::array<std::array<quint32, 256>, 8>;

const CrcTables &crcTables()
{
    // Built once, on first use. Table 0 is the byte-at-a-time table, and table k gives a byte's
    // effect followed by k more zero bytes, which lets crc32 fold eight bytes with eight lookups.
    static const CrcTables tables = [] {
        CrcTables t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][n] = c;
        }
        for (quint32 n = 0; n < 256; ++n) {
            for (size_t k = 1; k < 8; ++k)
                t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
        }
        return t;
    }();
    return tables;
}

// --- writing ------------------------------------------------------------------

void putU8(QByteArray &out, quint8 value)
{
    out.append(char(value));
}

void putU32(QByteArray &out, quint32 value)
{
    char bytes[4];
    // Every number in the format is little-endian, whatever the machine's own order.
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void putU64(QByteArray &out, quint64 value)
{
    char bytes[8];
    qToLittleEndian(value, bytes);
    out.append(bytes, 8);
}

// The units as UTF-16LE, in runs of bytes: on a little-endian machine the
// string's own memory, elsewhere converted a slice at a time.
bool forEachLittleEndianRun(QStringView text, const TextRecordWriter::Sink &sink)
{
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        // An empty text sends nothing and still succeeds; otherwise one run of size() * 2 bytes
        // goes to the sink.
        return text.isEmpty() || sink(QByteArrayView(reinterpret_cast<const char *>(text.utf16()), text.size() * 2));
    } else {
        // 65536 units per slice, so the scratch buffer stays at most 128 KiB however long the
        // text.
        constexpr qsizetype kSlice = 1 << 16;
        QByteArray slice;
        for (qsizetype at = 0; at < text.size(); at += kSlice) {
            const QStringView part = text.mid(at, kSlice);
            slice.resize(part.size() * 2);
            qToLittleEndian<quint16>(part.utf16(), part.size(), slice.data());
            if (!sink(slice))
                return false;
        }
        return true;
    }
}

// The count is in UTF-16 units, not bytes: "ab" is stored as the count 2 and then 4 bytes. This
// sink never refuses, so the result of forEachLittleEndianRun is not needed.
void putText(QByteArray &out, QStringView text)
{
    putU32(out, quint32(text.size()));
    forEachLittleEndianRun(text, [&out](QByteArrayView bytes) {
        out.append(bytes);
        return true;
    });
}

QByteArray record(char kind, const QByteArray &payload)
{
    QByteArray out;
    out.reserve(kRecordHead + payload.size() + kRecordTail);
    putU8(out, quint8(kind));
    putU32(out, quint32(payload.size()));
    out.append(payload);
    // The checksum covers the kind and length too, so a damaged length is caught; parse recomputes
    // it over the same span.
    putU32(out, crc32(out));
    return out;
}

// --- reading ------------------------------------------------------------------

// Reads little-endian numbers and texts from a payload; every read past
// the end fails, and the failure sticks.
class Reader {
public:
    explicit Reader(QByteArrayView bytes) : m_bytes(bytes) {}

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_at == m_bytes.size(); }

    template <typename T>
    T number()
    {
        // A failed read yields zero and leaves m_ok false, so callers can read a whole payload and
        // check ok() once at the end.
        if (!take(sizeof(T)))
            return T{};
        return qFromLittleEndian<T>(m_bytes.data() + m_at - qsizetype(sizeof(T)));
    }

    QString text()
    {
        const quint32 units = number<quint32>();
        // Checked against half the bytes left before allocating, so a huge count in a damaged
        // payload fails at once instead of reserving memory for it.
        if (!m_ok || qsizetype(units) > (m_bytes.size() - m_at) / 2) {
            m_ok = false;
            return {};
        }
        QString out(qsizetype(units), Qt::Uninitialized);
        if (units > 0)
            qFromLittleEndian<quint16>(m_bytes.data() + m_at, qsizetype(units), out.data());
        m_at += qsizetype(units) * 2;
        return out;
    }

private:
    bool take(qsizetype count)
    {
        if (!m_ok || m_bytes.size() - m_at < count) {
            m_ok = false;
            return false;
        }
        m_at += count;
        return true;
    }

    QByteArrayView m_bytes;
    qsizetype m_at = 0;
    bool m_ok = true;
};

std::optional<Document> readDocument(QByteArrayView payload)
{
    Reader in(payload);
    Document document;
    // Read in exactly the order documentRecord writes; a change to either must be made in both.
    document.writtenMs = in.number<qint64>();
    const quint8 encoding = in.number<quint8>();
    document.selectionStart = in.number<qint32>();
    document.selectionLength = in.number<qint32>();
    const quint8 hasIdentity = in.number<quint8>();
    if (hasIdentity == 1) {
        fileidentity::Identity identity;
        identity.device = in.number<quint64>();
        identity.inode = in.number<quint64>();
        identity.modifiedNs = in.number<qint64>();
        identity.size = in.number<qint64>();
        document.identity = identity;
    }
    document.caption = in.text();
    document.path = in.text();
    // The payload must be used up exactly. Selections are written as quint32, so a value above
    // 2^31 - 1 reads back negative and is refused here.
    if (!in.ok() || !in.atEnd() || hasIdentity > 1 || encoding > quint8(textencoding::kLastEncoding)
        || document.selectionStart < 0 || document.selectionLength < 0)
        return std::nullopt;
    document.encoding = Encoding(encoding);
    return document;
}

bool applyEdits(QByteArrayView payload, EditableText &text)
{
    // Checked whole before the first is applied: a damaged record changes nothing.
    Reader in(payload);
    const quint32 count = in.number<quint32>();
    std::vector<Edit> edits;
    qsizetype size = text.size();
    for (quint32 n = 0; n < count && in.ok(); ++n) {
        Edit edit;
        edit.position = in.number<quint32>();
        edit.removed = in.number<quint32>();
        edit.inserted = in.text();
        // Each edit is checked against the size left by the edits before it: with a size of 10,
        // position 8 and 3 removed fails, since 3 > 10 - 8.
        if (!in.ok() || edit.position > size || edit.removed > size - edit.position)
            return false;
        size += edit.inserted.size() - edit.removed;
        edits.push_back(std::move(edit));
    }
    if (!in.ok() || !in.atEnd())
        return false;
    // Reached only when every edit passed, so the text is never left half-edited.
    for (const Edit &edit : edits)
        text.replace(edit.position, edit.removed, edit.inserted);
    return true;
}

}   // namespace

quint32 crc32(QByteArrayView bytes, quint32 running)
{
    const CrcTables &t = crcTables();
    const auto *p = reinterpret_cast<const quint8 *>(bytes.data());
    qsizetype n = bytes.size();
    // The inversion in and out lets a result be passed back as `running`: crc32(b, crc32(a))
    // equals the CRC of a followed by b, which TextRecordWriter relies on.
    quint32 c = ~running;
    for (; n >= 8; n -= 8, p += 8) {
        // The running value is folded into the first four bytes; the eight lookups then advance it
        // past all eight bytes at once.
        const quint32 low = c ^ qFromLittleEndian<quint32>(p);
        const quint32 high = qFromLittleEndian<quint32>(p + 4);
        c = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24]
            ^ t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
    }
    // The last zero to seven bytes go one at a time.
    for (; n > 0; --n, ++p)
        c = t[0][(c ^ *p) & 0xFF] ^ (c >> 8);
    return ~c;
}

QByteArray header()
{
    QByteArray out(kMagic.data(), kMagic.size());
    putU32(out, kVersion);
    return out;
}

QByteArray documentRecord(const Document &document)
{
    QByteArray payload;
    putU64(payload, quint64(document.writtenMs));
    putU8(payload, quint8(document.encoding));
    putU32(payload, quint32(document.selectionStart));
    putU32(payload, quint32(document.selectionLength));
    putU8(payload, document.identity ? 1 : 0);
    if (document.identity) {
        putU64(payload, document.identity->device);
        putU64(payload, document.identity->inode);
        putU64(payload, quint64(document.identity->modifiedNs));
        putU64(payload, quint64(document.identity->size));
    }
    putText(payload, document.caption);
    putText(payload, document.path);
    return record(kDocumentKind, payload);
}

QByteArray editsRecord(const std::vector<Edit> &edits)
{
    QByteArray payload;
    putU32(payload, quint32(edits.size()));
    for (const Edit &edit : edits) {
        putU32(payload, quint32(edit.position));
        putU32(payload, quint32(edit.removed));
        putText(payload, edit.inserted);
    }
    return record(kEditsKind, payload);
}

QByteArray textRecord(QStringView text)
{
    QByteArray out;
    TextRecordWriter writer(text.size(), [&out](QByteArrayView bytes) {
        out.append(bytes);
        return true;
    });
    writer.add(text);
    writer.finish();
    return out;
}

TextRecordWriter::TextRecordWriter(qsizetype units, Sink sink) : m_sink(std::move(sink))
{
    putU8(m_head, quint8(kTextKind));
    // The length is fixed here from `units`: 4 bytes for the count plus two per unit, so 3 units
    // give 10. The pieces passed to add() must total exactly `units`, or parse will reject the
    // record on its length or checksum.
    putU32(m_head, quint32(4 + units * 2));
    putU32(m_head, quint32(units));
    m_crc = crc32(m_head);
}

bool TextRecordWriter::sendHead()
{
    // The head is sent once, with the first add() or with finish(), whichever comes first;
    // exchange leaves it empty afterwards.
    return m_head.isEmpty() || m_sink(std::exchange(m_head, QByteArray()));
}

bool TextRecordWriter::add(QStringView piece)
{
    // Each run goes into the running CRC before it is sent, so the tail covers the head and all
    // the text without the record ever being held whole.
    return sendHead() && forEachLittleEndianRun(piece, [this](QByteArrayView bytes) {
               m_crc = crc32(bytes, m_crc);
               return m_sink(bytes);
           });
}

bool TextRecordWriter::finish()
{
    QByteArray tail;
    putU32(tail, m_crc);
    return sendHead() && m_sink(tail);
}

Parsed parse(QByteArrayView bytes)
{
    Parsed parsed;
    if (bytes.isEmpty())
        return parsed;
    const QByteArray head = header();
    if (bytes.size() < kHeaderSize) {
        // A header cut short is damage; anything else is no journal of ours.
        parsed.status = QByteArrayView(head).startsWith(bytes) ? Parsed::Status::Damaged : Parsed::Status::Foreign;
        parsed.damagedTail = parsed.status == Parsed::Status::Damaged;
        return parsed;
    }
    if (!bytes.startsWith(head)) {
        parsed.status = Parsed::Status::Foreign;
        return parsed;
    }

    std::optional<Document> document;
    // The whole text as read; edits go into a gap buffer made from it only
    // when the first of them comes.
    std::optional<QString> text;
    std::optional<EditableText> edited;
    qsizetype at = kHeaderSize;
    while (at < bytes.size()) {
        const QByteArrayView rest = bytes.sliced(at);
        // Too few bytes for even an empty record: a tail that was cut short.
        if (rest.size() < kRecordHead + kRecordTail)
            break;
        const char kind = rest[0];
        const quint32 length = qFromLittleEndian<quint32>(rest.data() + 1);
        // Compared in 64 bits, so a damaged length near 4 GiB cannot overflow the sum.
        if (qint64(length) > qint64(rest.size()) - kRecordHead - kRecordTail)
            break;
        const qsizetype body = kRecordHead + qsizetype(length);
        if (crc32(rest.first(body)) != qFromLittleEndian<quint32>(rest.data() + body))
            break;
        const QByteArrayView payload = rest.sliced(kRecordHead, qsizetype(length));
        bool sound = false;
        if (kind == kDocumentKind) {
            if (std::optional<Document> read = readDocument(payload)) {
                document = std::move(read);
                sound = true;
            }
        } else if (kind == kTextKind) {
            Reader in(payload);
            QString read = in.text();
            if (in.ok() && in.atEnd()) {
                text = std::move(read);
                // A newer whole text replaces everything before it, including edits applied since
                // the earlier one.
                edited.reset();
                sound = true;
            }
        } else if (kind == kEditsKind) {
            // Edits that come before any text record leave `edited` empty, so `sound` stays false
            // and parsing stops there.
            if (text && !edited) {
                edited.emplace(*text);
                *text = QString();   // the gap buffer holds it now
            }
            sound = edited && applyEdits(payload, *edited);
        }
        if (!sound)
            break;
        at += body + kRecordTail;
    }
    // Example: a header, two sound records and a torn third leave `at` at the start of the third,
    // so damagedTail is true and the first two still count.
    parsed.goodBytes = at;
    parsed.damagedTail = at < bytes.size();
    // A document without a text, or a text without a document, is Damaged even when no byte was
    // bad.
    if (document && text) {
        parsed.status = Parsed::Status::Restorable;
        parsed.document = *document;
        parsed.text = edited ? edited->toString() : std::move(*text);
    } else {
        parsed.status = Parsed::Status::Damaged;
    }
    return parsed;
}

}   // namespace journalformat
