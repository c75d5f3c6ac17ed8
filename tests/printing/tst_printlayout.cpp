/*
 * Drives PrintLayout against a canvas whose character widths and heights are fixed, so every
 * expected draw position can be worked out by hand. Each data row feeds lines through printLine,
 * calls finish, and compares the canvas trace of text, x and y per page. A second test prints one
 * long random line on a page too tall to end. It checks that each drawn piece is the longest head
 * that fits, and that the pieces rejoin to the input.
 */
#include "printing/PrintLayout.h"

#include <QRandomGenerator>
#include <QTest>

using printing::PageMetrics;
using printing::PrintLayout;
using printing::TextExtent;

namespace {

// A canvas with fixed character widths: 'W' 150 (wider than the test
// pages), 'i' 1, other ASCII 10, any other character 20 (a surrogate pair
// is one character; half of one is 10). Runs are 12 high, 16 when they hold
// '大'. It records every draw, page by page.
class FakeCanvas : public printing::TextCanvas {
public:
    static int widthOf(QStringView run)
    {
        int width = 0;
        for (qsizetype i = 0; i < run.size(); ++i) {
            const QChar c = run[i];
            // A high surrogate counts as a pair only when a low surrogate follows inside this same
            // run, so a pair split across two runs is measured as two halves of 10 each.
            if (c.isHighSurrogate() && i + 1 < run.size() && run[i + 1].isLowSurrogate()) {
                width += 20;
                ++i;
            } else if (c.isSurrogate()) {
                width += 10;
            } else if (c == u'W') {
                width += 150;
            } else if (c == u'i') {
                width += 1;
            } else {
                width += c.unicode() < 128 ? 10 : 20;
            }
        }
        return width;
    }

    // Height depends on the run as a whole: one 大 anywhere in it makes the run 16 high, which the
    // rows on taller runs rely on.
    TextExtent measure(QStringView run) override
    {
        return {widthOf(run), run.contains(u'大') ? 16 : 12};
    }
    void draw(int x, int y, QStringView run) override
    {
        // Draws go to the last page in the list; newPage only appends an empty one.
        pages.back().append(Draw{x, y, run.toString()});
    }
    void newPage() override { pages.append(QList<Draw>()); }

    struct Draw {
        int x, y;
        QString text;
    };
    // Starting with one page means a layout that draws nothing still traces as a single (blank)
    // page, and the first draw has a page to land on.
    QList<QList<Draw>> pages = QList<QList<Draw>>(1);

    // "text@x,y" per draw, pages apart by " | ", a page with nothing "(blank)".
    QString trace() const
    {
        QStringList out;
        for (const auto &page : pages) {
            QStringList draws;
            for (const Draw &d : page)
                draws.append(QStringLiteral("%1@%2,%3").arg(d.text).arg(d.x).arg(d.y));
            out.append(draws.isEmpty() ? QStringLiteral("(blank)") : draws.join(u' '));
        }
        return out.join(QStringLiteral(" | "));
    }
};

// Character height 12, average width 10: a tab stop every 80.
PageMetrics page(int width, int height)
{
    return {width, height, 12, 10};
}

}   // namespace

class TestPrintLayout : public QObject {
    Q_OBJECT
private slots:
    void layout_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("trace");

        // Text lines advance by 12 + 2; a page ends once y > H - 28.
        QTest::newRow("no line: one blank page") << QStringList{} << 100 << 100 << "(blank)";
        QTest::newRow("an empty line: one blank page") << QStringList{""} << 100 << 100 << "(blank)";
        QTest::newRow("text lines advance by text height + 2")
            << QStringList{"ab", "cd"} << 100 << 100 << "ab@0,0 cd@0,14";
        QTest::newRow("an empty line advances by the character height")
            << QStringList{"ab", "", "cd"} << 100 << 100 << "ab@0,0 cd@0,26";
        QTest::newRow("a taller run makes the line taller")
            << QStringList{"大a", "b"} << 100 << 100 << QString::fromUtf16(u"大a@0,0 b@0,18");
        QTest::newRow("a taller run later on the line")
            << QStringList{"a\t大", "b"} << 300 << 100 << QString::fromUtf16(u"a@0,0 大@80,0 b@0,18");

