#include "editor/TextStore.h"

#include <algorithm>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Splitting a run of more than the most leaves or children evenly gives
// pieces of at least the least.
static_assert(TextStore::kMaxLeaf >= 2 * TextStore::kMinLeaf && TextStore::kLeafCut <= TextStore::kMaxLeaf
              && TextStore::kLeafCut >= 2 * TextStore::kMinLeaf);
static_assert(TextStore::kMaxChildren >= 2 * TextStore::kMinChildren);

// A leaf keeps one entry per LF: the display lines of the paragraph that LF
// ends, with the top bit set while the count is only an estimate.
constexpr quint32 kInexact = 0x8000'0000u;
constexpr quint32 kMostLines = kInexact - 1;
constexpr quint32 kEstimate = 1u | kInexact;

quint32 entryOf(quint32 lines, bool exact)
{
    lines = std::clamp(lines, 1u, kMostLines);
    return exact ? lines : lines | kInexact;
}
quint32 linesOf(quint32 entry)
{
    return entry & kMostLines;
}
bool isEstimate(quint32 entry)
{
    return (entry & kInexact) != 0;
}

const char16_t *unitsOf(QStringView text)
{
    return reinterpret_cast<const char16_t *>(text.utf16());
}

// Every edit counts the LFs of a leaf or two, and building a store counts
// those of the whole text: eight units at a time where SSE2 is there (every
// x86-64), adding up -1 for each LF in each lane, folded before a lane's sum
// could overflow.
qsizetype countBreaks(QStringView text)
{
    const char16_t *units = unitsOf(text);
    const qsizetype size = text.size();
    qsizetype count = 0;
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi16(u'\n');
    while (size - i >= 8) {
        const qsizetype blockEnd = i + std::min<qsizetype>((size - i) / 8, 0x7FFF) * 8;
        __m128i sums = _mm_setzero_si128();
        for (; i < blockEnd; i += 8) {
            const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
            sums = _mm_sub_epi16(sums, _mm_cmpeq_epi16(eight, lf));
        }
        sums = _mm_madd_epi16(sums, _mm_set1_epi16(1));
        sums = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, 0x4E));
        sums = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, 0xB1));
        count += _mm_cvtsi128_si32(sums);
    }
#endif
    for (; i < size; ++i)
        count += units[i] == u'\n' ? 1 : 0;
    return count;
}

// The index of the `n`th LF (from 0) in `text`, which has more than n.
qsizetype indexOfBreak(QStringView text, qsizetype n)
{
    const char16_t *begin = unitsOf(text);
    const char16_t *at = begin;
    for (;; ++at) {
        at = std::find(at, begin + text.size(), u'\n');
        if (n-- == 0)
            return at - begin;
    }
}

}   // namespace

struct TextStore::Node {
    quint64 epoch = 0;   // the store's epoch when this node was built
    int height = 0;      // 0: a leaf

    // A leaf's text: `length` units of `buffer` from `offset`. The buffer is
    // shared, often with many leaves (a loaded file's text is one string).
    QString buffer;
    qsizetype offset = 0;
    qsizetype length = 0;
    // A leaf's display-line entries, one per LF in its text, in order.
    std::vector<quint32> entries;

    // A node's children, all of height - 1.
    std::vector<Child> children;

    QStringView text() const { return QStringView(buffer).sliced(offset, length); }
};

// Display-line flags and epochs: markAllDisplayLinesInexact() only moves the
// store to a new epoch. A node built in an earlier epoch holds only
// estimates, whatever its entries say; its counts still stand. A node is
// never older than the nodes below it, so once a walk down meets an old node,
// everything below it is old too. A parent built in the store's epoch keeps
// its old children's sums with every count of theirs counted as an estimate.
struct TextStore::Tree {
    using Children = std::vector<Child>;

    // Text to put into leaves: a view, and the string it is a slice of when
    // leaves may share that string rather than copy from it.
    struct Segment {
        QStringView text;
        const QString *owner = nullptr;
        qsizetype ownerOffset = 0;
    };

