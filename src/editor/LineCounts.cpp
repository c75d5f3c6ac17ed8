#include "editor/LineCounts.h"

#include <algorithm>

namespace {

// Splitting a run of more than the most counts or children evenly gives
// pieces of at least the least.
static_assert(LineCounts::kMaxLeaf >= 2 * LineCounts::kMinLeaf && LineCounts::kLeafCut <= LineCounts::kMaxLeaf
              && LineCounts::kLeafCut >= 2 * LineCounts::kMinLeaf);
static_assert(LineCounts::kMaxChildren >= 2 * LineCounts::kMinChildren);

// A leaf keeps one entry per paragraph: its display lines, with the top bit
// set while the count is only an estimate.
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

}   // namespace

struct LineCounts::Node {
    quint64 epoch = 0;              // the tree's epoch when this node was last brought up to date
    int height = 0;                 // 0: a leaf
    std::vector<quint32> entries;   // a leaf's, one per paragraph, in order
    std::vector<Child> children;    // a node's, all of height - 1
};

// Flags and epochs: markAllInexact() only moves the tree to a new epoch. A
// node from an earlier epoch holds only estimates, whatever its entries say;
// its counts still stand. A node is never newer than its parent, so once a
// walk down meets an old node, everything below it is old too. A parent of
// the current epoch holds its old children's sums with every count of
// theirs counted as an estimate.
struct LineCounts::Tree {
    using Children = std::vector<Child>;

    // New paragraphs: `count` of them, with these counts, or estimates of
    // one line when none are given.
    struct Inserted {
        qsizetype count = 0;
        std::span<const quint32> lines;
        bool exact = true;
    };

    // The entries of a run being cut into leaves, in order: those before the
    // new paragraphs, the new ones, those after. Entries of a node from an
    // earlier epoch come out as estimates.
    class Source {
    public:
        Source(std::span<const quint32> head, bool headOld, const Inserted &inserted, std::span<const quint32> tail,
               bool tailOld)
            : m_head(head), m_tail(tail), m_inserted(inserted), m_headOld(headOld), m_tailOld(tailOld)
        {
        }

        quint32 next()
        {
            if (m_at < m_head.size())
                return m_head[m_at++] | (m_headOld ? kInexact : 0);
            if (m_added < m_inserted.count) {
                const size_t i = size_t(m_added++);
                return i < m_inserted.lines.size() ? entryOf(m_inserted.lines[i], m_inserted.exact) : kEstimate;
            }
            return m_tail[m_tailAt++] | (m_tailOld ? kInexact : 0);
        }

    private:
        std::span<const quint32> m_head;
        std::span<const quint32> m_tail;
        Inserted m_inserted;
        size_t m_at = 0;
        qsizetype m_added = 0;
        size_t m_tailAt = 0;
        bool m_headOld;
        bool m_tailOld;
    };

    static Summary plus(Summary a, const Summary &b, bool old)
    {
        a.paragraphs += b.paragraphs;
        a.lines += b.lines;
        a.inexact += old ? b.paragraphs : b.inexact;
        return a;
    }

    static Summary sumOf(const std::vector<quint32> &entries)
    {
        Summary sum;
        sum.paragraphs = qsizetype(entries.size());
        for (const quint32 entry : entries) {
            sum.lines += linesOf(entry);
            sum.inexact += isEstimate(entry) ? 1 : 0;
        }
        return sum;
    }

    static Summary sumOf(const Children &children)
    {
        Summary sum;
        for (const Child &child : children)
            sum = plus(sum, child.sum, false);
        return sum;
    }

    static Child leaf(std::vector<quint32> entries, quint64 epoch)
    {
        auto node = std::make_shared<Node>();
        node->epoch = epoch;
        const Summary sum = sumOf(entries);
        node->entries = std::move(entries);
        return {std::move(node), sum};
    }

    static Child branch(Children children, int height, quint64 epoch)
    {
        auto node = std::make_shared<Node>();
        node->epoch = epoch;
        node->height = height;
        const Summary sum = sumOf(children);
        node->children = std::move(children);
        return {std::move(node), sum};
    }

    // A node's children as a parent of `epoch` holds them.
    static Children childrenAt(const Node &node, quint64 epoch)
    {
        Children children = node.children;
        if (node.epoch != epoch) {
            for (Child &child : children)
                child.sum.inexact = child.sum.paragraphs;
        }
        return children;
    }

