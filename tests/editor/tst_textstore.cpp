/*
 * Tests TextStore against textstoremodel's Model, a plain QString that applies the same replace
 * calls. Seeded random edits are compared at a few places after every step and over the whole text
 * now and then. Copies taken along the way must keep reading their old text, including while
 * another thread reads them during edits to the original. Other slots check that the tree keeps
 * its shape limits under one-sided typing and deleting, and that CR LF counts as one character
 * even when a leaf boundary falls between the CR and the LF. The last slot checks that loaded and
 * pasted strings are shared rather than copied. applyRandomStep picks one edit or copy and applies
 * it to both sides.
 */
#include "../support/TextStoreModel.h"
#include "editor/TextBreaks.h"
#include "editor/TextStore.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

// The text store against a plain string doing the same edits.
namespace {

using textstoremodel::Model;

// The pieces include a lone CR, a lone LF, CR LF and a surrogate pair, so joining them at random
// also forms new CR LF pairs across pieces (a "\r" followed by a "\n").
const QString kPieces[] = {QStringLiteral("a"), QStringLiteral("日本"), QStringLiteral("\r\n"),
                           QStringLiteral("\r"), QStringLiteral("\n"), QString::fromUtf16(u"\U0001F600"),
                           QStringLiteral("語\r\nx"), QStringLiteral("memo "), QStringLiteral("\r\n\r\n")};

// Whole pieces are appended until the size reaches units, so the result can pass units by up to
// four units (the 5-unit "memo " added at units - 1); the extra 8 reserved covers that. With 0 the
// result is empty.
QString randomText(QRandomGenerator &random, qsizetype units)
{
    QString text;
    text.reserve(units + 8);
    while (text.size() < units)
        text += kPieces[random.bounded(int(std::size(kPieces)))];
    return text;
}

// CR LF lines of Japanese and ASCII of varied length, with now and then a
// line longer than a leaf.
QString generatedText(qsizetype units, quint32 seed)
{
    static const QString words[] = {QStringLiteral("メモ"), QStringLiteral("今日は"), QStringLiteral("会議"),
                                    QStringLiteral("note"), QStringLiteral(" "), QStringLiteral("、"),
                                    QString::fromUtf16(u"\U0001F600")};
    QRandomGenerator random(seed);
    QString text;
    // The extra reserve leaves room for a final long line going past units, plus its CR LF.
    text.reserve(units + 6000);
    while (text.size() < units) {
        // About one line in 40 gets 5000 more units; the others get fewer than 200. Because whole
        // words are appended, a line can pass lineEnd by one word.
        const qsizetype lineEnd = text.size() + (random.bounded(40) == 0 ? 5000 : random.bounded(200));
        while (text.size() < lineEnd)
            text += words[random.bounded(int(std::size(words)))];
        text += QStringLiteral("\r\n");
    }
    return text;
}

// Every query against the plain way, or a few at random places.
void compareWhole(const TextStore &store, const Model &model)
{
    // wholeDifference gives an empty string when the store and the model agree, and a description
    // otherwise, which QCOMPARE then prints.
    QCOMPARE(textstoremodel::wholeDifference(store, model), QString());
}

void compareSome(const TextStore &store, const Model &model, QRandomGenerator &random)
{
    for (int i = 0; i < 4; ++i) {
        const qsizetype position = random.bounded(int(model.text.size()) + 1);
        // position runs from 0 to size inclusive, and length is clamped so the range never passes
        // the end.
        const qsizetype length = std::min<qsizetype>(random.bounded(3000), model.text.size() - position);
        QCOMPARE(textstoremodel::differenceAt(store, model, position, length, random.bounded(6)), QString());
    }
}

}   // namespace

