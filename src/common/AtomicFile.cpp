#include "common/AtomicFile.h"

#include "common/FileDescriptor.h"
#include "common/FileWriting.h"
#include "common/NativePath.h"
#include "common/RewriteRecord.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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

Result changedFailure()
{
    return Failure{Failure::Kind::Changed, 0};
}

bool stillExpected(const Options &options)
{
    return !options.stillExpected || options.stillExpected();
}

using filewriting::folderOf;

// The file a path finally names, following symbolic links (a link to a
// link, a relative link, one whose target does not exist yet).
Result followLinks(const QString &path, QString &target)
{
    QString current = QFileInfo(path).absoluteFilePath();
    for (int hop = 0; hop < 40; ++hop) {
        const QByteArray name = nativepath::encode(current);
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
        const QString next = nativepath::decode(link);
        current = next.startsWith(u'/') ? next : folderOf(current) + u'/' + next;
    }
    return createFailure(ELOOP);
}

constexpr char kLeftoverPrefix[] = ".velkan2018-";
constexpr int kLeftoverLetters = 8;

QByteArray freshName(const QByteArray &folder)
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = folder + '/' + kLeftoverPrefix;
    for (int i = 0; i < kLeftoverLetters; ++i)
        name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
    return name;
}

bool isLeftoverName(const char *name)
{
    const size_t prefix = sizeof kLeftoverPrefix - 1;
    if (std::strncmp(name, kLeftoverPrefix, prefix) != 0 || std::strlen(name) != prefix + kLeftoverLetters)
        return false;
    return std::all_of(name + prefix, name + prefix + kLeftoverLetters,
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// The new content's file while it is written: without a name where the
// file system allows it, else under a fresh name, locked so that no other
// save takes it for a leftover. -1 with errno when it cannot be made.
// It is made with mode 0666, so the umask and the folder's default ACL
// shape it as they would any new file of the user's.
struct Temporary {
    int fd = -1;
    QByteArray name;   // empty while it has none
};

Temporary createTemporary(const QByteArray &folder, bool unnamed)
{
    Temporary made;
    if (unnamed) {
        made.fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (made.fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
            return made;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        made.name = freshName(folder);
        made.fd = ::open(made.name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (made.fd >= 0) {
            ::flock(made.fd, LOCK_EX | LOCK_NB);
            return made;
        }
        if (errno != EEXIST)
            return made;
    }
    errno = EEXIST;
    return made;
}

// Gives a file without a name a fresh one beside the file it will replace.
// It is locked first: between the link and the rename it looks like any
// leftover.
bool nameTemporary(Temporary &temporary, const QByteArray &folder)
{
    if (!temporary.name.isEmpty())
        return true;
    ::flock(temporary.fd, LOCK_EX | LOCK_NB);
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(temporary.fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = freshName(folder);
        // AT_EMPTY_PATH needs a privilege; the descriptor's /proc link does not.
        if (::linkat(temporary.fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0
            || ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
            temporary.name = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

void discard(const Temporary &temporary)
{
    if (!temporary.name.isEmpty())
        ::unlink(temporary.name.constData());
}

// Rewrites an existing file in place. Room for the new content is reserved
// first, so a full disk fails before the first old byte is overwritten; and
// the new content is kept aside first where the caller names a folder for
// it, so a program killed half-way has its write finished at the next start.
Result rewriteInPlace(const QString &target, const struct stat &old, QByteArrayView bytes, const Options &options)
{
    const QByteArray name = nativepath::encode(target);
    const bool regular = S_ISREG(old.st_mode);
    if (!regular && !stillExpected(options))
        return changedFailure();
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
        if (!filewriting::writeAll(file.get(), bytes) || !file.close())
            return writeFailure();
        return std::nullopt;
    }
    struct stat opened {};
    if (::fstat(file.get(), &opened) != 0)
        return createFailure(errno);
    std::optional<rewriterecord::Kept> record;
    if (!options.rewriteRecords.isEmpty()) {
        record = rewriterecord::Kept::keep(options.rewriteRecords, name, opened, bytes);
        if (!record)
            return Failure{Failure::Kind::Write, errno};
    }
    if (!stillExpected(options))
        return changedFailure();
    if (bytes.size() > opened.st_size && ::posix_fallocate(file.get(), 0, off_t(bytes.size())) != 0) {
        // Whatever room was taken goes back; the content was not touched.
        (void)::ftruncate(file.get(), opened.st_size);
        return writeFailure();
    }
    if (!filewriting::writeAllAt(file.get(), bytes, 0) || ::ftruncate(file.get(), off_t(bytes.size())) != 0
        || ::fsync(file.get()) != 0 || !file.close())
        return writeFailure();
    if (record)
        record->remove();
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

// Writes the new content to a file of its own in the folder and renames it
// over the target. `unnamed` asks for a file without a name; it is set
// false when such a file was written but could not be given a name (no
// /proc, say): nothing was replaced, and the caller tries once more.
Result writeAndRename(const QString &target, const QString &folder, const struct stat *old, QByteArrayView bytes,
                      const Options &options, bool &unnamed)
{
    const QByteArray name = nativepath::encode(target);
    const QByteArray nativeFolder = nativepath::encode(folder);
    Temporary temporary = createTemporary(nativeFolder, unnamed);
    if (temporary.fd < 0) {
        const int error = errno;
        // A folder where no new file may be made still lets its files be written.
        if (old && mayNotReplace(error))
            return rewriteInPlace(target, *old, bytes, options);
        return createFailure(error);
    }
    FileDescriptor file(temporary.fd);
    if (old && !keepAttributes(file.get(), *old, accessAcl(name))) {
        // A new file would change who may read the document.
        discard(temporary);
        file.close();
        return rewriteInPlace(target, *old, bytes, options);
    }
    if (!filewriting::writeAll(file.get(), bytes) || ::fsync(file.get()) != 0) {
        discard(temporary);
        return writeFailure();
    }
    if (!stillExpected(options)) {
        discard(temporary);
        return changedFailure();
    }
    if (!nameTemporary(temporary, nativeFolder)) {
        const int error = errno;
        if (error != EEXIST && unnamed) {
            unnamed = false;
            return std::nullopt;
        }
        return createFailure(error);
    }
    if (::rename(temporary.name.constData(), name.constData()) != 0) {
        const int error = errno;
        discard(temporary);
        // Another user's file in a folder with the sticky bit (/tmp) may be
        // written but not replaced.
        if (old && mayNotReplace(error))
            return rewriteInPlace(target, *old, bytes, options);
        return createFailure(error);
    }
    // Written and flushed before the rename; the descriptor (and with it the
    // lock) goes only once the file has its final name. The rename itself is
    // on disk only once the folder is.
    file.close();
    filewriting::syncFolder(folder);
    removeLeftovers(folder);
    return std::nullopt;
}

}   // namespace

std::optional<Failure> replace(const QString &path, QByteArrayView bytes, const Options &options)
{
    QString target;
    if (Result failed = followLinks(path, target))
        return failed;
    const QByteArray name = nativepath::encode(target);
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
            return rewriteInPlace(target, old, bytes, options);
    }

    const QString folder = folderOf(target);
    if (!exists && options.makeFolder && !QDir().mkpath(folder))
        return createFailure(errno ? errno : ENOENT);
    const struct stat *oldFile = exists ? &old : nullptr;
    bool unnamed = true;
    Result result = writeAndRename(target, folder, oldFile, bytes, options, unnamed);
    if (!unnamed)   // a file without a name that could not be given one
        result = writeAndRename(target, folder, oldFile, bytes, options, unnamed);
    return result;
}

void removeLeftovers(const QString &folder)
{
    const int folderFd = ::open(nativepath::encode(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return;
    DIR *entries = ::fdopendir(folderFd);
    if (!entries) {
        ::close(folderFd);
        return;
    }
    const uid_t user = ::geteuid();
    while (const dirent *entry = ::readdir(entries)) {
        if (!isLeftoverName(entry->d_name))
            continue;
        struct stat named {};
        if (::fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode)
            || named.st_uid != user)
            continue;
        FileDescriptor file(::openat(folderFd, entry->d_name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK));
        // Locked: a save of this program's is writing it right now.
        if (file.get() < 0 || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        struct stat held {};
        if (::fstat(file.get(), &held) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            ::unlinkat(folderFd, entry->d_name, 0);
    }
    ::closedir(entries);
}

}   // namespace atomicfile
