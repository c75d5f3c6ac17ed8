/*
 * Checks the Japanese-aware text encoding layer through Qt Test data-driven slots, where each
 * _data slot fills a table and its paired slot runs once per row, reading the columns with QFETCH.
 * The decode rows pin the encoding that detection picks, whether text comes out, the text itself,
 * and a lower bound from minimumDecodedLength(). The roundTrips rows require the decoder's
 * roundTrips flag to match whether encode() rebuilds the exact bytes. The encode and
 * firstUnrepresentable rows fix outputs and positions, a cancellation test stops decode through a
 * std::stop_token on a background::Task, and a last test covers filedialogfilter::entries.
 */
#include "common/BackgroundWork.h"
#include "common/Errors.h"
#include "document/FileDialogFilter.h"
#include "document/TextEncoding.h"

#include <QElapsedTimer>
#include <QTest>

#include <chrono>
#include <latch>
#include <optional>
#include <thread>

using textencoding::Encoding;

// Registers Encoding as a metatype, which addColumn<Encoding> and QFETCH(Encoding, ...) need in
// order to compile.
Q_DECLARE_METATYPE(Encoding)

namespace {

// Takes an explicit length so that embedded NUL bytes are kept, where the one-argument QByteArray
// constructor stops at the first NUL.
QByteArray bytes(const char *data, qsizetype size)
{
    return QByteArray(data, size);
}

}   // namespace

class TestTextEncoding : public QObject {
    Q_OBJECT
private slots:
    void decode_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<QString>("text");   // null: not compared

