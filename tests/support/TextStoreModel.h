#pragma once

// The text store's behaviour the plain way, for its test and its fuzzer: a
// string doing the same edits, and comparisons that name the first
// difference they find.
#include "editor/TextStore.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <vector>

namespace textstoremodel {

struct Model {
    QString text;

    explicit Model(const QString &initial = {}) : text(initial) {}

    qsizetype paragraphCount() const { return text.count(u'\n') + 1; }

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
    void replace(qsizetype position, qsizetype length, const QString &inserted)
    {
        text.replace(position, length, inserted);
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
    // The range as the desktop reads it: the CR of a CR LF stands for the
    // break, an LF is not counted.
    QString desktopText(qsizetype position, qsizetype length) const
    {
        QString out = text.sliced(position, length);
        out.remove(u'\n');
        out.replace(u'\r', u'\n');
        return out;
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
// paragraph, the positions around every break. "" when all agree.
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
    TEXTSTORE_SAME("paragraphs", 0, store.paragraphCount(), model.paragraphCount());

    for (qsizetype p = 0; p < store.paragraphCount(); ++p) {
        TEXTSTORE_SAME("paragraph start", p, store.paragraphStart(p), model.paragraphStart(breaks, p));
        TEXTSTORE_SAME("paragraph length", p, store.paragraphLength(p), model.paragraphLength(breaks, p));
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

// The queries at one position: cheap enough for every step of a long run.
inline QString differenceAt(const TextStore &store, const Model &model, qsizetype position, qsizetype length,
                            qsizetype characters)
{
    TEXTSTORE_SAME("size", 0, store.size(), model.text.size());
    TEXTSTORE_SAME("paragraphs", 0, store.paragraphCount(), model.paragraphCount());
    TEXTSTORE_SAME("paragraph of position", position, store.paragraphOf(position), model.breaksIn(0, position));
    if (store.mid(position, length) != QStringView(model.text).sliced(position, length))
        return QStringLiteral("the text at %1 differs").arg(position);
    if (store.desktopText(position, length) != model.desktopText(position, length))
        return QStringLiteral("the desktop's text at %1 differs").arg(position);
    TEXTSTORE_SAME("units of characters", position, store.unitsOfCharacters(position, characters),
                   model.unitsOfCharacters(position, characters));
    return {};
}

#undef TEXTSTORE_SAME

}   // namespace textstoremodel
