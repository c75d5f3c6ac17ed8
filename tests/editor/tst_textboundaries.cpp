#include "editor/TextBoundaries.h"
#include "editor/TextStore.h"

#include <QFile>
#include <QTest>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

Q_DECLARE_METATYPE(std::vector<qsizetype>)

namespace {

QString fromCodePoints(std::initializer_list<char32_t> codePoints)
{
    QString text;
    for (const char32_t c : codePoints)
        text += QString::fromUcs4(&c, 1);
    return text;
}

// Every character boundary of a text, stepping forward one character at a time.
std::vector<qsizetype> stepsForward(const TextStore &text)
{
    std::vector<qsizetype> steps{0};
    for (qsizetype at = 0; at < text.size();)
        steps.push_back(at = textboundaries::characterAfter(text, at));
    return steps;
}

std::vector<qsizetype> stepsBackward(const TextStore &text)
{
    std::vector<qsizetype> steps{text.size()};
    for (qsizetype at = text.size(); at > 0;)
        steps.insert(steps.begin(), at = textboundaries::characterBefore(text, at));
    return steps;
}

}   // namespace

class TestTextBoundaries : public QObject {
    Q_OBJECT

private slots:
    // Characters written with more than one code point, each at the start
    // of a line and followed by "x": every way in steps over it whole, and
    // no position inside it starts a character. `backspace` is what
    // Backspace after it leaves (an accent or a selector may go alone, an
    // emoji sequence never).
    void wholeCharacters_data()
    {
        QTest::addColumn<QString>("character");
        QTest::addColumn<QString>("backspace");
        QTest::newRow("e + combining acute") << QStringLiteral("e\u0301") << QStringLiteral("e");
        QTest::newRow("か + combining voiced mark") << QStringLiteral("か\u3099") << QStringLiteral("か");
        QTest::newRow("葛 + ideographic variation selector") << QStringLiteral("葛\U000E0100") << QStringLiteral("葛");
        QTest::newRow("heart + emoji selector") << QStringLiteral("\u2764\uFE0F") << QString();
        QTest::newRow("thumbs-up + skin tone") << QStringLiteral("\U0001F44D\U0001F3FD") << QString();
        QTest::newRow("flag of Japan") << QStringLiteral("\U0001F1EF\U0001F1F5") << QString();
        QTest::newRow("family joined by ZWJ")
            << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467") << QString();
        QTest::newRow("keycap 1") << QStringLiteral("1\uFE0F\u20E3") << QString();
        QTest::newRow("Hangul jamo L V T") << QStringLiteral("\u1100\u1161\u11A8") << QString();
        QTest::newRow("Hangul syllable + T") << QStringLiteral("\uAC00\u11A8") << QString();
        QTest::newRow("Thai sara am") << QStringLiteral("\u0E01\u0E33") << QString();
        QTest::newRow("Thai vowel above") << QStringLiteral("\u0E01\u0E34") << QStringLiteral("\u0E01");
        QTest::newRow("Devanagari with visarga") << QStringLiteral("\u0915\u0903") << QStringLiteral("\u0915");
        QTest::newRow("Devanagari conjunct") << QStringLiteral("\u0938\u094D\u0924\u0947")
                                             << QStringLiteral("\u0938\u094D\u0924");
        QTest::newRow("emoji modifier on a hand") << QStringLiteral("\u270B\U0001F3FF") << QString();
        QTest::newRow("tag sequence (Scotland)")
            << fromCodePoints({0x1F3F4, 0xE0067, 0xE0062, 0xE0073, 0xE0063, 0xE0074, 0xE007F}) << QString();
        QTest::newRow("two marks on a letter") << QStringLiteral("a\u0308\u0301") << QStringLiteral("a\u0308");
        QTest::newRow("a lone mark at a line's start") << QStringLiteral("\u0301") << QString();
        QTest::newRow("CR LF") << QStringLiteral("\r\n") << QString();
    }
    void wholeCharacters()
    {
        QFETCH(QString, character);
        QFETCH(QString, backspace);
        const QString line = character + u'x';
        const qsizetype size = character.size();
        QCOMPARE(textboundaries::nextCharacter(line, 0), size);
        QCOMPARE(textboundaries::previousCharacter(line, size), 0);
        QCOMPARE(textboundaries::nextCharacter(line, size), size + 1);
        for (qsizetype inside = 1; inside < size; ++inside) {
            QVERIFY2(!textboundaries::isCharacterStart(line, inside), qPrintable(QString::number(inside)));
            QCOMPARE(textboundaries::nextCharacter(line, inside), size);
            QCOMPARE(textboundaries::previousCharacter(line, inside), 0);
        }
        QCOMPARE(textboundaries::characterStarts(line), (std::vector<qsizetype>{0, size}));
        QCOMPARE(textboundaries::backspaceStart(line, size), backspace.size());

        // The same in the memo's text, after a line and before another.
        const QString memo = QStringLiteral("ab\r\n") + line + QStringLiteral("\r\ncd");
        const TextStore store(memo);
        QCOMPARE(textboundaries::characterAfter(store, 4), 4 + size);
        QCOMPARE(textboundaries::characterBefore(store, 4 + size), 4);
        QCOMPARE(textboundaries::characterBefore(store, 4), 2);   // over the CR LF
        QCOMPARE(textboundaries::characterAfter(store, 2), 4);
        for (qsizetype inside = 1; inside < size; ++inside)
            QCOMPARE(textboundaries::characterStart(store, 4 + inside), 4);
        QCOMPARE(textboundaries::backspaceStart(store, 4 + size), 4 + backspace.size());
    }

