// libFuzzer target: the text store's edits, decoded from the bytes, applied
// to the store and to a plain string side by side. Built with tiny leaves and nodes
// (VELKAN_TEXTSTORE_SMALL_NODES), so that short inputs grow trees of many
// levels and every edit splits and merges nodes. Besides crashes and
// undefined behaviour it traps on:
// - any query that differs from the plain way (a few after every step,
//   all of them now and then and at the end);
// - a tree out of shape (a leaf or node beyond its limits, sums that do not
//   add up, more levels than the limits allow);
// - a copy taken earlier that no longer reads what it held then.
#include "../support/TextStoreModel.h"
#include "editor/TextStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using textstoremodel::Model;

namespace {

void require(const QString &difference, const char *when)
{
    if (!difference.isEmpty()) {
        std::fprintf(stderr, "fuzz_textstore: %s: %s\n", when, qPrintable(difference));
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

// The pieces inserted text is made of: breaks whole and halved, surrogate
// pairs and halves of them, Japanese and ASCII.
const char16_t *const kPieces[] = {u"a", u"\r\n", u"\r", u"\n", u"日本", u"\U0001F600", u"\xD800", u"語\r\nx"};

QString piecesFrom(Bytes &bytes, unsigned count)
{
    QString text;
    for (unsigned i = 0; i < count; ++i)
        text += QString::fromUtf16(kPieces[bytes.byte() % std::size(kPieces)]);
    return text;
}

// Small enough that checking everything now and then stays quick.
constexpr qsizetype kMostUnits = 2500;
constexpr int kWholeCheckEvery = 256;
constexpr size_t kMostCopies = 4;

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Bytes bytes(data, size);
    Model model(piecesFrom(bytes, bytes.byte() % 64));
    TextStore store(model.text);
    std::vector<std::pair<TextStore, Model>> copies;
    for (int step = 0; !bytes.atEnd(); ++step) {
        const unsigned what = bytes.byte();
        const qsizetype units = model.text.size();
        switch (what % 8) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5: {
            // An edit; now and then a long one, or at the edge of a break.
            qsizetype position = qsizetype(bytes.word()) % (units + 1);
            if (what & 0x10) {
                const qsizetype lf = model.text.indexOf(u'\n', position);
                if (lf >= 0)
                    position = std::clamp<qsizetype>(lf + qsizetype(bytes.byte() % 4) - 1, 0, units);
            }
            qsizetype length = std::min<qsizetype>(bytes.byte() % 9, units - position);
            if (what & 0x20)
                length = qsizetype(bytes.word()) % (units - position + 1);
            QString inserted = piecesFrom(bytes, bytes.byte() % 6);
            if (what & 0x40 && units < kMostUnits)
                inserted = inserted.repeated(bytes.byte() % 64);
            if (what % 8 == 0)
                store.replace(position, length, inserted);
            else
                store.replace(position, length, QStringView(inserted));
            model.replace(position, length, inserted);
            break;
        }
        case 6:
            if (copies.size() < kMostCopies)
                copies.emplace_back(store, model);
            break;
        default: {
            // Text viewed in the store's own chunks, put in elsewhere.
            if (units == 0)
                break;
            const qsizetype from = qsizetype(bytes.word()) % units;
            QStringView own;
            store.forEachChunk(from, units - from, [&own](QStringView chunk) {
                own = chunk;
                return false;
            });
            const QString inserted = own.toString();
            const qsizetype position = qsizetype(bytes.word()) % (units + 1);
            const qsizetype length = std::min<qsizetype>(bytes.byte() % 4, units - position);
            store.replace(position, length, own);
            model.replace(position, length, inserted);
            break;
        }
        }
        const qsizetype position = qsizetype(bytes.word()) % (model.text.size() + 1);
        const qsizetype length = std::min<qsizetype>(bytes.byte() * 8, model.text.size() - position);
        require(textstoremodel::differenceAt(store, model, position, length, bytes.byte() % 5), "a step");
        if (step % kWholeCheckEvery == kWholeCheckEvery - 1)
            require(textstoremodel::wholeDifference(store, model), "now and then");
    }
    require(textstoremodel::wholeDifference(store, model), "at the end");
    for (const auto &[copy, then] : copies)
        require(textstoremodel::wholeDifference(copy, then), "a copy");
    return 0;
}
