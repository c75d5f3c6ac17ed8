/*
 * Turns failures from reading and replacing files into VelkanError messages the user sees, and
 * runs the load pipeline: read under a byte cap, decode, then scan and mend line breaks in slices
 * that check for a stop. load bounds the read by capacity before any decoding and checks capacity
 * again after mending, since mending lengthens the text. save reports a replacement that
 * stillExpected refused as false rather than as an error.
 */
#include "document/DocumentFile.h"

#include "common/AtomicFile.h"
#include "common/Errors.h"
#include "common/NativePath.h"
#include "common/RegularFile.h"
#include "document/DocumentTexts.h"
#include "editor/TextBreaks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace documentfile {
namespace {

// The C library's text for an errno value, read as locale-encoded bytes.
QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void failOpen(const QString &path, int error)
{
    throw VelkanError(documenttexts::kCannotOpen.arg(path, systemMessage(error)));
}

[[noreturn]] void failCreate(const QString &path, int error)
{
    throw VelkanError(documenttexts::kCannotCreate.arg(path, systemMessage(error)));
}

[[noreturn]] void failWrite()
{
    throw VelkanError(documenttexts::kWriteError);
}

[[noreturn]] void failTooLarge()
{
    throw VelkanError(documenttexts::kTooLarge);
}

QByteArray readAll(const QString &path, qsizetype maxBytes, const std::stop_token &stop)
{
    QByteArray bytes;
    const std::optional<regularfile::Failure> failed =
        regularfile::read(path, bytes, {.maxBytes = maxBytes, .stop = stop});
    if (!failed)
        return bytes;
    switch (failed->kind) {
    case regularfile::Failure::Kind::TooLarge:
        failTooLarge();
    // A zero error code becomes ENOTSUP, so the message still carries a system description.
    case regularfile::Failure::Kind::NotRegular:
        // A pipe, a socket or a device is no document.
        failOpen(path, failed->error ? failed->error : ENOTSUP);
    case regularfile::Failure::Kind::System:
    case regularfile::Failure::Kind::NotTheUsers:   // not asked for a document
        break;
    }
    // A missing file whose name may have lost bytes on its way here gets its own message, since
    // the file may exist under its real name.
    if (failed->error == ENOENT && nativepath::mayHaveLostBytes(path))
        throw VelkanError(documenttexts::kNameNotReadable.arg(path));
    failOpen(path, failed->error);
}

// Slices of the text for the line-break pass, each a stop apart; a slice
// never parts a CR from the LF after it.
template <typename Each>
void inSlices(QStringView text, const std::stop_token &stop, Each &&each)
{
    // Slices of 4 Mi units: a text of 10 Mi units is taken as slices starting at 0, 4 Mi and 8 Mi,
    // the last one 2 Mi long.
    constexpr qsizetype kSlice = qsizetype(1) << 22;
    for (qsizetype at = 0; at < text.size();) {
        if (stop.stop_requested())
            throw WorkCancelled();
        qsizetype end = std::min(at + kSlice, text.size());
        // When a slice would end between a CR and its LF, the LF joins that slice, so a CR LF is
        // never seen as two lone breaks.
        if (textbreaks::splitsCrLf(text, end))
            ++end;
        // A false from the callback ends the pass early.
        if (!each(text.sliced(at, end - at)))
            return;
        at = end;
    }
}

}   // namespace

Loaded load(const QString &path, qsizetype capacity, const std::stop_token &stop)
{
    // Every decoded character takes at most three bytes (UTF-8), so a file
    // larger than this cannot fit whatever its encoding.
    const qsizetype maxBytes = capacity * 3 + 4;
    // The read is capped before decoding, so a file too big for any encoding is refused without
    // being decoded.
    QByteArray bytes = readAll(path, maxBytes, stop);
    // A lower bound on the decoded length refuses an oversize file before the full decode runs.
    if (textencoding::minimumDecodedLength(bytes) > capacity)
        failTooLarge();
    textencoding::Decoded decoded = textencoding::decode(bytes, stop);
    // Freeing the raw bytes here keeps them from sitting in memory beside the decoded text and its
    // normalised copy.
    bytes = QByteArray();
    if (!decoded.text)
        throw VelkanError(documenttexts::kUnmappable);
    Loaded loaded;
    loaded.encoding = decoded.encoding;
    loaded.roundTrips = decoded.roundTrips;
    QString text = std::move(*decoded.text);
    bool loneBreak = false;
    // Each slice sets loneBreak and the callback returns its negation, so the scan stops at the
    // first slice that holds a lone CR or LF.
    inSlices(text, stop, [&loneBreak](QStringView slice) { return !(loneBreak = textbreaks::hasLoneBreak(slice)); });
    if (loneBreak) {
        // The decoded copy goes as soon as the normalised one stands.
        loaded.text.reserve(text.size() + text.size() / 16);
        // Each lone break grows the text by one unit; the reservation allows one sixteenth more
        // than the decoded text.
        inSlices(text, stop, [&loaded](QStringView slice) {
            loaded.text += textbreaks::normalize(slice);
            return true;
        });
        text = QString();
    } else {
        loaded.text = std::move(text);
    }
    // Checked after mending because CR LF counts two: with capacity 100, a 100-unit text holding
    // one lone LF becomes 101 units and is refused.
    if (loaded.text.size() > capacity)
        failTooLarge();
    return loaded;
}

bool save(const QString &path, QByteArrayView bytes, const std::function<bool()> &stillExpected,
          const QString &rewriteRecords)
{
    const std::optional<atomicfile::Failure> failed =
        atomicfile::replace(path, bytes, {.stillExpected = stillExpected, .rewriteRecords = rewriteRecords});
    if (!failed)
        return true;
    switch (failed->kind) {
    // stillExpected said no, so the file is untouched and the caller learns it from false.
    case atomicfile::Failure::Kind::Changed:
        return false;
    case atomicfile::Failure::Kind::Write:
        failWrite();
    case atomicfile::Failure::Kind::Create:
        break;
    }
    failCreate(path, failed->error);
}

}   // namespace documentfile
