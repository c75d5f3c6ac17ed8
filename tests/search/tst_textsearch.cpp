/*
 * Tests the search functions without any widgets: firstOccurrence, FindWalk stepping over one
 * snapshot, and replaceAll with its end state, count, caret and changed span. replaceAll is
 * checked against replaceByCycles, which replaces the first occurrence from the top again and
 * again. The two must agree whenever the cycle ends and the replacement does not contain the find
 * text. Limits on extra cycles and on result length, and a progress callback that can stop the
 * work, are tried on inputs built to hit them.
 */
#include "search/TextSearch.h"

#include <QRandomGenerator>
#include <QTest>

#include <optional>

using search::ReplaceAllResult;
using End = ReplaceAllResult::End;

namespace {

// Replace All as the cycle reads: replace the first occurrence in the whole
// text until none is left; nullopt when it runs past `maxCycles`.
struct Cycled {
    QString text;
    qsizetype count = 0;
    // Position just after the last replacement; stays 0 when nothing is replaced.
    qsizetype caret = 0;
};
std::optional<Cycled> replaceByCycles(QString text, const QString &find, const QString &replacement,
                                      qsizetype maxCycles)
{
    Cycled out;
    // Every search restarts at 0, so a replacement that joins its neighbours into a new occurrence
    // is taken on the next pass, before anything to its right.
    for (qsizetype p = text.indexOf(find); p >= 0; p = text.indexOf(find)) {
        // Checked before replacing: nullopt means an occurrence remained after maxCycles
        // replacements, as with ab -> bbaa.
        if (out.count == maxCycles)
            return std::nullopt;
        text.replace(p, find.size(), replacement);
        out.caret = p + replacement.size();
        ++out.count;
    }
    out.text = text;
    return out;
}

QString randomWord(QRandomGenerator &random, int maxLength, QStringView alphabet)
{
    QString word;
    // bounded(maxLength + 1) gives 0 to maxLength inclusive, so empty words are drawn too.
    const int length = int(random.bounded(maxLength + 1));
    for (int i = 0; i < length; ++i)
        word.append(alphabet[random.bounded(int(alphabet.size()))]);
    return word;
}

void checkSpans(const QString &original, const ReplaceAllResult &r)
{
    // changedFrom and changedTo are in the original's coordinates: everything before changedFrom
    // and from changedTo on must come through unchanged.
    QCOMPARE(r.text.left(r.changedFrom), original.left(r.changedFrom));
    QCOMPARE(r.text.right(original.size() - r.changedTo), original.mid(r.changedTo));
    // changedSpan takes the original length and gives what replaced original[changedFrom,
    // changedTo); prefix, span and suffix must rebuild the result exactly.
    const QString span = r.changedSpan(original.size());
    QCOMPARE(original.left(r.changedFrom) + span + original.mid(r.changedTo), r.text);
    // takeChangedSpan runs on a copy so the const result stays intact, and must return the same
    // span.
    ReplaceAllResult taken = r;
    QCOMPARE(taken.takeChangedSpan(original.size()), span);
}

}   // namespace