    // The entries for the LFs of text being cut into leaves, in order: those
    // of the text before the new text, one estimate for each LF of the new
    // text, those of the text after it. Entries of a node from an earlier
    // epoch come out as estimates.
    class Entries {
    public:
        Entries(std::span<const quint32> head, bool headOld, qsizetype added, std::span<const quint32> tail, bool tailOld)
            : m_head(head), m_tail(tail), m_added(added), m_headOld(headOld), m_tailOld(tailOld)
        {
        }
        static Entries allEstimates() { return {{}, false, std::numeric_limits<qsizetype>::max(), {}, false}; }

        quint32 next()
        {
            if (m_at < m_head.size())
                return m_head[m_at++] | (m_headOld ? kInexact : 0);
            if (m_added > 0) {
                --m_added;
                return kEstimate;
            }
            return m_tail[m_tailAt++] | (m_tailOld ? kInexact : 0);
        }

    private:
        std::span<const quint32> m_head;
        std::span<const quint32> m_tail;
        qsizetype m_added;
        size_t m_at = 0;
        size_t m_tailAt = 0;
        bool m_headOld;
        bool m_tailOld;
    };

    static Summary plus(Summary a, const Summary &b, bool old)
    {
        a.units += b.units;
        a.breaks += b.breaks;
        a.displayLines += b.displayLines;
        a.inexact += old ? b.breaks : b.inexact;
        return a;
    }

    static Child leaf(const QString &buffer, qsizetype offset, qsizetype length, std::vector<quint32> entries,
                      quint64 epoch)
    {
        auto node = std::make_shared<Node>();
        node->epoch = epoch;
        node->buffer = buffer;
        node->offset = offset;
        node->length = length;
        Summary sum;
        sum.units = length;
        sum.breaks = qsizetype(entries.size());
        for (const quint32 entry : entries) {
            sum.displayLines += linesOf(entry);
            sum.inexact += isEstimate(entry) ? 1 : 0;
        }
        node->entries = std::move(entries);
        return {std::move(node), sum};
    }

    static Child branch(Children children, int height, quint64 epoch)
    {
        auto node = std::make_shared<Node>();
        node->epoch = epoch;
        node->height = height;
        Summary sum;
        for (const Child &child : children)
            sum = plus(sum, child.sum, false);
        node->children = std::move(children);
        return {std::move(node), sum};
    }

    static Child emptyLeaf(quint64 epoch) { return leaf({}, 0, 0, {}, epoch); }

    // A node's children as a parent built in `epoch` holds them.
    static Children childrenAt(const Node &node, quint64 epoch)
    {
        Children children = node.children;
        if (node.epoch != epoch) {
            for (Child &child : children)
                child.sum.inexact = child.sum.breaks;
        }
        return children;
    }

    // Cuts `total` units of text, given as segments, into leaves of even
    // size within the leaf limits (one leaf when the text fits in one). A
    // leaf that lies within a segment with an owner shares that string;
    // others get a string of their own.
    static Children cut(std::span<const Segment> segments, qsizetype total, Entries entries, quint64 epoch)
    {
        Children leaves;
        if (total == 0)
            return leaves;
        const qsizetype count = total <= kMaxLeaf ? 1 : (total + kLeafCut - 1) / kLeafCut;
        leaves.reserve(size_t(count));
        size_t segment = 0;
        qsizetype used = 0;   // units of segments[segment] already in leaves
        const auto skipUsedUp = [&] {
            while (used == segments[segment].text.size()) {
                ++segment;
                used = 0;
            }
        };
        for (qsizetype i = 0; i < count; ++i) {
            const qsizetype length = total * (i + 1) / count - total * i / count;
            skipUsedUp();
            const Segment &first = segments[segment];
            QString buffer;
            qsizetype offset = 0;
            if (first.owner && used + length <= first.text.size()) {
                buffer = *first.owner;
                offset = first.ownerOffset + used;
                used += length;
            } else {
                buffer.reserve(length);
                for (qsizetype missing = length; missing > 0;) {
                    skipUsedUp();
                    const QStringView from = segments[segment].text;
                    const qsizetype take = std::min(missing, from.size() - used);
                    buffer.append(from.sliced(used, take));
                    used += take;
                    missing -= take;
                }
            }
            const qsizetype breaks = countBreaks(QStringView(buffer).sliced(offset, length));
            std::vector<quint32> leafEntries(size_t(breaks), 0);
            for (quint32 &entry : leafEntries)
                entry = entries.next();
            leaves.push_back(leaf(buffer, offset, length, std::move(leafEntries), epoch));
        }
        return leaves;
    }

