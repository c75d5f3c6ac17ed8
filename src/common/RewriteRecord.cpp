#include "common/RewriteRecord.h"

#include "common/FileWriting.h"
#include "common/NativePath.h"
#include "common/RegularFile.h"

#include <QDir>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace rewriterecord {
namespace {

const QByteArray kMagic = QByteArrayLiteral("Velkan2018 rewrite 1\n");
const QString kSuffix = QStringLiteral(".rewrite");
const QString kNewSuffix = QStringLiteral(".rewrite.new");

// Takes a lock on the file without waiting; none when another program
// holds it or the file cannot be opened (errno says which).
FileDescriptor lockedOpen(const QByteArray &name, int flags, mode_t mode = 0)
{
    FileDescriptor file(::open(name.constData(), flags | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, mode));
    if (file.isOpen() && ::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
        file.reset();
    return file;
}

QString randomId()
{
    return QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0');
}

// Whether the file holds exactly `bytes`, read a stretch at a time.
bool holds(int fd, qint64 size, QByteArrayView bytes)
{
    if (size != bytes.size())
        return false;
    constexpr qsizetype kStretch = qsizetype(1) << 20;
    QByteArray buffer(std::min(kStretch, std::max<qsizetype>(bytes.size(), 1)), Qt::Uninitialized);
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t got = ::pread(fd, buffer.data(), size_t(std::min(buffer.size(), bytes.size() - done)), off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || std::memcmp(buffer.constData(), bytes.data() + done, size_t(got)) != 0)
            return false;
        done += got;
    }
    return true;
}

}   // namespace

QByteArray header(const QByteArray &target, const struct stat &old, qint64 size)
{
    return kMagic + target.toPercentEncoding("/") + '\n' + QByteArray::number(quint64(old.st_dev)) + ' '
           + QByteArray::number(quint64(old.st_ino)) + ' ' + QByteArray::number(qint64(old.st_size)) + ' '
           + QByteArray::number(size) + '\n';
}

std::optional<Parsed> parse(QByteArrayView record)
{
    if (!record.startsWith(kMagic))
        return std::nullopt;
    const qsizetype nameEnd = record.indexOf('\n', kMagic.size());
    const qsizetype figuresEnd = nameEnd < 0 ? -1 : record.indexOf('\n', nameEnd + 1);
    if (figuresEnd < 0)
        return std::nullopt;
    const QList<QByteArray> figures = record.sliced(nameEnd + 1, figuresEnd - nameEnd - 1).toByteArray().split(' ');
    if (figures.size() != 4)
        return std::nullopt;
    bool ok[4] = {};
    const quint64 device = figures[0].toULongLong(&ok[0]);
    const quint64 inode = figures[1].toULongLong(&ok[1]);
    const qint64 oldSize = figures[2].toLongLong(&ok[2]);
    const qint64 size = figures[3].toLongLong(&ok[3]);
    const QByteArrayView bytes = record.sliced(figuresEnd + 1);
    if (!std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }) || oldSize < 0 || size != bytes.size())
        return std::nullopt;
    Parsed parsed;
    parsed.target = QByteArray::fromPercentEncoding(record.sliced(kMagic.size(), nameEnd - kMagic.size()).toByteArray());
    parsed.device = dev_t(device);
    parsed.inode = ino_t(inode);
    parsed.oldSize = oldSize;
    parsed.bytes = bytes;
    if (parsed.target.isEmpty() || !parsed.target.startsWith('/'))
        return std::nullopt;
    return parsed;
}

// --- keeping a record -------------------------------------------------------