    // The node of `child` to change in place: copied first when another tree
    // shares it, and brought up to `epoch` (its old counts as estimates).
    static Node &own(Child &child, quint64 epoch)
    {
        if (child.node.use_count() != 1)
            child.node = std::make_shared<Node>(*child.node);
        Node &node = *child.node;
        if (node.epoch != epoch) {
            for (quint32 &entry : node.entries)
                entry |= kInexact;
            for (Child &kid : node.children)
                kid.sum.inexact = kid.sum.paragraphs;
            node.epoch = epoch;
        }
        return node;
    }

    // Cuts a run of `total` entries into leaves of even size within the
    // limits (one leaf when they fit in one).
    static Children cut(qsizetype total, Source &source, quint64 epoch)
    {
        Children leaves;
        if (total == 0)
            return leaves;
        const qsizetype count = total <= kMaxLeaf ? 1 : (total + kLeafCut - 1) / kLeafCut;
        leaves.reserve(size_t(count));
        for (qsizetype i = 0; i < count; ++i) {
            const qsizetype length = total * (i + 1) / count - total * i / count;
            std::vector<quint32> entries(static_cast<size_t>(length));
            for (quint32 &entry : entries)
                entry = source.next();
            leaves.push_back(leaf(std::move(entries), epoch));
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
        return node.height == 0 ? child.sum.paragraphs < kMinLeaf : node.children.size() < kMinChildren;
    }

    // Two neighbours as one node, or two of even size when they do not fit
    // in one.
    static Children merge(const Child &left, const Child &right, quint64 epoch)
    {
        const Node &a = *left.node;
        const Node &b = *right.node;
        if (a.height == 0) {
            Source source(a.entries, a.epoch != epoch, {}, b.entries, b.epoch != epoch);
            return cut(qsizetype(a.entries.size() + b.entries.size()), source, epoch);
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
    // is one. Only the nodes a splice built can be below the limit.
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

    // The nodes, of the same height, that take the place of `child` once its
    // paragraphs [first, first + removed) give way to `inserted`: none, one
    // (possibly below the limits, for the parent to settle), or several
    // within them.
    static Children splice(const Child &child, qsizetype first, qsizetype removed, const Inserted &inserted,
                           quint64 epoch)
    {
        const Node &node = *child.node;
        if (node.height == 0) {
            const std::span<const quint32> entries(node.entries);
            const bool old = node.epoch != epoch;
            Source source(entries.first(size_t(first)), old, inserted, entries.subspan(size_t(first + removed)), old);
            return cut(qsizetype(entries.size()) - removed + inserted.count, source, epoch);
        }

        Children children = childrenAt(node, epoch);
        // The child the splice starts in: the one holding `first`, or the
        // last one for the end.
        size_t from = 0;
        qsizetype start = 0;
        while (from + 1 < children.size() && first >= start + children[from].sum.paragraphs)
            start += children[from++].sum.paragraphs;

        Children result(std::make_move_iterator(children.begin()),
                        std::make_move_iterator(children.begin() + qsizetype(from)));
        qsizetype offset = first - start;
        qsizetype remaining = removed;
        size_t k = from;
        for (; k < children.size() && (k == from || remaining > 0); ++k) {
            const qsizetype held = children[k].sum.paragraphs;
            const qsizetype taken = std::min(remaining, held - offset);
            const Inserted added = k == from ? inserted : Inserted{};
            remaining -= taken;
            // A child the splice removes whole is simply left out.
            if (taken < held || added.count > 0) {
                Children parts = splice(children[k], offset, taken, added, epoch);
                result.insert(result.end(), std::make_move_iterator(parts.begin()), std::make_move_iterator(parts.end()));
            }
            offset = 0;
        }
        result.insert(result.end(), std::make_move_iterator(children.begin() + qsizetype(k)),
                      std::make_move_iterator(children.end()));
        settle(result, epoch);
        return group(std::move(result), node.height, epoch);
    }

    // Sets the entries of `child`'s paragraphs from `first` to `lines`, in
    // place where the nodes are its own.
    static void set(Child &child, qsizetype first, std::span<const quint32> lines, bool exact, quint64 epoch)
    {
        Node &node = own(child, epoch);
        if (node.height == 0) {
            for (size_t i = 0; i < lines.size(); ++i)
                node.entries[size_t(first) + i] = entryOf(lines[i], exact);
            child.sum = sumOf(node.entries);
            return;
        }
        qsizetype start = 0;   // the first paragraph of `kid`
        for (Child &kid : node.children) {
            if (lines.empty())
                break;
            const qsizetype held = kid.sum.paragraphs;
            if (first < start + held) {
                const size_t count = std::min(lines.size(), size_t(start + held - first));
                set(kid, first - start, lines.first(count), exact, epoch);
                lines = lines.subspan(count);
                first += qsizetype(count);
            }
            start += held;
        }
        child.sum = sumOf(node.children);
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
    static Place descend(const LineCounts &counts, Past past)
    {
        const Node *node = counts.m_root.node.get();
        Summary before;
        bool old = node->epoch != counts.m_epoch;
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
            old = old || node->epoch != counts.m_epoch;
        }
        return {node, before, old};
    }
    static Place descendTo(const LineCounts &counts, qsizetype paragraph)
    {
        return descend(counts, [paragraph](const Summary &s) { return s.paragraphs <= paragraph; });
    }

    // The first estimate in `child` at or after `from`, or -1.
    static qsizetype firstEstimate(const Child &child, qsizetype from, bool old, quint64 epoch)
    {
        const Node &node = *child.node;
        old = old || node.epoch != epoch;
        if (from >= child.sum.paragraphs || (!old && child.sum.inexact == 0))
            return -1;
        if (old)
            return from;
        if (node.height == 0) {
            const auto found = std::find_if(node.entries.begin() + from, node.entries.end(), isEstimate);
            return found == node.entries.end() ? -1 : found - node.entries.begin();
        }
        qsizetype start = 0;
        for (const Child &kid : node.children) {
            if (from < start + kid.sum.paragraphs) {
                const qsizetype found = firstEstimate(kid, std::max<qsizetype>(from - start, 0), false, epoch);
                if (found >= 0)
                    return start + found;
            }
            start += kid.sum.paragraphs;
        }
        return -1;
    }

    // The first broken rule below `child`, held by a parent of
    // `holderEpoch`, or "".
    static QString faultIn(const Child &child, quint64 holderEpoch, int height, bool isRoot)
    {
        const Node &node = *child.node;
        if (node.height != height)
            return QStringLiteral("a leaf out of line at height %1").arg(height);
        if (node.epoch > holderEpoch)
            return QStringLiteral("a node newer than its parent");
        Summary sum;
        if (height == 0) {
            const qsizetype held = qsizetype(node.entries.size());
            if (held > kMaxLeaf || (!isRoot && held < kMinLeaf))
                return QStringLiteral("a leaf of %1 counts").arg(held);
            if (std::any_of(node.entries.begin(), node.entries.end(), [](quint32 e) { return linesOf(e) == 0; }))
                return QStringLiteral("a paragraph of no display lines");
            sum = sumOf(node.entries);
        } else {
            const size_t least = isRoot ? 2 : kMinChildren;
            if (node.children.size() < least || node.children.size() > kMaxChildren)
                return QStringLiteral("a node of %1 children").arg(node.children.size());
            for (const Child &kid : node.children) {
                const QString fault = faultIn(kid, node.epoch, height - 1, false);
                if (!fault.isEmpty())
                    return fault;
            }
            sum = sumOf(node.children);
        }
        if (node.epoch != holderEpoch)
            sum.inexact = sum.paragraphs;
        if (sum.paragraphs != child.sum.paragraphs || sum.lines != child.sum.lines || sum.inexact != child.sum.inexact)
            return QStringLiteral("sums that do not add up at height %1").arg(height);
        return {};
    }
};

LineCounts::LineCounts(qsizetype paragraphs)
{
    reset(paragraphs);
}

void LineCounts::reset(qsizetype paragraphs)
{
    paragraphs = std::max<qsizetype>(paragraphs, 0);
    Tree::Source source({}, false, {paragraphs, {}, false}, {}, false);
    setRootFrom(Tree::cut(paragraphs, source, m_epoch));
}

void LineCounts::setRootFrom(std::vector<Child> top)
{
    while (top.size() > 1) {
        const int height = top.front().node->height + 1;
        top = Tree::group(std::move(top), height, m_epoch);
    }
    if (top.empty()) {
        m_root = Tree::leaf({}, m_epoch);
        return;
    }
    m_root = std::move(top.front());
    // A root of one child gives way to it; the child's sums as the root
    // held them stay right, since the root was built in this epoch.
    while (m_root.node->height > 0 && m_root.node->children.size() == 1) {
        Child only = m_root.node->children.front();
        m_root = std::move(only);
    }
}

qsizetype LineCounts::size() const
{
    return m_root.sum.paragraphs;
}

quint32 LineCounts::lines(qsizetype paragraph) const
{
    Q_ASSERT(paragraph >= 0 && paragraph < size());
    paragraph = std::clamp<qsizetype>(paragraph, 0, size() - 1);
    if (size() == 0)
        return 1;
    const Tree::Place place = Tree::descendTo(*this, paragraph);
    return linesOf(place.leaf->entries[size_t(paragraph - place.before.paragraphs)]);
}

bool LineCounts::exact(qsizetype paragraph) const
{
    Q_ASSERT(paragraph >= 0 && paragraph < size());
    paragraph = std::clamp<qsizetype>(paragraph, 0, size() - 1);
    if (size() == 0)
        return false;
    const Tree::Place place = Tree::descendTo(*this, paragraph);
    return !place.old && !isEstimate(place.leaf->entries[size_t(paragraph - place.before.paragraphs)]);
}

void LineCounts::set(qsizetype paragraph, quint32 lines, bool exact)
{
    set(paragraph, std::span<const quint32>(&lines, 1), exact);
}

void LineCounts::set(qsizetype first, std::span<const quint32> lines, bool exact)
{
    Q_ASSERT(first >= 0 && first + qsizetype(lines.size()) <= size());
    if (first < 0 || first >= size())
        return;
    lines = lines.first(std::min(lines.size(), size_t(size() - first)));
    if (!lines.empty())
        Tree::set(m_root, first, lines, exact, m_epoch);
}

void LineCounts::splice(qsizetype first, qsizetype removed, qsizetype inserted, std::span<const quint32> lines,
                        bool exact)
{
    Q_ASSERT(first >= 0 && removed >= 0 && first + removed <= size() && inserted >= 0);
    Q_ASSERT(lines.empty() || qsizetype(lines.size()) == inserted);
    first = std::clamp<qsizetype>(first, 0, size());
    removed = std::clamp<qsizetype>(removed, 0, size() - first);
    inserted = std::max<qsizetype>(inserted, 0);
    lines = lines.first(std::min(lines.size(), size_t(inserted)));
    if (removed == inserted) {
        // The same paragraphs, counted anew (a keystroke): set in place.
        if (!lines.empty() && qsizetype(lines.size()) == inserted) {
            set(first, lines, exact);
            return;
        }
        if (inserted == 1) {
            set(first, 1, false);
            return;
        }
    }
    if (removed == 0 && inserted == 0)
        return;
    setRootFrom(Tree::splice(m_root, first, removed, {inserted, lines, exact}, m_epoch));
}

void LineCounts::markAllInexact()
{
    ++m_epoch;
    m_root.sum.inexact = m_root.sum.paragraphs;
}

qint64 LineCounts::lineCount() const
{
    return m_root.sum.lines;
}

qint64 LineCounts::linesBefore(qsizetype paragraph) const
{
    Q_ASSERT(paragraph >= 0 && paragraph <= size());
    paragraph = std::clamp<qsizetype>(paragraph, 0, size());
    if (paragraph == size())
        return lineCount();
    const Tree::Place place = Tree::descendTo(*this, paragraph);
    const auto entries = place.leaf->entries.begin();
    qint64 lines = place.before.lines;
    for (auto at = entries; at != entries + (paragraph - place.before.paragraphs); ++at)
        lines += linesOf(*at);
    return lines;
}

qsizetype LineCounts::inexactCount() const
{
    return m_root.sum.inexact;
}

qsizetype LineCounts::inexactBefore(qsizetype paragraph) const
{
    Q_ASSERT(paragraph >= 0 && paragraph <= size());
    paragraph = std::clamp<qsizetype>(paragraph, 0, size());
    if (paragraph == size())
        return inexactCount();
    const Tree::Place place = Tree::descendTo(*this, paragraph);
    const qsizetype inLeaf = paragraph - place.before.paragraphs;
    const auto entries = place.leaf->entries.begin();
    return place.before.inexact + (place.old ? inLeaf : std::count_if(entries, entries + inLeaf, isEstimate));
}

qsizetype LineCounts::firstInexact(qsizetype from) const
{
    return Tree::firstEstimate(m_root, std::max<qsizetype>(from, 0), false, m_epoch);
}

LineCounts::Place LineCounts::placeOfLine(qint64 line) const
{
    if (size() == 0)
        return {};
    line = std::max<qint64>(line, 0);
    if (line >= lineCount())
        return {size() - 1, qint64(lines(size() - 1)) - 1};
    const Tree::Place place = Tree::descend(*this, [line](const Summary &s) { return s.lines <= line; });
    qint64 before = place.before.lines;
    qsizetype paragraph = place.before.paragraphs;
    for (const quint32 entry : place.leaf->entries) {
        if (line < before + linesOf(entry))
            break;
        before += linesOf(entry);
        ++paragraph;
    }
    return {paragraph, line - before};
}

int LineCounts::depth() const
{
    return m_root.node->height + 1;
}

QString LineCounts::structureFault() const
{
    return Tree::faultIn(m_root, m_epoch, m_root.node->height, true);
}
