/*
 * Reads a file whole: the type is checked on the name, the file is opened without waiting, and
 * type, ownership and size are checked again on the descriptor. It is then read in bounded
 * stretches into a buffer that doubles as needed. Every failure leaves `bytes` empty.
 */
#include "common/RegularFile.h"

#include "common/Errors.h"
#include "common/FileDescriptor.h"
#include "common/NativePath.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace regularfile {
namespace {

// One read takes at most this much, so that a stop is heard soon.
constexpr qsizetype kStretch = qsizetype(1) << 24;

std::optional<Failure> refuseUnlessRegular(const struct stat &st)
{
    if (S_ISDIR(st.st_mode))
        return Failure{Failure::Kind::NotRegular, EISDIR};
    if (S_ISLNK(st.st_mode))
        return Failure{Failure::Kind::NotRegular, ELOOP};
    // A pipe, socket or device has no errno of its own here, so error stays 0.
    if (!S_ISREG(st.st_mode))
        return Failure{Failure::Kind::NotRegular, 0};
    return std::nullopt;
}

Failure systemFailure(int error)
{
    // O_NOFOLLOW refuses a link with ELOOP: that is a file of the wrong kind.
    return Failure{error == ELOOP ? Failure::Kind::NotRegular : Failure::Kind::System, error};
}

}   // namespace

std::optional<Failure> read(const QString &path, QByteArray &bytes, const Options &options)
{
    bytes.clear();
    const QByteArray name = nativepath::encode(path);
    struct stat st {};
    if ((options.followLinks ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0)
        return systemFailure(errno);
    if (std::optional<Failure> refused = refuseUnlessRegular(st))
        return refused;
    const int noFollow = options.followLinks ? 0 : O_NOFOLLOW;
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; it is turned off only
    // after the opened file proves regular.
    FileDescriptor file(::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | noFollow));
    if (file.get() < 0)
        return systemFailure(errno);
    if (::fstat(file.get(), &st) != 0)
        return systemFailure(errno);
    if (std::optional<Failure> refused = refuseUnlessRegular(st))
        return refused;
    if (options.usersOwnOnly) {
        // Judged on the opened file's own fstat, against the effective user ID.
        if (const Distrust distrust = judgeOwnership(st.st_mode, st.st_uid, ::geteuid()); distrust != Distrust::None)
            return Failure{Failure::Kind::NotTheUsers, EPERM, distrust};
    }
    ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
    if (st.st_size > options.maxBytes)
        return Failure{Failure::Kind::TooLarge, 0};

    // The size is a hint: the file may grow while it is read, or (in /proc)
    // report none at all.
    const qint64 limit = std::min<qint64>(options.maxBytes, std::numeric_limits<qsizetype>::max() / 2);
    // One byte past the reported size lets the read that returns 0 fit without a resize. A 10-byte
    // file gets max(11, 4096) = 4096; a 10000-byte file gets 10001.
    bytes.resize(qsizetype(std::max<qint64>(std::min<qint64>(st.st_size, limit) + 1, 4096)));
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            // limit is at most half of qsizetype's maximum, so the doubling below cannot overflow.
            if (filled > limit) {
                bytes.clear();
                return Failure{Failure::Kind::TooLarge, 0};
            }
            bytes.resize(filled * 2);
        }
        if (options.stop.stop_requested())
            throw WorkCancelled();
        const ssize_t got = ::read(file.get(), bytes.data() + filled, size_t(std::min(bytes.size() - filled, kStretch)));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            bytes.clear();
            return systemFailure(error);
        }
        if (got == 0)
            break;
        filled += got;
    }
    // This catches a file that grew past maxBytes while it was read, though its reported size fit.
    if (filled > limit) {
        bytes.clear();
        return Failure{Failure::Kind::TooLarge, 0};
    }
    bytes.truncate(filled);
    bytes.squeeze();
    return std::nullopt;
}

}   // namespace regularfile
