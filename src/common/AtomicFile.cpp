#include "common/AtomicFile.h"

#include "common/FileDescriptor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace atomicfile {
namespace {

using Result = std::optional<Failure>;

constexpr char kAccessAcl[] = "system.posix_acl_access";

Result createFailure(int error)
{
    return Failure{Failure::Kind::Create, error};
}

Result writeFailure()
{
    return Failure{Failure::Kind::Write, 0};
}

bool writeAll(int fd, QByteArrayView bytes, off_t offset, bool positioned)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const size_t chunk = size_t(std::min<qsizetype>(bytes.size() - done, qsizetype(1) << 24));
        const ssize_t wrote = positioned ? ::pwrite(fd, bytes.data() + done, chunk, offset + off_t(done))
                                         : ::write(fd, bytes.data() + done, chunk);
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (wrote == 0)
            return false;
        done += wrote;
    }
    return true;
}

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// The file a path finally names, following symbolic links (a link to a
// link, a relative link, one whose target does not exist yet).
Result followLinks(const QString &path, QString &target)
{
    QString current = QFileInfo(path).absoluteFilePath();
    for (int hop = 0; hop < 40; ++hop) {
        const QByteArray name = QFile::encodeName(current);
        struct stat st {};
        if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            target = current;
            return std::nullopt;
        }
        QByteArray link(qsizetype(PATH_MAX) + 1, Qt::Uninitialized);
        const ssize_t length = ::readlink(name.constData(), link.data(), size_t(link.size()));
        if (length < 0 || length >= link.size())
            return createFailure(length < 0 ? errno : ENAMETOOLONG);
        link.truncate(length);
        const QString next = QFile::decodeName(link);
        current = next.startsWith(u'/') ? next : folderOf(current) + u'/' + next;
    }
    return createFailure(ELOOP);
}

// A new, empty file of a fresh name in the folder. It is made with mode
// 0666, so the umask and the folder's default ACL shape it as they would
// any new file of the user's.
int createTemporary(const QString &folder, QByteArray &name)
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const QByteArray prefix = QFile::encodeName(folder) + "/.velkan2018-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix;
        for (int i = 0; i < 8; ++i)
            name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

void syncFolder(const QString &folder)
{
    // The rename itself is on disk only once the folder is; a file system
    // that cannot sync a folder has nothing to lose by it.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Rewrites an existing file in place. Room for the new content is reserved
// first, so a full disk fails before the first old byte is overwritten.
Result rewriteInPlace(const QString &target, const struct stat &old, QByteArrayView bytes)
{
    const QByteArray name = QFile::encodeName(target);
    const bool regular = S_ISREG(old.st_mode);
    // Read access lets the C library reserve room by hand where the file
    // system cannot; a device or pipe must not stall the program.
    const int extra = regular ? 0 : O_NONBLOCK;
    int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | extra);
    if (fd < 0)
        fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | extra);
    if (fd < 0)
        return createFailure(errno);
    FileDescriptor file(fd);
    if (!regular) {
        if (!writeAll(file.get(), bytes, 0, false) || !file.close())
            return writeFailure();
        return std::nullopt;
    }
    if (bytes.size() > old.st_size && ::posix_fallocate(file.get(), 0, off_t(bytes.size())) != 0) {
        // Whatever room was taken goes back; the content was not touched.
        (void)::ftruncate(file.get(), old.st_size);
        return writeFailure();
    }
    if (!writeAll(file.get(), bytes, 0, true) || ::ftruncate(file.get(), off_t(bytes.size())) != 0
        || ::fsync(file.get()) != 0 || !file.close())
        return writeFailure();
    return std::nullopt;
}

// The access ACL of a file (by its descriptor, or its name), as the system
// stores it; empty when it has none or its file system keeps none.
template <typename Get>
QByteArray readAcl(Get &&get)
{
    const ssize_t size = get(nullptr, 0);
    if (size <= 0)
        return {};
    QByteArray acl(size, Qt::Uninitialized);
    return get(acl.data(), size_t(acl.size())) == size ? acl : QByteArray();
}

