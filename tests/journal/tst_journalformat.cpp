/*
 * Tests the journal format and the EditableText gap buffer with Qt Test. Journals are assembled
 * from header(), textRecord(), documentRecord() and editsRecord() output and then given to
 * parse(): whole, cut at every length, or with each byte flipped. The returned status, text,
 * damagedTail and goodBytes are checked against what the builder recorded at each record boundary.
 * EditableText is compared with a plain QString under random edits and checked for counting a CR
 * LF pair as one character.
 */
#include "journal/EditableText.h"
#include "journal/JournalFormat.h"

#include <QRandomGenerator>
#include <QTest>

using journalformat::Document;
using journalformat::Edit;
using journalformat::Parsed;
using textencoding::Encoding;

// Registering these types lets addColumn and QFETCH carry a Document and a status through the
// data-driven rows.
Q_DECLARE_METATYPE(Document)
Q_DECLARE_METATYPE(Parsed::Status)

namespace {

// A document with every field set, including a non-ASCII path and an identity, so a round trip has
// something to lose in each field.
Document sampleDocument()
{
    Document d;
    d.writtenMs = 1'700'000'000'123;
    d.caption = QStringLiteral("memo.txt");
    d.path = QStringLiteral("/home/user/メモ/memo.txt");
    d.encoding = Encoding::Cp932;
    d.selectionStart = 3;
    d.selectionLength = 2;
    d.identity = fileidentity::Identity{2049, 131077, 1'700'000'000'000'000'001, 42};
    return d;
}

// A journal as the writer builds one: a whole text, then batches of edits,
// each followed by the document. Remembers where each record ends and what
// the text was there.
struct Built {
    QByteArray bytes;
    QList<qsizetype> boundaries;   // where a record ends
    QStringList textAt;            // the text after each record
    QList<bool> restorableAt;      // a document and a text were read by then
};

// The eight records are the document, the text, then three pairs of an edits batch and a document.
// Applying the batches in order turns the starting text into "1stsecond line\r\n".
Built buildJournal()
{
    Built built;
    // The starting text is 11 UTF-16 units: three kanji, CR LF and "second". So the first edit
    // inserts at its very end.
    QString text = QStringLiteral("一行目\r\nsecond");
    bool haveText = false;
    bool haveDocument = false;
    // Each entry describes the state once the record just appended has been read. Flags must
    // therefore be set before add is called for the record that establishes them.
    const auto add = [&](const QByteArray &record) {
        built.bytes += record;
        built.boundaries.append(built.bytes.size());
        built.textAt.append(text);
        built.restorableAt.append(haveText && haveDocument);
    };
    built.bytes = journalformat::header();
    // Set before adding the first record, but haveText is still false, so that record's entry is
    // not restorable.
    haveDocument = true;
    add(journalformat::documentRecord(sampleDocument()));
    haveText = true;
    add(journalformat::textRecord(text));
    // Trace: inserting " line" at 11 and "\r\n" at 16 appends to the end. Then "1" replaces the
    // three kanji and "st" follows it, giving "1st\r\n...". Finally the CR LF at 3 is removed.
    const std::vector<std::vector<Edit>> batches = {
        {{11, 0, QStringLiteral(" line")}, {16, 0, QStringLiteral("\r\n")}},
        {{0, 3, QStringLiteral("1")}, {1, 0, QStringLiteral("st")}},
        {{3, 2, QString()}},
    };
    for (const std::vector<Edit> &batch : batches) {
        // Edits in a batch apply in sequence, each position referring to the text left by the edit
        // before it.
        for (const Edit &edit : batch)
            text.replace(edit.position, edit.removed, edit.inserted);
        add(journalformat::editsRecord(batch));
        add(journalformat::documentRecord(sampleDocument()));
    }
    return built;
}

}   // namespace