std::optional<Kept> Kept::keep(const QString &folder, const QByteArray &target, const struct stat &old,
                               QByteArrayView bytes)
{
    // Written under a name no start looks at, and given its own only once
    // whole and on disk, still locked: a start never takes a record that is
    // being written for one left behind.
    const QString id = folder + u'/' + randomId();
    const QByteArray fresh = nativepath::encode(id + kNewSuffix);
    const QByteArray record = nativepath::encode(id + kSuffix);
    FileDescriptor file = lockedOpen(fresh, O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (!file.isOpen())
        return std::nullopt;
    if (!filewriting::writeAll(file.get(), header(target, old, bytes.size())) || !filewriting::writeAll(file.get(), bytes)
        || ::fsync(file.get()) != 0 || ::rename(fresh.constData(), record.constData()) != 0) {
        const int error = errno;
        ::unlink(fresh.constData());
        errno = error;
        return std::nullopt;
    }
    filewriting::syncFolder(folder);
    return Kept(record, std::move(file));
}

Kept::~Kept()
{
    // A write that failed while the program runs is told there and then;
    // its record must not bring back that content at the next start.
    remove();
}

void Kept::remove()
{
    if (!m_held.isOpen())
        return;
    ::unlink(m_record.constData());
    m_held.reset();
}

// --- records left behind ----------------------------------------------------

QStringList inFolder(const QString &folder)
{
    QStringList records;
    const QStringList names = QDir(folder).entryList({QStringLiteral("*") + kSuffix, QStringLiteral("*") + kNewSuffix},
                                                     QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names) {
        const QString path = folder + u'/' + name;
        if (name.endsWith(kSuffix)) {
            records.append(path);
            continue;
        }
        // Its program ended before the record was whole: its file was not
        // touched yet. One still writing it holds the lock.
        const QByteArray native = nativepath::encode(path);
        if (lockedOpen(native, O_RDONLY).isOpen())
            ::unlink(native.constData());
    }
    return records;
}

std::optional<Found> Found::take(const QString &record)
{
    FileDescriptor held = lockedOpen(nativepath::encode(record), O_RDONLY);
    if (!held.isOpen())
        return std::nullopt;
    return Found(record, std::move(held));
}

Outcome Found::finish()
{
    QByteArray bytes;
    if (const std::optional<regularfile::Failure> failed =
            regularfile::read(m_record, bytes, {.followLinks = false, .usersOwnOnly = true})) {
        switch (failed->kind) {
        case regularfile::Failure::Kind::NotTheUsers:
            return {Outcome::Kind::Untrusted, {}, failed->error, failed->distrust};
        case regularfile::Failure::Kind::System:
            return {Outcome::Kind::Failed, {}, failed->error};
        case regularfile::Failure::Kind::NotRegular:
        case regularfile::Failure::Kind::TooLarge:
            break;
        }
        return {Outcome::Kind::Damaged, {}};
    }
    const std::optional<Parsed> parsed = parse(bytes);
    if (!parsed)
        return {Outcome::Kind::Damaged, {}};
    const QString target = nativepath::decode(parsed->target);
    const auto done = [this, &target](Outcome::Kind kind) {
        ::unlink(nativepath::encode(m_record).constData());
        m_held.reset();
        return Outcome{kind, target};
    };

    // The very file the write began on: not a link put in its place, not
    // a file saved over it since.
    FileDescriptor file(::open(parsed->target.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK));
    if (!file.isOpen()) {
        if (errno == ENOENT || errno == ELOOP || errno == ENOTDIR)
            return done(Outcome::Kind::Gone);
        return {Outcome::Kind::Failed, target, errno};
    }
    struct stat st {};
    if (::fstat(file.get(), &st) != 0)
        return {Outcome::Kind::Failed, target, errno};
    if (!S_ISREG(st.st_mode) || st.st_dev != parsed->device || st.st_ino != parsed->inode)
        return done(Outcome::Kind::Gone);
    if (holds(file.get(), st.st_size, parsed->bytes))
        return done(Outcome::Kind::AlreadyWhole);
    // A cut write leaves the file between its old and its new length; any
    // other length is a change made since by someone else, kept as it is.
    const qint64 newSize = parsed->bytes.size();
    if (st.st_size < std::min(parsed->oldSize, newSize) || st.st_size > std::max(parsed->oldSize, newSize))
        return done(Outcome::Kind::Gone);
    if (!filewriting::writeAllAt(file.get(), parsed->bytes, 0) || ::ftruncate(file.get(), off_t(newSize)) != 0
        || ::fsync(file.get()) != 0 || !file.close())
        return {Outcome::Kind::Failed, target, errno};
    return done(Outcome::Kind::Finished);
}

}   // namespace rewriterecord
