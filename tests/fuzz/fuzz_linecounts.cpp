// libFuzzer target: the display-line counts' splices, counts and copies,
// decoded from the bytes, applied to the tree and to a plain list of counts
// side by side. Built with tiny leaves and nodes
// (VELKAN_LINECOUNTS_SMALL_NODES), so that short inputs grow trees of many
// levels and every splice splits and merges nodes. Besides crashes and
// undefined behaviour it traps on:
// - any query that differs from the plain way (a few after every step,
//   all of them now and then and at the end);
// - a tree out of shape (a leaf or node beyond its limits, sums that do not
//   add up, more levels than the limits allow);
// - a copy taken earlier that no longer reads what it held then.
#include "../support/LineCountsModel.h"
#include "editor/LineCounts.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using linecountsmodel::Model;

namespace {

void require(const QString &difference, const char *when)
{
    if (!difference.isEmpty()) {
        std::fprintf(stderr, "fuzz_linecounts: %s: %s\n", when, qPrintable(difference));
        std::abort();
    }
}

class Bytes {
public:
    Bytes(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    bool atEnd() const { return m_at >= m_size; }
    unsigned byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    unsigned word() { return byte() | (byte() << 8); }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Small enough that checking everything now and then stays quick.
constexpr qsizetype kMostParagraphs = 1500;
constexpr int kWholeCheckEvery = 256;
constexpr size_t kMostCopies = 4;

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Bytes bytes(data, size);
    const qsizetype initial = qsizetype(bytes.byte() % 64);
    Model model(initial);
    LineCounts tree(initial);
    std::vector<std::pair<LineCounts, Model>> copies;
    for (int step = 0; !bytes.atEnd(); ++step) {
        const unsigned what = bytes.byte();
        const qsizetype paragraphs = model.size();
        switch (what % 8) {
        case 0:
        case 1:
        case 2: {
            // A splice of a paragraph or two, as an edit makes; now and then
            // a long one.
            const qsizetype first = qsizetype(bytes.word()) % (paragraphs + 1);
            qsizetype removed = std::min<qsizetype>(bytes.byte() % 4, paragraphs - first);
            if (what & 0x20)
                removed = qsizetype(bytes.word()) % (paragraphs - first + 1);
            qsizetype inserted = bytes.byte() % 4;
            if (what & 0x40 && paragraphs < kMostParagraphs)
                inserted = bytes.byte() * 2;
            std::vector<quint32> given;
            if (what & 0x80) {
                given.resize(size_t(inserted));
                for (quint32 &lines : given)
                    lines = bytes.byte() % 5;
            }
            const bool exact = what % 8 != 2;
            tree.splice(first, removed, inserted, given, exact);
            model.splice(first, removed, inserted, given, exact);
            break;
        }
        case 3:
        case 4: {
            // Counts for a run of paragraphs: often one, sometimes many.
            if (paragraphs == 0)
                break;
            const qsizetype first = qsizetype(bytes.word()) % paragraphs;
            const qsizetype count = std::min<qsizetype>(what % 8 == 3 ? 1 : 1 + bytes.byte(), paragraphs - first);
            std::vector<quint32> lines(size_t(count), 0);
            for (quint32 &value : lines)
                value = bytes.byte() % 6;
            const bool exact = (what & 0x10) == 0;
            if (count == 1)
                tree.set(first, lines.front(), exact);
            else
                tree.set(first, lines, exact);
            model.set(first, lines, exact);
            break;
        }
        case 5:
            tree.markAllInexact();
            model.markAllInexact();
            break;
        case 6:
            if (copies.size() < kMostCopies)
                copies.emplace_back(tree, model);
            break;
        default: {
            const qsizetype count = qsizetype(bytes.word()) % (kMostParagraphs + 1);
            tree.reset(count);
            model = Model(count);
            break;
        }
        }
        qint64 lines = 0;
        for (const auto &count : model.counts)
            lines += count.lines;
        const qsizetype paragraph = qsizetype(bytes.word()) % (model.size() + 1);
        const qint64 line = qint64(bytes.word()) % (lines + 2);
        require(linecountsmodel::differenceAt(tree, model, paragraph, line), "a step");
        if (step % kWholeCheckEvery == kWholeCheckEvery - 1)
            require(linecountsmodel::wholeDifference(tree, model), "now and then");
    }
    require(linecountsmodel::wholeDifference(tree, model), "at the end");
    for (const auto &[copy, then] : copies)
        require(linecountsmodel::wholeDifference(copy, then), "a copy");
    return 0;
}
