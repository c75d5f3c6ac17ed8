#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <span>
#include <type_traits>
#include <vector>

// The memo's text as a balanced tree of text chunks (a B+tree rope): every
// node sums what lies below it (UTF-16 units and line breaks), so that
// finding a position or a paragraph walks one path from the root. It knows
// no layout: how many display lines a paragraph takes is kept apart, by
// whoever lays the text out (LineCounts.h).
//
// Nodes never change once built and are shared between copies: a copy costs
// one shared pointer, an edit builds new nodes along the path it changes and
// leaves the old ones to the copies that still hold them. A copy, taken on
// the thread that edits and handed over, may therefore be read on another
// thread while the original takes edits (the Undo snapshot, the journal
// writer); one TextStore object itself is not to be used from two threads at
// once.
//
// The memo's only line break is CR LF; a break is counted by its LF, so a
// chunk that ends between the CR and the LF does no harm. Paragraph i is the
// text between break i-1 and break i, without the break; there is always one
// paragraph more than there are breaks.
class TextStore {
public:
    TextStore();                               // empty: one empty paragraph
    explicit TextStore(const QString &text);   // shares the string, copies nothing

    qsizetype size() const;   // UTF-16 units
    bool isEmpty() const { return size() == 0; }
    qsizetype breakCount() const;
    qsizetype paragraphCount() const { return breakCount() + 1; }
    // The units that are not part of a break: what the status line counts.
    qsizetype sizeWithoutBreaks() const;

    QChar at(qsizetype position) const;
    // Whether `position` lies between the CR and the LF of a break, where
    // no caret, cut or edit may fall (textbreaks::splitsCrLf for a string).
    bool splitsCrLf(qsizetype position) const;
    // Copies only the range asked for.
    QString mid(qsizetype position, qsizetype length) const;
    // The whole text; handed out without a copy when it is still the one
    // string the store was made from (or one long string put in whole).
    QString toString() const;

    // Hands each chunk of [position, position + length) to take(QStringView)
    // in order while it returns true; returns whether every chunk was taken.
    // Nothing is copied.
    template <typename Take>
    bool forEachChunk(qsizetype position, qsizetype length, Take &&take) const
    {
        return visitChunks(position, length, &TextStore::takeChunk<std::remove_reference_t<Take>>,
                           const_cast<void *>(static_cast<const void *>(std::addressof(take))));
    }

    // Hands every paragraph of [first, last] to take(index, QStringView) in
    // order, without its break, while it returns true; a paragraph that lies
    // in one chunk is not copied.
    template <typename Take>
    void forEachParagraph(qsizetype first, qsizetype last, Take &&take) const
    {
        if (first > last)
            return;
        const qsizetype from = paragraphStart(first);
        const qsizetype to = last + 1 < paragraphCount() ? paragraphStart(last + 1) : size();
        qsizetype paragraph = first;
        QString pending;   // the start of a paragraph that runs on into the next chunk
        bool going = true;
        const auto hand = [&](QStringView whole) {
            if (whole.endsWith(u'\r'))
                whole.chop(1);
            going = take(paragraph++, whole);
        };
        forEachChunk(from, to - from, [&](QStringView chunk) {
            qsizetype start = 0;
            for (qsizetype lf = chunk.indexOf(u'\n'); lf >= 0 && going; lf = chunk.indexOf(u'\n', start)) {
                if (pending.isEmpty()) {
                    hand(chunk.sliced(start, lf - start));
                } else {
                    pending.append(chunk.sliced(start, lf - start));
                    hand(pending);
                    pending.clear();
                }
                start = lf + 1;
            }
            if (going)
                pending.append(chunk.sliced(start));
            return going;
        });
        // The last paragraph has no break; one that ends at a break was
        // handed on above.
        if (going && paragraph <= last)
            hand(pending);
    }

