/*
 * Checks the texttransforms functions on plain QStrings with Qt's data-driven tests. Each _data
 * slot adds named rows of input and expected output, and its companion slot fetches the current
 * row and compares a single call. Two slots instead compare a one-scan function with the simpler
 * passes applied repeatedly or in turn, on 5000 random strings each. Throughout, only a CR LF pair
 * counts as a break; a lone CR or LF is an ordinary character.
 */
#include "editor/TextTransforms.h"

#include <QRandomGenerator>
#include <QTest>

using namespace texttransforms;

// The text commands' transformations, on plain strings.
class TestTextTransforms : public QObject {
    Q_OBJECT

    static QString crlf(int count) { return QStringLiteral("\r\n").repeated(count); }

private slots:
    void replaceAllIsOneLiteralPass_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("expected");
        QTest::newRow("every match") << "a-b-c"
                                     << "-"
                                     << "+"
                                     << "a+b+c";
        // At "aaaaa", matches are taken at 0 and 2, not at 1 or 3, so the fifth a has no partner
        // and stays: XXa.
        QTest::newRow("matches do not overlap, leftmost first") << "aaaaa"
                                                                << "aa"
                                                                << "X"
                                                                << "XXa";
        // The inserted "aa" is skipped over, so "ab" gives "aab" once; a rescan would keep finding
        // new a's.
        QTest::newRow("inserted text is not searched again") << "ab"
                                                             << "a"
                                                             << "aa"
                                                             << "aab";
        QTest::newRow("case-sensitive") << "Aa"
                                        << "a"
                                        << ""
                                        << "A";
        QTest::newRow("no match") << "abc"
                                  << "x"
                                  << "y"
                                  << "abc";
        // An empty pattern matches nowhere here, rather than between every pair of characters.
        QTest::newRow("empty pattern changes nothing") << "abc"
                                                       << ""
                                                       << "y"
                                                       << "abc";
        QTest::newRow("match at both ends") << "xax"
                                            << "x"
                                            << ""
                                            << "a";
    }
    void replaceAllIsOneLiteralPass()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(QString, replacement);
        QFETCH(QString, expected);
        QCOMPARE(replaceAll(text, pattern, replacement), expected);
    }

    void prefixAfterBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("expected");
        // A break at the very end still gets the prefix, so the result ends with it; the first
        // line gets none, since no break precedes it.
        QTest::newRow("behind every break, the final one too") << "a\r\nb\r\n"
                                                               << ">"
                                                               << "a\r\n>b\r\n>";
        QTest::newRow("no break: untouched") << "abc"
                                             << "  "
                                             << "abc";
        QTest::newRow("empty lines") << "\r\n\r\n"
                                     << "\u25C6"
                                     << "\r\n\u25C6\r\n\u25C6";
        // Without a full CR LF pair there is nothing to prefix.
        QTest::newRow("lone CR and LF are no breaks") << "a\rb\nc"
                                                      << ">"
                                                      << "a\rb\nc";
    }
    void prefixAfterBreaks()
    {
        QFETCH(QString, text);
        QFETCH(QString, prefix);
        QFETCH(QString, expected);
        QCOMPARE(texttransforms::prefixAfterBreaks(text, prefix), expected);
    }

    void collapsePassHalvesRunsOfBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // One collapse pass turns each non-overlapping pair of breaks into one, so a run of n
        // breaks keeps n minus n/2 rounded down: 5 gives pairs at the first and third breaks, and
        // the fifth stays, which makes 3.
        QTest::newRow("one break stays") << "a" + crlf(1) + "b"
                                         << "a" + crlf(1) + "b";
        QTest::newRow("two become one") << "a" + crlf(2) + "b"
                                        << "a" + crlf(1) + "b";
        QTest::newRow("three become two") << "a" + crlf(3) + "b"
                                          << "a" + crlf(2) + "b";
        QTest::newRow("five become three") << crlf(5) << crlf(3);
        // The lone CR splits the run, so the first break has no partner and only the last two
        // merge.
        QTest::newRow("lone CR between breaks") << "\r\n\r\r\n\r\n"
                                                << "\r\n\r\r\n";
        // Read as units, this is LF, CR LF, CR: it holds one break and no CR LF CR LF, so nothing
        // merges.
        QTest::newRow("LF CR LF CR is no empty line") << "\n\r\n\r"
                                                      << "\n\r\n\r";
    }
    void collapsePassHalvesRunsOfBreaks()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(collapsePass(text), expected);
    }

    // The one-scan collapse must end where repeated passes end, whatever the
    // mix of breaks, lone CR and LF, tabs and text.
    void collapseFullyEqualsRepeatedPasses()
    {
        // A fixed seed gives the same 5000 strings on every run, so a failing case can be
        // reproduced.
        QRandomGenerator random(2018);
        // CR and LF fill four of the seven slots, so breaks, lone CRs and lone LFs all come up
        // often.
        const QString alphabet = QStringLiteral("\r\n\r\na\t ");
        for (int round = 0; round < 5000; ++round) {
            QString text;
            const int length = int(random.bounded(40));
            for (int i = 0; i < length; ++i)
                text += alphabet[int(random.bounded(alphabet.size()))];
            QString expected = text;
            // Passes repeat until one changes nothing; each pass that changes the text makes it
            // shorter, so the loop ends.
            for (QString next = collapsePass(expected); next != expected; next = collapsePass(expected))
                expected = next;
            QCOMPARE(collapseFully(text), expected);
        }
    }

    // The one-scan blank removal must end where the four removals in turn end.
    void removeBlanksEqualsTheRemovalsInTurn()
    {
        QRandomGenerator random(2018);
        // The doubled space makes runs of spaces common, so the double-space removal actually gets
        // exercised.
        const QString alphabet = QStringLiteral("  \u3000\ta\r\n");
        for (int round = 0; round < 5000; ++round) {
            QString text;
            const int length = int(random.bounded(30));
            for (int i = 0; i < length; ++i)
                text += alphabet[int(random.bounded(alphabet.size()))];
            QString expected = text;
            // The order matters: removeBlanks must give what these four removals give when run in
            // exactly this sequence.
            for (QStringView pattern : {kDoubleSpace, kSpace, kIdeographicSpace, kTab})
                expected = removeAll(expected, pattern);
            QCOMPARE(removeBlanks(text), expected);
        }
    }

    void removeEmptyLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Runs of breaks collapse fully to one, and the break at the end is dropped.
        QTest::newRow("collapsed, trailing break dropped") << "a\r\n\r\n\r\nb\r\n"
                                                           << "a\r\nb";
        QTest::newRow("leading empty line dropped") << "\r\n\r\na"
                                                    << "a";
        QTest::newRow("a line of spaces stays") << "a\r\n  \r\nb"
                                                << "a\r\n  \r\nb";
        // Tabs are removed, which leaves the line empty, and that empty line then goes as well.
        QTest::newRow("a line of tabs goes") << "a\r\n\t\t\r\nb"
                                             << "a\r\nb";
        QTest::newRow("tabs inside lines go") << "a\tb"
                                              << "ab";
        // After the collapse only one break is left at each end, and that single break is trimmed
        // from each side.
        QTest::newRow("one break off each end, once") << "\r\n\r\na\r\n\r\n"
                                                      << "a";
        QTest::newRow("only a break") << "\r\n"
                                      << "";
        QTest::newRow("only tabs") << "\t\t"
                                   << "";
        QTest::newRow("empty") << ""
                               << "";
        // A lone CR is no break, so nothing is trimmed.
        QTest::newRow("one character") << "\r"
                                       << "\r";
        // A thousand breaks end as one, so the full collapse is applied, not a single halving
        // pass.
        QTest::newRow("long run") << "a" + crlf(1000) + "b"
                                  << "a\r\nb";
    }
    void removeEmptyLines()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(texttransforms::removeEmptyLines(text), expected);
    }

    void removeEmptyLinesInSelectionKeepsEndsAndTabs()
    {
        // The selection form keeps the leading and trailing breaks and the tab, and merges only
        // the inner run of three breaks.
        QCOMPARE(removeEmptyLinesInSelection("\r\na\r\n\r\n\r\n\tb\r\n"), QStringLiteral("\r\na\r\n\tb\r\n"));
    }

    void blankRemovals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("whole");
        QTest::addColumn<QString>("selection");
        // The rows show the order withEmptyLines uses: a collapse pass, then blank removal with
        // tabs kept, then a second collapse pass only in rows holding an ideographic space.
        QTest::addColumn<QString>("withEmptyLines");
        // whole: blanks, whole text; selection: blanks, selection;
        // withEmptyLines: empty lines and blanks, selection.
        QTest::newRow("words joined, breaks kept")
            << "a b\u3000c\td  e\r\n \u3000\r\nf"
            << "abcde\r\n\r\nf"
            << "abcde\r\n\r\nf"
            << "abc\tde\r\nf";
        // One pass turns the three breaks into two; no second pass follows.
        QTest::newRow("three breaks, no ideographic space: one collapse pass")
            << "a\r\n\r\n\r\nb"
            << "a\r\n\r\n\r\nb"
            << "a\r\n\r\n\r\nb"
            << "a\r\n\r\nb";
        // The first pass gives two breaks; removing the ideographic space lets the second pass
        // merge them into one.
        QTest::newRow("with an ideographic space: two passes")
            << "a\u3000\r\n\r\n\r\nb"
            << "a\r\n\r\n\r\nb"
            << "a\r\n\r\n\r\nb"
            << "a\r\nb";
        // The collapse runs before the spaces go, so the emptied line is not merged afterwards,
        // and three breaks remain.
        QTest::newRow("a line of spaces empties only after the collapse")
            << "a\r\n  \r\n\r\n\r\nb"
            << "a\r\n\r\n\r\n\r\nb"
            << "a\r\n\r\n\r\n\r\nb"
            << "a\r\n\r\n\r\nb";
        QTest::newRow("tabs") << "\ta\t"
                              << "a"
                              << "a"
                              << "\ta\t";
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << "";
    }
    void blankRemovals()
    {
        QFETCH(QString, text);
        QFETCH(QString, whole);
        QFETCH(QString, selection);
        QFETCH(QString, withEmptyLines);
        // All three functions get the same input, so each row compares them side by side.
        QCOMPARE(removeBlanks(text), whole);
        QCOMPARE(removeBlanksInSelection(text), selection);
        QCOMPARE(removeEmptyLinesAndBlanksInSelection(text), withEmptyLines);
    }
};

// No application object is created, since only strings are transformed.
QTEST_APPLESS_MAIN(TestTextTransforms)
#include "tst_texttransforms.moc"