    // Nodes of `height` over `children`, as few as the limits allow, of even
    // size.
    static Children group(Children children, int height, quint64 epoch)
    {
        Children nodes;
        const size_t size = children.size();
        const size_t count = (size + kMaxChildren - 1) / kMaxChildren;
        nodes.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            const auto begin = children.begin() + qsizetype(size * i / count);
            const auto end = children.begin() + qsizetype(size * (i + 1) / count);
            nodes.push_back(branch(Children(std::make_move_iterator(begin), std::make_move_iterator(end)), height, epoch));
        }
        return nodes;
    }

    static bool underfull(const Child &child)
    {
        const Node &node = *child.node;
        return node.height == 0 ? child.sum.units < kMinLeaf : node.children.size() < kMinChildren;
    }

    // Two neighbours as one node, or two of even size when they do not fit
    // in one.
    static Children merge(const Child &left, const Child &right, quint64 epoch)
    {
        const Node &a = *left.node;
        const Node &b = *right.node;
        if (a.height == 0) {
            const Segment segments[] = {{a.text(), &a.buffer, a.offset}, {b.text(), &b.buffer, b.offset}};
            return cut(segments, a.length + b.length, Entries(a.entries, a.epoch != epoch, 0, b.entries, b.epoch != epoch),
                       epoch);
        }
        Children children = childrenAt(a, epoch);
        Children more = childrenAt(b, epoch);
        children.insert(children.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
        // A node below its limit may hold a child below its own (an edit's
        // only result at that level): it gets neighbours here.
        settle(children, epoch);
        return group(std::move(children), a.height, epoch);
    }

    // Merges every child below its limit with a neighbour, as long as there
    // is one. Only the nodes an edit built can be below the limit.
    static void settle(Children &children, quint64 epoch)
    {
        for (size_t k = 0; k < children.size() && children.size() > 1;) {
            if (!underfull(children[k])) {
                ++k;
                continue;
            }
            const size_t left = k + 1 < children.size() ? k : k - 1;
            Children merged = merge(children[left], children[left + 1], epoch);
            const auto at = children.erase(children.begin() + qsizetype(left), children.begin() + qsizetype(left + 2));
            children.insert(at, std::make_move_iterator(merged.begin()), std::make_move_iterator(merged.end()));
            k = left;
        }
    }

    // The nodes, of the same height, that take the place of `child` once
    // `length` units at `position` in it are replaced by `text`: none, one
    // (possibly below the limits, for the parent to settle), or several
    // within them.
    static Children edit(const Child &child, qsizetype position, qsizetype length, const Segment &text, quint64 epoch)
    {
        const Node &node = *child.node;
        if (node.height == 0)
            return editLeaf(node, position, length, text, epoch);

        Children children = childrenAt(node, epoch);
        // The child the edit starts in: the one holding `position`, or the
        // last one for a position at the end.
        size_t first = 0;
        qsizetype start = 0;
        while (first + 1 < children.size() && position >= start + children[first].sum.units)
            start += children[first++].sum.units;

        Children result(std::make_move_iterator(children.begin()),
                        std::make_move_iterator(children.begin() + qsizetype(first)));
        qsizetype offset = position - start;
        qsizetype remaining = length;
        size_t k = first;
        for (; k < children.size() && (k == first || remaining > 0); ++k) {
            const qsizetype units = children[k].sum.units;
            const qsizetype removed = std::min(remaining, units - offset);
            const Segment inserted = k == first ? text : Segment{};
            remaining -= removed;
            // A child the edit removes whole is simply left out.
            if (removed < units || !inserted.text.isEmpty()) {
                Children parts = edit(children[k], offset, removed, inserted, epoch);
                result.insert(result.end(), std::make_move_iterator(parts.begin()), std::make_move_iterator(parts.end()));
            }
            offset = 0;
        }
        result.insert(result.end(), std::make_move_iterator(children.begin() + qsizetype(k)),
                      std::make_move_iterator(children.end()));
        settle(result, epoch);
        return group(std::move(result), node.height, epoch);
    }

    static Children editLeaf(const Node &node, qsizetype position, qsizetype length, const Segment &text, quint64 epoch)
    {
        const QStringView whole = node.text();
        const QStringView head = whole.first(position);
        const QStringView tail = whole.sliced(position + length);
        const size_t headBreaks = size_t(countBreaks(head));
        const size_t tailBreaks = node.entries.size() - headBreaks - size_t(countBreaks(whole.sliced(position, length)));
        const std::span<const quint32> entries(node.entries);
        const bool old = node.epoch != epoch;
        const Segment segments[] = {{head, &node.buffer, node.offset},
                                    text,
                                    {tail, &node.buffer, node.offset + position + length}};
        return cut(segments, head.size() + text.text.size() + tail.size(),
                   Entries(entries.first(headBreaks), old, countBreaks(text.text), entries.last(tailBreaks), old), epoch);
    }

    // `child` with the entries of its LFs from `first` set to `lines`.
    static Child setEntries(const Child &child, qsizetype first, std::span<const quint32> lines, bool exact, quint64 epoch)
    {
        const Node &node = *child.node;
        if (node.height == 0) {
            std::vector<quint32> entries = node.entries;
            if (node.epoch != epoch) {
                for (quint32 &entry : entries)
                    entry |= kInexact;
            }
            for (size_t i = 0; i < lines.size(); ++i)
                entries[size_t(first) + i] = entryOf(lines[i], exact);
            return leaf(node.buffer, node.offset, node.length, std::move(entries), epoch);
        }
        Children children = childrenAt(node, epoch);
        qsizetype start = 0;   // the index of the first LF of `kid`
        for (Child &kid : children) {
            if (lines.empty())
                break;
            const qsizetype breaks = kid.sum.breaks;
            if (first < start + breaks) {
                const qsizetype from = first - start;
                const size_t count = std::min(lines.size(), size_t(breaks - from));
                kid = setEntries(kid, from, lines.first(count), exact, epoch);
                lines = lines.subspan(count);
                first += qsizetype(count);
            }
            start += breaks;
        }
        return branch(std::move(children), node.height, epoch);
    }

    // The leaf a walk down reaches, taking at each level the first child
    // whose end `past` does not pass (the last child when it passes all),
    // with what comes before it and whether it is from an earlier epoch.
    struct Place {
        const Node *leaf;
        Summary before;
        bool old;
    };
    template <typename Past>
    static Place descend(const TextStore &store, Past past)
    {
        const Node *node = store.m_root.node.get();
        Summary before;
        bool old = node->epoch != store.m_epoch;
        while (node->height > 0) {
            const Children &children = node->children;
            size_t i = 0;
            for (; i + 1 < children.size(); ++i) {
                const Summary after = plus(before, children[i].sum, old);
                if (!past(after))
                    break;
                before = after;
            }
            node = children[i].node.get();
            old = old || node->epoch != store.m_epoch;
        }
        return {node, before, old};
    }

    // The LF index of the first estimate in `child` at or after `from`, or -1.
    static qsizetype firstEstimate(const Child &child, qsizetype from, bool old, quint64 epoch)
    {
        const Node &node = *child.node;
        old = old || node.epoch != epoch;
        if (from >= child.sum.breaks || (!old && child.sum.inexact == 0))
            return -1;
        if (old)
            return from;
        if (node.height == 0) {
            const auto found = std::find_if(node.entries.begin() + from, node.entries.end(), isEstimate);
            return found == node.entries.end() ? -1 : found - node.entries.begin();
        }
        qsizetype start = 0;
        for (const Child &kid : node.children) {
            if (from < start + kid.sum.breaks) {
                const qsizetype found = firstEstimate(kid, std::max<qsizetype>(from - start, 0), false, epoch);
                if (found >= 0)
                    return start + found;
            }
            start += kid.sum.breaks;
        }
        return -1;
    }

    // Hands `take` the leaves' text in [position, position + length), in
    // order, while it returns true.
    static bool visit(const Node &node, qsizetype position, qsizetype length, ChunkTaker take, void *context)
    {
        if (node.height == 0)
            return take(context, node.text().sliced(position, length));
        for (const Child &child : node.children) {
            const qsizetype units = child.sum.units;
            if (position >= units) {
                position -= units;
                continue;
            }
            const qsizetype part = std::min(length, units - position);
            if (!visit(*child.node, position, part, take, context))
                return false;
            length -= part;
            position = 0;
            if (length == 0)
                break;
        }
        return true;
    }

    static const Node &leftmostLeaf(const Node &node)
    {
        const Node *at = &node;
        while (at->height > 0)
            at = at->children.front().node.get();
        return *at;
    }

    // Whether the leaves are, in order, the whole of one string.
    static bool isOneString(const Node &node, const QString &string, qsizetype &next)
    {
        if (node.height == 0) {
            if (node.buffer.constData() != string.constData() || node.offset != next)
                return false;
            next += node.length;
            return true;
        }
        return std::all_of(node.children.begin(), node.children.end(),
                           [&](const Child &child) { return isOneString(*child.node, string, next); });
    }

    // The first broken rule below `child`, held by a parent built in
    // `holderEpoch`, or "".
    static QString faultIn(const Child &child, quint64 holderEpoch, int height, bool isRoot)
    {
        const Node &node = *child.node;
        if (node.height != height)
            return QStringLiteral("a leaf out of line at height %1").arg(height);
        if (node.epoch > holderEpoch)
            return QStringLiteral("a node newer than its parent");
        Summary sum;
        qsizetype ownEstimates = 0;
        if (height == 0) {
            if (node.length > kMaxLeaf || (!isRoot && node.length < kMinLeaf))
                return QStringLiteral("a leaf of %1 units").arg(node.length);
            if (node.offset < 0 || node.offset + node.length > node.buffer.size())
                return QStringLiteral("a leaf beyond its string");
            sum.units = node.length;
            sum.breaks = countBreaks(node.text());
            if (qsizetype(node.entries.size()) != sum.breaks)
                return QStringLiteral("a leaf with %1 entries for %2 breaks").arg(node.entries.size()).arg(sum.breaks);
            for (const quint32 entry : node.entries) {
                if (linesOf(entry) == 0)
                    return QStringLiteral("a paragraph of no display lines");
                sum.displayLines += linesOf(entry);
                ownEstimates += isEstimate(entry) ? 1 : 0;
            }
        } else {
            const size_t least = isRoot ? 2 : kMinChildren;
            if (node.children.size() < least || node.children.size() > kMaxChildren)
                return QStringLiteral("a node of %1 children").arg(node.children.size());
            for (const Child &kid : node.children) {
                const QString fault = faultIn(kid, node.epoch, height - 1, false);
                if (!fault.isEmpty())
                    return fault;
                sum = plus(sum, kid.sum, false);
            }
            ownEstimates = sum.inexact;
        }
        sum.inexact = node.epoch == holderEpoch ? ownEstimates : sum.breaks;
        if (sum.units != child.sum.units || sum.breaks != child.sum.breaks
            || sum.displayLines != child.sum.displayLines || sum.inexact != child.sum.inexact)
            return QStringLiteral("sums that do not add up at height %1").arg(height);
        return {};
    }
};

