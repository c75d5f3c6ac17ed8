#include "journal/JournalFolder.h"

#include "common/FileDescriptor.h"
#include "common/NativePath.h"

#include <QDateTime>
#include <QDir>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kJournalSuffix = QStringLiteral(".journal");
const QString kLockSuffix = QStringLiteral(".lock");

bool exists(const QString &path)
{
    struct stat st {};
    return ::lstat(nativepath::encode(path).constData(), &st) == 0;
}

// Makes the folder and any missing folder above it, each for the user only.
int makeFolder(const QString &absolute)
{
    qsizetype from = 1;
    for (;;) {
        const qsizetype slash = absolute.indexOf(u'/', from);
        const QString part = slash < 0 ? absolute : absolute.left(slash);
        if (::mkdir(nativepath::encode(part).constData(), 0700) != 0 && errno != EEXIST)
            return errno;
        if (slash < 0)
            break;
        from = slash + 1;
    }
    return 0;
}

// Checks the folder itself, not what a link there leads to; a folder of the
// user's that others may read is narrowed first, since it holds unsaved
// text. `othersCouldWrite` tells whether others could write to it before.
int checkFolder(const QString &path, Distrust &distrust, bool &othersCouldWrite)
{
    distrust = Distrust::None;
    struct stat st {};
    if (::lstat(nativepath::encode(path).constData(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode))
        return ENOTDIR;
    othersCouldWrite = S_ISDIR(st.st_mode) && (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0) {
        const FileDescriptor folder(::open(nativepath::encode(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (folder.get() >= 0 && ::fchmod(folder.get(), 0700) == 0)
            ::fstat(folder.get(), &st);
    }
    distrust = judgeOwnership(st.st_mode, st.st_uid, ::geteuid());
    return distrust == Distrust::None ? 0 : EPERM;
}

// Opens (making it if needed) and locks a lock file without waiting; the
// held lock, or none when another program holds it (`error` EWOULDBLOCK)
// or it cannot be made.
FileDescriptor lockFile(const QString &path, int *error = nullptr)
{
    int ignored = 0;
    int &failure = error ? *error : ignored;
    failure = EWOULDBLOCK;
    const QByteArray name = nativepath::encode(path);
    for (int attempt = 0; attempt < 3; ++attempt) {
        FileDescriptor file(::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!file.isOpen()) {
            failure = errno;
            return {};
        }
        if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
            failure = errno;
            return {};
        }
        // The file may have been removed (by the program that held it)
        // between the open and the lock: the lock counts only on the file
        // that is still there.
        struct stat held {};
        struct stat named {};
        if (::fstat(file.get(), &held) == 0 && ::stat(name.constData(), &named) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino)
            return file;
    }
    return {};
}

QString randomId()
{
    return QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0');
}

// A name beside `path` for keeping it aside, that no file has yet:
// <path>.<label>-<time>, numbered when one of that time is there already.
QString freeAsideName(const QString &path, QStringView label)
{
    const QString base = path + u'.' + label.toString() + u'-' + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = base;
    for (int n = 2; exists(aside); ++n)
        aside = base + u'-' + QString::number(n);
    return aside;
}

bool renameTo(const QString &from, const QString &to)
{
    return ::rename(nativepath::encode(from).constData(), nativepath::encode(to).constData()) == 0;
}

const QString kUntrusted = QStringLiteral("untrusted");

}   // namespace

JournalFolder::JournalFolder(QString path) : m_path(QDir::cleanPath(QDir(path).absolutePath())) {}

JournalFolder::~JournalFolder()
{
    // The lock goes with the program; the journal, if any, stays for the
    // next start.
    if (m_lock.isOpen())
        ::unlink(nativepath::encode(m_path + u'/' + m_id + kLockSuffix).constData());
}

int JournalFolder::open()
{
    if (m_lock.isOpen())
        return 0;
    if (const int error = makeFolder(m_path))
        return error;
    if (const int error = checkFolder(m_path, m_distrust, m_othersCouldWrite))
        return error;
    for (int attempt = 0; attempt < 8 && !m_lock.isOpen(); ++attempt) {
        const QString id = randomId();
        if (exists(m_path + u'/' + id + kJournalSuffix))
            continue;
        int error = 0;
        m_lock = lockFile(m_path + u'/' + id + kLockSuffix, &error);
        if (m_lock.isOpen())
            m_id = id;
        else if (error != EWOULDBLOCK)
            return error;
    }
    return m_lock.isOpen() ? 0 : EEXIST;
}

QString JournalFolder::ownJournal() const
{
    return m_lock.isOpen() ? m_path + u'/' + m_id + kJournalSuffix : QString();
}

std::vector<std::unique_ptr<JournalFolder::Orphan>> JournalFolder::takeOrphans(int *error)
{
    std::vector<std::unique_ptr<Orphan>> orphans;
    if (error)
        *error = 0;
    // Journals come back only from a folder that open() trusted.
    if (!m_lock.isOpen()) {
        if (error)
            *error = m_distrust != Distrust::None ? EPERM : 0;
        return orphans;
    }
    QDir folder(m_path);
    if (!folder.exists() || !folder.isReadable()) {
        if (error)
            *error = folder.exists() ? EACCES : 0;
        return orphans;
    }
    const QStringList names = folder.entryList({QStringLiteral("*") + kJournalSuffix, QStringLiteral("*") + kLockSuffix},
                                               QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names) {
        const bool journal = name.endsWith(kJournalSuffix);
        const QString id = name.chopped(journal ? kJournalSuffix.size() : kLockSuffix.size());
        if (id == m_id || (!journal && names.contains(id + kJournalSuffix)))
            continue;
        const QString lockPath = m_path + u'/' + id + kLockSuffix;
        FileDescriptor held = lockFile(lockPath);
        if (!held.isOpen())
            continue;   // its program still runs (or the lock cannot be made)
        // A whole text its program did not finish writing: the journal it
        // was to replace, if any, is whole.
        ::unlink(nativepath::encode(m_path + u'/' + id + kJournalSuffix + QStringLiteral(".new")).constData());
        if (!journal) {
            // A lock left by a program that ended without a journal.
            ::unlink(nativepath::encode(lockPath).constData());
            continue;
        }
        orphans.push_back(std::unique_ptr<Orphan>(new Orphan(m_path + u'/' + name, lockPath, std::move(held))));
    }
    return orphans;
}

JournalFolder::Orphan::Orphan(QString journal, QString lock, FileDescriptor held)
    : m_journal(std::move(journal)), m_lock(std::move(lock)), m_held(std::move(held))
{
}

JournalFolder::Orphan::~Orphan()
{
    release(false);
}

void JournalFolder::Orphan::release(bool removeLock)
{
    if (!m_held.isOpen())
        return;
    if (removeLock)
        ::unlink(nativepath::encode(m_lock).constData());
    m_held.reset();
}

void JournalFolder::Orphan::remove()
{
    if (!m_held.isOpen())
        return;
    ::unlink(nativepath::encode(m_journal).constData());
    release(true);
}

QString JournalFolder::Orphan::asideName()
{
    if (m_aside.isEmpty())
        m_aside = freeAsideName(m_journal, u"damaged");
    return m_aside;
}

QString JournalFolder::Orphan::putAside()
{
    return moveAside(asideName());
}

QString JournalFolder::Orphan::putAsideUntrusted()
{
    return moveAside(freeAsideName(m_journal, kUntrusted));
}

QString JournalFolder::Orphan::moveAside(const QString &aside)
{
    if (!m_held.isOpen())
        return {};
    if (!renameTo(m_journal, aside)) {
        release(false);
        return {};
    }
    release(true);
    return aside;
}

QString JournalFolder::putAsideUntrusted(const QString &path)
{
    const QString aside = freeAsideName(path, kUntrusted);
    return renameTo(path, aside) ? aside : QString();
}

void JournalFolder::Orphan::keep()
{
    release(false);
}
