#include "editor/WrapIndex.h"

#include "editor/MemoDocument.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <vector>

using linewrap::Rules;

namespace {

// Widths of a test's own: 8 for what is narrow, 16 for kana and kanji.
class TestWidths : public linewrap::CharacterWidths {
protected:
    qreal measure(char32_t c) override { return (c >= 0x3040 && c <= 0x9FFF) || c >= 0x10000 ? 16 : 8; }
};

WrapIndex::WidthsFactory testWidths()
{
    return [] { return std::make_unique<TestWidths>(); };
}

// Every display line of a text folded from scratch: its start and length.
std::vector<WrapIndex::Line> foldFromScratch(const QString &text, const Rules &rules)
{
    TestWidths widths;
    std::vector<WrapIndex::Line> lines;
    qsizetype start = 0;
    for (;;) {
        const qsizetype lf = text.indexOf(u'\n', start);
        const qsizetype end = lf < 0 ? text.size() : lf - 1;   // CR LF
        const QStringView paragraph = QStringView(text).sliced(start, end - start);
        const std::vector<qsizetype> starts = rules.lineWidth > 0 ? linewrap::lineStarts(paragraph, rules, widths)
                                                                  : std::vector<qsizetype>{0};
        for (size_t i = 0; i < starts.size(); ++i) {
            const qsizetype to = i + 1 < starts.size() ? starts[i + 1] : paragraph.size();
            lines.push_back({start + starts[i], to - starts[i]});
        }
        if (lf < 0)
            break;
        start = lf + 1;
    }
    return lines;
}

QString randomText(QRandomGenerator &random, int pieces)
{
    static const QStringList words = {QStringLiteral("東京都庁"), QStringLiteral("ひらがな、"), QStringLiteral("。"),
                                      QStringLiteral("abc "), QStringLiteral("hello world "), QStringLiteral("\t"),
                                      QStringLiteral("\r\n"), QStringLiteral("\r\n\r\n"), QString(70, u'x'),
                                      QStringLiteral("「引用」")};
    QString text;
    for (int i = 0; i < pieces; ++i)
        text += words[random.bounded(int(words.size()))];
    return text;
}

// Checks every figure the index gives against folding from scratch.
void checkAgainstScratch(WrapIndex &index, const QString &text, const Rules &rules)
{
    const std::vector<WrapIndex::Line> expected = foldFromScratch(text, rules);
    QCOMPARE(index.lineCount(), qint64(expected.size()));
    for (qint64 i = 0; i < qint64(expected.size()); ++i) {
        const std::optional<WrapIndex::Line> line = index.line(i);
        QVERIFY(line);
        QCOMPARE(line->start, expected[size_t(i)].start);
        QCOMPARE(line->length, expected[size_t(i)].length);
        QCOMPARE(index.lineOf(line->start), i);
    }
    QVERIFY(!index.line(qint64(expected.size())));
}

}   // namespace

class TestWrapIndex : public QObject {
    Q_OBJECT

private slots:
    // Random edits of a text of many short and a few long paragraphs, at
    // several widths: after each, every display line is where folding the
    // whole text from scratch puts it.
    void editsFoldAsFromScratch()
    {
        QRandomGenerator random(1217);
        for (const qreal width : {0.0, 60.0, 137.0, 400.0}) {
            const Rules rules{width, 80};
            QString text = randomText(random, 200) + QString(9000, u'y') + QStringLiteral(" long 東京") + randomText(random, 50);
            MemoDocument document;
            WrapIndex index(document);
            document.setText(TextStore(text));
            index.setLook(rules, testWidths());
            for (int step = 0; step < 300; ++step) {
                // The long paragraph is looked at now and then, as a view would.
                if (step % 7 == 0)
                    index.lineStarts(index.text().paragraphOf(text.indexOf(u'y') < 0 ? 0 : text.indexOf(u'y')));
                qsizetype position = random.bounded(int(text.size() + 1));
                qsizetype length = std::min<qsizetype>(random.bounded(6), text.size() - position);
                // Never between CR and LF: the memo holds whole breaks.
                if (position > 0 && position < text.size() && text[position] == u'\n')
                    --position;
                if (position + length < text.size() && length > 0 && text[position + length] == u'\n')
                    ++length;
                const QString inserted = step % 5 == 0 ? randomText(random, 3) : QString(QChar(u'a' + step % 26));
                text.replace(position, length, inserted);
                document.replace(position, length, inserted, MemoDocument::Origin::Program);
                if (step % 20 == 0)
                    checkAgainstScratch(index, text, rules);
            }
            checkAgainstScratch(index, text, rules);
        }
    }