TextStore::TextStore() : m_root(Tree::emptyLeaf(0)) {}

TextStore::TextStore(const QString &text)
{
    const Tree::Segment whole[] = {{text, &text, 0}};
    setRootFrom(Tree::cut(whole, text.size(), Tree::Entries::allEstimates(), m_epoch));
}

qsizetype TextStore::size() const
{
    return m_root.sum.units;
}

qsizetype TextStore::breakCount() const
{
    return m_root.sum.breaks;
}

QChar TextStore::at(qsizetype position) const
{
    Q_ASSERT(position >= 0 && position < size());
    position = std::clamp<qsizetype>(position, 0, std::max<qsizetype>(size() - 1, 0));
    if (isEmpty())
        return {};
    const Tree::Place place = Tree::descend(*this, [&](const Summary &s) { return s.units <= position; });
    return place.leaf->text()[position - place.before.units];
}

QString TextStore::mid(qsizetype position, qsizetype length) const
{
    position = std::clamp<qsizetype>(position, 0, size());
    length = std::clamp<qsizetype>(length, 0, size() - position);
    QString text;
    text.reserve(length);
    forEachChunk(position, length, [&text](QStringView chunk) {
        text.append(chunk);
        return true;
    });
    return text;
}

QString TextStore::toString() const
{
    const Node &first = Tree::leftmostLeaf(*m_root.node);
    if (first.offset == 0 && first.buffer.size() == size()) {
        qsizetype next = 0;
        if (Tree::isOneString(*m_root.node, first.buffer, next))
            return first.buffer;
    }
    return mid(0, size());
}