    // Unicode's own cases (GraphemeBreakTest.txt of Unicode 15.0, as Debian's
    // unicode-data ships it): each row's breaks, found from a TextStore and
    // from a stretch alike. Left out: the 67 rows with U+0903 DEVANAGARI SIGN
    // VISARGA, the file's only spacing mark: Qt 6.4 joins it to a letter
    // before it (क + ः is one character) but not to a space, a control, a
    // mark, a flag letter or an emoji before it, nor a mark after it to it,
    // so 39 of those rows differ.
    void unicodeCases_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::vector<qsizetype>>("breaks");
        QFile file(QFINDTESTDATA("unicode/GraphemeBreakTest.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        int rows = 0;
        int skipped = 0;
        int lineNumber = 0;
        while (!file.atEnd()) {
            ++lineNumber;
            QString line = QString::fromUtf8(file.readLine());
            line.truncate(line.indexOf(u'#') < 0 ? line.size() : line.indexOf(u'#'));
            line = line.trimmed();
            if (line.isEmpty())
                continue;
            QString text;
            std::vector<qsizetype> breaks;
            bool spacingMark = false;
            for (const QString &token : line.split(u' ', Qt::SkipEmptyParts)) {
                if (token == QStringLiteral("÷")) {
                    breaks.push_back(text.size());
                } else if (token != QStringLiteral("×")) {
                    const char32_t c = token.toUInt(nullptr, 16);
                    spacingMark = spacingMark || c == 0x0903;
                    text += QString::fromUcs4(&c, 1);
                }
            }
            if (spacingMark) {
                ++skipped;
                continue;
            }
            ++rows;
            QTest::addRow("line %d", lineNumber) << text << breaks;
        }
        QCOMPARE(rows + skipped, 602);
        QCOMPARE(skipped, 67);
    }
    void unicodeCases()
    {
        QFETCH(QString, text);
        QFETCH(std::vector<qsizetype>, breaks);
        const TextStore store(text);
        QCOMPARE(stepsForward(store), breaks);
        QCOMPARE(stepsBackward(store), breaks);
        std::vector<qsizetype> starts = textboundaries::characterStarts(text);
        starts.push_back(text.size());
        QCOMPARE(starts, breaks);
        for (qsizetype at = 0; at <= text.size(); ++at) {
            const bool isBreak = std::find(breaks.begin(), breaks.end(), at) != breaks.end();
            QCOMPARE(textboundaries::isCharacterStart(text, at), isBreak);
        }
    }

    // Most boundaries are decided from the two units around them, without
    // Qt's breaker: for every unit of the BMP after a letter, a kana, a
    // prefix, a joiner, a CR, a Hangul leading consonant, a regional
    // indicator's half, a mark and a control, the answer is Qt's.
    void quickAnswersAreQts()
    {
        const char16_t befores[] = {u'a', 0x3042, 0x3001, 0x0600, 0x200D, u'\r', u'\n', 0x1100, 0xD83C, 0xDDEF,
                                    0x0301, 0x0001, 0xFF71, 0x0915};
        for (const char16_t before : befores) {
            for (char32_t c = 0; c <= 0xFFFF; ++c) {
                const QChar units[] = {QChar(before), QChar(char16_t(c))};
                const QString pair(units, 2);
                QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, pair);
                finder.setPosition(1);
                if (textboundaries::isCharacterStart(pair, 1) != finder.isAtBoundary())
                    QFAIL(qPrintable(QStringLiteral("U+%1 U+%2").arg(int(before), 4, 16, QChar(u'0')).arg(int(c), 4, 16, QChar(u'0'))));
            }
        }
    }