QByteArray accessAcl(int fd)
{
    return readAcl([fd](void *buffer, size_t size) { return ::fgetxattr(fd, kAccessAcl, buffer, size); });
}

QByteArray accessAcl(const QByteArray &name)
{
    return readAcl([&name](void *buffer, size_t size) { return ::getxattr(name.constData(), kAccessAcl, buffer, size); });
}

// Gives the new file the old one's owner, group, access ACL and mode; false
// when it could not get them all. A user may give a file only to a group of
// their own and to nobody else, so another's file or one of a group the
// user is not in keeps them only when it is written in place.
bool keepAttributes(int fd, const struct stat &old, const QByteArray &oldAcl)
{
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
        (void)::fchown(fd, old.st_uid, old.st_gid);
    // The old file's list of who else may read it, and not the one the
    // folder gives new files.
    if (!oldAcl.isEmpty())
        (void)::fsetxattr(fd, kAccessAcl, oldAcl.constData(), size_t(oldAcl.size()), 0);
    else if (!accessAcl(fd).isEmpty())
        (void)::fremovexattr(fd, kAccessAcl);
    // After the owner: a change of owner drops the set-user-ID bits.
    (void)::fchmod(fd, old.st_mode & 07777);
    struct stat made {};
    return ::fstat(fd, &made) == 0 && made.st_uid == old.st_uid && made.st_gid == old.st_gid
           && (made.st_mode & 07777) == (old.st_mode & 07777) && accessAcl(fd) == oldAcl;
}

// Whether the user may write an existing file; errno tells why not. Root
// may write any file, but a regular file whose mode lets nobody write it
// was made read-only on purpose, and is left alone by root too (as vi
// keeps it read-only unless told twice).
bool mayWrite(const QByteArray &name, const struct stat &st)
{
    if (::access(name.constData(), W_OK) != 0)
        return false;
    if (S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) {
        errno = EACCES;
        return false;
    }
    return true;
}

bool mayNotReplace(int error)
{
    return error == EACCES || error == EPERM;
}

} // namespace

std::optional<Failure> replace(const QString &path, QByteArrayView bytes, Options options)
{
    QString target;
    if (Result failed = followLinks(path, target))
        return failed;
    const QByteArray name = QFile::encodeName(target);
    struct stat old {};
    const bool exists = ::stat(name.constData(), &old) == 0;
    if (!exists && errno != ENOENT)
        return createFailure(errno);
    if (exists) {
        if (S_ISDIR(old.st_mode))
            return createFailure(EISDIR);
        if (!mayWrite(name, old))
            return createFailure(errno);
        if (!S_ISREG(old.st_mode) || old.st_nlink > 1)
            return rewriteInPlace(target, old, bytes);
    }

    const QString folder = folderOf(target);
    if (!exists && options.makeFolder && !QDir().mkpath(folder))
        return createFailure(errno ? errno : ENOENT);
    QByteArray temporary;
    const int fd = createTemporary(folder, temporary);
    if (fd < 0) {
        const int error = errno;
        // A folder where no new file may be made still lets its files be written.
        if (exists && mayNotReplace(error))
            return rewriteInPlace(target, old, bytes);
        return createFailure(error);
    }
    FileDescriptor file(fd);
    if (exists && !keepAttributes(file.get(), old, accessAcl(name))) {
        // A new file would change who may read the document.
        file.close();
        ::unlink(temporary.constData());
        return rewriteInPlace(target, old, bytes);
    }
    if (!writeAll(file.get(), bytes, 0, false) || ::fsync(file.get()) != 0 || !file.close()) {
        ::unlink(temporary.constData());
        return writeFailure();
    }
    if (::rename(temporary.constData(), name.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        // Another user's file in a folder with the sticky bit (/tmp) may be
        // written but not replaced.
        if (exists && mayNotReplace(error))
            return rewriteInPlace(target, old, bytes);
        return createFailure(error);
    }
    syncFolder(folder);
    return std::nullopt;
}

} // namespace atomicfile
