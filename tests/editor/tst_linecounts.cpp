/*
 * Checks the LineCounts tree of per-paragraph display-line counts against the plain Model list by
 * putting both through the same sets, splices and markings of estimates, then comparing them in
 * whole or at random probes. Random runs are seeded, so a failure reports the seed and step that
 * reproduce it. Copies of both, taken mid-run, are checked at the end to still agree. Fixed cases
 * pin down which paragraphs a MemoDocument edit leaves as single-line estimates, seen through the
 * Follower layout, and what splices with given counts produce. Other cases check that copies keep
 * their counts while the original changes, even when read on another thread, and that the tree's
 * depth stays within linecountsmodel::mostLevels.
 */
#include "../support/LineCountsModel.h"
#include "editor/LineCounts.h"
#include "editor/MemoDocument.h"

#include <QRandomGenerator>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

// The display-line counts against a plain list of per-paragraph counts
// doing the same splices.
namespace {

using linecountsmodel::Model;

void compareWhole(const LineCounts &tree, const Model &model)
{
    // wholeDifference returns an empty string when tree and model agree everywhere, so any text it
    // returns shows up in the failure as the difference.
    QCOMPARE(linecountsmodel::wholeDifference(tree, model), QString());
}

void compareSome(const LineCounts &tree, const Model &model, QRandomGenerator &random)
{
    // Four probes per call keep each random step cheap, while compareWhole checks everything less
    // often.
    for (int i = 0; i < 4; ++i) {
        // bounded(size + 1) gives 0 to size, so one paragraph past the end is probed as well.
        const qsizetype paragraph = random.bounded(int(model.size()) + 1);
        qint64 lines = 0;
        for (const auto &count : model.counts)
            lines += count.lines;
        // The line is drawn from [0, total + 3), so with 10 lines in all it is 0 to 12, reaching
        // past the last line to probe lookups beyond the end.
        const qint64 line = qint64(random.bounded(double(lines + 3)));
        QCOMPARE(linecountsmodel::differenceAt(tree, model, paragraph, line), QString());
    }
}

// Follows a memo document's edits the way a layout does, its paragraphs
// touched by each edit becoming estimates.
class Follower : public MemoDocument::Layout {
public:
    // The follower adds itself in the constructor and removes itself in the destructor, so it gets
    // notices only while it lives; the document is held by reference and must outlive it.
    explicit Follower(MemoDocument &document) : m_document(document) { document.addLayout(*this); }
    ~Follower() { m_document.removeLayout(*this); }
    void textEdited(const MemoDocument::Edit &edit) override
    {
        // No counts are given, so the paragraphs put in become estimates, which
        // editsTouchParagraphs checks as "1~".
        counts.splice(edit.firstParagraph, edit.paragraphsRemoved, edit.paragraphsInserted);
    }
    // Replacing the whole text drops every count and starts again at the new paragraph count.
    void textReplaced() override { counts.reset(m_document.text().paragraphCount()); }

    LineCounts counts;

private:
    MemoDocument &m_document;
};

}   // namespace