class TestTextSearch : public QObject {
    Q_OBJECT
private slots:
    void firstOccurrence_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("expected");
        QTest::newRow("first of several") << "xabcabc"
                                          << "abc" << 0 << 1;
        QTest::newRow("from a later position") << "xabcabc"
                                               << "abc" << 2 << 4;
        QTest::newRow("case counts") << "abc ABC"
                                     << "ABC" << 0 << 4;
        QTest::newRow("no lower-case match") << "abc"
                                             << "ABC" << 0 << -1;
        // CR LF is two code units, so \r\nb starts at 1.
        QTest::newRow("CR LF is two characters") << "a\r\nb"
                                                 << "\r\nb" << 0 << 1;
        // An empty pattern finds nothing rather than matching at from.
        QTest::newRow("empty pattern") << "abc"
                                       << "" << 0 << -1;
        QTest::newRow("longer than the text") << "ab"
                                              << "abc" << 0 << -1;
        // from equal to the text length gives -1.
        QTest::newRow("past the end") << "abc"
                                      << "c" << 3 << -1;
    }
    void firstOccurrence()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(int, from);
        QFETCH(int, expected);
        QCOMPARE(search::firstOccurrence(text, pattern, from), qsizetype(expected));
    }

    // Each step: the pattern pressed and the position found (-1: nothing).
    void findWalk_data()
    {
        QTest::addColumn<QString>("snapshot");
        QTest::addColumn<QStringList>("patterns");
        QTest::addColumn<QList<int>>("found");
        QTest::newRow("every a, then nothing") << "aaa" << QStringList{"a", "a", "a", "a"} << QList<int>{0, 1, 2, -1};
        QTest::newRow("overlapping occurrences")
            << "aaa" << QStringList{"aa", "aa", "aa"} << QList<int>{0, 1, -1};
        QTest::newRow("case counts") << "abc ABC" << QStringList{"ABC", "ABC"} << QList<int>{4, -1};
        // In abab, ab finds 0; a skips the found 0 and takes 2; ab has only starts 0 and 2, both
        // found, so -1; b is new at 1.
        QTest::newRow("another pattern skips found positions")
            << "abab" << QStringList{"ab", "a", "ab", "b"} << QList<int>{0, 2, -1, 1};
        // Only start positions count as found: abc starting at 0 matches across the found 1, but
        // bc starting at 1 does not.
        QTest::newRow("a found position does not block a longer match over it")
            << "abc" << QStringList{"b", "abc", "bc"} << QList<int>{1, 0, -1};
        // A mask written into the text as "*" would match here.
        QTest::newRow("a star never matches a found position")
            << "aa" << QStringList{"a", "*", "a", "*"} << QList<int>{0, -1, 1, -1};
        // A real * in the snapshot is matched like any other character, and only once.
        QTest::newRow("a star in the text is found") << "a*a" << QStringList{"*", "*"} << QList<int>{1, -1};
        QTest::newRow("empty pattern") << "abc" << QStringList{""} << QList<int>{-1};
    }
    void findWalk()
    {
        QFETCH(QString, snapshot);
        QFETCH(QStringList, patterns);
        QFETCH(QList<int>, found);
        search::FindWalk walk;
        walk.restart();
        // Each call passes the snapshot again; the walk carries the found starts from one call to
        // the next.
        for (qsizetype k = 0; k < patterns.size(); ++k)
            QCOMPARE(walk.next(snapshot, patterns[k]), qsizetype(found[k]));
    }

    void findWalkRestartsWithANewSnapshot()
    {
        search::FindWalk walk;
        walk.restart();
        QCOMPARE(walk.next(u"xyxy", u"y"), 1);
        QCOMPARE(walk.next(u"xyxy", u"y"), 3);
        QCOMPARE(walk.next(u"xyxy", u"y"), -1);
        // restart forgets the found positions, so y at 0 and 1 of the new snapshot are found even
        // though 1 was found in the old one.
        walk.restart();
        QCOMPARE(walk.next(u"yy", u"y"), 0);
        QCOMPARE(walk.next(u"yy", u"y"), 1);
    }

    void replaceAll_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("caret");
        QTest::newRow("nothing to replace") << "abc"
                                            << "x"
                                            << "y"
                                            << "abc" << 0 << 0;
        QTest::newRow("case counts") << "abc"
                                     << "ABC"
                                     << "x"
                                     << "abc" << 0 << 0;
        QTest::newRow("empty find text") << "abc"
                                         << ""
                                         << "x"
                                         << "abc" << 0 << 0;
        QTest::newRow("every occurrence") << "ab ab xx"
                                          << "ab"
                                          << "Z"
                                          << "Z Z xx" << 2 << 3;
        // aabb: the ab at 1 goes, joining a and b into an ab at 0, which goes too: count 2, caret
        // 0.
        QTest::newRow("a removal joins its neighbours") << "aabb"
                                                        << "ab"
                                                        << ""
                                                        << "" << 2 << 0;
        QTest::newRow("joins three deep") << "aaabbbc"
                                          << "ab"
                                          << ""
                                          << "c" << 3 << 0;
        // aaa: removing aa at 0 leaves one a, so the overlapping aa at 1 is never replaced.
        QTest::newRow("overlaps left over") << "aaa"
                                            << "aa"
                                            << ""
                                            << "a" << 1 << 0;
        QTest::newRow("a replacement joins its left neighbour") << "aabcbcc"
                                                                << "abc"
                                                                << ""
                                                                << "c" << 2 << 0;
        // aabb -> abab -> baab -> baba -> bbaa, each step replacing the first ab; the last, at 1,
        // puts the caret at 3.
        QTest::newRow("swaps until sorted") << "aabb"
                                            << "ab"
                                            << "ba"
                                            << "bbaa" << 4 << 3;
        // aab -> abx, whose new ab at 0 reaches into the inserted bx, -> bxx; caret 0 + 2 = 2.
        QTest::newRow("inside an earlier replacement") << "aab"
                                                       << "ab"
                                                       << "bx"
                                                       << "bxx" << 2 << 2;
        QTest::newRow("line breaks") << "a\r\nb\r\n"
                                     << "\r\n"
                                     << ""
                                     << "ab" << 2 << 2;
        // x\r\r\n\ny: removing \r\n at 2 leaves x\r\ny, whose \r\n at 1 goes too; the caret ends
        // at 1.
        QTest::newRow("lines joined into new occurrences") << "x\r\r\n\ny"
                                                           << "\r\n"
                                                           << ""
                                                           << "xy" << 2 << 1;
        // Caret 8 is the end of the second <=>: 1 + 3 + 1 + 3.
        QTest::newRow("longer replacement") << "1-2-3"
                                            << "-"
                                            << "<=>"
                                            << "1<=>2<=>3" << 2 << 8;
        // The replacement holds the find text: one pass that never looks inside what it inserted.
        QTest::newRow("replacement holds the find text") << "aaaa"
                                                         << "aa"
                                                         << "aaa"
                                                         << "aaaaaa" << 2 << 6;
        // The cycle would keep replacing the ab in aaab; the single pass stops after one, caret 1
        // + 3 = 4.
        QTest::newRow("one pass, not inside inserted text") << "aab"
                                                            << "ab"
                                                            << "aab"
                                                            << "aaab" << 1 << 4;
        // Replacing ab with itself still counts both, puts the caret after the second at 5, and
        // leaves the text as it was.
        QTest::newRow("the same text again") << "ab ab"
                                             << "ab"
                                             << "ab"
                                             << "ab ab" << 2 << 5;
        // Matching is on UTF-16 code units: a find text starting with a low surrogate takes the
        // second half of the first pair, leaving a lone high surrogate before the second pair.
        QTest::newRow("surrogate pairs as code units")
            << QString::fromUtf16(u"😀x😀") << QString::fromUtf16(u"\xDE00x") << "" << QString::fromUtf16(u"\xD83D😀") << 1
            << 1;
    }
    void replaceAll()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(QString, expected);
        QFETCH(int, count);
        QFETCH(int, caret);
        const ReplaceAllResult r = search::replaceAll(text, find, replacement);
        QCOMPARE(r.end, End::Done);
        QCOMPARE(r.text, expected);
        QCOMPARE(r.count, qsizetype(count));
        // Caret and spans are checked only when something was replaced.
        if (count > 0) {
            QCOMPARE(r.caret, qsizetype(caret));
            checkSpans(text, r);
        }
    }

    // The result of walking once equals that of the cycle from the start, on
    // every small case of a two-letter alphabet where the cycle ends.
    void replaceAllMatchesTheCycle()
    {
        // Fixed seed: the same 20000 cases on every run; an alphabet of a, b, CR and LF makes
        // joins of line breaks frequent.
        QRandomGenerator random(20180);
        int compared = 0;
        for (int round = 0; round < 20000; ++round) {
            const QString text = randomWord(random, 12, u"ab\r\n");
            QString find = randomWord(random, 3, u"ab\r\n");
            // An empty find text would never be replaced, so it becomes a.
            if (find.isEmpty())
                find = QStringLiteral("a");
            const QString replacement = randomWord(random, 4, u"ab\r\n");
            // Skipped because here the cycle never ends: each replacement puts the find text back,
            // while replaceAll makes one pass.
            if (replacement.contains(find))
                continue;
            // Cases where the cycle needs more than 2000 replacements are left out.
            const std::optional<Cycled> expected = replaceByCycles(text, find, replacement, 2000);
            if (!expected)
                continue;
            const ReplaceAllResult r = search::replaceAll(text, find, replacement);
            const QByteArray what = QStringLiteral("%1 / %2 -> %3").arg(text, find, replacement).toUtf8();
            QVERIFY2(r.end == End::Done, what);
            QVERIFY2(r.text == expected->text, what);
            QVERIFY2(r.count == expected->count, what);
            if (r.count > 0)
                QVERIFY2(r.caret == expected->caret, what);
            checkSpans(text, r);
            ++compared;
        }
        // More than 10000 of the 20000 rounds must have been compared, so the skips cannot hollow
        // the check out.
        QVERIFY(compared > 10000);
    }

    void oneMatchAtATimeStaysExact()
    {
        // A long text with many replacements and gaps: the result and count
        // agree with Qt's own replace where nothing joins.
        QString text;
        for (int i = 0; i < 5000; ++i)
            text += QStringLiteral("line %1 東京 天気\r\n").arg(i);
        const ReplaceAllResult r = search::replaceAll(text, u"東京", u"大阪");
        // Replacing 東京 with 大阪 cannot form a new 東京, so QString::replace gives the same text and
        // 5000 is exact.
        QCOMPARE(r.count, 5000);
        QCOMPARE(r.text, QString(text).replace(QStringLiteral("東京"), QStringLiteral("大阪")));
        checkSpans(text, r);
    }

    void aRunawayReplacementStopsAtTheCap()
    {
        // ab -> bbaa doubles the b's at every step: it would run for ever.
        const QString text = QStringLiteral("aaaaaaaaaaaaaaaaaaaaab");
        // extraCycles lets the run go past one replacement per character of the text: 22 + 100 =
        // 122 replacements before End::Capped.
        search::ReplaceAllLimits limits;
        limits.extraCycles = 100;
        const ReplaceAllResult r = search::replaceAll(text, u"ab", u"bbaa", {}, limits);
        QCOMPARE(r.end, End::Capped);
        QCOMPARE(r.count, text.size() + 100);
        // The text is where the cycle stands after that many replacements.
        QString stepped = text;
        // Replays the cycle r.count times, so the capped text must equal a real intermediate state
        // of the cycle.
        for (qsizetype k = 0; k < r.count; ++k)
            stepped.replace(stepped.indexOf(u"ab"), 2, QStringLiteral("bbaa"));
        QCOMPARE(r.text, stepped);
        checkSpans(text, r);
    }

    void aResultTooLongIsRefused()
    {
        search::ReplaceAllLimits limits;
        limits.maxLength = 100;
        // 30 a's would become 150 b's, over the 100 limit: TooLong with an empty text; 20 a's make
        // exactly 100, which is allowed.
        const ReplaceAllResult r = search::replaceAll(QString(30, u'a'), u"a", u"bbbbb", {}, limits);
        QCOMPARE(r.end, End::TooLong);
        QVERIFY(r.text.isEmpty());
        QCOMPARE(search::replaceAll(QString(20, u'a'), u"a", u"bbbbb", {}, limits).end, End::Done);
    }

    void progressIsAskedAndCanStop()
    {
        // Long work that calls back; stopping leaves a consistent text.
        const QString text = QString(300000, u'a') + QString(300000, u'b');
        int calls = 0;
        // The callback says go on for calls 1 and 2 and stop on 3, so exactly three calls happen.
        const ReplaceAllResult stopped = search::replaceAll(text, u"ab", u"", [&] { return ++calls < 3; });
        QCOMPARE(stopped.end, End::Stopped);
        QCOMPARE(calls, 3);
        QVERIFY(stopped.count > 0 && stopped.count < 300000);
        // Each replacement removes two code units, so the stopped text's length must match its
        // count.
        QCOMPARE(stopped.text.size(), text.size() - 2 * stopped.count);

        calls = 0;
        // Always true: the work runs to Done and the text ends empty.
        const ReplaceAllResult done = search::replaceAll(text, u"ab", u"", [&] { return ++calls > 0; });
        QCOMPARE(done.end, End::Done);
        QVERIFY(calls > 0);
        QCOMPARE(done.count, 300000);
        QVERIFY(done.text.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTextSearch)
#include "tst_textsearch.moc"