bool TextStore::visitChunks(qsizetype position, qsizetype length, ChunkTaker take, void *context) const
{
    Q_ASSERT(position >= 0 && length >= 0 && position + length <= size());
    position = std::clamp<qsizetype>(position, 0, size());
    length = std::clamp<qsizetype>(length, 0, size() - position);
    if (length == 0)
        return true;
    return Tree::visit(*m_root.node, position, length, take, context);
}

void TextStore::replace(qsizetype position, qsizetype length, QStringView text, std::span<const quint32> touchedLines,
                        bool exact)
{
    replaceWith(position, length, text, nullptr, touchedLines, exact);
}

void TextStore::replace(qsizetype position, qsizetype length, const QString &text,
                        std::span<const quint32> touchedLines, bool exact)
{
    replaceWith(position, length, text, &text, touchedLines, exact);
}

// `whole`, when given, is the string `text` views: leaves may share it.
void TextStore::replaceWith(qsizetype position, qsizetype length, QStringView text, const QString *whole,
                            std::span<const quint32> touchedLines, bool exact)
{
    Q_ASSERT(position >= 0 && length >= 0 && position + length <= size());
    position = std::clamp<qsizetype>(position, 0, size());
    length = std::clamp<qsizetype>(length, 0, size() - position);
    if (length == 0 && text.isEmpty())
        return;
    // Counted before the edit: `text` may view this store's own chunks.
    const qsizetype firstTouched = paragraphOf(position);
    const qsizetype lastTouched = firstTouched + countBreaks(text);
    // A short string is copied into the leaf it lands in rather than kept
    // alive by a slice of it.
    const Tree::Segment inserted{text, whole && whole->size() > kMaxLeaf ? whole : nullptr, 0};
    setRootFrom(Tree::edit(m_root, position, length, inserted, m_epoch));

    // The LFs of the new text came in as estimates of 1; the paragraph the
    // new text ends in keeps the entry of the LF that ends it, set here.
    if (!touchedLines.empty()) {
        Q_ASSERT(qsizetype(touchedLines.size()) == lastTouched - firstTouched + 1);
        setDisplayLines(firstTouched, touchedLines.first(std::min<size_t>(touchedLines.size(), size_t(lastTouched - firstTouched + 1))),
                        exact);
    } else if (displayLineEntry(lastTouched) != kEstimate) {
        setDisplayLines(lastTouched, 1, false);
    }
}