class TestLineCounts : public QObject {
    Q_OBJECT
private slots:
    // Random counts, splices and copies, seeded: a failure names its seed
    // and step.
    void followsThePlainList_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("initialParagraphs");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("longSplicesPerMille");
        QTest::addColumn<int>("mostParagraphs");   // beyond it, splices only remove
        QTest::addColumn<int>("wholeCheckEvery");
        // Columns: seed, paragraphs at start, steps, long splices per thousand splices, the size
        // beyond which splices only remove, and how many steps apart the whole is compared.
        QTest::newRow("few paragraphs, short splices") << 1u << 3 << 3000 << 0 << 3000 << 25;
        QTest::newRow("from none, some long splices") << 2u << 0 << 1500 << 15 << 20'000 << 50;
        QTest::newRow("many paragraphs, short splices") << 3u << 60'000 << 1500 << 0 << 80'000 << 300;
        QTest::newRow("many paragraphs, long splices") << 4u << 30'000 << 300 << 300 << 80'000 << 20;
    }
    void followsThePlainList()
    {
        QFETCH(quint32, seed);
        QFETCH(int, initialParagraphs);
        QFETCH(int, steps);
        QFETCH(int, longSplicesPerMille);
        QFETCH(int, mostParagraphs);
        QFETCH(int, wholeCheckEvery);
        QRandomGenerator random(seed);
        Model model(initialParagraphs);
        LineCounts tree(initialParagraphs);
        // Each pair holds a copy of the tree and the model as it stood at the same step;
        // applyRandomStep fills the list.
        std::vector<std::pair<LineCounts, Model>> copies;
        for (int step = 0; step < steps; ++step) {
            applyRandomStep(tree, model, random, longSplicesPerMille, mostParagraphs, copies);
            compareSome(tree, model, random);
            // Step 0 and the last step are always among the whole comparisons.
            if (step % wholeCheckEvery == 0 || step == steps - 1)
                compareWhole(tree, model);
            // A QCOMPARE inside a helper returns only from that helper, so the failure is caught
            // here, and the loop stops with the seed and step that reproduce it.
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("seed %1, step %2").arg(seed).arg(step)));
        }
        // Each copy still reads what the tree held when it was taken.
        for (const auto &[copy, then] : copies) {
            compareWhole(copy, then);
            // Stops at the first copy that differs, so its message is not buried under later ones.
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Which paragraphs an edit of the text leaves as single-line estimates,
    // as the document tells its layouts. The counts are written "3 1~ 4":
    // one number a paragraph, "~" for an estimate.
    void editsTouchParagraphs_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("after");
        // "ab\r\ncd\r\nef": paragraphs at 0, 4 and 8, with 3, 2 and 4 lines.
        QTest::newRow("typing in a paragraph") << 5 << 0 << "x"
                                               << "3 1~ 4";
        QTest::newRow("typing at a paragraph's start") << 4 << 0 << "x"
                                                       << "3 1~ 4";
        QTest::newRow("typing at a paragraph's end") << 6 << 0 << "x"
                                                     << "3 1~ 4";
        QTest::newRow("typing between CR and LF") << 3 << 0 << "x"
                                                  << "1~ 2 4";
        QTest::newRow("a new line") << 5 << 0 << "\r\n"
                                    << "3 1~ 1~ 4";
        QTest::newRow("a break removed") << 2 << 2 << ""
                                         << "1~ 4";
        // Removing "b\r\ncd\r\ne" (positions 1 to 8) leaves "af": one paragraph, now an estimate.
        QTest::newRow("across two breaks") << 1 << 8 << ""
                                           << "1~";
        QTest::newRow("across a break, lines put in") << 1 << 4 << "1\r\n2\r\n"
                                                      << "1~ 1~ 1~ 4";
        QTest::newRow("typing in the last paragraph") << 9 << 0 << "x"
                                                      << "3 2 1~";
        // Position 10 is the end of the text, so the last paragraph is touched and "z" starts a
        // new one.
        QTest::newRow("lines after the end") << 10 << 0 << "\r\nz"
                                             << "3 2 1~ 1~";
        QTest::newRow("last break removed") << 6 << 4 << ""
                                            << "3 1~";
        QTest::newRow("everything removed") << 0 << 10 << ""
                                            << "1~";
        // An empty replacement of nothing is not reported as touching a paragraph, so all three
        // counts stay exact.
        QTest::newRow("nothing for nothing") << 5 << 0 << ""
                                             << "3 2 4";
    }
    void editsTouchParagraphs()
    {
        QFETCH(int, position);
        QFETCH(int, length);
        QFETCH(QString, inserted);
        QFETCH(QString, after);
        MemoDocument document;
        Follower follower(document);
        document.setText(TextStore(QStringLiteral("ab\r\ncd\r\nef")));
        const quint32 before[] = {3, 2, 4};
        // All three counts are set exact, so any "~" in the result comes from the edit.
        follower.counts.set(0, before, true);
        document.replace(position, length, inserted, MemoDocument::Origin::Program);
        // The follower's size must match the document's paragraph count after the edit, whatever
        // the edit did to the breaks.
        QCOMPARE(follower.counts.size(), document.text().paragraphCount());
        QCOMPARE(written(follower.counts), after);
        QCOMPARE(follower.counts.structureFault(), QString());
    }

    // Counts given with a splice, and a splice that keeps the number of
    // paragraphs, from one paragraph to many leaves.
    void splicesTakeCountsGiven_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QList<int>>("given");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QString>("after");
        // Starting from "3 2 4".
        QTest::newRow("two for one") << 1 << 1 << QList<int>{2, 5} << true << "3 2 5 4";
        QTest::newRow("the last, as estimates") << 2 << 1 << QList<int>{6} << false << "3 2 6~";
        // A given count of 0 is stored as 1.
        QTest::newRow("one for one, 0 taken as 1") << 0 << 1 << QList<int>{0} << true << "1 2 4";
        QTest::newRow("before the first") << 0 << 0 << QList<int>{7} << true << "7 3 2 4";
        QTest::newRow("after the last") << 3 << 0 << QList<int>{7, 8} << true << "3 2 4 7 8";
        QTest::newRow("all for none") << 0 << 3 << QList<int>{} << true << "";
    }
    void splicesTakeCountsGiven()
    {
        QFETCH(int, first);
        QFETCH(int, removed);
        QFETCH(QList<int>, given);
        QFETCH(bool, exact);
        QFETCH(QString, after);
        LineCounts counts(3);
        const quint32 before[] = {3, 2, 4};
        counts.set(0, before, true);
        const std::vector<quint32> lines(given.begin(), given.end());
        // The number inserted is the length of the given list, so every new paragraph gets a
        // count.
        counts.splice(first, removed, qsizetype(lines.size()), lines, exact);
        QCOMPARE(written(counts), after);
        QCOMPARE(counts.structureFault(), QString());
    }

    // Marking every count an estimate keeps the counts, and leaves copies
    // taken before alone; counts set afterwards are exact again, across
    // leaves and levels.
    void markingAllInexactKeepsCountsAndCopies()
    {
        Model model(200'000);
        LineCounts tree(200'000);
        // 200,000 paragraphs give at least three levels, so the marking and the later sets cross
        // inner nodes and not only leaves.
        QVERIFY(tree.depth() >= 3);
        std::vector<quint32> counts;
        for (qsizetype p = 0; p < tree.size(); ++p)
            counts.push_back(quint32(p % 5 + 1));
        tree.set(0, counts, true);
        model.set(0, counts, true);
        compareWhole(tree, model);
        // firstInexact returns -1 here because no paragraph from 0 onward is an estimate yet.
        QCOMPARE(tree.firstInexact(0), -1);

        // Copies taken before the marking; the last comparison checks that nothing after it
        // reached them.
        const LineCounts before = tree;
        const Model modelBefore = model;
        tree.markAllInexact();
        model.markAllInexact();
        compareWhole(tree, model);

        // A run of paragraphs over many leaves set exact again, then
        // splices in paragraphs untouched since the marking.
        const qsizetype first = tree.size() / 3;
        const std::span<const quint32> run = std::span<const quint32>(counts).subspan(size_t(first), 7000);
        tree.set(first, run, true);
        model.set(first, run, true);
        compareWhole(tree, model);
        // The first estimate at or after the exact run is the paragraph just past its 7,000
        // counts.
        QCOMPARE(tree.firstInexact(first), first + 7000);
        // Splices near the front, in the middle of the exact run and near the end, each replacing
        // one paragraph with two exact counts.
        for (const qsizetype at : {qsizetype(10), first + 3500, tree.size() - 3}) {
            const quint32 two[] = {4, 1};
            tree.splice(at, 1, 2, two, true);
            model.splice(at, 1, 2, two, true);
            compareWhole(tree, model);
        }
        compareWhole(before, modelBefore);
    }

    // A copy read on another thread while the original takes counts and
    // splices in the same leaves: a node changed in place while shared would
    // show there as a different count, and in the last comparison here.
    void copyReadOnAnotherThread()
    {
        Model model(100'000);
        LineCounts tree(100'000);
        // Every paragraph gets 2 lines, so the reader can check the copy against simple formulas
        // without touching the model.
        const std::vector<quint32> twos(size_t(tree.size()), 2);
        tree.set(0, twos, true);
        model.set(0, twos, true);

        const LineCounts copy = tree;
        const Model then = model;
        std::atomic<bool> done = false;
        std::atomic<int> faults = 0;
        std::atomic<int> reads = 0;
        std::thread reader([&] {
            QRandomGenerator random(6);
            // The reader runs until the writer is done and at least three reads have happened, so
            // it checks even if the writer finishes first.
            while (!done.load() || reads.load() < 3) {
                const qsizetype paragraph = random.bounded(int(then.size()));
                const bool same = copy.lineCount() == 2 * copy.size() && copy.inexactCount() == 0
                                  && copy.linesBefore(paragraph) == 2 * paragraph && copy.lines(paragraph) == 2
                                  && copy.exact(paragraph) && copy.placeOfLine(2 * paragraph + 1).paragraph == paragraph;
                faults += same ? 0 : 1;
                ++reads;
            }
        });
        QRandomGenerator random(8);
        for (int step = 0; step < 3000; ++step) {
            const qsizetype at = random.bounded(int(tree.size()));
            if (step % 3 == 0)
                tree.splice(at, std::min<qsizetype>(2, tree.size() - at), random.bounded(4));
            else
                tree.set(at, 7, true);
            // Steps 0, 500, 1000 and so on mark every count an estimate; the reader still expects
            // every count in the copy to be exact.
            if (step % 500 == 0)
                tree.markAllInexact();
        }
        done = true;
        reader.join();
        QVERIFY(reads.load() >= 3);
        QCOMPARE(faults.load(), 0);
        compareWhole(copy, then);
    }

    // However splices come, the tree keeps its shape: leaves and nodes
    // within their limits, and no more levels than that allows.
    void staysBalanced_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("paragraphs put in at one spot, then removed there") << "one spot";
        QTest::newRow("paragraphs removed from the front") << "front";
        QTest::newRow("paragraphs removed from the back") << "back";
    }
    void staysBalanced()
    {
        QFETCH(QString, how);
        LineCounts tree(3);
        qsizetype spot = 1;
        if (how == "one spot") {
            // 200,000 insertions at the same index split the same part of the tree again and
            // again.
            constexpr qsizetype kSplits = 200'000;
            for (qsizetype i = 0; i < kSplits; ++i) {
                const quint32 lines = quint32(i % 4 + 1);
                tree.splice(spot, 0, 1, {&lines, 1}, true);
                if (i % 20'000 == 0)
                    QVERIFY(checkShape(tree));
            }
            QCOMPARE(tree.size(), kSplits + 3);
            QVERIFY(checkShape(tree));
            // Each split put its new count before those of the earlier ones.
            QCOMPARE(tree.lines(spot), quint32((kSplits - 1) % 4 + 1));
            QCOMPARE(tree.lines(spot + 1), quint32((kSplits - 2) % 4 + 1));
            // The paragraph first at index 1 has been pushed past all the insertions to spot +
            // kSplits.
            QCOMPARE(tree.lines(spot + kSplits), 1u);
        } else {
            // The other cases start from a tree of at least three levels and shrink it.
            tree.reset(150'000);
            QVERIFY(tree.depth() >= 3);
        }
        // The shape is checked at every tenth of the starting size: for 150,000 paragraphs,
        // whenever the size is a multiple of 15,000.
        const qsizetype checkEvery = tree.size() / 10;
        while (tree.size() > 1) {
            const qsizetype last = tree.size() - 1;
            // "back" removes the last paragraph; the others always remove at index 1, which exists
            // as long as more than one paragraph remains.
            tree.splice(how == "back" ? last : std::min(spot, last), 1, 0);
            if (tree.size() % checkEvery == 0)
                QVERIFY(checkShape(tree));
        }
        // Down to one paragraph, the tree must be back to a single level, with that paragraph
        // counting one line.
        QCOMPARE(tree.depth(), 1);
        QCOMPARE(tree.size(), 1);
        QCOMPARE(tree.lineCount(), 1);
    }

private:
    static QString written(const LineCounts &counts)
    {
        QStringList written;
        for (qsizetype p = 0; p < counts.size(); ++p)
            written << QString::number(counts.lines(p)) + (counts.exact(p) ? "" : "~");
        return written.join(u' ');
    }

    static bool checkShape(const LineCounts &tree)
    {
        const QString fault = tree.structureFault();
        // The shape is good only if structureFault finds nothing and the depth is within
        // mostLevels for the size; the warning shows which check failed.
        if (!fault.isEmpty() || tree.depth() > linecountsmodel::mostLevels(tree.size())) {
            qWarning() << "shape:" << fault << "levels" << tree.depth() << "for" << tree.size() << "paragraphs";
            return false;
        }
        return true;
    }

    static void applyRandomStep(LineCounts &tree, Model &model, QRandomGenerator &random, int longSplicesPerMille,
                                qsizetype mostParagraphs, std::vector<std::pair<LineCounts, Model>> &copies)
    {
        // what picks the step: under 20 one count, under 30 a run of counts, under 32 mark all,
        // under 34 copy, else splice; with no paragraphs, draws under 32 mark all.
        const int what = random.bounded(100);
        const qsizetype paragraphs = model.size();
        if (what < 20 && paragraphs > 0) {
            const qsizetype paragraph = random.bounded(int(paragraphs));
            const quint32 lines = random.bounded(1, 6);
            // Two in three single counts are exact.
            const bool exact = random.bounded(3) != 0;
            tree.set(paragraph, lines, exact);
            model.set(paragraph, {&lines, 1}, exact);
            return;
        }
        if (what < 30 && paragraphs > 0) {
            const qsizetype first = random.bounded(int(paragraphs));
            // The run is 1 to paragraphs - first long, so it never passes the last paragraph.
            std::vector<quint32> lines(size_t(random.bounded(int(paragraphs - first)) + 1));
            const bool exact = random.bounded(4) != 0;
            for (quint32 &count : lines)
                count = random.bounded(9);   // 0 is taken as 1
            tree.set(first, lines, exact);
            model.set(first, lines, exact);
            return;
        }
        if (what < 32) {
            tree.markAllInexact();
            model.markAllInexact();
            return;
        }
        if (what < 34) {
            copies.emplace_back(tree, model);
            return;
        }

        // A splice: most touch a paragraph or two, as edits do.
        const qsizetype first = random.bounded(int(paragraphs) + 1);
        const bool longSplice = random.bounded(1000) < longSplicesPerMille;
        // Usually up to 3 removed, never past the end, and 0 to 3 inserted, as edits of a
        // paragraph or two do.
        qsizetype removed = random.bounded(int(std::min<qsizetype>(paragraphs - first, 3)) + 1);
        qsizetype inserted = random.bounded(4);
        // Each half of a long splice has its own coin: one removes anything up to the end, the
        // other inserts 500 to 4,999.
        if (longSplice && random.bounded(2) == 0)
            removed = random.bounded(int(paragraphs - first) + 1);
        if (longSplice && random.bounded(2) == 0)
            inserted = random.bounded(500, 5000);
        // Past mostParagraphs nothing is inserted, so the removals bring the size back down.
        if (paragraphs > mostParagraphs)
            inserted = 0;
        std::vector<quint32> given;
        // Draws 34 to 69 give each inserted paragraph a count of 1 to 4; higher draws splice with
        // no counts given.
        if (what < 70) {
            given.resize(size_t(inserted));
            for (quint32 &lines : given)
                lines = random.bounded(1, 5);
        }
        const bool exact = random.bounded(2) == 0;
        tree.splice(first, removed, inserted, given, exact);
        model.splice(first, removed, inserted, given, exact);
    }
};

QTEST_GUILESS_MAIN(TestLineCounts)
#include "tst_linecounts.moc"