        // A null QString, which differs from the empty QString(""); rows that pass it skip the
        // text comparison while still checking encoding and success.
        const QString none;
        // An empty file still decodes to a non-null empty string as UTF-8, so its text is
        // compared.
        QTest::newRow("empty file") << QByteArray() << Encoding::Utf8 << true << QString("");
        QTest::newRow("utf-8 without mark") << QByteArray("日本語 text") << Encoding::Utf8 << true << QString("日本語 text");
        // NUL bytes do not make a file unreadable: four bytes in give four UTF-16 units out, and
        // fromUtf16 with length 4 keeps the NULs.
        QTest::newRow("nul bytes are text") << bytes("a\0b\0", 4) << Encoding::Utf8 << true
                                            << QString::fromUtf16(u"a\0b\0", 4);
        QTest::newRow("utf-8 mark") << QByteArray("\xEF\xBB\xBF"
                                                  "あ")
                                    << Encoding::Utf8WithMark << true << QString("あ");
        // Only the first mark is stripped, so the second one comes through as a U+FEFF character
        // ahead of the x.
        QTest::newRow("a second mark is text") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << Encoding::Utf8WithMark
                                               << true << QChar(0xFEFF) + QStringLiteral("x");
        // Once a mark is present, invalid UTF-8 is not reread in another encoding: the encoding
        // stays Utf8WithMark and the text optional is empty.
        QTest::newRow("utf-8 mark, invalid sequence") << QByteArray("\xEF\xBB\xBF"
                                                                    "a\xC3\x28")
                                                      << Encoding::Utf8WithMark
                                                      << false << none;
        QTest::newRow("utf-8 mark, encoded surrogate") << QByteArray("\xEF\xBB\xBF\xED\xA0\x80") << Encoding::Utf8WithMark
                                                       << false << none;
        QTest::newRow("utf-8 mark, overlong") << QByteArray("\xEF\xBB\xBF\xC0\x80") << Encoding::Utf8WithMark << false << none;
        QTest::newRow("utf-8 mark, cut short") << QByteArray("\xEF\xBB\xBF\xE3\x81") << Encoding::Utf8WithMark << false << none;
        // The explicit size of 6 is needed because the UTF-16 units contain NUL bytes.
        QTest::newRow("utf-16le") << QByteArray("\xFF\xFE"
                                                "A\0\x42\x30",
                                                6)
                                  << Encoding::Utf16Le << true << QString("Aあ");
        QTest::newRow("utf-16le, only the mark") << QByteArray("\xFF\xFE") << Encoding::Utf16Le << true << QString("");
        // One byte after the mark is not a whole unit and fails, while the next row shows that an
        // odd byte after at least one unit is dropped (5 bytes give the mark and "A").
        QTest::newRow("utf-16le, one byte after the mark") << QByteArray("\xFF\xFE"
                                                                         "A")
                                                           << Encoding::Utf16Le << false << none;
        QTest::newRow("utf-16le, final odd byte ignored") << QByteArray("\xFF\xFE"
                                                                        "A\0B",
                                                                        5)
                                                          << Encoding::Utf16Le << true
                                                          << QString("A");
        // An unpaired surrogate is kept as it is rather than being replaced with U+FFFD.
        QTest::newRow("utf-16le, unpaired surrogate kept") << QByteArray("\xFF\xFE\x00\xD8", 4) << Encoding::Utf16Le << true
                                                           << QString(QChar(0xD800));
        QTest::newRow("utf-16be, pair") << QByteArray("\xFE\xFF\x30\x42\xD8\x3D\xDE\x00", 8) << Encoding::Utf16Be << true
                                        << QString::fromUtf16(u"あ\U0001F600");
        QTest::newRow("utf-16be, one byte after the mark") << QByteArray("\xFE\xFF\x30") << Encoding::Utf16Be << false << none;
        QTest::newRow("cp932") << QByteArray("\x93\xFA\x96\x7B\x8C\xEA") << Encoding::Cp932 << true << QString("日本語");
        // A trail byte equal to ASCII backslash stays inside its pair, and a lone backslash byte
        // decodes as backslash, not as a yen sign.
        QTest::newRow("cp932 5C trail byte, wave dash") << QByteArray("\x83\x5C\x81\x60\x5C") << Encoding::Cp932 << true
                                                        << QString::fromUtf16(u"ソ\uFF5E\\");
        // Code page 932 decoding is lenient: each undefined byte becomes one U+FFFD and decoding
        // still succeeds.
        QTest::newRow("cp932 undefined single bytes") << QByteArray("\x82\xA0\x80\xA0\xFD") << Encoding::Cp932 << true
                                                      << QString::fromUtf16(u"あ\uFFFD\uFFFD\uFFFD");
        // A lead byte followed by a byte that cannot trail yields one U+FFFD, and the space after
        // it is read again as itself; a lead byte at the end also gives U+FFFD.
        QTest::newRow("cp932 lead byte without trail") << QByteArray("\x82\xA0\x81\x20\x82") << Encoding::Cp932 << true
                                                       << QString::fromUtf16(u"あ\uFFFD \uFFFD");
        QTest::newRow("cp932 undefined pair") << QByteArray("\x85\x40\x82\xA0") << Encoding::Cp932 << true
                                              << QString::fromUtf16(u"\uFFFDあ");
        // Without a mark, bytes that are not valid UTF-8 fall through to Cp932.
        QTest::newRow("utf-8 encoded surrogate without mark") << QByteArray("\xED\xA0\x80") << Encoding::Cp932 << true << none;
        // Two of the three mark bytes are not taken as a mark.
        QTest::newRow("utf-8 mark cut short is no mark") << QByteArray("\xEF\xBB") << Encoding::Cp932 << true << none;