class TestJournalFormat : public QObject {
    Q_OBJECT
private slots:
    void keepsEveryUnitAndDetail_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Document>("document");
        Document none;
        none.caption = QStringLiteral("NewText");
        QTest::newRow("empty, no file") << QString() << none;
        QTest::newRow("lines") << QStringLiteral("a\r\nb\r\n") << sampleDocument();
        QTest::newRow("nul, lone surrogate, separators")
            << QString::fromUtf16(u"a\0b\xD800\x2029\xFEFF\xFDD0\U0001F600", 9) << sampleDocument();
        Document utf16 = sampleDocument();
        utf16.encoding = Encoding::Utf16Be;
        utf16.identity.reset();
        utf16.caption = QStringLiteral("[*]relative.txt");
        QTest::newRow("utf-16, no identity") << QStringLiteral("日本語") << utf16;
        Document jis = sampleDocument();
        jis.encoding = textencoding::kLastEncoding;
        QTest::newRow("the last encoding") << QStringLiteral("漢¥") << jis;
    }
    void keepsEveryUnitAndDetail()
    {
        QFETCH(QString, text);
        QFETCH(Document, document);
        const QByteArray bytes =
            journalformat::header() + journalformat::textRecord(text) + journalformat::documentRecord(document);
        const Parsed parsed = journalformat::parse(bytes);
        QCOMPARE(parsed.status, Parsed::Status::Restorable);
        QVERIFY(!parsed.damagedTail);
        QCOMPARE(parsed.text, text);
        QVERIFY(parsed.document == document);
    }

    // Cut short anywhere (a crash while appending, a disk that lost the
    // end): what comes back is the text as it stood after the last whole
    // record, and the cut is noticed.
    void everyCutGivesTheLastWholeRecord()
    {
        const Built built = buildJournal();
        // Every length from zero to the full journal is tried, including lengths that end inside
        // the header.
        for (qsizetype cut = 0; cut <= built.bytes.size(); ++cut) {
            const Parsed parsed = journalformat::parse(built.bytes.first(cut));
            // record ends as the index of the last boundary at or before the cut, or -1 when no
            // record is whole. For example, a cut one byte past the second boundary gives 1.
            qsizetype record = -1;
            while (record + 1 < built.boundaries.size() && built.boundaries[record + 1] <= cut)
                ++record;
            // A journal holding exactly the header is treated as cleanly ended. Any other cut that
            // is not on a record boundary must be reported as a damaged tail.
            const bool atBoundary = cut == journalformat::kHeaderSize || (record >= 0 && built.boundaries[record] == cut);
            if (cut == 0) {
                QCOMPARE(parsed.status, Parsed::Status::Empty);
                continue;
            }
            QCOMPARE(parsed.damagedTail, !atBoundary);
            // Without both a document and a text in whole records there is nothing to restore.
            // Cuts inside the header land here too.
            if (record < 0 || !built.restorableAt[record]) {
                QCOMPARE(parsed.status, Parsed::Status::Damaged);
                continue;
            }
            QCOMPARE(parsed.status, Parsed::Status::Restorable);
            QCOMPARE(parsed.text, built.textAt[record]);
            // goodBytes must be the boundary after the last whole record, not the cut length.
            QCOMPARE(parsed.goodBytes, built.boundaries[record]);
        }
        QCOMPARE(journalformat::parse(built.bytes).text, QStringLiteral("1stsecond line\r\n"));
    }

    // A changed byte anywhere is caught by its record's checksum or by the
    // header: never a text the memo did not hold.
    void everyDamagedByteIsCaught()
    {
        const Built built = buildJournal();
        for (qsizetype at = 0; at < built.bytes.size(); ++at) {
            QByteArray damaged = built.bytes;
            // XOR with a nonzero mask changes the byte for every value, so every position really
            // is damaged.
            damaged[at] = char(damaged[at] ^ 0x5A);
            const Parsed parsed = journalformat::parse(damaged);
            // Damage inside the header makes the whole file unrecognised rather than a damaged
            // journal.
            if (at < journalformat::kHeaderSize) {
                QCOMPARE(parsed.status, Parsed::Status::Foreign);
                continue;
            }
            QVERIFY(parsed.damagedTail);
            qsizetype record = 0;
            // This finds the record containing the damaged byte. It cannot run off the end because
            // the last boundary equals the byte count.
            while (built.boundaries[record] <= at)
                ++record;
            // The damaged record and everything after it are dropped, so the result is what the
            // records before it held. Damage in the text record (index 1) therefore leaves no
            // text.
            if (record == 0 || !built.restorableAt[record - 1]) {
                QCOMPARE(parsed.status, Parsed::Status::Damaged);
            } else {
                QCOMPARE(parsed.status, Parsed::Status::Restorable);
                QCOMPARE(parsed.text, built.textAt[record - 1]);
            }
        }
    }

    void tellsWhatItIs_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Parsed::Status>("status");
        QTest::addColumn<bool>("damagedTail");
        const QByteArray header = journalformat::header();
        QByteArray later = header;
        // Changing this header byte must make parse() refuse the file as Foreign even though a
        // well-formed record follows.
        later[8] = 2;
        QTest::newRow("empty") << QByteArray() << Parsed::Status::Empty << false;
        QTest::newRow("a text file") << QByteArray("hello, world\n") << Parsed::Status::Foreign << false;
        QTest::newRow("a later version") << later + journalformat::textRecord(u"x") << Parsed::Status::Foreign << false;
        // A header cut short is Damaged with a damaged tail, unlike text that merely is not a
        // journal.
        QTest::newRow("header cut short") << header.first(5) << Parsed::Status::Damaged << true;
        QTest::newRow("header alone") << header << Parsed::Status::Damaged << false;
        QTest::newRow("text without document") << header + journalformat::textRecord(u"x") << Parsed::Status::Damaged
                                               << false;
        QTest::newRow("garbage after the header") << header + QByteArray(64, '\x7f') << Parsed::Status::Damaged << true;
        Document unknown = sampleDocument();
        // One past the last known encoding: the document record is refused, so the earlier text
        // record alone is not enough to restore.
        unknown.encoding = Encoding(int(textencoding::kLastEncoding) + 1);
        QTest::newRow("an encoding this version does not know")
            << header + journalformat::textRecord(u"x") + journalformat::documentRecord(unknown) << Parsed::Status::Damaged
            << true;
        // A document followed by edits with no text to apply them to: the edits record ends the
        // good part.
        QTest::newRow("edits before any text")
            << header + journalformat::documentRecord(sampleDocument()) + journalformat::editsRecord({{0, 0, QStringLiteral("x")}})
            << Parsed::Status::Damaged << true;
    }
    void tellsWhatItIs()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Parsed::Status, status);
        QFETCH(bool, damagedTail);
        const Parsed parsed = journalformat::parse(bytes);
        QCOMPARE(parsed.status, status);
        QCOMPARE(parsed.damagedTail, damagedTail);
    }

    // A batch with one edit outside the text is refused whole, even when its
    // checksum is right: the text stays as the batch before left it.
    void editsOutsideTheTextAreRefusedWhole_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("removed");
        // The text is "abc" (size 3). Position 4 is past its end, 2 + 2 overruns it, and
        // 0xFFFFFFFF removed units is far beyond it.
        QTest::newRow("past the end") << qint64(4) << qint64(0);
        QTest::newRow("removes past the end") << qint64(2) << qint64(2);
        QTest::newRow("huge removal") << qint64(0) << qint64(0xFFFFFFFF);
    }
    void editsOutsideTheTextAreRefusedWhole()
    {
        QFETCH(qint64, position);
        QFETCH(qint64, removed);
        // The first edit, replacing "a" with "X", is valid on its own. The expected "abc" shows it
        // is discarded with the bad edit rather than applied alone.
        const QByteArray bytes = journalformat::header() + journalformat::documentRecord(sampleDocument())
                                 + journalformat::textRecord(u"abc")
                                 + journalformat::editsRecord({{0, 1, QStringLiteral("X")}, {position, removed, QString()}});
        const Parsed parsed = journalformat::parse(bytes);
        QCOMPARE(parsed.status, Parsed::Status::Restorable);
        QVERIFY(parsed.damagedTail);
        QCOMPARE(parsed.text, QStringLiteral("abc"));
    }

    // The gap buffer against a plain string, edits here and there.
    void editableTextFollowsAString()
    {
        // The fixed seed makes the 3000 steps the same on every run.
        QRandomGenerator random(12);
        QString expected = QStringLiteral("start\r\ntext");
        EditableText text(expected);
        for (int step = 0; step < 3000; ++step) {
            // The position ranges over 0 to size inclusive, so appending at the end is covered.
            const qsizetype position = random.bounded(int(expected.size()) + 1);
            // The removal is at most 7 units and never runs past the end, so every edit is valid
            // for both the string and the buffer.
            const qsizetype length = random.bounded(int(std::min<qsizetype>(expected.size() - position, 7)) + 1);
            // Up to four copies of one random lowercase letter, with a CR LF appended about one
            // time in four.
            const QString inserted = QString(random.bounded(5), QChar(u'a' + random.bounded(26)))
                                     + (random.bounded(4) == 0 ? QStringLiteral("\r\n") : QString());
            expected.replace(position, length, inserted);
            text.replace(position, length, inserted);
        }
        QCOMPARE(text.size(), expected.size());
        QCOMPARE(text.toString(), expected);
        // The two pieces on either side of the gap must join to the whole text.
        const auto [before, after] = text.pieces();
        QCOMPARE(before.toString() + after.toString(), expected);
    }

    void countsALineBreakAsOneCharacter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("characters");
        QTest::addColumn<int>("units");
        QTest::newRow("plain") << "abc" << 0 << 2 << 2;
        QTest::newRow("over a break") << "a\r\nb" << 0 << 3 << 4;
        QTest::newRow("the break alone") << "a\r\nb" << 1 << 1 << 2;
        // Asking for 9 characters from position 1 stops at the end: "b" plus the CR LF pair is 3
        // units.
        QTest::newRow("stops at the end") << "ab\r\n"
                                          << 1 << 9 << 3;
        // A lone CR is one character and the following CR LF is another, so two characters span 3
        // units before the final LF.
        QTest::newRow("lone cr and lf are one each") << "\r\r\n\n"
                                                     << 0 << 2 << 3;
    }
    void countsALineBreakAsOneCharacter()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(int, characters);
        QFETCH(int, units);
        // unitsOfCharacters gives how many UTF-16 units the given number of characters spans,
        // starting at the position.
        QCOMPARE(EditableText(text).unitsOfCharacters(position, characters), units);
    }
};

// Runs the tests without a GUI application. The moc include supplies the meta-object code that
// Q_OBJECT needs for a class defined in a .cpp file.
QTEST_GUILESS_MAIN(TestJournalFormat)
#include "tst_journalformat.moc"
