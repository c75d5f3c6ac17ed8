/*
 * Tests linewrap's folding of a paragraph into display lines: lineStarts, countLines, a Folder
 * that resumes from a given line start, isBlank and tabEnd. TestWidths gives fixed character
 * widths, so the results do not depend on any font. foldTheSlowWay recomputes each fold
 * independently: it first marks every break opportunity with QTextBoundaryFinder, then fills lines
 * greedily. The randomized and long-text tests compare the library against it. A fold is written
 * as a vector of line-start offsets, and every expected vector begins with 0.
 */
#include "editor/LineWrap.h"

#include <QRandomGenerator>
#include <QTest>
#include <QTextBoundaryFinder>

#include <vector>

using linewrap::Rules;

// Lets QTest data columns and QFETCH carry the expected vectors of line starts.
Q_DECLARE_METATYPE(std::vector<qsizetype>)

namespace {

// Widths of a test's own: 8 for what is narrow (a spacing combining mark
// too), 16 for what is wide (kanji, kana, full-width forms), 0 for a
// combining mark that takes no space.
class TestWidths : public linewrap::CharacterWidths {
protected:
    // Ranges cover the ideographic space, hiragana and katakana, CJK unified ideographs,
    // full-width forms, and everything outside the BMP, such as emoji.
    qreal measure(char32_t c) override
    {
        if (QChar::category(c) == QChar::Mark_NonSpacing)
            return 0;
        if (c == 0x3000 || (c >= 0x3040 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF01 && c <= 0xFF60)
            || c >= 0x10000)
            return 16;
        // Everything else is narrow, including blanks and spacing combining marks.
        return 8;
    }
};

// The same fold worked out the slow way: the whole paragraph's break
// opportunities at once, then the greedy fill.
std::vector<qsizetype> foldTheSlowWay(const QString &text, const Rules &rules, linewrap::CharacterWidths &widths)
{
    // One slot per boundary position including text.size(), so indexing by any offset up to the
    // end is in range.
    std::vector<bool> opportunity(size_t(text.size() + 1), false);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    // toNextBoundary returns -1 once past the end, which ends the loop; position 0 is never
    // marked.
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        opportunity[size_t(at)] = true;
    const auto blank = [](char32_t c) { return linewrap::isBlank(c); };
    const auto startsCharacter = [&text](qsizetype at) {
        // A low surrogate after a high one lies inside a pair. The caller only asks for offsets of
        // at least start + 2, so at - 1 is in range.
        if (text[at].isLowSurrogate() && text[at - 1].isHighSurrogate())
            return false;
        const QChar::Category category = text[at].category();
        // Marks belong to the character before them, so a line may not start on one.
        return category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining
               && category != QChar::Mark_Enclosing;
    };
    std::vector<qsizetype> starts{0};
    // Each pass of the outer loop finds where the line beginning at start folds.
    qsizetype start = 0;
    while (start < text.size()) {
        qreal x = 0;
        // last is the latest break point seen on this line, or -1 if there is none yet.
        qsizetype last = -1;
        bool content = false;
        bool afterBlank = false;
        // Defaults to the text's end, meaning the rest fits on this line.
        qsizetype fold = text.size();
        for (qsizetype at = start; at < text.size();) {
            // A lone surrogate is measured as one unit on its own.
            const bool pair = text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate();
            const char32_t c = pair ? QChar::surrogateToUcs4(text[at], text[at + 1]) : text[at].unicode();
            const qsizetype units = pair ? 2 : 1;
            const bool isBlank = blank(c);
            // Break points count only after the line has some content, so a line is never blanks
            // alone. For "  abcdefgh" at 48, no break point exists before the overflow at 6, so
            // the fold lands on 6.
            if (at > start && content && (opportunity[size_t(at)] || (!isBlank && afterBlank)))
                last = at;
            // Blanks add width but never fold: they hang past the edge. In "hello      world" at
            // 48, x reaches 88 and the fold is the break point at 11.
            if (isBlank) {
                x += widths.of(c);
                afterBlank = true;
                at += units;
                continue;
            }
            if (c == u'\t') {
                // A tab met when hanging blanks have already passed the edge moves to the next
                // line. For "abcdefgh   \t" at 80, x is 88 and the fold is 11.
                if (x > rules.lineWidth && last > start) {
                    fold = last;
                    break;
                }
                // Otherwise the tab runs to the next stop. If that stop lies past the edge, the
                // tab ends its line. In "abcd\tx" at 72, the tab ends at 80, so the fold is 5.
                const qreal end = linewrap::tabEnd(x, rules.tabStop);
                content = afterBlank = true;
                at += units;
                if (end > rules.lineWidth) {
                    fold = at;
                    break;
                }
                x = end;
                continue;
            }
            const qreal w = widths.of(c);
            // at > start keeps at least one character per line, even one wider than the line.
            if (at > start && x + w > rules.lineWidth) {
                // Without an earlier break point the fold cuts the word: "abcdefghij" at 32 gives
                // 0, 4, 8.
                fold = last > start ? last : at;
                // Steps back off marks and the second half of a pair.
                while (fold > start + 1 && !startsCharacter(fold))
                    --fold;
                break;
            }
            x += w;
            content = true;
            afterBlank = false;
            at += units;
        }
        // The text's end is not a line start, so the loop stops without recording it.
        if (fold >= text.size())
            break;
        starts.push_back(fold);
        start = fold;
    }
    return starts;
}

// Joins words pieces picked at random from a mix of kanji, kana, punctuation, blanks, tabs,
// no-break and ideographic spaces, combining sequences, emoji, a 40-character run and long Latin
// words.
QString randomParagraph(QRandomGenerator &random, int words)
{
    static const QStringList pieces = {
        QStringLiteral("東京都庁"), QStringLiteral("カタカナ"), QStringLiteral("ひらがな"), QStringLiteral("。"),
        QStringLiteral("、"), QStringLiteral("「引用」"), QStringLiteral("（括弧）"), QStringLiteral("々"),
        QStringLiteral("ー"), QStringLiteral("ｶﾀｶﾅ"), QStringLiteral("abc"), QStringLiteral("hello"),
        QStringLiteral("internationalization"), QStringLiteral("12.5"), QStringLiteral(" "), QStringLiteral("  "),
        QStringLiteral("\t"), QStringLiteral("\u3000"), QStringLiteral("e\u0301"), QStringLiteral("😀"),
        QStringLiteral("a\u00A0b"), QString(40, u'x'), QStringLiteral("ちょっと"), QStringLiteral("ッ"),
        QStringLiteral("(x)"), QStringLiteral("well-known"), QStringLiteral("1,000.50"), QStringLiteral("…"),
        QStringLiteral("https://example.com/a/b"), QStringLiteral("ヶ月"), QStringLiteral("!?"), QStringLiteral("・"),
        QStringLiteral("【見出し】"), QStringLiteral("！？"), QStringLiteral("か\u3099"), QStringLiteral("葛\U000E0100"),
        QStringLiteral("『本』。"), QStringLiteral("ゝ")};
    QString text;
    for (int i = 0; i < words; ++i)
        text += pieces[random.bounded(int(pieces.size()))];
    return text;
}

}   // namespace

