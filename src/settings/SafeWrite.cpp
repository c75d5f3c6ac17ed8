/*
 * Replaces a file's content through a hidden temporary file in the target's own folder, so the
 * target is never left half written. The order of steps is fixed: follow links to the real target,
 * refuse a target that is not a regular file, write all bytes, set the mode and owner, fsync,
 * close, rename over the target, then fsync the folder. Any failure before the rename unlinks the
 * temporary file.
 */
#include "settings/SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace safewrite {
namespace {

// The file a path finally names, following symbolic links.
QString resolvedTarget(const QString &path)
{
    QFileInfo info(path);
    // Capped at 40 hops, so a loop of links still ends.
    for (int hops = 0; info.isSymLink() && hops < 40; ++hops)
        info.setFile(info.symLinkTarget());
    return info.absoluteFilePath();
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // A short write advances and writes the rest, and EINTR retries. A zero return counts as
        // failure, so the loop cannot spin forever.
        const ssize_t written = ::write(fd, data, std::size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

mode_t newFileMode()
{
    // The umask can only be read by setting it, so it is set to 0 and put back at once. Example:
    // umask 022 gives 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void syncFolder(const QByteArray &folder)
{
    // O_DIRECTORY makes open fail on anything but a folder. The rename has already happened, so a
    // failure here is ignored.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool replaceFile(const QString &path, const QByteArray &bytes)
{
    const QString target = resolvedTarget(path);
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder))
        return false;

    const QByteArray targetName = QFile::encodeName(target);
    struct stat old {};
    const bool existed = ::stat(targetName.constData(), &old) == 0;
    // A folder, pipe or device at the target is refused before anything is written.
    if (existed && !S_ISREG(old.st_mode))
        return false;

    // Example: /home/u/a.ini gives /home/u/.a.ini.XXXXXX. mkostemp replaces the six X's and
    // creates the file with mode 0600, in the same folder so the rename stays within one file
    // system.
    QByteArray tempName = QFile::encodeName(folder + u'/' + u'.' + QFileInfo(target).fileName()) + ".XXXXXX";
    const int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (fd < 0)
        return false;

    bool ok = writeAll(fd, bytes);
    if (ok) {
        if (existed) {
            // The mask keeps the permission, setuid, setgid and sticky bits and drops the
            // file-type bits of st_mode.
            ok = ::fchmod(fd, old.st_mode & 07777) == 0;
            // Only root may give the file away; the group may be kept anyway.
            if (::fchown(fd, old.st_uid, old.st_gid) != 0)
                (void)!::fchown(fd, uid_t(-1), old.st_gid);
        } else {
            // Gives a new file the mode an ordinary create would have, not the 0600 of mkostemp.
            ok = ::fchmod(fd, newFileMode()) == 0;
        }
    }
    ok = ok && ::fsync(fd) == 0;
    // close runs even after an earlier failure, so the descriptor is always released.
    ok = ::close(fd) == 0 && ok;
    // The rename swaps the whole file at once: a reader sees either the old content or the new.
    ok = ok && ::rename(tempName.constData(), targetName.constData()) == 0;
    if (!ok) {
        ::unlink(tempName.constData());
        return false;
    }
    // Makes the rename itself durable; its outcome does not change the result.
    syncFolder(QFile::encodeName(folder));
    return true;
}

} // namespace safewrite