class TestTextStore : public QObject {
    Q_OBJECT
private slots:
    // Random edits and copies, seeded: a failure names its seed and step.
    void followsThePlainString_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("initialUnits");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("longEditsPerMille");
        QTest::addColumn<int>("mostUnits");   // beyond it, edits only remove
        QTest::addColumn<int>("wholeCheckEvery");
        QTest::newRow("short text, short edits") << 1u << 30 << 3000 << 0 << 3000 << 25;
        QTest::newRow("from empty, some long edits") << 2u << 0 << 1500 << 15 << 20'000 << 50;
        QTest::newRow("long text, short edits") << 3u << 120'000 << 1500 << 0 << 150'000 << 300;
        QTest::newRow("long text, long edits") << 4u << 60'000 << 300 << 300 << 150'000 << 20;
    }
    void followsThePlainString()
    {
        QFETCH(quint32, seed);
        QFETCH(int, initialUnits);
        QFETCH(int, steps);
        QFETCH(int, longEditsPerMille);
        QFETCH(int, mostUnits);
        QFETCH(int, wholeCheckEvery);
        // The same seed also generates the starting text, so the seed alone reproduces a row.
        QRandomGenerator random(seed);
        Model model(generatedText(initialUnits, seed));
        TextStore store(model.text);
        // Each copy of the store is stored with the model as it was at that moment, and both are
        // compared once all steps are done.
        std::vector<std::pair<TextStore, Model>> copies;
        for (int step = 0; step < steps; ++step) {
            applyRandomStep(store, model, random, {longEditsPerMille, mostUnits}, copies);
            compareSome(store, model, random);
            // A whole comparison runs only every wholeCheckEvery steps and at the last step, since
            // it reads the entire text.
            if (step % wholeCheckEvery == 0 || step == steps - 1)
                compareWhole(store, model);
            // A failing QCOMPARE returns only from the helper it is in, so the failed flag is
            // checked here to stop and report the seed and step.
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("seed %1, step %2").arg(seed).arg(step)));
        }
        // Each copy still reads what the store held when it was taken.
        for (const auto &[copy, then] : copies) {
            compareWhole(copy, then);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // A copy read on another thread while the original takes edits in the
    // same leaves: a node changed in place would show there as a different
    // text, and in the last comparison on this thread.
    void copyReadOnAnotherThread()
    {
        Model model(generatedText(200'000, 5));
        TextStore store(model.text);
        store.replace(1000, 10, QStringLiteral("x\r\ny"));
        model.replace(1000, 10, QStringLiteral("x\r\ny"));

        // The reader thread compares this copy against the matching model, while this thread keeps
        // editing store.
        const TextStore copy = store;
        const Model then = model;
        std::atomic<bool> done = false;
        std::atomic<int> faults = 0;
        std::atomic<int> reads = 0;
        std::thread reader([&] {
            QRandomGenerator random(6);
            // The reader keeps going until the edits are done and it has read at least three
            // times, so some reads happen even if the edits finish first.
            while (!done.load() || reads.load() < 3) {
                const qsizetype position = random.bounded(int(then.text.size()));
                const qsizetype length = std::min<qsizetype>(random.bounded(20'000), then.text.size() - position);
                const bool same = copy.mid(position, length) == QStringView(then.text).sliced(position, length)
                                  && copy.paragraphCount() == then.paragraphCount() && copy.toString() == then.text;
                // A mismatch is counted rather than checked on the reader thread; the count is
                // checked after join.
                faults += same ? 0 : 1;
                ++reads;
            }
        });
        QRandomGenerator random(8);
        for (int step = 0; step < 3000; ++step) {
            const qsizetype position = random.bounded(int(store.size()) + 1);
            const qsizetype length = std::min<qsizetype>(random.bounded(40), store.size() - position);
            // Each edit removes up to 39 units and inserts randomText of up to 59 asked units, at
            // a random place.
            store.replace(position, length, randomText(random, random.bounded(60)));
        }
        done = true;
        reader.join();
        QVERIFY(reads.load() >= 3);
        QCOMPARE(faults.load(), 0);
        compareWhole(copy, then);
    }

    // However edits come, the tree keeps its shape: leaves and nodes within
    // their limits, and no more levels than that allows.
    void staysBalanced_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("typing a million units at one spot, then deleting them there") << "one spot";
        QTest::newRow("deleting a loaded text from the front") << "front";
        QTest::newRow("deleting a loaded text from the back") << "back";
    }
    void staysBalanced()
    {
        QFETCH(QString, how);
        TextStore store;
        qsizetype spot = 0;
        if (how == "one spot") {
            constexpr qsizetype kUnits = 1'000'000;
            // Position 9 lies in "second", after "first", CR LF and "se".
            store = TextStore(QStringLiteral("first\r\nsecond\r\nthird"));
            spot = 9;
            for (qsizetype i = 0; i < kUnits; ++i) {
                // Every 50th unit is a lone LF, which paragraphCount counts as a paragraph break.
                store.replace(spot, 0, i % 50 == 49 ? u"\n" : u"あ");
                if (i % 100'000 == 0)
                    QVERIFY(checkShape(store));
            }
            // Each unit went in before the ones typed earlier: the text
            // reads "se", then lines of 49 あ, the last one before "cond".
            QCOMPARE(store.size(), kUnits + 20);
            QVERIFY(checkShape(store));
            // 1,000,000 / 50 = 20,000 LFs, added to the 3 starting lines, gives 20,003.
            QCOMPARE(store.paragraphCount(), kUnits / 50 + 3);
            QCOMPARE(store.paragraph(1), QStringLiteral("se"));
            QCOMPARE(store.paragraph(2), QString(49, u'あ'));
            // Unit 999,999 is an LF and lands right after "se". Units 48 down to 0 are the last 49
            // あ before "cond", in paragraph 20,001.
            QCOMPARE(store.paragraph(kUnits / 50 + 1), QString(49, u'あ') + QStringLiteral("cond"));
        } else {
            // 250,000 units of generated text are enough for a tree of at least three levels.
            store = TextStore(generatedText(250'000, 11));
            QVERIFY(store.depth() >= 3);
        }
        // The shape is checked whenever the size is a multiple of a tenth of the starting size,
        // about ten times during the deletion.
        const qsizetype checkEvery = store.size() / 10;
        while (store.size() > 0) {
            const qsizetype last = store.size() - 1;
            // "front" keeps spot at 0 and so removes the first unit each time. "one spot" removes
            // at position 9 until the text is shorter than that, then the last unit.
            store.replace(how == "back" ? last : std::min(spot, last), 1, u"");
            if (store.size() % checkEvery == 0)
                QVERIFY(checkShape(store));
        }
        // Once everything is gone, the tree must be a single level holding one empty paragraph.
        QCOMPARE(store.depth(), 1);
        QCOMPARE(store.toString(), QString());
        QCOMPARE(store.paragraphCount(), 1);
    }

    // Removing all but a little at either end of a tree of several levels
    // leaves its edges alone with few units or children, to be merged
    // across what was removed.
    void replacesNearlyEverything_data()
    {
        QTest::addColumn<int>("keptFront");
        QTest::addColumn<int>("keptBack");
        QTest::addColumn<int>("insertedUnits");
        QTest::newRow("everything") << 0 << 0 << 0;
        QTest::newRow("a little at both ends") << 10 << 10 << 0;
        QTest::newRow("a little at the front") << 10 << 0 << 0;
        QTest::newRow("a little at the back") << 0 << 10 << 0;
        QTest::newRow("about a leaf at both ends") << 600 << 3000 << 0;
        QTest::newRow("a little at both ends, a line put in") << 10 << 10 << 7;
        QTest::newRow("a little at both ends, a long text put in") << 10 << 10 << 50'000;
    }
    void replacesNearlyEverything()
    {
        QFETCH(int, keptFront);
        QFETCH(int, keptBack);
        QFETCH(int, insertedUnits);
        Model model(generatedText(400'000, 12));
        TextStore store(model.text);
        QVERIFY(store.depth() >= 3);
        QRandomGenerator random(13);
        const QString inserted = randomText(random, insertedUnits);
        // All but keptFront units at the front and keptBack at the back are removed; with 10 and
        // 10 that is nearly all of the 400,000 or more units.
        const qsizetype removed = model.text.size() - keptFront - keptBack;
        store.replace(keptFront, removed, inserted);
        model.replace(keptFront, removed, inserted);
        compareWhole(store, model);
    }

    void countsCrLfAsOneCharacter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("characters");
        QTest::addColumn<int>("units");
        QTest::newRow("plain") << "abc" << 0 << 2 << 2;
        QTest::newRow("a break") << "a\r\nb" << 0 << 2 << 3;
        QTest::newRow("ends on a break") << "a\r\nb" << 1 << 1 << 2;
        // Zero characters span zero units, wherever they start.
        QTest::newRow("none at a break") << "a\r\nb" << 1 << 0 << 0;
        // Starting on the LF of a pair, one character is that LF alone, one unit.
        QTest::newRow("from the LF") << "a\r\nb" << 2 << 1 << 1;
        QTest::newRow("lone CR") << "a\rb" << 0 << 2 << 2;
        QTest::newRow("lone LF") << "a\nb" << 0 << 2 << 2;
        QTest::newRow("past the end") << "ab\r\n"
                                      << 1 << 9 << 3;
        // Cut into two leaves, the first ending on the CR.
        constexpr qsizetype cut = TextStore::kLeafCut;
        QTest::newRow("break split between leaves")
            << QString(cut - 2, u'x') + "\r\n" + QString(cut - 1, u'y') << int(cut) - 3 << 2 << 3;
    }
    void countsCrLfAsOneCharacter()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(int, characters);
        QFETCH(int, units);
        const TextStore store(text);
        QCOMPARE(store.unitsOfCharacters(position, characters), qsizetype(units));
        // The model is held to the same fixed numbers, so the random tests compare against a
        // checked rule.
        QCOMPARE(Model(text).unitsOfCharacters(position, characters), qsizetype(units));
    }

    // The same answer as for the plain string, also where the CR ends one
    // leaf and the LF starts the next.
    void findsThePlaceInsideABreak_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("breaks at both edges") << "\r\na\r\n";
        QTest::newRow("lone CR and LF, LF CR") << "a\rb\nc\n\rd";
        constexpr qsizetype cut = TextStore::kLeafCut;
        QTest::newRow("break split between leaves") << QString(cut - 2, u'x') + "\r\n" + QString(cut - 1, u'y');
    }
    void findsThePlaceInsideABreak()
    {
        QFETCH(QString, text);
        const TextStore store(text);
        qsizetype inside = 0;
        for (qsizetype position = 0; position <= text.size(); ++position) {
            const bool splits = textbreaks::splitsCrLf(text, position);
            QVERIFY2(store.splitsCrLf(position) == splits, qPrintable(QStringLiteral("at %1").arg(position)));
            inside += splits ? 1 : 0;
        }
        // Each CR LF has exactly one position that splits it, so the number of splitting positions
        // must equal the number of pairs.
        QCOMPARE(inside, qsizetype(text.count(QStringLiteral("\r\n"))));
    }

    void countsUnitsOutsideBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("no break") << "日本語" << 3;
        QTest::newRow("breaks at both edges") << "\r\na\r\nb\r\n"
                                              << 2;
        QTest::newRow("only breaks") << "\r\n\r\n"
                                     << 0;
        constexpr qsizetype cut = TextStore::kLeafCut;
        // The two runs of x and y give (kLeafCut - 2) + (kLeafCut - 1) units; the pair counts even
        // though it is split across leaves.
        QTest::newRow("break split between leaves") << QString(cut - 2, u'x') + "\r\n" + QString(cut - 1, u'y') << int(2 * cut - 3);
    }
    void countsUnitsOutsideBreaks()
    {
        QFETCH(QString, text);
        QFETCH(int, size);
        QCOMPARE(TextStore(text).sizeWithoutBreaks(), qsizetype(size));
    }

    // A range read with LF breaks, as long as the desktop's offsets say.
    void readsARangeAsTheDesktop_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("desktop");
        QTest::newRow("empty text") << "" << 0 << 0 << "";
        QTest::newRow("no break") << "日本語" << 1 << 2 << "本語";
        QTest::newRow("breaks inside") << "a\r\nb\r\n\r\nc" << 0 << 9 << "a\nb\n\nc";
        // The range "\r\nb\r\n" holds two whole pairs, each read as one LF.
        QTest::newRow("break at both edges") << "a\r\nb\r\nc" << 1 << 5 << "\nb\n";
        // The range begins on the LF of a pair, so it gives no break of its own; only "b" remains.
        QTest::newRow("starts on the LF") << "a\r\nb" << 2 << 2 << "b";
        // The range ends after the CR of a pair, and that CR reads as the pair's LF.
        QTest::newRow("ends on the LF") << "a\r\nb" << 0 << 2 << "a\n";
        QTest::newRow("the LF alone") << "a\r\nb" << 2 << 1 << "";
        QTest::newRow("nothing at a break") << "a\r\nb" << 1 << 0 << "";
        QTest::newRow("lone CR") << "a\rb" << 0 << 3 << "a\nb";
        // As the rows show, a lone CR reads as an LF and a lone LF reads as nothing.
        QTest::newRow("lone LF") << "a\nb" << 0 << 3 << "ab";
        // Cut into two leaves, the first ending on the CR.
        constexpr qsizetype cut = TextStore::kLeafCut;
        QTest::newRow("break split between leaves")
            << QString(cut - 1, u'x') + "\r\n" + QString(cut - 1, u'y') << int(cut) - 2 << 5 << "x\nyy";
    }
    void readsARangeAsTheDesktop()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(int, length);
        QFETCH(QString, desktop);
        const TextStore store(text);
        QCOMPARE(store.desktopText(position, length), desktop);
        // The difference of the desktop offsets must equal the length of the text read, so offsets
        // and text agree.
        QCOMPARE(desktop.size(), store.desktopOffset(position + length) - store.desktopOffset(position));
    }

    // A loaded text, a long paste and a copy share the strings they came
    // from; a keystroke copies no more than the leaf it lands in.
    void sharesRatherThanCopies()
    {
        const QString loaded = generatedText(500'000, 3);
        TextStore store(loaded);
        // After loading, the store's text still shares the loaded string's buffer.
        QVERIFY(store.toString().isSharedWith(loaded));
        const TextStore copy = store;
        QVERIFY(copy.toString().isSharedWith(loaded));
        QCOMPARE(unitsOutside(store, {&loaded}), 0);

        store.replace(250'000, 0, u"x");
        // One inserted unit may copy at most one leaf plus that unit.
        QVERIFY(unitsOutside(store, {&loaded}) <= TextStore::kMaxLeaf + 1);
        QCOMPARE(store.toString(), loaded.first(250'000) + "x" + loaded.sliced(250'000));

        const QString pasted = generatedText(300'000, 4);
        store.replace(100'000, 50, pasted);
        // Even after a 300,000-unit paste, at most three leaves plus the earlier keystroke lie
        // outside the two source strings.
        QVERIFY(unitsOutside(store, {&loaded, &pasted}) <= 3 * TextStore::kMaxLeaf + 1);
        TextStore fresh;
        fresh.replace(0, 0, pasted);
        QVERIFY(fresh.toString().isSharedWith(pasted));
        // A view is copied, once.
        TextStore viewed;
        // A QStringView shares no buffer, so every one of its units is copied into the store.
        viewed.replace(0, 0, QStringView(pasted));
        QCOMPARE(unitsOutside(viewed, {&pasted}), pasted.size());
        QCOMPARE(viewed.toString(), pasted);

        // Chunks come in order and stop when asked.
        QString joined;
        int calls = 0;
        // forEachChunk returns false because the callback stopped it, returning false on its fifth
        // call.
        QVERIFY(!store.forEachChunk(10, store.size() - 20, [&](QStringView chunk) {
            joined += chunk;
            return ++calls < 5;
        }));
        QCOMPARE(calls, 5);
        QCOMPARE(joined, store.mid(10, joined.size()));
        // Edits to store leave the copy's text still shared with the loaded string.
        QVERIFY(copy.toString().isSharedWith(loaded));
    }

private:
    // The units of the store that lie in none of these strings.
    static qsizetype unitsOutside(const TextStore &store, std::initializer_list<const QString *> strings)
    {
        // A chunk counts as inside when its whole range of addresses lies within one of the given
        // strings' buffers.
        qsizetype outside = 0;
        store.forEachChunk(0, store.size(), [&](QStringView chunk) {
            const bool inside = std::any_of(strings.begin(), strings.end(), [&](const QString *s) {
                return chunk.data() >= s->constData() && chunk.data() + chunk.size() <= s->constData() + s->size();
            });
            outside += inside ? 0 : chunk.size();
            return true;
        });
        return outside;
    }

    static bool checkShape(const TextStore &store)
    {
        // An empty fault means no leaf or node breaks its limits; the depth is also held to what
        // mostLevels allows for the size.
        const QString fault = store.structureFault();
        if (!fault.isEmpty() || store.depth() > textstoremodel::mostLevels(store.size())) {
            qWarning() << "shape:" << fault << "levels" << store.depth() << "for" << store.size() << "units";
            return false;
        }
        return true;
    }

    struct Mix {
        // The chance, out of 1000, that an edit is long.
        int longEditsPerMille = 0;
        // The size beyond which edits only remove.
        qsizetype mostUnits = 0;
    };
    static void applyRandomStep(TextStore &store, Model &model, QRandomGenerator &random, Mix mix,
                                std::vector<std::pair<TextStore, Model>> &copies)
    {
        // what picks the kind of step: below 2 takes a copy, below 50 moves the position near an
        // LF, and 95 or more reinserts some of the store's own text.
        const int what = random.bounded(100);
        if (what < 2) {
            copies.emplace_back(store, model);
            return;
        }

        // An edit, often at a break's edge.
        const qsizetype size = model.text.size();
        qsizetype position = random.bounded(int(size) + 1);
        if (what < 50 && size > 0) {
            const qsizetype lf = model.text.indexOf(u'\n', position);
            if (lf >= 0)
                position = std::clamp<qsizetype>(lf + random.bounded(-1, 3), 0, size);
        }
        const bool longEdit = random.bounded(1000) < mix.longEditsPerMille;
        // A short edit removes up to 8 units, and never past the end.
        qsizetype length = random.bounded(int(std::min<qsizetype>(size - position, 8)) + 1);
        if (longEdit && random.bounded(2) == 0)
            length = random.bounded(int(size - position) + 1);
        QString inserted = random.bounded(4) == 0 ? QString() : randomText(random, random.bounded(1, 12));
        if (longEdit && random.bounded(2) == 0)
            inserted = randomText(random, random.bounded(1000, 20'000));
        const bool shrink = size > mix.mostUnits;
        if (shrink) {
            inserted.clear();
            // Past mostUnits nothing is inserted and 1 to 63 units are removed, so the text
            // shrinks back.
            length = std::min<qsizetype>(size - position, random.bounded(1, 64));
        }

        if (what >= 95 && size > 0 && !shrink) {
            // Text viewed in the store's own chunks, put back in elsewhere.
            QStringView own;
            const qsizetype from = random.bounded(int(size));
            store.forEachChunk(from, size - from, [&](QStringView chunk) {
                own = chunk;
                return false;
            });
            // own points into the store's own buffer while replace runs. The model's copy is made
            // first, so both sides get the same text.
            inserted = own.toString();
            store.replace(position, length, own);
        } else if (random.bounded(2) == 0) {
            store.replace(position, length, inserted);
        } else {
            store.replace(position, length, QStringView(inserted));
        }
        // The model gets the same edit once the store has taken it.
        model.replace(position, length, inserted);
    }
};

QTEST_GUILESS_MAIN(TestTextStore)
#include "tst_textstore.moc"