class TestLineWrap : public QObject {
    Q_OBJECT

    TestWidths m_widths;

private slots:
    // Each rule of the fold on a small paragraph (a narrow character is 8
    // wide, a wide one 16, a tab stop every 80).
    void folds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<std::vector<qsizetype>>("starts");
        QTest::newRow("fits") << QStringLiteral("東京都庁") << 64.0 << std::vector<qsizetype>{0};
        // 東 and 京 fill 32; 都 would reach 48, which exceeds 40, so the second line starts at 2.
        QTest::newRow("wide characters fold anywhere") << QStringLiteral("東京都庁") << 40.0 << std::vector<qsizetype>{0, 2};
        // Three kanji fill 48, but 。 may not begin a line, so the fold moves back to 2.
        QTest::newRow("no line begins with 。") << QStringLiteral("東京都。庁") << 48.0 << std::vector<qsizetype>{0, 2};
        QTest::newRow("no line ends with 「") << QStringLiteral("東京「都庁」") << 48.0 << std::vector<qsizetype>{0, 2};
        QTest::newRow("nor begins with ー") << QStringLiteral("カタカナー") << 64.0 << std::vector<qsizetype>{0, 3};
        QTest::newRow("words stay whole") << QStringLiteral("hello world") << 64.0 << std::vector<qsizetype>{0, 6};
        QTest::newRow("blanks hang") << QStringLiteral("hello      world") << 48.0 << std::vector<qsizetype>{0, 11};
        QTest::newRow("a long word folds between characters") << QStringLiteral("abcdefghij") << 32.0
                                                              << std::vector<qsizetype>{0, 4, 8};
        QTest::newRow("never inside a surrogate pair") << QStringLiteral("a😀😀") << 20.0 << std::vector<qsizetype>{0, 1, 3};
        QTest::newRow("never before a combining mark") << QStringLiteral("abc\u0903d") << 24.0
                                                       << std::vector<qsizetype>{0, 2};
        QTest::newRow("a family joined by ZWJ is never parted")
            << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467").repeated(2) << 40.0
            << std::vector<qsizetype>{0, 8};
        QTest::newRow("nor a flag") << QStringLiteral("\U0001F1EF\U0001F1F5").repeated(2) << 24.0
                                    << std::vector<qsizetype>{0, 4};
        QTest::newRow("nor a blank from a mark on it") << QStringLiteral("abc \u0301def") << 40.0
                                                       << std::vector<qsizetype>{0, 3};
        QTest::newRow("no line of blanks only") << QStringLiteral("  abcdefgh") << 48.0 << std::vector<qsizetype>{0, 6};
        QTest::newRow("a tab reaching past the edge ends its line") << QStringLiteral("abcd\tx") << 72.0
                                                                    << std::vector<qsizetype>{0, 5};
        QTest::newRow("a tab after blanks past the edge begins the next")
            << QStringLiteral("abcdefgh   \t") << 80.0 << std::vector<qsizetype>{0, 11};
        QTest::newRow("a tab within the line") << QStringLiteral("ab\tcd") << 120.0 << std::vector<qsizetype>{0};
        QTest::newRow("no folding without a width") << QStringLiteral("東京都庁東京都庁") << 0.0 << std::vector<qsizetype>{0};
        QTest::newRow("empty") << QString() << 40.0 << std::vector<qsizetype>{0};
    }
    void folds()
    {
        QFETCH(QString, text);
        QFETCH(qreal, width);
        QFETCH(std::vector<qsizetype>, starts);
        // Line width from the row; a tab stop every 80.
        const Rules rules{width, 80};
        QCOMPARE(linewrap::lineStarts(text, rules, m_widths), starts);
        // countLines must agree with the number of starts.
        QCOMPARE(linewrap::countLines(text, rules, m_widths), qsizetype(starts.size()));
    }

    // Random Japanese, Latin, blanks and tabs at several widths: folding a
    // window at a time gives what folding the whole paragraph at once
    // gives, and folding again from any line's start gives the same lines
    // after it (what re-folding after an edit relies on).
    void windowsAndRestartsChangeNothing()
    {
        // A fixed seed makes any failing round reproducible.
        QRandomGenerator random(20261217);
        for (int round = 0; round < 400; ++round) {
            // Every tenth round takes up to 1199 pieces, so the folding also runs over paragraphs
            // far longer than a few lines.
            const QString text = randomParagraph(random, random.bounded(1, round % 10 == 0 ? 1200 : 60));
            // Widths from 40 to 439, so even the widest character (16) always fits a line.
            const Rules rules{qreal(40 + random.bounded(400)), 80};
            const std::vector<qsizetype> starts = linewrap::lineStarts(text, rules, m_widths);
            QCOMPARE(starts, foldTheSlowWay(text, rules, m_widths));
            QCOMPARE(linewrap::countLines(text, rules, m_widths), qsizetype(starts.size()));
            const size_t from = size_t(random.bounded(int(starts.size())));
            // Folding again from a random line start must give exactly the starts that follow it.
            linewrap::Folder folder(text, rules, m_widths, starts[from]);
            for (size_t i = from + 1; i < starts.size(); ++i)
                QCOMPARE(folder.next(), starts[i]);
            // After the last line, next() yields the text's length.
            QCOMPARE(folder.next(), text.size());
        }
    }

    // A paragraph of a million characters folds in one pass, windows and all.
    void aVeryLongParagraph()
    {
        QString text;
        // Repeats a mixed sentence until the text holds at least a million characters.
        while (text.size() < 1'000'000)
            text += QStringLiteral("日本語の文章、and some English words. ");
        const Rules rules{400, 80};
        const std::vector<qsizetype> starts = linewrap::lineStarts(text, rules, m_widths);
        // Confirms the text really folds into many lines, rather than the comparison passing on a
        // trivial fold.
        QVERIFY(starts.size() > 20'000);
        QCOMPARE(starts, foldTheSlowWay(text, rules, m_widths));
    }

    // The blanks spelled out are Qt's spaces less the tab and the no-break
    // spaces, over every code point.
    void blanksAreQtsSpaces()
    {
        // Checks every code point, surrogate values included, and names the first one that
        // differs.
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            const bool expected = c != u'\t' && QChar::isSpace(c) && QChar::decompositionTag(c) != QChar::NoBreak;
            if (linewrap::isBlank(c) != expected)
                QFAIL(qPrintable(QStringLiteral("U+%1").arg(uint(c), 4, 16, QChar(u'0'))));
        }
    }

    void tabStops_data()
    {
        QTest::addColumn<qreal>("x");
        QTest::addColumn<qreal>("end");
        QTest::newRow("at the start") << 0.0 << 80.0;
        QTest::newRow("inside") << 79.5 << 80.0;
        // A position already on a stop moves on to the next stop, so a tab always takes some
        // width.
        QTest::newRow("on a stop") << 80.0 << 160.0;
        QTest::newRow("past it") << 81.0 << 160.0;
    }
    void tabStops()
    {
        QFETCH(qreal, x);
        QFETCH(qreal, end);
        QCOMPARE(linewrap::tabEnd(x, 80), end);
    }
};

QTEST_GUILESS_MAIN(TestLineWrap)
#include "tst_linewrap.moc"
