/*
 * Writes buffers whole with POSIX calls and makes private files last. writeAll and writeAllAt
 * share one chunked loop and differ only in write against pwrite. writePrivateFile feeds
 * writeAllAt at a running offset, then fsyncs, renames into place and syncs the folder.
 */
#include "common/FileWriting.h"

#include "common/FileDescriptor.h"
#include "common/NativePath.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace filewriting {
namespace {

// One system call writes at most this much.
constexpr qsizetype kChunk = qsizetype(1) << 24;

template <typename Write>
bool writeInChunks(QByteArrayView bytes, Write &&write)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // No call takes more than 16 MiB: a 40 MiB buffer goes out as 16, 16 and 8 MiB, or in more
        // calls when a write takes less.
        const size_t chunk = size_t(std::min(bytes.size() - done, kChunk));
        const ssize_t wrote = write(bytes.data() + done, chunk, done);
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write that takes no bytes would loop for ever, so it is reported as a full disk.
        if (wrote == 0) {
            errno = ENOSPC;
            return false;
        }
        done += wrote;
    }
    return true;
}

}   // namespace

bool writeAll(int fd, QByteArrayView bytes)
{
    return writeInChunks(bytes, [fd](const char *data, size_t size, qsizetype) { return ::write(fd, data, size); });
}

bool writeAllAt(int fd, QByteArrayView bytes, off_t offset)
{
    return writeInChunks(bytes, [fd, offset](const char *data, size_t size, qsizetype done) {
        // pwrite leaves the descriptor's position alone, so each chunk's place is the start offset
        // plus what is already done.
        return ::pwrite(fd, data, size, offset + off_t(done));
    });
}

bool syncData(int fd)
{
    return ::fdatasync(fd) == 0;
}

FileDescriptor writePrivateFile(const QString &path, const QString &staging,
                                const std::function<bool(const ByteSink &sink)> &write)
{
    const QByteArray name = nativepath::encode(staging);
    FileDescriptor file(::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!file.isOpen())
        return file;
    off_t offset = 0;
    // offset is captured by reference, so each run handed to the sink lands right after the one
    // before.
    const ByteSink sink = [fd = file.get(), &offset](QByteArrayView bytes) {
        if (!writeAllAt(fd, bytes, offset))
            return false;
        offset += off_t(bytes.size());
        return true;
    };
    if (!write(sink) || ::fsync(file.get()) != 0 || ::rename(name.constData(), nativepath::encode(path).constData()) != 0) {
        // errno is saved first, because close and unlink may change it; the caller sees the
        // failing step's error.
        const int error = errno;
        file.reset();
        ::unlink(name.constData());
        errno = error;
        return file;
    }
    syncFolderOf(path);
    return file;
}

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    // No slash (-1) and a slash only at the start (0) both give "/".
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

void syncFolder(const QString &folder)
{
    const FileDescriptor fd(::open(nativepath::encode(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.isOpen())
        ::fsync(fd.get());
}

void syncFolderOf(const QString &path)
{
    syncFolder(folderOf(path));
}

}   // namespace filewriting
