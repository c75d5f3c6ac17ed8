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
        const size_t chunk = size_t(std::min(bytes.size() - done, kChunk));
        const ssize_t wrote = write(bytes.data() + done, chunk, done);
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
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
        return ::pwrite(fd, data, size, offset + off_t(done));
    });
}

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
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
