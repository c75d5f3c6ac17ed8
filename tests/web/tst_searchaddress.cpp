/*
 * Unit tests for the web helpers without a GUI: how text is percent-encoded into a search query,
 * how the search address is built from it, and how a selected string is judged as a link to open.
 * Each data function lists rows that its test function fetches and compares column by column.
 */
#include "web/SearchAddress.h"

#include <QTest>

using web::Link;

class TestSearchAddress : public QObject {
    Q_OBJECT
private slots:
    void encodeQuery_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        // Empty text encodes to empty text.
        QTest::newRow("empty") << ""
                               << "";
        // Each character becomes its UTF-8 bytes as %XX escapes, and a blank becomes '+' rather
        // than %20.
        QTest::newRow("Japanese words and a blank")
            << QStringLiteral("東京 天気") << "%E6%9D%B1%E4%BA%AC+%E5%A4%A9%E6%B0%97";
        // '+' must be escaped because a bare '+' already means a blank; '~' is escaped too, so
        // only the ten marks two rows down pass through unchanged.
        QTest::newRow("plus and tilde") << "a+b~c"
                                        << "a%2Bb%7Ec";
        // CR and LF are escaped one byte each, so a CR LF taken from the memo keeps both.
        QTest::newRow("line break of a selection") << "a\r\nb"
                                                   << "a%0D%0Ab";
        QTest::newRow("only blanks") << "   "
                                     << "+++";
        QTest::newRow("outside the basic plane") << QStringLiteral("😀") << "%F0%9F%98%80";
        QTest::newRow("letters, digits and the ten marks")
            << "AZaz09!$'()*-.@_"
            << "AZaz09!$'()*-.@_";
        QTest::newRow("every other printable ASCII mark")
            << "\"#%&+,/:;<=>?[\\]^`{|}~"
            << "%22%23%25%26%2B%2C%2F%3A%3B%3C%3D%3E%3F%5B%5C%5D%5E%60%7B%7C%7D%7E";
        // fromUtf16 with an explicit length keeps the NUL as a real character instead of ending
        // the string there.
        QTest::newRow("controls and DEL") << QString::fromUtf16(u"\0\t\x1f\x7f", 4) << "%00%09%1F%7F";
        QTest::newRow("two-byte character") << QStringLiteral("é") << "%C3%A9";
        // Escapes use upper-case hex digits: U+00FF gives %C3%BF, never %c3%bf.
        QTest::newRow("upper-case hex digits") << QStringLiteral("\u00ff\u3000") << "%C3%BF%E3%80%80";
        // A lone surrogate has no UTF-8 form; it becomes the replacement character's three bytes
        // %EF%BF%BD while its neighbour is kept.
        QTest::newRow("unpaired high surrogate") << QString::fromUtf16(u"\xD83D"
                                                                       u"a",
                                                                       2)
                                                 << "%EF%BF%BDa";
        QTest::newRow("unpaired low surrogate") << QString::fromUtf16(u"a\xDE00", 2) << "a%EF%BF%BD";
        // A low half before a high half forms no pair, so each half is replaced on its own.
        QTest::newRow("swapped pair") << QString::fromUtf16(u"\xDE00\xD83D", 2) << "%EF%BF%BD%EF%BF%BD";
    }
    void encodeQuery()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        QCOMPARE(web::encodeQuery(text), encoded);
    }

    void searchAddressEndsWithTheQuery()
    {
        // The prefix never changes and the encoded query goes last, so an empty query leaves the
        // address ending at q=.
        QCOMPARE(web::searchAddress(u""), QStringLiteral("https://www.google.com/search?hl=ja&output=search&q="));
        QCOMPARE(web::searchAddress(u"a b"), QStringLiteral("https://www.google.com/search?hl=ja&output=search&q=a+b"));
    }

    void linkToOpen_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<Link::Verdict>("verdict");
        QTest::addColumn<QString>("address");
        QTest::newRow("nothing selected") << "" << Link::Verdict::NothingSelected << "";
        QTest::newRow("http") << "http://example.com/a?b=1" << Link::Verdict::Open << "http://example.com/a?b=1";
        QTest::newRow("https") << "https://example.com" << Link::Verdict::Open << "https://example.com";
        QTest::newRow("www gets http in front") << "www.example.com" << Link::Verdict::Open << "http://www.example.com";
        // The marks are case-sensitive: an upper-case scheme or WWW gives NoMark.
        QTest::newRow("capital scheme is no mark") << "HTTP://EXAMPLE.COM" << Link::Verdict::NoMark << "";
        QTest::newRow("capital WWW is no mark") << "WWW.example.com" << Link::Verdict::NoMark << "";
        QTest::newRow("a plain word") << "example.com" << Link::Verdict::NoMark << "";
        // Only http, https and www count as marks; a file address gives NoMark.
        QTest::newRow("a local file") << "file:///etc/passwd" << Link::Verdict::NoMark << "";
        // NotAtStart covers a mark found after the first character: behind a word, behind another
        // scheme, or behind a single leading blank.
        QTest::newRow("word, blank, address") << "see http://example.com" << Link::Verdict::NotAtStart << "";
        QTest::newRow("another scheme before www") << "ftp://www.example.com" << Link::Verdict::NotAtStart << "";
        QTest::newRow("leading blank") << " www.example.com" << Link::Verdict::NotAtStart << "";
    }
    void linkToOpen()
    {
        QFETCH(QString, selected);
        QFETCH(Link::Verdict, verdict);
        QFETCH(QString, address);
        // Both fields are compared on every row, so a refused selection must also leave the
        // address empty.
        const Link link = web::linkToOpen(selected);
        QCOMPARE(link.verdict, verdict);
        QCOMPARE(link.address, address);
    }
};

QTEST_GUILESS_MAIN(TestSearchAddress)
#include "tst_searchaddress.moc"