void TextStore::setRootFrom(std::vector<Child> top)
{
    while (top.size() > 1) {
        const int height = top.front().node->height + 1;
        top = Tree::group(std::move(top), height, m_epoch);
    }
    if (top.empty()) {
        m_root = Tree::emptyLeaf(m_epoch);
        return;
    }
    m_root = std::move(top.front());
    // A root of one child gives way to it; the child's sums as the root
    // held them stay right, since the root was built in this epoch.
    while (m_root.node->height > 0 && m_root.node->children.size() == 1) {
        const Child only = m_root.node->children.front();
        m_root = only;
    }
}

qsizetype TextStore::unitsOfCharacters(qsizetype position, qsizetype characters) const
{
    position = std::clamp<qsizetype>(position, 0, size());
    characters = std::max<qsizetype>(characters, 0);
    qsizetype units = 0;
    bool afterCr = false;
    forEachChunk(position, size() - position, [&](QStringView chunk) {
        for (const QChar unit : chunk) {
            const char16_t c = unit.unicode();
            if (afterCr && c == u'\n') {
                // The LF of a CR LF belongs to the character its CR began.
                afterCr = false;
                ++units;
                continue;
            }
            if (characters == 0)
                return false;
            --characters;
            afterCr = c == u'\r';
            ++units;
        }
        return true;
    });
    return units;
}

