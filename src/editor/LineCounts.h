#pragma once

#include <QString>

#include <memory>
#include <span>
#include <vector>

// How many display lines each paragraph of a text takes at one width in one
// font, and whether that count is exact or an estimate still to be worked
// out: a balanced tree of small arrays (a B+tree) over the paragraphs, every
// node summing what lies below it (paragraphs, display lines, estimates), so
// that finding the display lines above a paragraph, or the paragraph of a
// display line, walks one path from the root.
//
// It knows no text: whoever lays the paragraphs out keeps it beside the text
// and tells it of every edit as a splice of paragraphs. Every count is at
// least 1.
//
// Copies share their nodes: a copy costs one shared pointer. A node held by
// one tree only is changed in place; one that is shared is copied first, so
// a copy keeps what it held and may be read on another thread while the
// original changes. One object itself is not to be used from two threads at
// once.
class LineCounts {
public:
    // `paragraphs` estimates of one line each.
    explicit LineCounts(qsizetype paragraphs = 1);

    qsizetype size() const;   // paragraphs
    quint32 lines(qsizetype paragraph) const;
    bool exact(qsizetype paragraph) const;

    // A count of 0 is taken as 1.
    void set(qsizetype paragraph, quint32 lines, bool exact);
    // Consecutive paragraphs from `first` at once (a background layout
    // pass's results): costs the count of them plus one walk down.
    void set(qsizetype first, std::span<const quint32> lines, bool exact);
    // Paragraphs [first, first + removed) give way to `inserted` new ones:
    // with the counts given (one for each, flagged `exact`), or as
    // estimates of one line when none are given.
    void splice(qsizetype first, qsizetype removed, qsizetype inserted, std::span<const quint32> lines = {},
                bool exact = true);
    // `paragraphs` estimates of one line each, nothing else (a new text).
    void reset(qsizetype paragraphs);
    // Every count is kept, as an estimate (the width or the font changed).
    // Costs nothing whatever the number of paragraphs.
    void markAllInexact();

    qint64 lineCount() const;
    // The display lines of the paragraphs before `paragraph` (up to size(),
    // which gives them all).
    qint64 linesBefore(qsizetype paragraph) const;
    qsizetype inexactCount() const;
    // How many paragraphs before `paragraph` have only an estimate: 0 means
    // the display lines above it are known exactly.
    qsizetype inexactBefore(qsizetype paragraph) const;
    // The first paragraph at or after `from` whose count is an estimate; -1
    // when there is none.
    qsizetype firstInexact(qsizetype from) const;

    struct Place {
        qsizetype paragraph = 0;
        qint64 lineInParagraph = 0;
    };
    // The paragraph that holds a display line, and which of its lines it
    // is; a line past the end is the last line of the last paragraph.
    Place placeOfLine(qint64 line) const;

    // The tree's limits: the counts a leaf holds (the root alone may hold
    // fewer; a long run is cut into leaves of about kLeafCut, so that they
    // have room to grow) and the children a node has (the root at least
    // two). The fuzzer's build makes them small, so that short inputs grow
    // deep trees.
#ifdef VELKAN_LINECOUNTS_SMALL_NODES
    static constexpr qsizetype kMinLeaf = 4;
    static constexpr qsizetype kMaxLeaf = 12;
    static constexpr qsizetype kLeafCut = 9;
    static constexpr size_t kMinChildren = 3;
    static constexpr size_t kMaxChildren = 6;
#else
    static constexpr qsizetype kMinLeaf = 128;
    static constexpr qsizetype kMaxLeaf = 512;
    static constexpr qsizetype kLeafCut = 384;
    static constexpr size_t kMinChildren = 16;
    static constexpr size_t kMaxChildren = 32;
#endif

    // For tests: the levels of the tree (1: one leaf), and a description of
    // the first broken rule of its shape or sums ("" when it is sound). The
    // check reads the whole tree.
    int depth() const;
    QString structureFault() const;

private:
    struct Node;
    // What a subtree holds: its paragraphs, their display lines, and how
    // many of those counts are estimates.
    struct Summary {
        qsizetype paragraphs = 0;
        qint64 lines = 0;
        qsizetype inexact = 0;
    };
    // A node as its parent holds it: the parent keeps the child's sums beside
    // the pointer, so a walk down reads one array per level.
    struct Child {
        std::shared_ptr<Node> node;
        Summary sum;
    };
    // The tree's algorithms (LineCounts.cpp).
    struct Tree;

    void setRootFrom(std::vector<Child> top);

    Child m_root;
    // Counts are exact only in nodes brought up to date since the last
    // markAllInexact(): the epoch says which those are.
    quint64 m_epoch = 0;
};