    // The count behind the window: after a new look the old counts stand
    // as estimates, the view's paragraph is exact at once, and the counts
    // that come back from the worker fit the text even when it was edited
    // meanwhile.
    void theCountBehindTheWindow()
    {
        QRandomGenerator random(42);
        QString text;
        for (int i = 0; i < 80000; ++i)
            text += randomText(random, 4) + QStringLiteral("\r\n");
        MemoDocument document;
        WrapIndex index(document);
        document.setText(TextStore(text));
        const Rules rules{120, 80};
        QSignalSpy changed(&index, &WrapIndex::countsChanged);
        index.setLook(rules, testWidths());
        // The worker's counts come back through the event loop: they meet
        // the edits below, made after its snapshot.
        QVERIFY(!index.allExact());
        for (int step = 0; step < 50; ++step) {
            qsizetype position = text.size() - qsizetype(step) * 37;
            if (text[position - 1] == u'\r')
                --position;   // never between CR and LF
            text.insert(position, QStringLiteral("東京都庁東京都庁東京都庁 "));
            document.replace(position, 0, QStringLiteral("東京都庁東京都庁東京都庁 "), MemoDocument::Origin::Program);
            QCoreApplication::processEvents();
        }
        QTRY_VERIFY(index.allExact());
        QVERIFY(changed.count() > 0);
        checkAgainstScratch(index, text, rules);
    }

    // Whoever hears of a change reads the layout as it is after it, even
    // when they listened to the document before the layout was made: the
    // document tells its layouts first. Two layouts of one text, at two
    // widths, each keep their own counts.
    void layoutsHearOfChangesFirst()
    {
        MemoDocument document;
        document.setText(TextStore(QStringLiteral("東京都庁\r\nabc")));
        std::unique_ptr<WrapIndex> narrow;
        QList<qint64> heard;
        connect(&document, &MemoDocument::contentsChanged, &document, [&] {
            QCOMPARE(narrow->counts().size(), document.text().paragraphCount());
            QVERIFY(narrow->counts().exact(0));
            heard << narrow->lineCountAsItStands();
        });
        narrow = std::make_unique<WrapIndex>(document);
        narrow->setLook({40, 80}, testWidths());
        WrapIndex wide(document);
        wide.setLook({1000, 80}, testWidths());
        QTRY_VERIFY(narrow->allExact() && wide.allExact());

        // "東京都庁東京都庁" folds into four lines 40 wide, and stays one 1000 wide.
        document.replace(4, 0, QStringLiteral("東京都庁"), MemoDocument::Origin::User);
        document.replace(0, 0, QStringLiteral("x\r\n"), MemoDocument::Origin::User);
        QCOMPARE(heard, (QList<qint64>{5, 6}));
        QCOMPARE(wide.lineCountAsItStands(), 3);
        QCOMPARE(wide.counts().lines(1), 1u);
        QCOMPARE(narrow->counts().lines(1), 4u);
        checkAgainstScratch(*narrow, document.text().toString(), {40, 80});
        checkAgainstScratch(wide, document.text().toString(), {1000, 80});
    }

    // An exact figure asked for while the worker runs counts what it needs
    // at once, and waits for nothing.
    void exactFiguresDoNotWait()
    {
        QString text;
        for (int i = 0; i < 5000; ++i)
            text += QStringLiteral("東京都庁ひらがなカタカナ hello world\r\n");
        MemoDocument document;
        WrapIndex index(document);
        document.setText(TextStore(text));
        const Rules rules{100, 80};
        index.setLook(rules, testWidths());
        const qint64 last = index.lineOf(text.size());
        checkAgainstScratch(index, text, rules);
        QCOMPARE(last, index.lineCount() - 1);
    }
};

QTEST_GUILESS_MAIN(TestWrapIndex)
#include "tst_wrapindex.moc"