    // The memo's text is looked at in a stretch around the position, never
    // whole. A long run of flags pairs its letters from the run's start
    // wherever the stretch begins, and a run of families steps family by
    // family, forward and back alike; a letter under more marks than a
    // stretch holds is stepped over a stretch at a time, never by half a
    // surrogate pair.
    void longRuns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("step");   // 0: a stretch at a time
        QTest::addColumn<qsizetype>("first");
        const QString japan = QStringLiteral("\U0001F1EF\U0001F1F5");
        QTest::newRow("a thousand flags") << japan.repeated(1000) << qsizetype(4) << qsizetype(4);
        QTest::newRow("a letter, then flags") << QStringLiteral("x") + japan.repeated(999) << qsizetype(4)
                                              << qsizetype(1);
        QTest::newRow("families in a row") << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467").repeated(300)
                                           << qsizetype(8) << qsizetype(8);
        QTest::newRow("a letter under 3,000 marks")
            << QStringLiteral("a") + QString(3000, QChar(0x0301)) << qsizetype(0) << qsizetype(0);
        QTest::newRow("a letter under 3,000 astral marks")
            << QStringLiteral("a") + QStringLiteral("\U0001D167").repeated(3000) << qsizetype(0) << qsizetype(0);
    }
    void longRuns()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, step);
        QFETCH(qsizetype, first);
        const TextStore store(text);
        const std::vector<qsizetype> forward = stepsForward(store);
        const std::vector<qsizetype> backward = stepsBackward(store);
        if (step > 0) {
            std::vector<qsizetype> expected{0};
            for (qsizetype at = first; at <= text.size(); at += step)
                expected.push_back(at);
            QCOMPARE(forward, expected);
            QCOMPARE(backward, expected);
            // From inside a character too, however the stretch falls.
            for (qsizetype at = 0; at < text.size(); ++at) {
                const auto after = std::upper_bound(expected.begin(), expected.end(), at);
                QCOMPARE(textboundaries::characterStart(store, at), *(after - 1));
                QCOMPARE(textboundaries::characterAfter(store, at), *after);
            }
            return;
        }
        for (const std::vector<qsizetype> *steps : {&forward, &backward}) {
            for (size_t i = 1; i < steps->size(); ++i) {
                QVERIFY((*steps)[i] > (*steps)[i - 1]);
                QVERIFY((*steps)[i] - (*steps)[i - 1] <= 2 * textboundaries::kReach);
                QVERIFY(!text[(*steps)[i] - 1].isHighSurrogate());
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestTextBoundaries)
#include "tst_textboundaries.moc"
