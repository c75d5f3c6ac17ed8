/*
 * Reference model and comparisons for LineCounts: Model holds one Count per paragraph in a plain
 * vector and makes the same kinds of edits, and wholeDifference and differenceAt query a
 * LineCounts tree and check each answer against values summed from the model. The first mismatch
 * returns a message naming the query, the position and both values; an empty string means they
 * agree. wholeDifference walks the whole tree, shape and depth bound included, while differenceAt
 * recomputes the totals but checks only one paragraph and one display line. Both expect the tree
 * and the model to have received the same edits.
 */
#pragma once

// The display-line counts the plain way, for their test and their fuzzer: a
// list of per-paragraph counts doing the same splices, and comparisons that
// name the first difference they find.
#include "editor/LineCounts.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

namespace linecountsmodel {

// A paragraph's display-line count, never below 1, and whether it is exact; a default Count is a
// one-line estimate.
struct Count {
    quint32 lines = 1;
    bool exact = false;
};

struct Model {
    std::vector<Count> counts;

    // A model of n paragraphs starts as n one-line estimates.
    explicit Model(qsizetype paragraphs = 1) : counts(size_t(paragraphs)) {}

    qsizetype size() const { return qsizetype(counts.size()); }
    // Overwrites the counts from first onwards, storing 0 as 1; first plus lines.size() must not
    // exceed size().
    void set(qsizetype first, std::span<const quint32> lines, bool exact)
    {
        for (size_t i = 0; i < lines.size(); ++i)
            counts[size_t(first) + i] = {std::max(lines[i], 1u), exact};
    }
    // Paragraphs [first, first + removed) give way to `inserted` single-line
    // estimates, or to the counts given.
    void splice(qsizetype first, qsizetype removed, qsizetype inserted, std::span<const quint32> given = {},
                bool exact = true)
    {
        // Erasing first and then inserting at the same index replaces the range in place.
        counts.erase(counts.begin() + first, counts.begin() + first + removed);
        // inserted must be at least given.size(); slots past the given counts stay one-line
        // estimates, so splice(2, 1, 3, {4}) leaves an exact 4 at paragraph 2 and estimates at 3
        // and 4.
        std::vector<Count> added(size_t(inserted), Count{});
        for (size_t i = 0; i < given.size(); ++i)
            added[i] = {std::max(given[i], 1u), exact};
        counts.insert(counts.begin() + first, added.begin(), added.end());
    }
    void markAllInexact()
    {
        for (Count &count : counts)
            count.exact = false;
    }
};

// The levels a tree of that many counts may have: a root of two children or
// more above nodes of kMinChildren or more, above leaves of kMinLeaf counts
// or more.
inline int mostLevels(qsizetype paragraphs)
{
    // Below two full leaves the tree is one level. Otherwise it is 2 plus floor(log base
    // kMinChildren of n / (2 × kMinLeaf)): n = 2 × kMinLeaf gives 2, and kMinChildren times that
    // gives 3.
    const double leastTwoLevels = 2.0 * double(LineCounts::kMinLeaf);
    if (double(paragraphs) < leastTwoLevels)
        return 1;
    return 2
           + int(std::floor(std::log(double(paragraphs) / leastTwoLevels) / std::log(double(LineCounts::kMinChildren))));
}

// Formats one mismatch: the query, the position it was asked at, the tree's answer and the
// model's.
inline QString difference(const char *what, qint64 where, qint64 tree, qint64 plain)
{
    return QStringLiteral("%1 at %2: the tree says %3, the plain way %4")
        .arg(QLatin1String(what))
        .arg(where)
        .arg(tree)
        .arg(plain);
}

// Evaluates each side once and, when they differ, returns the message from the enclosing function,
// so it is usable only in functions that return QString.
#define LINECOUNTS_SAME(what, where, tree, plain)                                            \
    do {                                                                                     \
        const auto treeValue_ = (tree);                                                      \
        const auto plainValue_ = (plain);                                                    \
        if (treeValue_ != plainValue_)                                                       \
            return difference(what, qint64(where), qint64(treeValue_), qint64(plainValue_)); \
    } while (false)

// Every query against the model: the shape of the tree, every paragraph,
// every display line. "" when all agree.
inline QString wholeDifference(const LineCounts &tree, const Model &model)
{
    // A non-empty structureFault means the tree's shape is broken, and that is reported before any
    // count is compared.
    const QString fault = tree.structureFault();
    if (!fault.isEmpty())
        return QStringLiteral("shape: ") + fault;
    // The two sides differ only when the depth exceeds mostLevels for the current size.
    LINECOUNTS_SAME("levels above the bound", tree.size(), std::min(tree.depth(), mostLevels(tree.size())),
                    tree.depth());
    LINECOUNTS_SAME("paragraphs", 0, tree.size(), model.size());

    qint64 linesBefore = 0;
    qsizetype inexactBefore = 0;
    // One pass keeps running sums of lines and estimates, so each paragraph's prefix values come
    // from the paragraphs before it.
    for (qsizetype p = 0; p < model.size(); ++p) {
        const Count count = model.counts[size_t(p)];
        LINECOUNTS_SAME("display lines", p, tree.lines(p), count.lines);
        LINECOUNTS_SAME("exact", p, tree.exact(p), count.exact);
        LINECOUNTS_SAME("display lines before", p, tree.linesBefore(p), linesBefore);
        LINECOUNTS_SAME("estimates before", p, tree.inexactBefore(p), inexactBefore);
        // Every display line of the paragraph must map back to it, at the matching line within it.
        for (qint64 line = linesBefore; line < linesBefore + count.lines; ++line) {
            const LineCounts::Place place = tree.placeOfLine(line);
            LINECOUNTS_SAME("paragraph of display line", line, place.paragraph, p);
            LINECOUNTS_SAME("line in paragraph", line, place.lineInParagraph, line - linesBefore);
        }
        linesBefore += count.lines;
        inexactBefore += count.exact ? 0 : 1;
    }
    LINECOUNTS_SAME("display lines", 0, tree.lineCount(), linesBefore);
    LINECOUNTS_SAME("display lines before the end", 0, tree.linesBefore(tree.size()), linesBefore);
    LINECOUNTS_SAME("estimates", 0, tree.inexactCount(), inexactBefore);
    LINECOUNTS_SAME("estimates before the end", 0, tree.inexactBefore(tree.size()), inexactBefore);
    if (model.size() > 0) {
        // Lines at the end and seven past it must clamp to the last line of the last paragraph; an
        // empty model skips this.
        for (const qint64 past : {linesBefore, linesBefore + 7}) {
            const LineCounts::Place place = tree.placeOfLine(past);
            LINECOUNTS_SAME("paragraph of a line past the end", past, place.paragraph, model.size() - 1);
            LINECOUNTS_SAME("line past the end", past, place.lineInParagraph, qint64(model.counts.back().lines) - 1);
        }
    }
    // Walking back from size() makes nextInexact the first estimate at or after p, or -1 when
    // there is none, so the position at the end is checked too.
    qsizetype nextInexact = -1;
    for (qsizetype p = model.size(); p >= 0; --p) {
        if (p < model.size() && !model.counts[size_t(p)].exact)
            nextInexact = p;
        LINECOUNTS_SAME("first estimate from", p, tree.firstInexact(p), nextInexact);
    }
    return {};
}

// The queries at one paragraph and one display line: cheap enough for every
// step of a long run.
inline QString differenceAt(const LineCounts &tree, const Model &model, qsizetype paragraph, qint64 line)
{
    LINECOUNTS_SAME("paragraphs", 0, tree.size(), model.size());
    qint64 lines = 0;
    qsizetype estimates = 0;
    qint64 linesBefore = 0;
    qsizetype estimatesBefore = 0;
    // Stays -1 when the line lies past the end, which skips the placeOfLine check below.
    qsizetype lineParagraph = -1;
    qint64 lineInParagraph = 0;
    for (qsizetype p = 0; p < model.size(); ++p) {
        const Count count = model.counts[size_t(p)];
        // The sums reaching the paragraph are captured before its own count is added, as
        // linesBefore requires.
        if (p == paragraph) {
            linesBefore = lines;
            estimatesBefore = estimates;
        }
        // The first paragraph whose running end passes the line holds it; the position inside is
        // the line less the lines before it.
        if (lineParagraph < 0 && line < lines + count.lines) {
            lineParagraph = p;
            lineInParagraph = line - lines;
        }
        lines += count.lines;
        estimates += count.exact ? 0 : 1;
    }
    LINECOUNTS_SAME("display lines", 0, tree.lineCount(), lines);
    LINECOUNTS_SAME("estimates", 0, tree.inexactCount(), estimates);
    // A paragraph equal to size() only gets the total checks above.
    if (paragraph < model.size()) {
        LINECOUNTS_SAME("display lines", paragraph, tree.lines(paragraph), model.counts[size_t(paragraph)].lines);
        LINECOUNTS_SAME("exact", paragraph, tree.exact(paragraph), model.counts[size_t(paragraph)].exact);
        LINECOUNTS_SAME("display lines before", paragraph, tree.linesBefore(paragraph), linesBefore);
        LINECOUNTS_SAME("estimates before", paragraph, tree.inexactBefore(paragraph), estimatesBefore);
    }
    if (lineParagraph >= 0) {
        const LineCounts::Place place = tree.placeOfLine(line);
        LINECOUNTS_SAME("paragraph of display line", line, place.paragraph, lineParagraph);
        LINECOUNTS_SAME("line in paragraph", line, place.lineInParagraph, lineInParagraph);
    }
    return {};
}

#undef LINECOUNTS_SAME

}   // namespace linecountsmodel
