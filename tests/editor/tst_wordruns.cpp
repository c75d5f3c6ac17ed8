/*
 * Checks wordruns on Japanese and mixed text. runAt gives the run around a position as start and
 * end offsets in UTF-16 units. The stops test walks nextWordStart from 0 up to the size and
 * previousWordStart from the size down to 0, and expects both walks to stop at the same places.
 */
#include "editor/WordRuns.h"

#include <QTest>

using wordruns::Run;

class TestWordRuns : public QObject {
    Q_OBJECT

private slots:
    // A run is one kind of character; marks belong to what they mark.
    void runs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        // Offsets: 「 0, kanji 1–4, katakana 5–8, comma 9, hiragana 10–13, full stop 14, kanji
        // 15–16, abc 17–19, blank 20, def 21–23, 」 24; size 25.
        const QString sample = QStringLiteral("「東京都庁カタカナ、ひらがな。漢字abc def」");
        QTest::newRow("kanji") << sample << 2 << 1 << 5;
        QTest::newRow("katakana") << sample << 6 << 5 << 9;
        QTest::newRow("a comma alone") << sample << 9 << 9 << 10;
        QTest::newRow("hiragana") << sample << 10 << 10 << 14;
        QTest::newRow("ascii") << sample << 18 << 17 << 20;
        QTest::newRow("a blank") << sample << 20 << 20 << 21;
        // At offset 25 there is no character, so the closing bracket's run 24–25 is returned.
        QTest::newRow("at the end: the run before") << sample << int(sample.size()) << 24 << 25;
        QTest::newRow("々 is kanji") << QStringLiteral("人々が") << 1 << 0 << 2;
        QTest::newRow("ー is katakana") << QStringLiteral("コーヒーを") << 2 << 0 << 4;
        QTest::newRow("full-width letters") << QStringLiteral("ＡＢＣ１２の") << 1 << 0 << 5;
        QTest::newRow("half-width katakana") << QStringLiteral("ｶﾀｶﾅです") << 0 << 0 << 4;
        // The mark at 1 joins か, so the run spans 0–3.
        QTest::newRow("a combining mark") << QStringLiteral("か\u3099き") << 1 << 0 << 3;
        // The first character takes two UTF-16 units, so the run's end is 4, not 3.
        QTest::newRow("beyond the BMP") << QStringLiteral("𠮷野家") << 0 << 0 << 4;
    }
    void runs()
    {
        QFETCH(QString, text);
        QFETCH(int, at);
        QFETCH(int, start);
        QFETCH(int, end);
        const Run run = wordruns::runAt(text, at);
        QCOMPARE(run.start, qsizetype(start));
        QCOMPARE(run.end, qsizetype(end));
    }

    // Ctrl+Right stops at every run, skipping the blanks after one; Ctrl+Left
    // stops at the same places on the way back.
    void stops()
    {
        const QString text = QStringLiteral("「東京都庁カタカナ、ひらがな。漢字abc  def」");
        // With two blanks after abc, the forward walk jumps from 17 straight to def at 22; its
        // last stop is the size, 26.
        const QList<qsizetype> expected = {1, 5, 9, 10, 14, 15, 17, 22, 25, 26};
        QList<qsizetype> forward;
        for (qsizetype at = 0; at < text.size();) {
            at = wordruns::nextWordStart(text, at);
            forward.append(at);
        }
        QCOMPARE(forward, expected);
        QList<qsizetype> backward;
        for (qsizetype at = text.size(); at > 0;) {
            at = wordruns::previousWordStart(text, at);
            backward.prepend(at);
        }
        // The backward walk ends at 0 and never includes 26, since it starts there.
        QCOMPARE(backward, QList<qsizetype>({0, 1, 5, 9, 10, 14, 15, 17, 22, 25}));
    }
};

QTEST_GUILESS_MAIN(TestWordRuns)
#include "tst_wordruns.moc"
