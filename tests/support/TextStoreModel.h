#pragma once

// The text store's behaviour the plain way, for its test and its fuzzer: a
// string and a list of per-paragraph display-line counts doing the same
// edits, and comparisons that name the first difference they find.
#include "editor/TextStore.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

namespace textstoremodel {

struct Count {
    quint32 lines = 1;
    bool exact = false;
};

struct Model {
    QString text;
    std::vector<Count> counts{Count{}};

    explicit Model(const QString &initial = {}) : text(initial), counts(size_t(breaks().size() + 1)) {}

    std::vector<qsizetype> breaks() const
    {
        std::vector<qsizetype> at;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == u'\n')
                at.push_back(i);
        }
        return at;
    }
    qsizetype breaksIn(qsizetype position, qsizetype length) const
    {
        return QStringView(text).sliced(position, length).count(u'\n');
    }
    // The paragraphs an edit touches, from the one it starts in through the
    // one the new text ends in, become single-line estimates or take the
    // counts given.
    void replace(qsizetype position, qsizetype length, const QString &inserted, std::span<const quint32> given = {},
                 bool exact = true)
    {
        if (length == 0 && inserted.isEmpty())
            return;
        const qsizetype first = breaksIn(0, position);
        const qsizetype removed = breaksIn(position, length);
        const qsizetype added = QStringView(inserted).count(u'\n');
        counts.erase(counts.begin() + first, counts.begin() + first + removed + 1);
        std::vector<Count> touched(size_t(added + 1), Count{});
        for (size_t i = 0; i < given.size(); ++i)
            touched[i] = {std::max(given[i], 1u), exact};
        counts.insert(counts.begin() + first, touched.begin(), touched.end());
        text.replace(position, length, inserted);
    }
    void setDisplayLines(qsizetype first, std::span<const quint32> lines, bool exact)
    {
        for (size_t i = 0; i < lines.size(); ++i)
            counts[size_t(first) + i] = {std::max(lines[i], 1u), exact};
    }
    void markAllInexact()
    {
        for (Count &count : counts)
            count.exact = false;
    }
    // The units of that many characters, a CR LF counting as one.
    qsizetype unitsOfCharacters(qsizetype position, qsizetype characters) const
    {
        qsizetype at = position;
        for (; at < text.size() && characters > 0; --characters)
            at += text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n' ? 2 : 1;
        // An LF whose CR was the last character counted goes with it.
        if (at > position && at < text.size() && text[at - 1] == u'\r' && text[at] == u'\n')
            ++at;
        return at - position;
    }
    qsizetype paragraphStart(const std::vector<qsizetype> &breaks, qsizetype paragraph) const
    {
        return paragraph == 0 ? 0 : breaks[size_t(paragraph) - 1] + 1;
    }
    qsizetype paragraphLength(const std::vector<qsizetype> &breaks, qsizetype paragraph) const
    {
        const qsizetype start = paragraphStart(breaks, paragraph);
        if (size_t(paragraph) == breaks.size())
            return text.size() - start;
        qsizetype end = breaks[size_t(paragraph)];
        if (end > start && text[end - 1] == u'\r')
            --end;
        return end - start;
    }
};

// The levels a tree of that many units may have: a root of two children or
// more above nodes of kMinChildren or more, above leaves of kMinLeaf units or
// more.
inline int mostLevels(qsizetype units)
{
    const double leastTwoLevels = 2.0 * double(TextStore::kMinLeaf);
    if (double(units) < leastTwoLevels)
        return 1;
    return 2 + int(std::floor(std::log(double(units) / leastTwoLevels) / std::log(double(TextStore::kMinChildren))));
}

inline QString difference(const char *what, qint64 where, qint64 store, qint64 plain)
{
    return QStringLiteral("%1 at %2: the store says %3, the plain way %4")
        .arg(QLatin1String(what))
        .arg(where)
        .arg(store)
        .arg(plain);
}

#define TEXTSTORE_SAME(what, where, store, plain)                                             \
    do {                                                                                      \
        const auto storeValue_ = (store);                                                     \
        const auto plainValue_ = (plain);                                                     \
        if (storeValue_ != plainValue_)                                                       \
            return difference(what, qint64(where), qint64(storeValue_), qint64(plainValue_)); \
    } while (false)

