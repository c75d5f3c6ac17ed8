// libFuzzer target: the journal reader on arbitrary bytes, and the journal
// writer's records on edits made from them. Besides crashes and undefined
// behaviour it checks what restoring promises:
// - whatever the bytes, reading ends: a status, and the good part is a
//   prefix of them; damage is reported exactly when bytes follow it;
// - the good part read alone gives the same document and text, undamaged;
// - a restored document and text written again read back the same;
// - edits made from the bytes, applied to the gap buffer, give the same
//   text as on a plain string, and a journal of them reads back that text,
//   and any cut of that journal reads back the text of a whole record.
#include "journal/EditableText.h"
#include "journal/JournalFormat.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using journalformat::Parsed;

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_journal: broken promise: %s\n", what);
        std::abort();
    }
}

void checkReader(QByteArrayView bytes)
{
    const Parsed parsed = journalformat::parse(bytes);
    require(parsed.goodBytes >= 0 && parsed.goodBytes <= bytes.size(), "good part within the bytes");
    if (parsed.status == Parsed::Status::Empty || parsed.status == Parsed::Status::Foreign)
        return;
    require(parsed.damagedTail == (parsed.goodBytes < bytes.size()), "damage exactly when bytes follow the good part");
    if (parsed.goodBytes < journalformat::kHeaderSize) {
        require(parsed.status == Parsed::Status::Damaged && parsed.goodBytes == 0, "a header cut short is damage");
        return;
    }
    const Parsed good = journalformat::parse(bytes.first(parsed.goodBytes));
    require(good.status == parsed.status && !good.damagedTail, "the good part alone is undamaged");
    if (parsed.status != Parsed::Status::Restorable)
        return;
    require(good.text == parsed.text && good.document == parsed.document, "the good part gives the same");
    const QByteArray again = journalformat::header() + journalformat::documentRecord(parsed.document)
                             + journalformat::textRecord(parsed.text);
    const Parsed back = journalformat::parse(again);
    require(back.status == Parsed::Status::Restorable && !back.damagedTail, "written again reads whole");
    require(back.text == parsed.text && back.document == parsed.document, "written again reads the same");
}

// Edits from the bytes: each takes five bytes (position, length, what to
// insert), applied to both texts, and batched into records.
void checkEdits(const uint8_t *data, size_t size)
{
    QString plain = QStringLiteral("a\r\nb");
    EditableText gapped(plain);
    QByteArray journal = journalformat::header() + journalformat::documentRecord({}) + journalformat::textRecord(plain);
    std::vector<qsizetype> boundaries{journal.size()};
    QStringList texts{plain};
    std::vector<journalformat::Edit> batch;
    for (size_t at = 0; at + 5 <= size; at += 5) {
        const qsizetype position = qsizetype(data[at] | (data[at + 1] << 8)) % (plain.size() + 1);
        const qsizetype characters = data[at + 2] % 8;
        const qsizetype removed = gapped.unitsOfCharacters(position, characters);
        require(removed <= plain.size() - position, "removal within the text");
        static const char16_t pieces[][3] = {u"", u"x", u"\r\n", u"\0", u"\xD800", u"\u2029", u"日", u"yz"};
        const QString inserted = QString::fromUtf16(pieces[data[at + 3] % 8], data[at + 3] % 8 == 3 ? 1 : -1);
        plain.replace(position, removed, inserted);
        gapped.replace(position, removed, inserted);
        batch.push_back({position, removed, inserted});
        if (data[at + 4] % 3 == 0) {
            journal += journalformat::editsRecord(batch);
            boundaries.push_back(journal.size());
            texts.append(plain);
            batch.clear();
        }
    }
    require(gapped.toString() == plain, "the gap buffer follows the string");
    if (!batch.empty()) {
        journal += journalformat::editsRecord(batch);
        boundaries.push_back(journal.size());
        texts.append(plain);
    }
    require(journalformat::parse(journal).text == plain, "the journal reads back the edits");
    // A cut anywhere gives the text of the last whole record.
    const qsizetype cut = size > 0 ? qsizetype(data[0]) * journal.size() / 256 : journal.size();
    size_t whole = 0;
    while (whole + 1 < boundaries.size() && boundaries[whole + 1] <= cut)
        ++whole;
    const Parsed parsed = journalformat::parse(journal.first(cut));
    if (cut >= boundaries[0])
        require(parsed.status == Parsed::Status::Restorable && parsed.text == texts[qsizetype(whole)], "a cut gives a whole record's text");
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    checkReader(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    checkEdits(data, size);
    return 0;
}