    // Replaces `length` units at `position` by `text`; both must lie within
    // the text.
    void replace(qsizetype position, qsizetype length, QStringView text);
    // The same; a long string is shared, not copied.
    void replace(qsizetype position, qsizetype length, const QString &text);

    // The units that `characters` characters from `position` take, a CR LF
    // counting as one character (the journal's edits come in characters); it
    // stops at the end of the text.
    qsizetype unitsOfCharacters(qsizetype position, qsizetype characters) const;

    // Positions as the desktop counts them (a screen reader, say): every
    // break is one unit, an LF. desktopOffset takes a position inside a
    // CR LF to the offset after the break; positionOfDesktopOffset never
    // gives one inside a CR LF, and takes an offset past the end to the end.
    // One walk down each, whatever the size of the text.
    qsizetype desktopSize() const { return size() - breakCount(); }
    qsizetype desktopOffset(qsizetype position) const { return position - paragraphOf(position); }
    qsizetype positionOfDesktopOffset(qsizetype offset) const;
    // The text of [position, position + length) as the desktop reads it, a
    // copy of the range alone: each CR LF becomes one LF, so that its length
    // is desktopOffset(position + length) - desktopOffset(position). (A lone
    // LF, which the memo never holds, is left out as those offsets leave it
    // uncounted; a lone CR becomes an LF.)
    QString desktopText(qsizetype position, qsizetype length) const;

    // The paragraph a position lies in; a position just after a break is in
    // the paragraph that follows it.
    qsizetype paragraphOf(qsizetype position) const;
    qsizetype paragraphStart(qsizetype paragraph) const;
    // Without its break: the LF, and the CR just before it.
    qsizetype paragraphLength(qsizetype paragraph) const;
    QString paragraph(qsizetype index) const;

    // The tree's limits: the units a leaf holds (the root alone may hold
    // fewer; a text cut into many leaves is cut at about kLeafCut units, so
    // that they have room to grow) and the children a node has (the root at
    // least two). An edit inside a leaf copies the leaf: kMaxLeaf bounds what
    // a keystroke copies. The fuzzer's build makes them small, so that short
    // inputs grow deep trees.
#ifdef VELKAN_TEXTSTORE_SMALL_NODES
    static constexpr qsizetype kMinLeaf = 8;
    static constexpr qsizetype kMaxLeaf = 32;
    static constexpr qsizetype kLeafCut = 24;
    static constexpr size_t kMinChildren = 3;
    static constexpr size_t kMaxChildren = 6;
#else
    static constexpr qsizetype kMinLeaf = 512;
    static constexpr qsizetype kMaxLeaf = 2048;
    static constexpr qsizetype kLeafCut = 1536;
    static constexpr size_t kMinChildren = 16;
    static constexpr size_t kMaxChildren = 32;
#endif

    // For tests: the levels of the tree (1: one chunk), and a description of
    // the first broken rule of its shape or sums ("" when it is sound). The
    // check reads the whole tree.
    int depth() const;
    QString structureFault() const;

private:
    struct Node;
    // What a subtree holds: its units and its LFs.
    struct Summary {
        qsizetype units = 0;
        qsizetype breaks = 0;
    };
    // A node as its parent holds it: the parent keeps the child's sums beside
    // the pointer, so a walk down reads one array per level.
    struct Child {
        std::shared_ptr<const Node> node;
        Summary sum;
    };
    // The tree's algorithms (TextStore.cpp).
    struct Tree;

    using ChunkTaker = bool (*)(void *, QStringView);
    template <typename Take>
    static bool takeChunk(void *take, QStringView chunk)
    {
        return (*static_cast<Take *>(take))(chunk);
    }
    bool visitChunks(qsizetype position, qsizetype length, ChunkTaker take, void *context) const;
    void replaceWith(qsizetype position, qsizetype length, QStringView text, const QString *whole);
    void setRootFrom(std::vector<Child> top);
    qsizetype positionOfBreak(qsizetype index) const;

    Child m_root;
};