// Every query against the model: the shape of the tree, the text, every
// paragraph, every display line, the positions around every break. "" when
// all agree.
inline QString wholeDifference(const TextStore &store, const Model &model)
{
    const QString fault = store.structureFault();
    if (!fault.isEmpty())
        return QStringLiteral("shape: ") + fault;
    TEXTSTORE_SAME("levels above the bound", store.size(), std::min(store.depth(), mostLevels(store.size())), store.depth());
    TEXTSTORE_SAME("size", 0, store.size(), model.text.size());
    if (store.toString() != model.text)
        return QStringLiteral("the text differs");
    const std::vector<qsizetype> breaks = model.breaks();
    TEXTSTORE_SAME("breaks", 0, store.breakCount(), qsizetype(breaks.size()));
    TEXTSTORE_SAME("paragraphs", 0, store.paragraphCount(), qsizetype(model.counts.size()));

    qint64 linesBefore = 0;
    qsizetype inexactBefore = 0;
    for (qsizetype p = 0; p < store.paragraphCount(); ++p) {
        const Count count = model.counts[size_t(p)];
        TEXTSTORE_SAME("paragraph start", p, store.paragraphStart(p), model.paragraphStart(breaks, p));
        TEXTSTORE_SAME("paragraph length", p, store.paragraphLength(p), model.paragraphLength(breaks, p));
        TEXTSTORE_SAME("display lines", p, store.displayLines(p), count.lines);
        TEXTSTORE_SAME("exact", p, store.displayLinesExact(p), count.exact);
        TEXTSTORE_SAME("display lines before", p, store.displayLinesBefore(p), linesBefore);
        TEXTSTORE_SAME("estimates before", p, store.inexactParagraphsBefore(p), inexactBefore);
        for (qint64 line = linesBefore; line < linesBefore + count.lines; ++line) {
            const TextStore::DisplayLinePlace place = store.paragraphOfDisplayLine(line);
            TEXTSTORE_SAME("paragraph of display line", line, place.paragraph, p);
            TEXTSTORE_SAME("line in paragraph", line, place.lineInParagraph, line - linesBefore);
        }
        linesBefore += count.lines;
        inexactBefore += count.exact ? 0 : 1;
    }
    TEXTSTORE_SAME("display lines", 0, store.displayLineCount(), linesBefore);
    TEXTSTORE_SAME("display lines before the end", 0, store.displayLinesBefore(store.paragraphCount()), linesBefore);
    TEXTSTORE_SAME("estimates", 0, store.inexactParagraphCount(), inexactBefore);
    TEXTSTORE_SAME("estimates before the end", 0, store.inexactParagraphsBefore(store.paragraphCount()), inexactBefore);
    for (const qint64 past : {linesBefore, linesBefore + 7}) {
        const TextStore::DisplayLinePlace place = store.paragraphOfDisplayLine(past);
        TEXTSTORE_SAME("paragraph of a line past the end", past, place.paragraph, store.paragraphCount() - 1);
        TEXTSTORE_SAME("line past the end", past, place.lineInParagraph, qint64(model.counts.back().lines) - 1);
    }
    qsizetype nextInexact = -1;
    for (qsizetype p = store.paragraphCount(); p >= 0; --p) {
        if (p < store.paragraphCount() && !model.counts[size_t(p)].exact)
            nextInexact = p;
        TEXTSTORE_SAME("first estimate from", p, store.firstInexactParagraph(p), nextInexact);
    }
    // Positions around every break, where off-by-one faults live.
    for (const qsizetype lf : breaks) {
        for (qsizetype position = std::max<qsizetype>(lf - 1, 0); position <= lf + 1; ++position) {
            const qsizetype breaksBefore = std::lower_bound(breaks.begin(), breaks.end(), position) - breaks.begin();
            TEXTSTORE_SAME("paragraph of position", position, store.paragraphOf(position), breaksBefore);
            if (position < model.text.size())
                TEXTSTORE_SAME("unit", position, store.at(position).unicode(), model.text[position].unicode());
        }
    }
    TEXTSTORE_SAME("paragraph of the end", store.size(), store.paragraphOf(store.size()), store.breakCount());
    return {};
}

// The queries at one position and one paragraph: cheap enough for every
// step of a long run.
inline QString differenceAt(const TextStore &store, const Model &model, qsizetype position, qsizetype length,
                            qsizetype characters, qsizetype paragraph)
{
    TEXTSTORE_SAME("size", 0, store.size(), model.text.size());
    TEXTSTORE_SAME("paragraphs", 0, store.paragraphCount(), qsizetype(model.counts.size()));
    qint64 lines = 0;
    qsizetype estimates = 0;
    for (const Count &count : model.counts) {
        lines += count.lines;
        estimates += count.exact ? 0 : 1;
    }
    TEXTSTORE_SAME("display lines", 0, store.displayLineCount(), lines);
    TEXTSTORE_SAME("estimates", 0, store.inexactParagraphCount(), estimates);
    TEXTSTORE_SAME("paragraph of position", position, store.paragraphOf(position), model.breaksIn(0, position));
    if (store.mid(position, length) != QStringView(model.text).sliced(position, length))
        return QStringLiteral("the text at %1 differs").arg(position);
    TEXTSTORE_SAME("units of characters", position, store.unitsOfCharacters(position, characters),
                   model.unitsOfCharacters(position, characters));
    TEXTSTORE_SAME("display lines", paragraph, store.displayLines(paragraph), model.counts[size_t(paragraph)].lines);
    TEXTSTORE_SAME("exact", paragraph, store.displayLinesExact(paragraph), model.counts[size_t(paragraph)].exact);
    return {};
}

#undef TEXTSTORE_SAME

}   // namespace textstoremodel