        // ISO-2022-JP: 7-bit, with escapes into Japanese sets, taken when it
        // is written back as it was; else UTF-8 as before.
        QTest::newRow("iso-2022-jp") << QByteArray("a\x1B$B$\"4A\x1B(B\r\n") << Encoding::Iso2022Jp << true
                                     << QString("aあ漢\r\n");
        // The katakana and JIS X 0212 escapes still give plain Iso2022Jp.
        QTest::newRow("iso-2022-jp, katakana and JIS X 0212")
            << QByteArray("\x1B(I1_\x1B$(D0!\x1B(B") << Encoding::Iso2022Jp << true << QString("ｱﾟ丂");
        // The encoding variant records which escapes the file used, so that encode() can write
        // them back; returning through ESC ( J makes backslash and tilde decode as yen sign and
        // overline.
        QTest::newRow("iso-2022-jp, ESC ( J after kanji") << QByteArray("\x1B$B4A\x1B(J\\1~\r\n")
                                                          << Encoding::Iso2022JpToRoman << true
                                                          << QString::fromUtf16(u"漢\u00A51\u203E\r\n");
        // Kanji introduced by ESC $ @ select Iso2022JpOldKanji rather than Iso2022Jp.
        QTest::newRow("iso-2022-jp, ESC $ @") << QByteArray("\x1B$@4A\x1B(B") << Encoding::Iso2022JpOldKanji << true
                                              << QString("漢");
        QTest::newRow("iso-2022-jp, ESC $ @ and ESC ( J") << QByteArray("\x1B$@4A\x1B(Ja\x1B(B\\")
                                                          << Encoding::Iso2022JpOldKanjiToRoman << true << QString("漢a\\");
        // A file that ends while still in a kanji set is not accepted as ISO-2022-JP, and its
        // escapes stay in the text as characters.
        QTest::newRow("iso-2022-jp left in kanji at the end: utf-8") << QByteArray("\x1B$B4A") << Encoding::Utf8 << true
                                                                     << QString("\x1B$B4A");
        QTest::newRow("iso-2022-jp kanji across a line break: utf-8") << QByteArray("\x1B$B4A\n4A\x1B(B") << Encoding::Utf8
                                                                      << true << none;
        QTest::newRow("iso-2022-jp, two names for one set: utf-8") << QByteArray("\x1B$B4A\x1B(B \x1B$@4A\x1B(B")
                                                                   << Encoding::Utf8 << true << none;
        QTest::newRow("iso-2022-jp, an unknown escape: utf-8") << QByteArray("\x1B$B4A\x1B(B\x1B$A") << Encoding::Utf8
                                                               << true << none;
        QTest::newRow("iso-2022-jp, undefined kanji code: utf-8") << QByteArray("\x1B$B)!\x1B(B") << Encoding::Utf8
                                                                  << true << none;
        // An ESC alone does not imply ISO-2022-JP: terminal colour codes come through unchanged as
        // UTF-8.
        QTest::newRow("terminal colours: utf-8") << QByteArray("\x1B[31mred\x1B[0m") << Encoding::Utf8 << true
                                                 << QString("\x1B[31mred\x1B[0m");
        // A byte above 0x7F rules out the 7-bit ISO-2022-JP, even when its escapes are all well
        // formed.
        QTest::newRow("escapes beside 8-bit utf-8: utf-8") << QByteArray("\x1B$B4A\x1B(B\xC3\xA9") << Encoding::Utf8 << true
                                                           << none;
        // An escape that selects no Japanese set is not enough to take the file as ISO-2022-JP.
        QTest::newRow("only ESC ( B: utf-8") << QByteArray("\x1B(Babc") << Encoding::Utf8 << true << none;

