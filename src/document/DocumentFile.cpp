#include "document/DocumentFile.h"

#include "app/Failure.h"
#include "document/DocumentTexts.h"
#include "editor/TextBreaks.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

// Closes a descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    // Closes now; false when the close reports an error (a write the
    // file system only now found it could not keep).
    bool close()
    {
        const int fd = std::exchange(m_fd, -1);
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

QByteArray readAll(const QString &path, qsizetype maxBytes)
{
    const QByteArray name = QFile::encodeName(path);
    // Not held up by a pipe that no program writes to: it reads as empty.
    Descriptor file(::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0)
        failOpen(path, errno);
    ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
    struct stat st {};
    if (::fstat(file.get(), &st) != 0)
        failOpen(path, errno);
    if (S_ISDIR(st.st_mode))
        failOpen(path, EISDIR);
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
QString followLinks(const QString &path)
{
    QString current = QFileInfo(path).absoluteFilePath();
    for (int hop = 0; hop < 40; ++hop) {
        const QByteArray name = QFile::encodeName(current);
        struct stat st {};
        if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        QByteArray target(qsizetype(PATH_MAX) + 1, Qt::Uninitialized);
        const ssize_t length = ::readlink(name.constData(), target.data(), size_t(target.size()));
        if (length < 0 || length >= target.size())
            failCreate(path, length < 0 ? errno : ENAMETOOLONG);
        target.truncate(length);
        const QString next = QFile::decodeName(target);
        current = next.startsWith(u'/') ? next : folderOf(current) + u'/' + next;
    }
    failCreate(path, ELOOP);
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
void rewriteInPlace(const QString &path, const QString &target, const struct stat &old, QByteArrayView bytes)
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
        failCreate(path, errno);
    Descriptor file(fd);
    if (!regular) {
        if (!writeAll(file.get(), bytes, 0, false) || !file.close())
            failWrite();
        return;
    }
    if (bytes.size() > old.st_size && ::posix_fallocate(file.get(), 0, off_t(bytes.size())) != 0) {
        // Whatever room was taken goes back; the content was not touched.
        (void)::ftruncate(file.get(), old.st_size);
        failWrite();
    }
    if (!writeAll(file.get(), bytes, 0, true) || ::ftruncate(file.get(), off_t(bytes.size())) != 0
        || ::fsync(file.get()) != 0 || !file.close())
        failWrite();
}

// Gives the new file the old one's mode, owner and group (the owner only
// where this user may).
void keepAttributes(int fd, const struct stat &old)
{
    if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)::fchown(fd, uid_t(-1), old.st_gid);
    // After the owner: a change of owner drops the set-user-ID bits.
    (void)::fchmod(fd, old.st_mode & 07777);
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
    if (hasLoneBreak(*decoded.text)) {
        loaded.text = textbreaks::normalize(*decoded.text);
        decoded.text.reset();
    } else {
        loaded.text = std::move(*decoded.text);
    }
    if (loaded.text.size() > capacity)
        failTooLarge();
    return loaded;
}

void save(const QString &path, QByteArrayView bytes)
{
    const QString target = followLinks(path);
    const QByteArray name = QFile::encodeName(target);
    struct stat old {};
    const bool exists = ::stat(name.constData(), &old) == 0;
    if (!exists && errno != ENOENT)
        failCreate(path, errno);
    if (exists) {
        if (S_ISDIR(old.st_mode))
            failCreate(path, EISDIR);
        if (::access(name.constData(), W_OK) != 0)
            failCreate(path, errno);
        if (!S_ISREG(old.st_mode) || old.st_nlink > 1) {
            rewriteInPlace(path, target, old, bytes);
            return;
        }
    }

    const QString folder = folderOf(target);
    QByteArray temporary;
    const int fd = createTemporary(folder, temporary);
    if (fd < 0) {
        const int error = errno;
        // A folder where no new file may be made still lets its files be written.
        if (exists && (error == EACCES || error == EPERM)) {
            rewriteInPlace(path, target, old, bytes);
            return;
        }
        failCreate(path, error);
    }
    Descriptor file(fd);
    if (exists)
        keepAttributes(file.get(), old);
    if (!writeAll(file.get(), bytes, 0, false) || ::fsync(file.get()) != 0 || !file.close()) {
        ::unlink(temporary.constData());
        failWrite();
    }
    if (::rename(temporary.constData(), name.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        // Another user's file in a folder with the sticky bit (/tmp) may be
        // written but not replaced.
        if (exists && (error == EACCES || error == EPERM)) {
            rewriteInPlace(path, target, old, bytes);
            return;
        }
        failCreate(path, error);
    }
    syncFolder(folder);
}

} // namespace documentfile