qsizetype TextStore::paragraphOf(qsizetype position) const
{
    Q_ASSERT(position >= 0 && position <= size());
    position = std::clamp<qsizetype>(position, 0, size());
    const Tree::Place place = Tree::descend(*this, [&](const Summary &s) { return s.units <= position; });
    return place.before.breaks + countBreaks(place.leaf->text().first(position - place.before.units));
}

qsizetype TextStore::positionOfDesktopOffset(qsizetype offset) const
{
    offset = std::clamp<qsizetype>(offset, 0, desktopSize());
    // Every unit but the LF counts: the CR stands for its break.
    const Tree::Place place = Tree::descend(*this, [&](const Summary &s) { return s.units - s.breaks < offset; });
    qsizetype counted = place.before.units - place.before.breaks;
    qsizetype position = place.before.units;
    const QStringView leaf = place.leaf->text();
    for (qsizetype i = 0; i < leaf.size() && counted < offset; ++i, ++position) {
        if (leaf[i] != u'\n')
            ++counted;
    }
    // After a CR comes its LF, maybe in the next leaf.
    if (position < size() && at(position) == u'\n')
        ++position;
    return position;
}

// The position of the LF with that index (from 0).
qsizetype TextStore::positionOfBreak(qsizetype index) const
{
    const Tree::Place place = Tree::descend(*this, [&](const Summary &s) { return s.breaks <= index; });
    return place.before.units + indexOfBreak(place.leaf->text(), index - place.before.breaks);
}

qsizetype TextStore::paragraphStart(qsizetype paragraph) const
{
    Q_ASSERT(paragraph >= 0 && paragraph <= breakCount());
    paragraph = std::clamp<qsizetype>(paragraph, 0, breakCount());
    return paragraph == 0 ? 0 : positionOfBreak(paragraph - 1) + 1;
}

qsizetype TextStore::paragraphLength(qsizetype paragraph) const
{
    paragraph = std::clamp<qsizetype>(paragraph, 0, breakCount());
    const qsizetype start = paragraphStart(paragraph);
    if (paragraph == breakCount())
        return size() - start;
    qsizetype end = positionOfBreak(paragraph);
    if (end > start && at(end - 1) == u'\r')
        --end;
    return end - start;
}

QString TextStore::paragraph(qsizetype index) const
{
    return mid(paragraphStart(index), paragraphLength(index));
}

// The paragraph's entry as it stands in this epoch.
quint32 TextStore::displayLineEntry(qsizetype paragraph) const
{
    Q_ASSERT(paragraph >= 0 && paragraph <= breakCount());
    paragraph = std::clamp<qsizetype>(paragraph, 0, breakCount());
    if (paragraph == breakCount())
        return entryOf(m_lastLines, m_lastExact);
    const Tree::Place place = Tree::descend(*this, [&](const Summary &s) { return s.breaks <= paragraph; });
    const quint32 entry = place.leaf->entries[size_t(paragraph - place.before.breaks)];
    return place.old ? entry | kInexact : entry;
}

quint32 TextStore::displayLines(qsizetype paragraph) const
{
    return linesOf(displayLineEntry(paragraph));
}

bool TextStore::displayLinesExact(qsizetype paragraph) const
{
    return !isEstimate(displayLineEntry(paragraph));
}

