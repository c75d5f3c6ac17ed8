#include "editor/SharedText.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

// The memo's piece-shared copy of its text, against a plain string doing
// the same edits.
class TestSharedText : public QObject {
    Q_OBJECT
private slots:
    void followsThePlainString_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("largest");
        QTest::addColumn<int>("steps");
        // Enough small edits to pass the point where the pieces are joined again.
        QTest::newRow("small edits") << 1u << 4 << 6000;
        QTest::newRow("mixed edits") << 2u << 40 << 6000;
        QTest::newRow("edits that get buffers of their own") << 3u << 70'000 << 60;
    }
    void followsThePlainString()
    {
        QFETCH(quint32, seed);
        QFETCH(int, largest);
        QFETCH(int, steps);
        QRandomGenerator random(seed);
        QString plain = QStringLiteral("first line\r\nsecond line\r\n");
        SharedText shared(plain);
        std::vector<std::pair<SharedText, QString>> copies;
        for (int step = 0; step < steps; ++step) {
            const qsizetype position = random.bounded(int(plain.size()) + 1);
            const qsizetype length = random.bounded(int(std::min<qsizetype>(plain.size() - position, 8)) + 1);
            QString inserted;
            const int size = random.bounded(3) == 0 ? 0 : int(random.bounded(largest)) + 1;
            for (int i = 0; i < size; ++i)
                inserted += QChar(u"ab\r\n日本"[random.bounded(6)]);
            // Typing goes on where the last insertion ended, now and then.
            if (step % 3 == 0 && !inserted.isEmpty()) {
                shared.replace(plain.size(), 0, inserted);
                plain += inserted;
            } else {
                shared.replace(position, length, inserted);
                plain.replace(position, length, inserted);
            }
            QCOMPARE(shared.size(), plain.size());
            if (step % 20 == 0)
                copies.emplace_back(shared, plain);
        }
        QCOMPARE(shared.toString(), plain);
        // A copy keeps the text it was taken with, whatever came after.
        for (const auto &[copy, expected] : copies)
            QCOMPARE(copy.toString(), expected);
        // Joined once, the text stays the same and keeps taking edits.
        shared.replace(0, 1, u"Z");
        plain.replace(0, 1, QStringLiteral("Z"));
        QCOMPARE(shared.toString(), plain);
    }

    void countsCrLfAsOneCharacter_data()
    {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("characters");
        QTest::addColumn<int>("units");
        QTest::newRow("plain") << QStringList{QStringLiteral("abc")} << 0 << 2 << 2;
        QTest::newRow("a break") << QStringList{QStringLiteral("a\r\nb")} << 0 << 2 << 3;
        QTest::newRow("ends on a break") << QStringList{QStringLiteral("a\r\nb")} << 1 << 1 << 2;
        QTest::newRow("break split between pieces") << QStringList{QStringLiteral("a\r"), QStringLiteral("\nb")} << 1 << 2 << 3;
        QTest::newRow("lone CR") << QStringList{QStringLiteral("a\rb")} << 0 << 2 << 2;
        QTest::newRow("past the end") << QStringList{QStringLiteral("ab\r\n")} << 1 << 9 << 3;
    }
    void countsCrLfAsOneCharacter()
    {
        QFETCH(QStringList, pieces);
        QFETCH(int, position);
        QFETCH(int, characters);
        QFETCH(int, units);
        SharedText text(pieces.first());
        for (qsizetype i = 1; i < pieces.size(); ++i)
            text.replace(text.size(), 0, pieces[i]);
        QCOMPARE(text.unitsOfCharacters(position, characters), qsizetype(units));
    }

    void oneWholeBufferIsHandedOutAsItIs()
    {
        const QString text(100, QLatin1Char('x'));
        const SharedText shared(text);
        QVERIFY(shared.toString().isSharedWith(text));
    }

    // A long string put in is held, not copied (a file's text put in whole
    // must not cost its size twice); a view of one is copied, and so is a
    // short string, which goes to the append buffer. The pieces come out in
    // order either way.
    void longStringsAreSharedNotCopied()
    {
        const QString head = QStringLiteral("head\r\n");
        const QString whole(200'000, QLatin1Char('w'));
        SharedText text(head);
        text.replace(head.size(), 0, whole);
        QStringList pieces;
        QVERIFY(text.forEachPiece([&pieces](QStringView piece) {
            pieces.append(piece.toString());
            return true;
        }));
        QCOMPARE(pieces, QStringList({head, whole}));
        QVERIFY(!text.forEachPiece([](QStringView) { return false; }));

        SharedText alone;
        alone.replace(0, 0, whole);
        QVERIFY(alone.toString().isSharedWith(whole));
        SharedText viewed;
        viewed.replace(0, 0, QStringView(whole));
        QVERIFY(!viewed.toString().isSharedWith(whole));
        QCOMPARE(viewed.toString(), whole);
    }
};

QTEST_GUILESS_MAIN(TestSharedText)
#include "tst_sharedtext.moc"