        // EUC-JP when the detector says so and a table writes it back.
        QTest::newRow("euc-jp, JIS X 0212 and half-width katakana")
            << QByteArray("\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xA5\xE1\xA5\xE2\x8F\xB0\xA1\x8E\xB1") << Encoding::EucJp << true
            << QString("日本語のメモ丂ｱ");
        // The Unix table variant is chosen when, per the row name, only that table writes the
        // file's JIS X 0212 tilde back.
        QTest::newRow("euc-jp by iconv, its tilde in JIS X 0212: the Unix table")
            << QByteArray("\xCA\xBF\xC6\xFC\xA1\xA1"
                          "10"
                          "\xBB\xFE\x8F\xA2\xB7"
                          "19"
                          "\xBB\xFE")
            << Encoding::EucJpUnix
            << true << QString("平日　10時～19時");
        // Six bytes are too few for the EUC-JP detector, so the file falls to Cp932.
        QTest::newRow("euc-jp, three characters: too few for the detector")
            << QByteArray("\xC6\xFC\xCB\xDC\xB8\xEC") << Encoding::Cp932 << true << none;
        // Bytes that read as valid in both encodings resolve to Cp932.
        QTest::newRow("shift_jis half-width katakana, valid euc-jp too")
            << QByteArray("\xB6\xC0\xB6\xC5 \xC3\xDE\xB0\xC0 \xBC\xBD\xC3\xD1\r\n") << Encoding::Cp932 << true
            << QString("ｶﾀｶﾅ ﾃﾞｰﾀ ｼｽﾃﾑ\r\n");
        // All 256 byte values in one file must still decode in Cp932 and meet the length bound.
        QByteArray everyByte;
        for (int b = 0; b < 256; ++b)
            everyByte.append(char(b));
        QTest::newRow("every byte value") << everyByte << Encoding::Cp932 << true << none;
    }
    void decode()
    {
        QFETCH(QByteArray, file);
        QFETCH(Encoding, encoding);
        QFETCH(bool, decodes);
        QFETCH(QString, text);
        // Decodes with the default stop token, which is never stopped.
        const textencoding::Decoded decoded = textencoding::decode(file);
        QCOMPARE(decoded.encoding, encoding);
        QCOMPARE(decoded.text.has_value(), decodes);
        if (decodes && !text.isNull())
            QCOMPARE(*decoded.text, text);
        // minimumDecodedLength() must never exceed the real decoded length; this is checked on
        // every row that decodes, including those whose text is not compared.
        if (decodes)
            QVERIFY(textencoding::minimumDecodedLength(file) <= decoded.text->size());
    }

    // Whether a decoded text, saved unchanged, gives the file's bytes back;
    // the flag agrees with what encode() then writes.
    // A decode whose result is no longer wanted ends at its next look at the
    // stop token, in every encoding a big file may come in, whether the stop
    // came before it began or while it ran; text that spans many stretches
    // decodes as in one piece.
    void aStoppedDecodeEnds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("encoding");
        QString text;
        // Appends numbered CRLF lines that mix digits, kanji, kana, half-width katakana and ASCII
        // until the text reaches 6 Mi UTF-16 units, so that decoding takes measurable time.
        for (int line = 0; text.size() < 6 * 1024 * 1024; ++line)
            text += QStringLiteral("%1行目 日本語のテキスト ｶﾀｶﾅ line\r\n").arg(line);
        // The same text is encoded once per encoding, and each row is named by displayName().
        for (const Encoding encoding : {Encoding::Utf8, Encoding::Utf8WithMark, Encoding::Cp932, Encoding::EucJp,
                                        Encoding::Utf16Le, Encoding::Utf16Be})
            QTest::newRow(qPrintable(textencoding::displayName(encoding))) << textencoding::encode(text, encoding)
                                                                           << int(encoding);
        // With Roman's own characters, which are put in place once the rest
        // is read.
        QTest::newRow("ISO-2022-JP") << textencoding::encode(QStringLiteral("¥‾\r\n") + text, Encoding::Iso2022Jp)
                                     << int(Encoding::Iso2022Jp);
    }
    void aStoppedDecodeEnds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encoding);
        // Times one uncancelled decode; the sleep below is a multiple of it, so the test scales
        // with machine speed.
        QElapsedTimer clock;
        clock.start();
        const textencoding::Decoded whole = textencoding::decode(bytes);
        const auto once = std::chrono::nanoseconds(clock.nsecsElapsed());
        // Detection must find the encoding the bytes were written in, and encoding the result
        // again must give the same bytes.
        QCOMPARE(int(whole.encoding), encoding);
        QVERIFY(whole.text);
        QCOMPARE(textencoding::encode(*whole.text, Encoding(encoding)), bytes);

        // A stop requested before the call makes decode throw WorkCancelled rather than return
        // text.
        std::stop_source before;
        before.request_stop();
        QVERIFY_THROWS_EXCEPTION(WorkCancelled, textencoding::decode(bytes, before.get_token()));

        // Asked for while the decode is well under way (about a quarter of
        // the way through a text eight times as long), so that it is not
        // only the first look at the token that sees it.
        const QByteArray big = bytes.repeated(8);
        std::stop_source during;
        // The latch lets the test wait until the task body has started, so the sleep is measured
        // from the start of decoding and not from thread start-up.
        std::latch began(1);
        // Stays empty if the body never finishes, so comparing with optional(true) tells apart a
        // cancel, a completed decode, and no run at all.
        std::optional<bool> cancelled;
        // The lambda captures locals by reference, so decoding.wait() has to run before they go
        // out of scope.
        background::Task decoding = background::Task::start(nullptr, [&](const background::Task::Control &) {
            began.count_down();
            try {
                textencoding::decode(big, during.get_token());
                cancelled = false;
            } catch (const WorkCancelled &) {
                cancelled = true;
            }
        });
        began.wait();
        std::this_thread::sleep_for(2 * once);
        during.request_stop();
        decoding.wait();
        // If the eightfold decode finished before the stop arrived, cancelled is false and the
        // test fails.
        QCOMPARE(cancelled, std::optional<bool>(true));
    }

    void roundTrips_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("roundTrips");
        QTest::newRow("empty file") << QByteArray() << true;
        // A NUL and a noncharacter are still text that round-trips.
        QTest::newRow("utf-8, nul, noncharacter") << QByteArray("a\0\xEF\xBF\xBE", 5) << true;
        QTest::newRow("utf-8 mark only") << QByteArray("\xEF\xBB\xBF") << true;
        QTest::newRow("utf-16le mark only") << QByteArray("\xFF\xFE") << true;
        QTest::newRow("utf-16le, unpaired surrogate") << QByteArray("\xFF\xFE\x00\xD8", 4) << true;
        // The dropped odd byte cannot be written back, so roundTrips is false.
        QTest::newRow("utf-16le, final odd byte") << QByteArray("\xFF\xFE"
                                                                "A\0B",
                                                                5)
                                                  << false;
        QTest::newRow("utf-16be, final odd byte") << QByteArray("\xFE\xFF\x30\x42\x30", 5) << false;
        QTest::newRow("cp932") << QByteArray("\x93\xFA\x96\x7B\r\n\x83\x5C\x81\x60\x5C\x7E\xB1") << true;
        // Codes for which code page 932 has a single form decode and encode back unchanged.
        QTest::newRow("cp932, standard forms of the extensions")
            << QByteArray("\x81\xE0\x87\x54\xFA\x40\xFA\x5C\xF0\x40") << true;
        // These rows use duplicate codes for characters that have another code; encode() writes
        // the other form, so the bytes differ.
        QTest::newRow("cp932, NEC row 13 repeat of a JIS symbol") << QByteArray("a\x87\x90") << false;
        QTest::newRow("cp932, IBM repeat of a NEC numeral") << QByteArray("\xFA\x4A") << false;
        QTest::newRow("cp932, NEC-selected IBM kanji") << QByteArray("\x82\xA0\xED\x40") << false;
        QTest::newRow("cp932, undefined single byte") << QByteArray("a\x80") << false;
        QTest::newRow("cp932, undefined pair") << QByteArray("\x85\x40") << false;
        // A trailing lead byte became U+FFFD and cannot be restored.
        QTest::newRow("cp932, lead byte at the end") << QByteArray("\x82\xA0\x82") << false;
        // Invalid UTF-8 is read in code page 932.
        QTest::newRow("utf-8 Japanese and a stray byte") << QByteArray("日本語\xFF") << false;
        QTest::newRow("utf-8 Hangul and a stray byte") << QByteArray("\xED\x95\x9C\xB1") << false;
        // EUC-JP and ISO-2022-JP are taken only when they write the bytes back.
        QTest::newRow("iso-2022-jp") << QByteArray("\x1B$B$\"\x1B(B\r\n\x1B(I1\x1B(B") << true;
        QTest::newRow("euc-jp") << QByteArray("\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xA5\xE1\xA5\xE2\xAD\xA1") << true;
        // Too short for the EUC-JP detector, so it is read in Cp932, which does not give the bytes
        // back.
        QTest::newRow("euc-jp too short to tell, in cp932") << QByteArray("\xB4\xC1\xBB\xFA") << false;
    }
    void roundTrips()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, roundTrips);
        const textencoding::Decoded decoded = textencoding::decode(file);
        QVERIFY(decoded.text);
        // The flag from decode and an actual re-encode must agree.
        QCOMPARE(decoded.roundTrips, roundTrips);
        QCOMPARE(textencoding::encode(*decoded.text, decoded.encoding) == file, roundTrips);
    }

    void encode_data()
    {
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("file");
        // With empty text, UTF-8 and Cp932 write nothing, while the marked encodings still write
        // their mark.
        QTest::newRow("empty, utf-8") << Encoding::Utf8 << QString() << QByteArray();
        QTest::newRow("empty, utf-8 with mark: the mark alone") << Encoding::Utf8WithMark << QString() << QByteArray("\xEF\xBB\xBF");
        QTest::newRow("empty, cp932") << Encoding::Cp932 << QString() << QByteArray();
        QTest::newRow("empty, utf-16le") << Encoding::Utf16Le << QString() << QByteArray("\xFF\xFE");
        // encode() does not strip a leading U+FEFF, so plain UTF-8 output starts with the mark
        // bytes.
        QTest::newRow("leading U+FEFF is kept") << Encoding::Utf8 << QChar(0xFEFF) + QStringLiteral("a") << QByteArray("\xEF\xBB\xBF"
                                                                                                                       "a");
        QTest::newRow("utf-16le") << Encoding::Utf16Le << QString("Aあ\r\n") << QByteArray("\xFF\xFE"
                                                                                           "A\0\x42\x30\r\0\n\0",
                                                                                           10);
        QTest::newRow("utf-16be, unpaired surrogate") << Encoding::Utf16Be << QString(QChar(0xDC00)) << QByteArray("\xFE\xFF\xDC\x00", 4);
        QTest::newRow("cp932") << Encoding::Cp932 << QString::fromUtf16(u"日本\\\uFF5E") << QByteArray("\x93\xFA\x96\x7B\x5C\x81\x60");
        QTest::newRow("cp932, characters it lacks become ?")
            << Encoding::Cp932 << QString::fromUtf16(u"a\U0001F600b\u00A5\u2028") + QChar(0xD800) + u'c' << QByteArray("a?b???c");
        // EucJp follows code page 932's mapping, so U+301C has no code there and becomes ?.
        QTest::newRow("euc-jp: the table of code page 932")
            << Encoding::EucJp << QString::fromUtf16(u"\uFF5E\u2460\u4E02\uFF71\u301C") << QByteArray("\xA1\xC1\xAD\xA1\x8F\xB0\xA1\x8E\xB1?");
        QTest::newRow("euc-jp: the Unix table")
            << Encoding::EucJpUnix << QString::fromUtf16(u"\u301C\uFF5E\u2460") << QByteArray("\xA1\xC1\x8F\xA2\xB7?");
        // Escapes appear only when the set changes; CRLF is written in ASCII, and the text ends
        // back in ASCII.
        QTest::newRow("iso-2022-jp: sets switched where needed, ASCII at the end")
            << Encoding::Iso2022Jp << QStringLiteral("aあ漢 b\r\nｱ丂") << QByteArray("a\x1B$B$\"4A\x1B(B b\r\n\x1B(I1\x1B$(D0!\x1B(B");
        QTest::newRow("iso-2022-jp: yen sign and overline in Roman")
            << Encoding::Iso2022Jp << QString::fromUtf16(u"\u00A5a\u203E\\") << QByteArray("\x1B(J\\a~\x1B(B\\");
        // After each kanji run this variant returns through ESC ( J, switching to ESC ( B only for
        // the backslash, and it ends in Roman rather than ASCII.
        QTest::newRow("iso-2022-jp, ESC $ @ and back to Roman")
            << Encoding::Iso2022JpOldKanjiToRoman << QStringLiteral("漢a\\b漢") << QByteArray("\x1B$@4A\x1B(Ja\x1B(B\\b\x1B$@4A\x1B(J");
        // ESC and the C1 control U+0085 cannot be written and become ?, like the pair that code
        // page 932 lacks.
        QTest::newRow("iso-2022-jp: what it lacks, and ESC, become ?")
            << Encoding::Iso2022Jp << QString::fromUtf16(u"\u6F22\U0001F600\u001B\u0085") << QByteArray("\x1B$B4A\x1B(B???");
        // Empty text gives no bytes at all, not even a closing escape.
        QTest::newRow("empty, iso-2022-jp") << Encoding::Iso2022Jp << QString() << QByteArray();
    }
    void encode()
    {
        QFETCH(Encoding, encoding);
        QFETCH(QString, text);
        QFETCH(QByteArray, file);
        QCOMPARE(textencoding::encode(text, encoding), file);
    }

    void firstUnrepresentable_data()
    {
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<QString>("text");
        // A UTF-16 index of the first unit that cannot be written, or -1 when every unit can.
        QTest::addColumn<qsizetype>("position");
        const QString plain = QString(9000, u'あ');
        QTest::newRow("cp932, all written") << Encoding::Cp932 << QString::fromUtf16(u"日本語 abc \uFF5E\u2252\r\n") << qsizetype(-1);
        // A pair is reported at the index of its first unit, 1 here.
        QTest::newRow("cp932, pair") << Encoding::Cp932 << QString::fromUtf16(u"あ\U0001F600") << qsizetype(1);
        QTest::newRow("cp932, yen sign") << Encoding::Cp932 << QString::fromUtf16(u"ab\u00A5") << qsizetype(2);
        // The 9000 kana before the NBSP make the scan go far into the text, giving position 9000.
        QTest::newRow("cp932, NBSP deep in the text") << Encoding::Cp932 << plain + QChar(0x00A0) << qsizetype(9000);
        QTest::newRow("cp932, unpaired surrogate") << Encoding::Cp932 << QStringLiteral("a") + QChar(0xDC00) << qsizetype(1);
        QTest::newRow("cp932, line separator") << Encoding::Cp932 << QString::fromUtf16(u"\u2028") << qsizetype(0);
        QTest::newRow("euc-jp lacks JIS X 0212's broken bar") << Encoding::EucJp << QString::fromUtf16(u"丂ｱ①～\u00A6") << qsizetype(4);
        QTest::newRow("euc-jp lacks the wave dash") << Encoding::EucJp << QString::fromUtf16(u"a\u301C") << qsizetype(1);
        QTest::newRow("euc-jp, Unix table, lacks NEC's row 13") << Encoding::EucJpUnix << QString::fromUtf16(u"〜①") << qsizetype(1);
        QTest::newRow("iso-2022-jp, all written")
            << Encoding::Iso2022JpToRoman << QString::fromUtf16(u"\u00A5\u203E\\~ｱ丂①\r\n") << qsizetype(-1);
        QTest::newRow("iso-2022-jp, ESC") << Encoding::Iso2022Jp << QStringLiteral("日本\x1B") << qsizetype(2);
        QTest::newRow("iso-2022-jp, C1 control") << Encoding::Iso2022Jp << QString::fromUtf16(u"a\u0085") << qsizetype(1);
        QTest::newRow("iso-2022-jp, pair") << Encoding::Iso2022JpOldKanji << QString::fromUtf16(u"漢\U0001F600") << qsizetype(1);
        QTest::newRow("utf-8 writes every character") << Encoding::Utf8 << QString::fromUtf16(u"\U0001F600\u2028\u00A0") << qsizetype(-1);
        // UTF-16 writes any unit, even a lone surrogate.
        QTest::newRow("utf-16 writes every unit") << Encoding::Utf16Le << QString(QChar(0xD800)) << qsizetype(-1);
    }
    void firstUnrepresentable()
    {
        QFETCH(Encoding, encoding);
        QFETCH(QString, text);
        QFETCH(qsizetype, position);
        QCOMPARE(textencoding::firstUnrepresentable(text, encoding), position);
    }

    void fileDialogEntries()
    {
        // Entries are label|pattern pairs split on '|'; the pattern *.* becomes *, and a label
        // that already shows its patterns is kept unchanged.
        QCOMPARE(filedialogfilter::entries(QStringLiteral("テキストファイル(*.txt)|*.txt|すべてのファイル(*.*)|*.*")),
                 QStringList({QStringLiteral("テキストファイル(*.txt)"), QStringLiteral("すべてのファイル(*)")}));
        // A label without patterns gets them appended in parentheses, with ';' turned into spaces.
        QCOMPARE(filedialogfilter::entries(QStringLiteral("Logs|*.log;*.txt")), QStringList({QStringLiteral("Logs (*.log *.txt)")}));
    }
};

// Builds main() on QCoreApplication, so the tests run without a GUI.
QTEST_GUILESS_MAIN(TestTextEncoding)
#include "tst_textencoding.moc"