void TextStore::setDisplayLines(qsizetype paragraph, quint32 lines, bool exact)
{
    setDisplayLines(paragraph, std::span<const quint32>(&lines, 1), exact);
}

void TextStore::setDisplayLines(qsizetype firstParagraph, std::span<const quint32> lines, bool exact)
{
    Q_ASSERT(firstParagraph >= 0 && firstParagraph + qsizetype(lines.size()) <= paragraphCount());
    if (firstParagraph < 0 || firstParagraph > breakCount())
        return;
    lines = lines.first(std::min(lines.size(), size_t(paragraphCount() - firstParagraph)));
    if (lines.empty())
        return;
    if (firstParagraph + qsizetype(lines.size()) == paragraphCount()) {
        const quint32 entry = entryOf(lines.back(), exact);
        m_lastLines = linesOf(entry);
        m_lastExact = exact;
        lines = lines.first(lines.size() - 1);
    }
    if (!lines.empty())
        m_root = Tree::setEntries(m_root, firstParagraph, lines, exact, m_epoch);
}

void TextStore::markAllDisplayLinesInexact()
{
    ++m_epoch;
    m_root.sum.inexact = m_root.sum.breaks;
    m_lastExact = false;
}

qint64 TextStore::displayLineCount() const
{
    return m_root.sum.displayLines + m_lastLines;
}

qint64 TextStore::displayLinesBefore(qsizetype paragraph) const
{
    Q_ASSERT(paragraph >= 0 && paragraph <= paragraphCount());
    paragraph = std::clamp<qsizetype>(paragraph, 0, paragraphCount());
    if (paragraph == paragraphCount())
        return displayLineCount();
    const Tree::Place place = Tree::descend(*this, [&](const Summary &s) { return s.breaks <= paragraph; });
    const auto entries = place.leaf->entries.begin();
    qint64 lines = place.before.displayLines;
    for (auto at = entries; at != entries + (paragraph - place.before.breaks); ++at)
        lines += linesOf(*at);
    return lines;
}

qsizetype TextStore::inexactParagraphsBefore(qsizetype paragraph) const
{
    Q_ASSERT(paragraph >= 0 && paragraph <= paragraphCount());
    paragraph = std::clamp<qsizetype>(paragraph, 0, paragraphCount());
    if (paragraph == paragraphCount())
        return inexactParagraphCount();
    const Tree::Place place = Tree::descend(*this, [&](const Summary &s) { return s.breaks <= paragraph; });
    const qsizetype inLeaf = paragraph - place.before.breaks;
    const auto entries = place.leaf->entries.begin();
    return place.before.inexact + (place.old ? inLeaf : std::count_if(entries, entries + inLeaf, isEstimate));
}

qsizetype TextStore::inexactParagraphCount() const
{
    return m_root.sum.inexact + (m_lastExact ? 0 : 1);
}

qsizetype TextStore::firstInexactParagraph(qsizetype from) const
{
    from = std::max<qsizetype>(from, 0);
    const qsizetype found = Tree::firstEstimate(m_root, from, false, m_epoch);
    if (found >= 0)
        return found;
    return from <= breakCount() && !m_lastExact ? breakCount() : -1;
}

TextStore::DisplayLinePlace TextStore::paragraphOfDisplayLine(qint64 line) const
{
    line = std::max<qint64>(line, 0);
    if (line >= m_root.sum.displayLines)
        return {breakCount(), std::min<qint64>(line - m_root.sum.displayLines, qint64(m_lastLines) - 1)};
    const Tree::Place place = Tree::descend(*this, [&](const Summary &s) { return s.displayLines <= line; });
    qint64 before = place.before.displayLines;
    qsizetype paragraph = place.before.breaks;
    for (const quint32 entry : place.leaf->entries) {
        if (line < before + linesOf(entry))
            break;
        before += linesOf(entry);
        ++paragraph;
    }
    return {paragraph, line - before};
}

int TextStore::depth() const
{
    return m_root.node->height + 1;
}

QString TextStore::structureFault() const
{
    return Tree::faultIn(m_root, m_epoch, m_root.node->height, true);
}
