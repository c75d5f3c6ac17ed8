#pragma once

#include "document/TextEncoding.h"

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <stop_token>

// Reading a text file into the memo's form and writing the memo's bytes
// back, safely. Failures throw VelkanError with the message the user sees.
namespace documentfile {

// The most UTF-16 units the memo takes (CR LF counting two): 256 Mi units,
// that is a 256 MB ASCII file, 512 MiB of UTF-16 or about 768 MB of
// Japanese UTF-8. Measured: 250 M units open in about a minute and take
// 2.6 GiB, and the memo still types at once; memory grows by some 10 bytes
// a unit, and the memo counts positions in 32-bit integers.
inline constexpr qsizetype kMemoCapacity = qsizetype(1) << 28;

struct Loaded {
    QString text;   // line breaks CR LF
    textencoding::Encoding encoding = textencoding::Encoding::Utf8;
    // Whether saving the text unchanged gives the file's bytes back (its
    // line breaks aside); see textencoding::Decoded.
    bool roundTrips = true;
};

// Reads the whole file and decodes it in the encoding its first bytes show;
// every lone CR and lone LF becomes CR LF. Throws when the file cannot be
// opened or read, when it is no regular file (a folder, a pipe, a device),
// when it cannot be decoded, or when the text is longer than `capacity`
// units. A stop asked for while it reads, decodes (in any encoding) or
// mends line breaks ends it soon with WorkCancelled.
Loaded load(const QString &path, qsizetype capacity = kMemoCapacity, const std::stop_token &stop = {});

// Writes the bytes to the file so that it is never left damaged: a new file
// in the same folder is written, checked, flushed to disk and renamed over
// the old one, which keeps its mode and, where allowed, its owner and
// group. A symbolic link is written through to its target. A file with
// several hard links (or in a folder where no new file may be made) is
// rewritten in place once room for the new content is reserved, so the
// links stay joined. On failure the old file is as it was.
// `stillExpected`, when given, is asked right before the new content takes
// the file's place; when it says no, the file is left as it is and save
// returns false. A file rewritten in place first has its new content kept
// in `rewriteRecords` (when given), so that a write cut short is finished
// at the next start.
bool save(const QString &path, QByteArrayView bytes, const std::function<bool()> &stillExpected = {},
          const QString &rewriteRecords = {});

}   // namespace documentfile