        QTest::newRow("a long line is cut at the last character that fits")
            << QStringList{"abcdefghijklmnopqrstuvwxy"} << 100 << 100
            << "abcdefghij@0,0 klmnopqrst@0,14 uvwxy@0,28";
        QTest::newRow("a run as wide as the page fits")
            << QStringList{"abcdefghij", "k"} << 100 << 100 << "abcdefghij@0,0 k@0,14";
        // Nine a's take 90; the emoji pair would reach 110, so it moves whole to the next line
        // together with the b (20 + 10 = 30).
        QTest::newRow("a surrogate pair is never split")
            << QStringList{QString::fromUtf16(u"aaaaaaaaa\U0001F600b")} << 100 << 100
            << QString::fromUtf16(u"aaaaaaaaa@0,0 \U0001F600b@0,14");
        QTest::newRow("a character wider than the page goes alone on its line")
            << QStringList{"aWb"} << 100 << 100 << "a@0,0 W@0,14 b@0,28";
        QTest::newRow("a line of one too-wide character")
            << QStringList{"W", "a"} << 100 << 100 << "W@0,0 a@0,14";

        QTest::newRow("tab at x = 0 goes to T") << QStringList{"\tab"} << 100 << 100 << "ab@80,0";
        // Seven a's and nine i's end at 70 + 9 = 79 and the tab goes to 160, while the next row,
        // ending at 78, lands on 80: a stop within one unit of x is passed over.
        QTest::newRow("tab at x = T - 1 goes to 2T")
            << QStringList{"aaaaaaaiiiiiiiii\tb"} << 300 << 100 << "aaaaaaaiiiiiiiii@0,0 b@160,0";
        QTest::newRow("tab at x = T - 2 goes to T")
            << QStringList{"aaaaaaaiiiiiiii\tb"} << 300 << 100 << "aaaaaaaiiiiiiii@0,0 b@80,0";
        QTest::newRow("two tabs") << QStringList{"\t\tb"} << 300 << 100 << "b@160,0";
        // After 90 the tab would reach 160: on a 100 page it starts a new line, and on a 160 page
        // it reaches the edge, where b (10) no longer fits; both give the same trace.
        QTest::newRow("a tab past the right edge starts a new line")
            << QStringList{"aaaaaaaaa\tb"} << 100 << 100 << "aaaaaaaaa@0,0 b@0,14";
        QTest::newRow("a tab onto the right edge: the run wraps")
            << QStringList{"aaaaaaaaa\tb"} << 160 << 100 << "aaaaaaaaa@0,0 b@0,14";

        // A form feed opens its page at once, even when nothing follows it, while ordinary lines
        // leave no empty page behind them.
        QTest::newRow("form feed: the rest of the line tops the next page")
            << QStringList{"ab\fcd", "ef"} << 100 << 100 << "ab@0,0 | cd@0,0 ef@0,14";
        QTest::newRow("a form feed at the end still gives its page")
            << QStringList{"ab\f"} << 100 << 100 << "ab@0,0 | (blank)";
        QTest::newRow("CR puts the run out and stays on the line")
            << QStringList{"ab\rcd"} << 100 << 100 << "ab@0,0 cd@20,0";
        QTest::newRow("LF starts a new line") << QStringList{"ab\ncd"} << 100 << 100 << "ab@0,0 cd@0,14";

