/*
 * Asks uchardet whether bytes are EUC-JP, feeding it at most kWindow bytes from the first
 * non-ASCII byte on; a deleter frees the detector.
 */
#include "document/EncodingDetector.h"

#include <uchardet.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace encodingdetector {
namespace {

struct DetectorDeleter {
    void operator()(uchardet *detector) const { uchardet_delete(detector); }
};

}   // namespace

bool saysEucJp(QByteArrayView bytes)
{
    const auto notAscii = std::find_if(bytes.begin(), bytes.end(), [](char c) { return uchar(c) >= 0x80; });
    // All-ASCII input gives the detector nothing to weigh, so the answer is no without creating
    // one.
    if (notAscii == bytes.end())
        return false;
    const QByteArrayView window = bytes.sliced(notAscii - bytes.begin()).first(std::min(kWindow, qsizetype(bytes.end() - notAscii)));
    const std::unique_ptr<uchardet, DetectorDeleter> detector(uchardet_new());
    // A failed creation or feed answers no rather than throwing.
    if (!detector || uchardet_handle_data(detector.get(), window.data(), size_t(window.size())) != 0)
        return false;
    uchardet_data_end(detector.get());
    return std::strcmp(uchardet_get_charset(detector.get()), "EUC-JP") == 0;
}

}   // namespace encodingdetector
