#include "editor/TextStore.h"

#include "editor/TextBreaks.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Splitting a run of more than the most leaves or children evenly gives
// pieces of at least the least.
static_assert(TextStore::kMaxLeaf >= 2 * TextStore::kMinLeaf && TextStore::kLeafCut <= TextStore::kMaxLeaf
              && TextStore::kLeafCut >= 2 * TextStore::kMinLeaf);
static_assert(TextStore::kMaxChildren >= 2 * TextStore::kMinChildren);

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
    int height = 0;   // 0: a leaf

    // A leaf's text: `length` units of `buffer` from `offset`. The buffer is
    // shared, often with many leaves (a loaded file's text is one string).
    QString buffer;
    qsizetype offset = 0;
    qsizetype length = 0;

    // A node's children, all of height - 1.
    std::vector<Child> children;

    QStringView text() const { return QStringView(buffer).sliced(offset, length); }
};

struct TextStore::Tree {
    using Children = std::vector<Child>;

    // Text to put into leaves: a view, and the string it is a slice of when
    // leaves may share that string rather than copy from it.
    struct Segment {
        QStringView text;
        const QString *owner = nullptr;
        qsizetype ownerOffset = 0;
    };

    static Summary plus(Summary a, const Summary &b)
    {
        a.units += b.units;
        a.breaks += b.breaks;
        return a;
    }

    static Child leaf(const QString &buffer, qsizetype offset, qsizetype length, qsizetype breaks)
    {
        auto node = std::make_shared<Node>();
        node->buffer = buffer;
        node->offset = offset;
        node->length = length;
        return {std::move(node), Summary{length, breaks}};
    }

    static Child branch(Children children, int height)
    {
        auto node = std::make_shared<Node>();
        node->height = height;
        Summary sum;
        for (const Child &child : children)
            sum = plus(sum, child.sum);
        node->children = std::move(children);
        return {std::move(node), sum};
    }

    static Child emptyLeaf() { return leaf({}, 0, 0, 0); }

    // Cuts `total` units of text, given as segments, into leaves of even
    // size within the leaf limits (one leaf when the text fits in one). A
    // leaf that lies within a segment with an owner shares that string;
    // others get a string of their own.
    static Children cut(std::span<const Segment> segments, qsizetype total)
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
            leaves.push_back(leaf(buffer, offset, length, breaks));
        }
        return leaves;
    }

    // Nodes of `height` over `children`, as few as the limits allow, of even
    // size.
    static Children group(Children children, int height)
    {
        Children nodes;
        const size_t size = children.size();
        const size_t count = (size + kMaxChildren - 1) / kMaxChildren;
        nodes.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            const auto begin = children.begin() + qsizetype(size * i / count);
            const auto end = children.begin() + qsizetype(size * (i + 1) / count);
            nodes.push_back(branch(Children(std::make_move_iterator(begin), std::make_move_iterator(end)), height));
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
    static Children merge(const Child &left, const Child &right)
    {
        const Node &a = *left.node;
        const Node &b = *right.node;
        if (a.height == 0) {
            const Segment segments[] = {{a.text(), &a.buffer, a.offset}, {b.text(), &b.buffer, b.offset}};
            return cut(segments, a.length + b.length);
        }
        Children children = a.children;
        const Children &more = b.children;
        children.insert(children.end(), more.begin(), more.end());
        // A node below its limit may hold a child below its own (an edit's
        // only result at that level): it gets neighbours here.
        settle(children);
        return group(std::move(children), a.height);
    }

    // Merges every child below its limit with a neighbour, as long as there
    // is one. Only the nodes an edit built can be below the limit.
    static void settle(Children &children)
    {
        for (size_t k = 0; k < children.size() && children.size() > 1;) {
            if (!underfull(children[k])) {
                ++k;
                continue;
            }
            const size_t left = k + 1 < children.size() ? k : k - 1;
            Children merged = merge(children[left], children[left + 1]);
            const auto at = children.erase(children.begin() + qsizetype(left), children.begin() + qsizetype(left + 2));
            children.insert(at, std::make_move_iterator(merged.begin()), std::make_move_iterator(merged.end()));
            k = left;
        }
    }

    // The nodes, of the same height, that take the place of `child` once
    // `length` units at `position` in it are replaced by `text`: none, one
    // (possibly below the limits, for the parent to settle), or several
    // within them.
    static Children edit(const Child &child, qsizetype position, qsizetype length, const Segment &text)
    {
        const Node &node = *child.node;
        if (node.height == 0)
            return editLeaf(node, position, length, text);

        Children children = node.children;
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
                Children parts = edit(children[k], offset, removed, inserted);
                result.insert(result.end(), std::make_move_iterator(parts.begin()), std::make_move_iterator(parts.end()));
            }
            offset = 0;
        }
        result.insert(result.end(), std::make_move_iterator(children.begin() + qsizetype(k)),
                      std::make_move_iterator(children.end()));
        settle(result);
        return group(std::move(result), node.height);
    }

    static Children editLeaf(const Node &node, qsizetype position, qsizetype length, const Segment &text)
    {
        const QStringView whole = node.text();
        const QStringView head = whole.first(position);
        const QStringView tail = whole.sliced(position + length);
        const Segment segments[] = {{head, &node.buffer, node.offset},
                                    text,
                                    {tail, &node.buffer, node.offset + position + length}};
        return cut(segments, head.size() + text.text.size() + tail.size());
    }

    // The leaf a walk down reaches, taking at each level the first child
    // whose end `past` does not pass (the last child when it passes all),
    // with what comes before it.
    struct Place {
        const Node *leaf;
        Summary before;
    };
    template <typename Past>
    static Place descend(const TextStore &store, Past past)
    {
        const Node *node = store.m_root.node.get();
        Summary before;
        while (node->height > 0) {
            const Children &children = node->children;
            size_t i = 0;
            for (; i + 1 < children.size(); ++i) {
                const Summary after = plus(before, children[i].sum);
                if (!past(after))
                    break;
                before = after;
            }
            node = children[i].node.get();
        }
        return {node, before};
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

    // The first broken rule below `child`, or "".
    static QString faultIn(const Child &child, int height, bool isRoot)
    {
        const Node &node = *child.node;
        if (node.height != height)
            return QStringLiteral("a leaf out of line at height %1").arg(height);
        Summary sum;
        if (height == 0) {
            if (node.length > kMaxLeaf || (!isRoot && node.length < kMinLeaf))
                return QStringLiteral("a leaf of %1 units").arg(node.length);
            if (node.offset < 0 || node.offset + node.length > node.buffer.size())
                return QStringLiteral("a leaf beyond its string");
            sum.units = node.length;
            sum.breaks = countBreaks(node.text());
        } else {
            const size_t least = isRoot ? 2 : kMinChildren;
            if (node.children.size() < least || node.children.size() > kMaxChildren)
                return QStringLiteral("a node of %1 children").arg(node.children.size());
            for (const Child &kid : node.children) {
                const QString fault = faultIn(kid, height - 1, false);
                if (!fault.isEmpty())
                    return fault;
                sum = plus(sum, kid.sum);
            }
        }
        if (sum.units != child.sum.units || sum.breaks != child.sum.breaks)
            return QStringLiteral("sums that do not add up at height %1").arg(height);
        return {};
    }
};