        // At H 60 a text line may still start at y 28 but not at 42: after c y is 42, so d opens
        // page two, and without d no page is opened.
        QTest::newRow("a full page goes on to the next")
            << QStringList{"a", "b", "c", "d"} << 100 << 60 << "a@0,0 b@0,14 c@0,28 | d@0,0";
        QTest::newRow("no trailing blank page after the last line")
            << QStringList{"a", "b", "c"} << 100 << 60 << "a@0,0 b@0,14 c@0,28";
        // Empty lines add 12 each: at H 30 they take y to 12, 24 and 36, and only 36 passes 30, so
        // the page before x holds nothing.
        QTest::newRow("empty lines fill a page up to H")
            << QStringList{"", "", "", "x"} << 100 << 30 << "(blank) | x@0,0";
        // At H 50, a leaves y at 14 and three empty lines bring it to 50, which does not pass H,
        // yet b at 50 is below 22 = H - 28 and goes to the next page.
        QTest::newRow("text that would reach below the page tops the next")
            << QStringList{"a", "", "", "", "b"} << 100 << 50 << "a@0,0 | b@0,0";
        // After c y is 42; the second empty line takes it past 60 and opens a page, the three
        // after it bring y to 36, past 32, so d opens a third page.
        QTest::newRow("a blank page between texts is printed")
            << QStringList{"a", "b", "c", "", "", "", "", "", "d"} << 100 << 60
            << "a@0,0 b@0,14 c@0,28 | (blank) | d@0,0";
    }
    void layout()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, trace);
        FakeCanvas canvas;
        PrintLayout layout(canvas, page(width, height));
        for (const QString &line : lines)
            layout.printLine(line);
        // Called once, after every line has been printed and before the trace is read.
        layout.finish();
        QCOMPARE(canvas.trace(), trace);
    }

    // Long lines of mixed widths: every printed line is the longest head
    // that fits, and nothing is lost or repeated.
    void longLinesBreakWhereTheyMustNot_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("pool");
        // The pools mix widths so that fits are exact or off by one: a (10), i (1), 日 and the
        // emoji pair (20), and in the last row W, wider than a 100 page.
        QTest::newRow("narrow page, mixed") << 100 << QString::fromUtf16(u"aai日\U0001F600");
        QTest::newRow("wide page, mostly narrow") << 5000 << QString::fromUtf16(u"iiiiiiiiia日\U0001F600");
        QTest::newRow("with characters wider than the page") << 100 << QString::fromUtf16(u"aaaaaai日W");
    }
    void longLinesBreakWhereTheyMustNot()
    {
        QFETCH(int, width);
        QFETCH(QString, pool);
        QList<QStringView> characters;
        // Splits the pool into whole characters, keeping each surrogate pair as one two-unit view
        // so the random line never holds half a pair.
        for (qsizetype i = 0; i < pool.size(); i += (pool[i].isHighSurrogate() ? 2 : 1))
            characters.append(QStringView(pool).mid(i, pool[i].isHighSurrogate() ? 2 : 1));
        // A fixed seed gives the same line on every run; it ends with the first character that
        // brings it to 20000 code units or more.
        QRandomGenerator random(7);
        QString line;
        while (line.size() < 20000)
            line += characters[random.bounded(int(characters.size()))];

        FakeCanvas canvas;
        // A page a billion high never fills, so all draws must land on the single first page.
        PrintLayout layout(canvas, page(width, 1'000'000'000));
        layout.printLine(line);
        layout.finish();

        QCOMPARE(canvas.pages.size(), 1);
        const QList<FakeCanvas::Draw> &draws = canvas.pages.front();
        QString joined;
        for (qsizetype k = 0; k < draws.size(); ++k) {
            const FakeCanvas::Draw &d = draws[k];
            QCOMPARE(d.x, 0);
            // No pool holds 大, so every line is 12 high and the k-th line sits at 14k.
            QCOMPARE(d.y, int(k) * 14);
            joined += d.text;
            const int w = FakeCanvas::widthOf(d.text);
            const bool tooWideAlone = d.text == u"W";
            // Every piece fits the width, except a W drawn alone because it cannot fit on any
            // line.
            QVERIFY2(w <= width || tooWideAlone, qPrintable(d.text.left(40)));
            if (k + 1 < draws.size()) {
                const QString &next = draws[k + 1].text;
                const QStringView firstOfNext = QStringView(next).first(next[0].isHighSurrogate() ? 2 : 1);
                // Adding the next piece's first whole character would overflow, so no line was
                // broken earlier than it had to be.
                QVERIFY2(w + FakeCanvas::widthOf(firstOfNext) > width || tooWideAlone, qPrintable(d.text.left(40)));
            }
        }
        // Joining the pieces must give the line back exactly: nothing dropped at a break, nothing
        // drawn twice.
        QCOMPARE(joined, line);
    }
};

QTEST_GUILESS_MAIN(TestPrintLayout)
#include "tst_printlayout.moc"
