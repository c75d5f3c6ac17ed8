#include "editor/FontWidths.h"
#include "editor/LineLayouts.h"
#include "editor/MemoDocument.h"
#include "editor/WrapIndex.h"

#include <QTest>

#include <cmath>
#include <memory>

// The display lines of a memo laid out without a widget: where lines fold,
// and x against position on a line too long to shape whole.
class TestLineLayouts : public QObject {
    Q_OBJECT

    const QFont font{QStringLiteral("DejaVu Sans"), 10};
    static constexpr qreal kTabStop = 80;
    std::unique_ptr<MemoDocument> document;
    std::unique_ptr<WrapIndex> wraps;
    std::unique_ptr<LineLayouts> lines;

    // The memo holds `text`, folded at `width` (0: not folded).
    void show(const QString &text, qreal width)
    {
        document = std::make_unique<MemoDocument>();
        document->setText(TextStore(text));
        wraps = std::make_unique<WrapIndex>(*document);
        const QFont memoFont = font;
        wraps->setLook(linewrap::Rules{width, kTabStop}, [memoFont] { return std::make_unique<FontWidths>(memoFont); });
        lines = std::make_unique<LineLayouts>(*document, *wraps);
        lines->setLook(font, kTabStop, width > 0);
    }
    // A long unfolded line: letters, kana, a mark on a letter, and tabs
    // unless `tabs` is false (a tab's stop hides a wrong x before it).
    static QString longLine(bool tabs = true)
    {
        QString unit = QStringLiteral("ab\u3042\u3044\tcd e\u0301f");
        if (!tabs)
            unit.remove(u'\t');
        return unit.repeated(1200);
    }

private slots:
    void cleanup()
    {
        lines.reset();
        wraps.reset();
        document.reset();
    }

    // Walking the display lines of folded paragraphs, down and up again,
    // visits each once: every fold starts the next line where the one before
    // ends, and a paragraph's last line ends at its break.
    void foldedLinesFollowOneAnother()
    {
        const QString paragraph = QStringLiteral("\u3042\u3044\u3046\u3048\u304a ").repeated(40);
        show(paragraph + QStringLiteral("\r\n\r\n") + paragraph, 200);
        std::vector<LineLayouts::Line> walked{lines->lineAt(0)};
        while (const std::optional<LineLayouts::Line> next = lines->lineAfter(walked.back()))
            walked.push_back(*next);
        QVERIFY(walked.size() > 4);
        QCOMPARE(walked.back().end(), document->size());
        for (size_t i = 1; i < walked.size(); ++i) {
            const LineLayouts::Line &before = walked[i - 1];
            const LineLayouts::Line &line = walked[i];
            QCOMPARE(line.start, before.lastOfParagraph ? before.end() + 2 : before.end());
            QCOMPARE(line.lineInParagraph, before.lastOfParagraph ? 0 : before.lineInParagraph + 1);
            // A position where a paragraph folds starts the line after it.
            QCOMPARE(lines->lineAt(line.start).start, line.start);
            const std::optional<LineLayouts::Line> back = lines->lineBefore(line);
            QVERIFY(back);
            QCOMPARE(back->start, before.start);
            QCOMPARE(back->length, before.length);
        }
        QVERIFY(!lines->lineBefore(walked.front()));
        // Past the end of a line that folds lies that line's end, before the fold.
        const LineLayouts::Line &folded = walked.front();
        QVERIFY(!folded.lastOfParagraph);
        bool beforeFold = false;
        QCOMPARE(lines->positionAtX(folded, 10000, &beforeFold), folded.end());
        QVERIFY(beforeFold);
        QCOMPARE(lines->positionAtX(walked[walked.size() - 1], 10000, &beforeFold), document->size());
        QVERIFY(!beforeFold);
    }

    // On a line too long to shape whole, x is measured; the position at a
    // character's x is that character, on every stretch the line is
    // measured in, and a tab ends on a stop counted from the line's start.
    void longLineXAndPositionRoundTrip()
    {
        const QString text = longLine();
        show(text, 0);
        const LineLayouts::Line line = lines->lineAt(0);
        QCOMPARE(line.length, text.size());
        QVERIFY(line.length > 2 * LineLayouts::kStride);
        qreal before = -1;
        for (qsizetype at = 0; at < text.size(); at += (at % 997 == 0 ? 1 : 13)) {
            if (text.at(at).category() == QChar::Mark_NonSpacing)
                continue;
            const qreal x = lines->xOf(line, at);
            QVERIFY2(x > before, qPrintable(QString::number(at)));
            QCOMPARE(lines->positionAtX(line, x + 0.5), at);
            if (at > 0 && text.at(at - 1) == u'\t')
                QCOMPARE(std::fmod(x, kTabStop), 0.0);
            before = x;
        }
        QCOMPARE(lines->positionAtX(line, -50), 0);
        QCOMPARE(lines->positionAtX(line, 1e9), text.size());
    }

    // The part of a long line laid out around the view puts its characters
    // where they are measured, tabs included, and no more of it than a
    // line's worth is laid out.
    void longLinePartInViewLiesWhereMeasured_data()
    {
        // The view shows the line from a little before this position.
        QTest::addColumn<qsizetype>("shownFrom");
        QTest::newRow("start") << qsizetype(0);
        QTest::newRow("over a stretch's end") << LineLayouts::kStride;
        QTest::newRow("far in") << 3 * LineLayouts::kStride + 500;
    }
    void longLinePartInViewLiesWhereMeasured()
    {
        QFETCH(qsizetype, shownFrom);
        show(longLine(), 0);
        const LineLayouts::Line line = lines->lineAt(0);
        const qreal left = std::max<qreal>(0, lines->xOf(line, shownFrom) - 100);
        const LineLayouts::Laid laid = lines->layOut(line, {left, 400});
        QVERIFY(laid.from <= lines->positionAtX(line, left));
        QVERIFY(laid.from + laid.layout->text().size() >= lines->positionAtX(line, left + 400));
        QVERIFY(laid.layout->text().size() < LineLayouts::kMostDrawn);
        QCOMPARE(laid.x, lines->xOf(line, laid.from));
        for (qsizetype at = lines->positionAtX(line, left); at <= lines->positionAtX(line, left + 400); ++at)
            QVERIFY2(std::abs(lines->xIn(line, laid, at) - lines->xOf(line, at)) < 1.5, qPrintable(QString::number(at)));
    }

    // An edit in a long line is measured anew from where it was made: the
    // x after it is as a fresh layout of the new text finds it.
    void editInALongLineIsMeasuredAnew()
    {
        show(longLine(false), 0);
        LineLayouts::Line line = lines->lineAt(0);
        const qreal oldEnd = lines->xOf(line, line.end());
        const qsizetype at = LineLayouts::kStride + 10;
        QVERIFY(document->replace(at, 0, QStringLiteral("\u6f22\u5b57\u6f22\u5b57"), MemoDocument::Origin::User));
        lines->textChanged(at);
        line = lines->lineAt(0);
        const qreal newEnd = lines->xOf(line, line.end());
        QVERIFY(newEnd > oldEnd);
        LineLayouts fresh(*document, *wraps);
        fresh.setLook(font, kTabStop, false);
        QCOMPARE(newEnd, fresh.xOf(fresh.lineAt(0), line.end()));
        QCOMPARE(lines->xOf(line, at + 2), fresh.xOf(fresh.lineAt(0), at + 2));
    }
};

QTEST_MAIN(TestLineLayouts)
#include "tst_linelayouts.moc"