TextStore::TextStore() : m_root(Tree::emptyLeaf()) {}

TextStore::TextStore(const QString &text)
{
    const Tree::Segment whole[] = {{text, &text, 0}};
    setRootFrom(Tree::cut(whole, text.size()));
}

qsizetype TextStore::size() const
{
    return m_root.sum.units;
}

qsizetype TextStore::breakCount() const
{
    return m_root.sum.breaks;
}

bool TextStore::splitsCrLf(qsizetype position) const
{
    return position > 0 && position < size() && at(position) == u'\n' && at(position - 1) == u'\r';
}

qsizetype TextStore::sizeWithoutBreaks() const
{
    return size() - textbreaks::kCrLf.size() * breakCount();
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

void TextStore::replace(qsizetype position, qsizetype length, QStringView text)
{
    replaceWith(position, length, text, nullptr);
}

void TextStore::replace(qsizetype position, qsizetype length, const QString &text)
{
    replaceWith(position, length, text, &text);
}

// `whole`, when given, is the string `text` views: leaves may share it.
void TextStore::replaceWith(qsizetype position, qsizetype length, QStringView text, const QString *whole)
{
    Q_ASSERT(position >= 0 && length >= 0 && position + length <= size());
    position = std::clamp<qsizetype>(position, 0, size());
    length = std::clamp<qsizetype>(length, 0, size() - position);
    if (length == 0 && text.isEmpty())
        return;
    // A short string is copied into the leaf it lands in rather than kept
    // alive by a slice of it.
    const Tree::Segment inserted{text, whole && whole->size() > kMaxLeaf ? whole : nullptr, 0};
    setRootFrom(Tree::edit(m_root, position, length, inserted));
}

void TextStore::setRootFrom(std::vector<Child> top)
{
    while (top.size() > 1) {
        const int height = top.front().node->height + 1;
        top = Tree::group(std::move(top), height);
    }
    if (top.empty()) {
        m_root = Tree::emptyLeaf();
        return;
    }
    m_root = std::move(top.front());
    // A root of one child gives way to it.
    while (m_root.node->height > 0 && m_root.node->children.size() == 1) {
        const Child only = m_root.node->children.front();
        m_root = only;
    }
}

qsizetype TextStore::unitsOfCharacters(qsizetype position, qsizetype characters) const
{
    position = std::clamp<qsizetype>(position, 0, size());
    textbreaks::CharacterSteps steps(characters);
    forEachChunk(position, size() - position, [&](QStringView chunk) { return steps.take(chunk); });
    return steps.units();
}

QString TextStore::desktopText(qsizetype position, qsizetype length) const
{
    const qsizetype breaks = paragraphOf(position + length) - paragraphOf(position);
    QString out(length - breaks, Qt::Uninitialized);
    QChar *to = out.data();
    // The CR of each CR LF stands for the break, as in desktopOffset.
    forEachChunk(position, length, [&](QStringView chunk) {
        for (const QChar c : chunk) {
            if (c != u'\n')
                *to++ = c == u'\r' ? QChar(u'\n') : c;
        }
        return true;
    });
    return out;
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

int TextStore::depth() const
{
    return m_root.node->height + 1;
}

QString TextStore::structureFault() const
{
    return Tree::faultIn(m_root, m_root.node->height, true);
}
