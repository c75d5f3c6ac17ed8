#include "document/DocumentFile.h"

#include "common/AtomicFile.h"
#include "common/Errors.h"
#include "common/FileDescriptor.h"
#include "document/DocumentTexts.h"
#include "editor/TextBreaks.h"

#include <QFile>

#include <algorithm>
#include <optional>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace documentfile {
namespace {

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

// Only a regular file is a document. A pipe, a socket or a device could
// hold the window up for as long as its other end pleases (or never end),
// and opening a device can have effects of its own, so none is opened.
void requireRegular(const QString &path, const struct stat &st)
{
    if (S_ISDIR(st.st_mode))
        failOpen(path, EISDIR);
    if (!S_ISREG(st.st_mode))
        failOpen(path, ENOTSUP);
}

QByteArray readAll(const QString &path, qsizetype maxBytes)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        failOpen(path, errno);
    requireRegular(path, st);
    // The name may have come to mean something else meanwhile: the open
    // does not wait for a pipe's writer, and what it opened is checked again.
    FileDescriptor file(::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0)
        failOpen(path, errno);
    if (::fstat(file.get(), &st) != 0)
        failOpen(path, errno);
    requireRegular(path, st);
    ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
    if (st.st_size > maxBytes)
        failTooLarge();
    QByteArray bytes;
    // The size is a hint: the file may grow while it is read, or (in /proc)
    // report none at all.
    bytes.resize(std::max<qsizetype>(qsizetype(st.st_size) + 1, 4096));
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > maxBytes)
                failTooLarge();
            bytes.resize(filled * 2);
        }
        const ssize_t got = ::read(file.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            failOpen(path, errno);
        }
        if (got == 0)
            break;
        filled += got;
    }
    bytes.truncate(filled);
    bytes.squeeze();
    return bytes;
}

bool hasLoneBreak(QStringView text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\n')
            return true;
        if (c == u'\r') {
            if (i + 1 == n || text[i + 1] != u'\n')
                return true;
            ++i;
        }
    }
    return false;
}

} // namespace

Loaded load(const QString &path, qsizetype capacity)
{
    // Every decoded character takes at most three bytes (UTF-8), so a file
    // larger than this cannot fit whatever its encoding.
    const qsizetype maxBytes = capacity * 3 + 4;
    QByteArray bytes = readAll(path, maxBytes);
    if (textencoding::minimumDecodedLength(bytes) > capacity)
        failTooLarge();
    textencoding::Decoded decoded = textencoding::decode(bytes);
    bytes = QByteArray();
    if (!decoded.text)
        throw VelkanError(documenttexts::kUnmappable);
    Loaded loaded;
    loaded.encoding = decoded.encoding;
    loaded.roundTrips = decoded.roundTrips;
    QString text = std::move(*decoded.text);
    if (hasLoneBreak(text)) {
        // The decoded copy goes as soon as the normalised one stands.
        loaded.text = textbreaks::normalize(text);
        text = QString();
    } else {
        loaded.text = std::move(text);
    }
    if (loaded.text.size() > capacity)
        failTooLarge();
    return loaded;
}

void save(const QString &path, QByteArrayView bytes)
{
    const std::optional<atomicfile::Failure> failed = atomicfile::replace(path, bytes);
    if (!failed)
        return;
    if (failed->kind == atomicfile::Failure::Kind::Write)
        failWrite();
    failCreate(path, failed->error);
}

} // namespace documentfile
