#include "common/AtomicFile.h"
#include "common/FailureBoundary.h"
#include "common/NativePath.h"
#include "common/RewriteRecord.h"
#include "document/DocumentFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <vector>

using textencoding::Encoding;

Q_DECLARE_METATYPE(std::vector<gid_t>)

namespace {

constexpr uid_t kNobody = 65534;
// A group that neither nobody nor root is in.
constexpr gid_t kTheirGroup = 4242;
constexpr quint32 kNoId = 0xFFFFFFFF;
// The size of a document written in place by a save that is killed.
constexpr qint64 kInPlaceSize = 3 * 1024 * 1024;

struct AclEntry {
    quint16 tag;
    quint16 permissions;
    quint32 id;
};

// An access list as the system stores it in an extended attribute.
QByteArray accessList(std::initializer_list<AclEntry> entries)
{
    QByteArray out;
    const auto put = [&out](auto value) {
        for (size_t i = 0; i < sizeof value; ++i)
            out.append(char((quint64(value) >> (8 * i)) & 0xFF));
    };
    put(quint32(2));
    for (const AclEntry &e : entries) {
        put(e.tag);
        put(e.permissions);
        put(e.id);
    }
    return out;
}

// An extended attribute's value, or nothing.
QByteArray attribute(const QByteArray &name, const char *key)
{
    QByteArray value(4096, '\0');
    const ssize_t size = ::getxattr(name.constData(), key, value.data(), size_t(value.size()));
    return size > 0 ? value.left(size) : QByteArray();
}

QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString cannotOpen(const QString &path, int error)
{
    return QStringLiteral("ファイル %1 は開けません。 %2 ").arg(path, systemMessage(error));
}

QString cannotCreate(const QString &path, int error)
{
    return QStringLiteral("ファイル \"%1\" を作成できません。%2").arg(path, systemMessage(error));
}

const QString kWriteError = QStringLiteral("ストリームへの書き込みエラー");

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The message a save throws, or "saved".
QString trySave(const QString &path, const QByteArray &bytes)
{
    try {
        documentfile::save(path, bytes);
        return QStringLiteral("saved");
    } catch (const VelkanError &e) {
        return e.message();
    }
}

QString tryLoad(const QString &path, qsizetype capacity = documentfile::kMemoCapacity)
{
    try {
        return documentfile::load(path, capacity).text;
    } catch (const VelkanError &e) {
        return e.message();
    }
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Runs `work` in a child process and returns what it returned. As root the
// child becomes user nobody first, member of `groups` besides its own, so
// that file permissions hold for it.
QString inChild(const std::function<QString()> &work, bool dropRoot = true, const std::vector<gid_t> &groups = {})
{
    int channel[2];
    if (::pipe(channel) != 0)
        return QStringLiteral("pipe failed");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(channel[0]);
        if (dropRoot && ::geteuid() == 0
            && (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(3);
        const QByteArray out = work().toUtf8();
        (void)!::write(channel[1], out.constData(), size_t(out.size()));
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray out;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, got);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("child failed: %1").arg(status);
    return QString::fromUtf8(out);
}

// Limits the size of any file this (child) process writes; a write past it
// fails as on a full disk.
void limitFileSize(rlim_t bytes)
{
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// Mounts a small tmpfs on `folder`, in a mount namespace of this (child)
// process's own. False where that is not allowed.
bool mountSmallTmpfs(const QString &folder, const char *size)
{
    if (::geteuid() != 0) {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        const auto put = [](const char *file, const QByteArray &line) {
            QFile f(QString::fromLatin1(file));
            return f.open(QIODevice::WriteOnly) && f.write(line) == line.size();
        };
        put("/proc/self/setgroups", "deny");
        if (!put("/proc/self/uid_map", QByteArray::number(uid) + ' ' + QByteArray::number(uid) + " 1")
            || !put("/proc/self/gid_map", QByteArray::number(gid) + ' ' + QByteArray::number(gid) + " 1"))
            return false;
    } else if (::unshare(CLONE_NEWNS) != 0) {
        return false;
    }
    // Nothing mounted here may reach the rest of the system.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    const QByteArray options = QByteArray("size=") + size;
    return ::mount("velkan-test", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0;
}

}   // namespace

class TestDocumentFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Reachable for the unprivileged children.
        QVERIFY(QFile::setPermissions(m_dir.path(), QFileDevice::Permissions(0x7777)));
    }

    void loadNormalisesLineBreaks_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("text");
        QTest::newRow("crlf stays") << QByteArray("a\r\nb\r\n") << QStringLiteral("a\r\nb\r\n");
        QTest::newRow("lf") << QByteArray("a\nb") << QStringLiteral("a\r\nb");
        QTest::newRow("lone cr") << QByteArray("a\rb\r") << QStringLiteral("a\r\nb\r\n");
        QTest::newRow("lf cr is two") << QByteArray("a\n\rb") << QStringLiteral("a\r\n\r\nb");
        QTest::newRow("utf-16be lf") << QByteArray("\xFE\xFF\0a\0\n", 6) << QStringLiteral("a\r\n");
    }
    void loadNormalisesLineBreaks()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, text);
        writeFile(path("breaks.txt"), file);
        QCOMPARE(tryLoad(path("breaks.txt")), text);
    }

    void loadFailures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("file");   // null: nothing is made
        QTest::addColumn<qsizetype>("capacity");
        QTest::addColumn<QString>("message");
        const qsizetype full = documentfile::kMemoCapacity;
        const QString unmappable = QStringLiteral("Unicode 文字のマッピングがターゲットのマルチバイト コード ページに存在しません");
        const QString tooLarge = QStringLiteral("テキストがメモの容量を超えています");
        QTest::newRow("missing") << "missing.txt" << QByteArray() << full << cannotOpen(path("missing.txt"), ENOENT);
        QTest::newRow("a folder") << "folder" << QByteArray() << full << cannotOpen(path("folder"), EISDIR);
        QTest::newRow("invalid utf-8 after the mark") << "bad8.txt" << QByteArray("\xEF\xBB\xBFok\xFF") << full << unmappable;
        QTest::newRow("one byte after the utf-16 mark") << "odd16.txt" << QByteArray("\xFF\xFE"
                                                                                     "a")
                                                        << full << unmappable;
        QTest::newRow("larger than the memo") << "big.txt" << QByteArray(11, 'x') << qsizetype(10) << tooLarge;
        QTest::newRow("larger once breaks are CR LF") << "lf.txt" << QByteArray("a\nb\nc\n") << qsizetype(8) << tooLarge;
        QTest::newRow("far larger: refused unread") << "huge.txt" << QByteArray(400, 'x') << qsizetype(100) << tooLarge;
        QTest::newRow("just fits") << "fits.txt" << QByteArray("a\nb\nc") << qsizetype(7) << QStringLiteral("a\r\nb\r\nc");
        QTest::newRow("a pipe no one writes to") << "pipe" << QByteArray() << full << cannotOpen(path("pipe"), ENOTSUP);
    }
    void loadFailures()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, file);
        QFETCH(qsizetype, capacity);
        QFETCH(QString, message);
        if (name == QLatin1String("folder"))
            QVERIFY(QDir(m_dir.path()).mkpath(name));
        else if (name == QLatin1String("pipe"))
            QVERIFY(::mkfifo(QFile::encodeName(path(name)).constData(), 0600) == 0);
        else if (!file.isNull())
            writeFile(path(name), file);
        QCOMPARE(tryLoad(path(name), capacity), message);
    }

    // Only regular files are read: a pipe whose writer never ends, or a
    // device, would hold the window up. A file of /proc, regular but of no
    // size, is read as it is.
    // A load whose result is no longer wanted reads no further than its
    // next look at the stop token.
    void aStoppedLoadEnds()
    {
        writeFile(path("stopped.txt"), QByteArray("a line\n").repeated(100'000));
        std::stop_source stop;
        QCOMPARE(documentfile::load(path("stopped.txt"), documentfile::kMemoCapacity, stop.get_token()).text.size(),
                 qsizetype(800'000));
        stop.request_stop();
        QVERIFY_THROWS_EXCEPTION(WorkCancelled,
                                 documentfile::load(path("stopped.txt"), documentfile::kMemoCapacity, stop.get_token()));
    }

    void loadOnlyRegularFiles()
    {
        const QString fifo = path("live-pipe");
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        // A writer that stays: this process holds the pipe open for writing.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(writer >= 0);
        (void)!::write(writer, "x", 1);
        const QString outcome = inChild([fifo] {
            ::alarm(20);   // a read that waits for the writer never returns
            return tryLoad(fifo);
        },
                                        false);
        ::close(writer);
        QCOMPARE(outcome, cannotOpen(fifo, ENOTSUP));
        QCOMPARE(tryLoad(QStringLiteral("/dev/null")), cannotOpen(QStringLiteral("/dev/null"), ENOTSUP));
        QVERIFY(tryLoad(QStringLiteral("/proc/self/status")).startsWith(QStringLiteral("Name:")));
    }

    void loadWithoutReadPermission()
    {
        writeFile(path("secret.txt"), "x");
        QVERIFY(QFile::setPermissions(path("secret.txt"), {}));
        const QString p = path("secret.txt");
        QCOMPARE(inChild([p] { return tryLoad(p); }), cannotOpen(p, EACCES));
    }

    void saveMakesANewFileWithTheUsualMode()
    {
        const mode_t mask = ::umask(022);
        const QString p = path("new.txt");
        QCOMPARE(trySave(p, "abc"), QStringLiteral("saved"));
        ::umask(mask);
        QCOMPARE(readFile(p), QByteArray("abc"));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(p).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0644));
    }

    void saveReplacesAndKeepsMode()
    {
        const QString p = path("kept.txt");
        writeFile(p, "old old old");
        QVERIFY(::chmod(QFile::encodeName(p).constData(), 0640) == 0);
        struct stat before {};
        ::stat(QFile::encodeName(p).constData(), &before);
        QCOMPARE(trySave(p, "new"), QStringLiteral("saved"));
        QCOMPARE(readFile(p), QByteArray("new"));
        struct stat after {};
        ::stat(QFile::encodeName(p).constData(), &after);
        QCOMPARE(after.st_mode & 07777, mode_t(0640));
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        QVERIFY(!entries(m_dir.path()).join(u' ').contains(QStringLiteral(".velkan")));
    }

    void saveKeepsOwnerWhereAllowed()
    {
        if (::geteuid() != 0)
            QSKIP("only root may give a file to another owner");
        const QString p = path("owned.txt");
        writeFile(p, "old");
        QVERIFY(::chown(QFile::encodeName(p).constData(), kNobody, kNobody) == 0);
        QCOMPARE(trySave(p, "new"), QStringLiteral("saved"));
        struct stat st {};
        ::stat(QFile::encodeName(p).constData(), &st);
        QCOMPARE(st.st_uid, kNobody);
        QCOMPARE(st.st_gid, gid_t(kNobody));
    }

    // A new file can be given only the user's own groups and no other
    // owner: such a file is written in place, and the same people may
    // read it afterwards.
    void saveKeepsWhoMayReadIt_data()
    {
        QTest::addColumn<uid_t>("owner");
        QTest::addColumn<std::vector<gid_t>>("groups");   // the saving user's, besides nobody's own
        QTest::newRow("own file of a group the user is not in") << kNobody << std::vector<gid_t>{};
        QTest::newRow("another user's file, writable through the group") << uid_t(0) << std::vector<gid_t>{kTheirGroup};
    }
    void saveKeepsWhoMayReadIt()
    {
        if (::geteuid() != 0)
            QSKIP("needs files of another user and group");
        QFETCH(uid_t, owner);
        QFETCH(std::vector<gid_t>, groups);
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("shared")));
        // A folder where the user may make new files.
        QVERIFY(::chmod(QFile::encodeName(path("shared")).constData(), 0777) == 0);
        const QString p = path(QStringLiteral("shared/%1.txt").arg(QTest::currentDataTag()));
        writeFile(p, "old");
        const QByteArray name = QFile::encodeName(p);
        QVERIFY(::chown(name.constData(), owner, kTheirGroup) == 0);
        QVERIFY(::chmod(name.constData(), 0660) == 0);
        struct stat before {};
        QCOMPARE(::stat(name.constData(), &before), 0);
        QCOMPARE(inChild([p] { return trySave(p, "new content"); }, true, groups), QStringLiteral("saved"));
        QCOMPARE(readFile(p), QByteArray("new content"));
        struct stat after {};
        QCOMPARE(::stat(name.constData(), &after), 0);
        QCOMPARE(after.st_uid, owner);
        QCOMPARE(after.st_gid, kTheirGroup);
        QCOMPARE(after.st_mode & 07777, mode_t(0660));
        QCOMPARE(after.st_ino, before.st_ino);   // written in place
        QCOMPARE(entries(path("shared")).filter(QStringLiteral(".velkan")), QStringList());
    }

    // An access list of who else may read the file stays as it was: the
    // old file's, not none, nor the one the folder gives new files.
    void saveKeepsTheAccessList()
    {
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("acl")));
        const QByteArray folder = QFile::encodeName(path("acl"));
        const QByteArray listed = QFile::encodeName(path("acl/listed.txt"));
        const QByteArray plain = QFile::encodeName(path("acl/plain.txt"));
        writeFile(path("acl/listed.txt"), "old");
        writeFile(path("acl/plain.txt"), "old");
        QVERIFY(::chmod(listed.constData(), 0640) == 0);
        QVERIFY(::chmod(plain.constData(), 0600) == 0);
        // user::rw- user:nobody:r-- group::r-- mask::r-- other::---
        const QByteArray readerNobody = accessList({{0x01, 6, kNoId}, {0x02, 4, kNobody}, {0x04, 4, kNoId}, {0x10, 4, kNoId}, {0x20, 0, kNoId}});
        if (::setxattr(listed.constData(), "system.posix_acl_access", readerNobody.constData(), size_t(readerNobody.size()), 0) != 0)
            QSKIP("this file system keeps no access lists");
        // New files in the folder would let another user read them.
        const QByteArray readerOther = accessList({{0x01, 6, kNoId}, {0x02, 4, kNobody - 1}, {0x04, 4, kNoId}, {0x10, 4, kNoId}, {0x20, 0, kNoId}});
        QVERIFY(::setxattr(folder.constData(), "system.posix_acl_default", readerOther.constData(), size_t(readerOther.size()), 0) == 0);

        QCOMPARE(trySave(path("acl/listed.txt"), "new"), QStringLiteral("saved"));
        QCOMPARE(trySave(path("acl/plain.txt"), "new"), QStringLiteral("saved"));
        QCOMPARE(readFile(path("acl/listed.txt")), QByteArray("new"));
        QCOMPARE(readFile(path("acl/plain.txt")), QByteArray("new"));
        QCOMPARE(attribute(listed, "system.posix_acl_access"), readerNobody);
        QCOMPARE(attribute(plain, "system.posix_acl_access"), QByteArray());
        struct stat st {};
        QCOMPARE(::stat(plain.constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0600));
    }

    void saveOverAnotherUsersFileInAStickyFolder()
    {
        if (::geteuid() != 0)
            QSKIP("needs a file of another user");
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("sticky")));
        QVERIFY(::chmod(QFile::encodeName(path("sticky")).constData(), 01777) == 0);
        const QString theirs = path("sticky/theirs.txt");
        writeFile(theirs, "theirs");
        QVERIFY(::chmod(QFile::encodeName(theirs).constData(), 0666) == 0);
        // Written in place: the folder lets no one else replace the file.
        QCOMPARE(inChild([theirs] { return trySave(theirs, "changed"); }), QStringLiteral("saved"));
        QCOMPARE(readFile(theirs), QByteArray("changed"));
        struct stat st {};
        ::stat(QFile::encodeName(theirs).constData(), &st);
        QCOMPARE(st.st_uid, uid_t(0));
        QCOMPARE(entries(path("sticky")), QStringList(QStringLiteral("theirs.txt")));
    }

    void saveWritesThroughSymbolicLinks()
    {
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("real")));
        const QString target = path("real/target.txt");
        writeFile(target, "old");
        // link -> link2 -> real/target.txt, the second one relative
        QVERIFY(::symlink("real/target.txt", QFile::encodeName(path("link2")).constData()) == 0);
        QVERIFY(::symlink(QFile::encodeName(path("link2")).constData(), QFile::encodeName(path("link")).constData()) == 0);
        QCOMPARE(trySave(path("link"), "through"), QStringLiteral("saved"));
        QCOMPARE(readFile(target), QByteArray("through"));
        QVERIFY(QFileInfo(path("link")).isSymLink());
        QVERIFY(QFileInfo(path("link2")).isSymLink());
        // A dangling link gets its target made.
        QVERIFY(::symlink("real/made.txt", QFile::encodeName(path("dangling")).constData()) == 0);
        QCOMPARE(trySave(path("dangling"), "made"), QStringLiteral("saved"));
        QCOMPARE(readFile(path("real/made.txt")), QByteArray("made"));
        QVERIFY(QFileInfo(path("dangling")).isSymLink());
    }

    void saveKeepsHardLinksJoined()
    {
        const QString a = path("hard-a.txt");
        const QString b = path("hard-b.txt");
        writeFile(a, "a long old content");
        QVERIFY(::link(QFile::encodeName(a).constData(), QFile::encodeName(b).constData()) == 0);
        for (const QByteArray &content : {QByteArray("short"), QByteArray(100000, 'L')}) {
            QCOMPARE(trySave(a, content), QStringLiteral("saved"));
            QCOMPARE(readFile(a), content);
            QCOMPARE(readFile(b), content);
        }
    }

    void saveFailures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("a folder") << "afolder" << cannotCreate(path("afolder"), EISDIR);
        QTest::newRow("missing folder") << "nowhere/x.txt" << cannotCreate(path("nowhere/x.txt"), ENOENT);
        QTest::newRow("under a file") << "plain.txt/x.txt" << cannotCreate(path("plain.txt/x.txt"), ENOTDIR);
    }
    void saveFailures()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        QDir(m_dir.path()).mkpath(QStringLiteral("afolder"));
        writeFile(path("plain.txt"), "plain");
        const QStringList before = entries(m_dir.path());
        QCOMPARE(trySave(path(name), "x"), message);
        QCOMPARE(entries(m_dir.path()), before);
        QCOMPARE(readFile(path("plain.txt")), QByteArray("plain"));
    }

    // Permissions as an ordinary user sees them (a child drops root first).
    void saveWhereNotAllowed()
    {
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("locked")));
        const QString folder = path("locked");
        writeFile(path("locked/readonly.txt"), "read only");
        writeFile(path("locked/writable.txt"), "writable");
        writeFile(path("readonly.txt"), "read only");
        QVERIFY(::chmod(QFile::encodeName(path("locked/readonly.txt")).constData(), 0444) == 0);
        QVERIFY(::chmod(QFile::encodeName(path("readonly.txt")).constData(), 0444) == 0);
        QVERIFY(::chmod(QFile::encodeName(path("locked/writable.txt")).constData(), 0666) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        const auto save = [](const QString &p) { return [p] { return trySave(p, "changed"); }; };

        QCOMPARE(inChild(save(path("readonly.txt"))), cannotCreate(path("readonly.txt"), EACCES));
        QCOMPARE(readFile(path("readonly.txt")), QByteArray("read only"));
        QCOMPARE(inChild(save(path("locked/new.txt"))), cannotCreate(path("locked/new.txt"), EACCES));
        QCOMPARE(inChild(save(path("locked/readonly.txt"))), cannotCreate(path("locked/readonly.txt"), EACCES));
        QCOMPARE(readFile(path("locked/readonly.txt")), QByteArray("read only"));
        // A writable file in a folder that takes no new files is written in place.
        QCOMPARE(inChild(save(path("locked/writable.txt"))), QStringLiteral("saved"));
        QCOMPARE(readFile(path("locked/writable.txt")), QByteArray("changed"));
        QCOMPARE(entries(folder), QStringList({QStringLiteral("readonly.txt"), QStringLiteral("writable.txt")}));
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
    }

    // A write that fails part-way, as on a full disk: the error, and the old
    // file byte for byte, with no new file left beside it.
    void diskFull_data()
    {
        QTest::addColumn<bool>("tmpfs");
        QTest::addColumn<bool>("hardLinked");
        QTest::newRow("file size limit") << false << false;
        QTest::newRow("file size limit, hard-linked file") << false << true;
        QTest::newRow("full tmpfs") << true << false;
        QTest::newRow("full tmpfs, hard-linked file") << true << true;
    }
    void diskFull()
    {
        QFETCH(bool, tmpfs);
        QFETCH(bool, hardLinked);
        const QString folder = path(QStringLiteral("full-%1-%2").arg(tmpfs).arg(hardLinked));
        QVERIFY(QDir().mkpath(folder));
        const QByteArray old(20000, 'o');
        const QByteArray bigger(300000, 'n');
        const QString outcome = inChild([&]() -> QString {
            if (tmpfs && !mountSmallTmpfs(folder, "64k"))
                return QStringLiteral("no tmpfs");
            const QString file = folder + QStringLiteral("/doc.txt");
            writeFile(file, old);
            if (hardLinked && ::link(QFile::encodeName(file).constData(), QFile::encodeName(folder + "/other.txt").constData()) != 0)
                return QStringLiteral("no link");
            if (!tmpfs)
                limitFileSize(64 * 1024);
            QStringList seen;
            for (int attempt = 0; attempt < 3; ++attempt)
                seen << trySave(file, bigger) << QString::number(readFile(file) == old);
            seen << entries(folder);
            return seen.join(u'|');
        },
                                        false);
        if (outcome == QLatin1String("no tmpfs"))
            QSKIP("this system does not let the test mount a tmpfs");
        QStringList expected;
        for (int attempt = 0; attempt < 3; ++attempt)
            expected << kWriteError << QStringLiteral("1");
        expected << QStringLiteral("doc.txt");
        if (hardLinked)
            expected << QStringLiteral("other.txt");
        QCOMPARE(outcome, expected.join(u'|'));
    }

    // A save killed while it writes leaves no file behind: here the system
    // kills the child when the new content passes the file size limit.
    void aKilledSaveLeavesNothing()
    {
        const QString folder = path(QStringLiteral("killed"));
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/doc.txt");
        writeFile(file, "old");
        const pid_t pid = ::fork();
        if (pid == 0) {
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            const rlimit limit{64 * 1024, 64 * 1024};
            ::setrlimit(RLIMIT_FSIZE, &limit);   // SIGXFSZ ends the child
            trySave(file, QByteArray(1024 * 1024, 'n'));
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
        QCOMPARE(entries(folder), QStringList{QStringLiteral("doc.txt")});
        QCOMPARE(readFile(file), QByteArray("old"));
    }

    // A file written in place (it has a second link, or its folder takes no
    // new files) is overwritten where it stands. A save killed part-way
    // leaves it half new, half old; its record, kept whole before the first
    // old byte was touched, lets the next start finish the write, with the
    // links, the owner and the mode as they were. The child is killed by the
    // file size limit, set as the write in place begins, at the given byte.
    void aKilledSaveInPlaceIsFinished_data()
    {
        QTest::addColumn<bool>("folderTakesNoNewFiles");
        QTest::addColumn<qint64>("killedAt");
        for (const bool refusing : {false, true}) {
            const char *kind = refusing ? "folder takes no new files" : "second link";
            QTest::addRow("%s, before the first byte", kind) << refusing << qint64(0);
            QTest::addRow("%s, after a page", kind) << refusing << qint64(4096);
            QTest::addRow("%s, half-way", kind) << refusing << qint64(kInPlaceSize / 2);
            QTest::addRow("%s, one byte short", kind) << refusing << qint64(kInPlaceSize - 2);
        }
    }
    void aKilledSaveInPlaceIsFinished()
    {
        QFETCH(bool, folderTakesNoNewFiles);
        QFETCH(qint64, killedAt);
        const QString folder = path(QStringLiteral("inplace-%1-%2").arg(folderTakesNoNewFiles).arg(killedAt));
        const QString records = folder + QStringLiteral("-records");
        QVERIFY(QDir().mkpath(folder) && QDir().mkpath(records));
        const QString file = folder + QStringLiteral("/doc.txt");
        const QString other = folder + QStringLiteral("/other.txt");
        QByteArray old;
        for (int line = 0; old.size() < kInPlaceSize; ++line)
            old += QByteArray::number(line).rightJustified(9, '0') + '\n';
        old.truncate(kInPlaceSize);
        const QByteArray edited = old.mid(1);   // the first character deleted: every byte moves
        writeFile(file, old);
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0664) == 0);
        const bool root = ::geteuid() == 0;
        if (folderTakesNoNewFiles) {
            // As an ordinary user (root may make files anywhere).
            if (!root)
                QSKIP("only root can hand the files to another user");
            for (const QString &p : {file, records})
                QVERIFY(::chown(QFile::encodeName(p).constData(), kNobody, kNobody) == 0);
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        } else {
            QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()) == 0);
        }
        struct stat before {};
        QVERIFY(::stat(QFile::encodeName(file).constData(), &before) == 0);

        const pid_t pid = ::fork();
        if (pid == 0) {
            if (folderTakesNoNewFiles && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
                ::_exit(3);
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            const auto killAtTheByte = [killedAt] {
                const rlimit limit{rlim_t(killedAt), rlim_t(killedAt)};
                ::setrlimit(RLIMIT_FSIZE, &limit);   // SIGXFSZ ends the child
                return true;
            };
            atomicfile::replace(file, edited, {.stillExpected = killAtTheByte, .rewriteRecords = records});
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ, qPrintable(QString::number(status)));
        const QByteArray left = readFile(file);
        QCOMPARE(left.left(killedAt), edited.left(killedAt));
        if (killedAt > 0)
            QVERIFY(left != old && left != edited);   // what a kill used to leave for good

        // The next start, as the user who saved.
        const QString outcome = inChild([&records] {
            const QStringList found = rewriterecord::inFolder(records);
            if (found.size() != 1)
                return QStringLiteral("records: %1").arg(found.join(u' '));
            std::optional<rewriterecord::Found> record = rewriterecord::Found::take(found[0]);
            if (!record)
                return QStringLiteral("not taken");
            const rewriterecord::Outcome done = record->finish();
            return QStringLiteral("%1 %2").arg(int(done.kind)).arg(done.target);
        },
                                        folderTakesNoNewFiles);
        QCOMPARE(outcome, QStringLiteral("%1 %2").arg(int(rewriterecord::Outcome::Kind::Finished)).arg(file));
        QVERIFY(readFile(file) == edited);
        struct stat after {};
        QVERIFY(::stat(QFile::encodeName(file).constData(), &after) == 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_nlink, before.st_nlink);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_mode, before.st_mode);
        if (!folderTakesNoNewFiles)
            QVERIFY(readFile(other) == edited);
        QCOMPARE(entries(records), QStringList());
        QCOMPARE(entries(folder).size(), folderTakesNoNewFiles ? 1 : 2);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
    }

    // A record is read back only whole, and it is used only on the very
    // file it was kept for, while that file is as a cut write leaves it.
    void aRecordFinishesOnlyItsOwnCutWrite_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QByteArray>("left");
        using Kind = rewriterecord::Outcome::Kind;
        QTest::newRow("cut short") << "" << int(Kind::Finished) << QByteArray("NEW CONTENT");
        QTest::newRow("written whole") << "whole" << int(Kind::AlreadyWhole) << QByteArray("NEW CONTENT");
        QTest::newRow("saved over since") << "replaced" << int(Kind::Gone) << QByteArray("another's save");
        QTest::newRow("removed") << "removed" << int(Kind::Gone) << QByteArray("<unreadable>");
        QTest::newRow("a link in its place") << "link" << int(Kind::Gone) << QByteArray("elsewhere");
        QTest::newRow("another length since") << "grown" << int(Kind::Gone) << QByteArray("NEW CONTENT, longer and more");
        QTest::newRow("record cut short") << "record cut" << int(Kind::Damaged) << QByteArray("NEW CONTENT, longer");
        QTest::newRow("record of another user's") << "theirs" << int(Kind::Untrusted) << QByteArray("NEW CONTENT, longer");
        QTest::newRow("record others may write") << "open" << int(Kind::Untrusted) << QByteArray("NEW CONTENT, longer");
    }
    void aRecordFinishesOnlyItsOwnCutWrite()
    {
        QFETCH(QString, change);
        QFETCH(int, outcome);
        QFETCH(QByteArray, left);
        if (change == QLatin1String("theirs") && ::geteuid() != 0)
            QSKIP("only root can give a file to another user");
        const QString folder = path(QStringLiteral("record-") + QString(change).replace(u' ', u'-'));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/records")));
        const QString file = folder + QStringLiteral("/doc.txt");
        writeFile(file, "old content, longer");
        struct stat old {};
        QVERIFY(::stat(QFile::encodeName(file).constData(), &old) == 0);
        const QByteArray edited("NEW CONTENT");
        const QString record = folder + QStringLiteral("/records/0123456789abcdef.rewrite");
        const QByteArray recordBytes = rewriterecord::header(QFile::encodeName(file), old, edited.size()) + edited;
        writeFile(record, change == QLatin1String("record cut") ? recordBytes.chopped(1) : recordBytes);
        QVERIFY(::chmod(QFile::encodeName(record).constData(), change == QLatin1String("open") ? 0666 : 0600) == 0);
        if (change == QLatin1String("theirs"))
            QVERIFY(::chown(QFile::encodeName(record).constData(), kNobody, kNobody) == 0);
        // What the cut write left: the new bytes, then the old ones.
        const auto cut = [&file] {
            const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CLOEXEC);
            QVERIFY(fd >= 0);
            QCOMPARE(::pwrite(fd, "NEW CONTENT", 11, 0), ssize_t(11));
            ::close(fd);
        };
        cut();
        if (change == QLatin1String("whole"))
            QVERIFY(::truncate(QFile::encodeName(file).constData(), 11) == 0);
        if (change == QLatin1String("replaced")) {
            writeFile(file + QStringLiteral(".new"), "another's save");
            QVERIFY(::rename(QFile::encodeName(file + QStringLiteral(".new")).constData(), QFile::encodeName(file).constData()) == 0);
        }
        if (change == QLatin1String("removed") || change == QLatin1String("link")) {
            QVERIFY(QFile::remove(file));
            if (change == QLatin1String("link")) {
                writeFile(folder + QStringLiteral("/elsewhere"), "elsewhere");
                QVERIFY(::symlink("elsewhere", QFile::encodeName(file).constData()) == 0);
            }
        }
        if (change == QLatin1String("grown")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::Append));
            f.write(" and more");
        }

        QCOMPARE(rewriterecord::inFolder(folder + QStringLiteral("/records")), QStringList{record});
        std::optional<rewriterecord::Found> found = rewriterecord::Found::take(record);
        QVERIFY(found);
        // A record another program holds is its save under way.
        QVERIFY(!rewriterecord::Found::take(record));
        QCOMPARE(int(found->finish().kind), outcome);
        QCOMPARE(readFile(file), left);
        // Used or no longer needed, it goes; one that may not be used stays
        // for the caller to put aside.
        const bool stays = outcome == int(rewriterecord::Outcome::Kind::Damaged)
                           || outcome == int(rewriterecord::Outcome::Kind::Untrusted);
        QCOMPARE(QFile::exists(record), stays);
    }

    // A record is written under a name of its own until it is whole: what a
    // program killed while writing it left is removed, unless a running
    // program is still writing it.
    void recordsNotWrittenWholeAreRemoved()
    {
        const QString folder = path(QStringLiteral("records-unfinished"));
        QVERIFY(QDir().mkpath(folder));
        writeFile(folder + QStringLiteral("/aaaaaaaaaaaaaaaa.rewrite.new"), "killed while writing");
        writeFile(folder + QStringLiteral("/bbbbbbbbbbbbbbbb.rewrite.new"), "being written");
        writeFile(folder + QStringLiteral("/cccccccccccccccc.rewrite"), "whole");
        const int held = ::open(QFile::encodeName(folder + QStringLiteral("/bbbbbbbbbbbbbbbb.rewrite.new")).constData(),
                                O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0 && ::flock(held, LOCK_EX | LOCK_NB) == 0);
        QCOMPARE(rewriterecord::inFolder(folder), QStringList{folder + QStringLiteral("/cccccccccccccccc.rewrite")});
        ::close(held);
        QCOMPARE(entries(folder), QStringList({QStringLiteral("bbbbbbbbbbbbbbbb.rewrite.new"),
                                               QStringLiteral("cccccccccccccccc.rewrite")}));
    }

    // Where a save had to name its new file, a save killed meanwhile leaves
    // it: the next save to that folder removes such files of the user's
    // that no program holds, and nothing else.
    void leftoversOfKilledSavesAreRemoved()
    {
        const QString folder = path(QStringLiteral("leftovers"));
        QVERIFY(QDir().mkpath(folder));
        const auto at = [&folder](const char *name) { return folder + u'/' + QLatin1String(name); };
        writeFile(at(".velkan2018-a1B2c3D4"), "killed save");
        writeFile(at(".velkan2018-Held0000"), "a save under way");
        writeFile(at(".velkan2018-short"), "not ours");
        writeFile(at(".velkan2018-Theirs00"), "another user's");
        writeFile(at("target.txt"), "link target");
        QVERIFY(::symlink("target.txt", QFile::encodeName(at(".velkan2018-Link0000")).constData()) == 0);
        QVERIFY(QDir(folder).mkdir(QStringLiteral(".velkan2018-Folder00")));
        const bool root = ::geteuid() == 0;
        if (root)
            QVERIFY(::chown(QFile::encodeName(at(".velkan2018-Theirs00")).constData(), kNobody, kNobody) == 0);
        const int held = ::open(QFile::encodeName(at(".velkan2018-Held0000")).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0 && ::flock(held, LOCK_EX | LOCK_NB) == 0);

        QCOMPARE(trySave(at("doc.txt"), "saved"), QStringLiteral("saved"));
        ::close(held);
        QStringList expected{QStringLiteral(".velkan2018-Folder00"), QStringLiteral(".velkan2018-Held0000"),
                             QStringLiteral(".velkan2018-Link0000"), QStringLiteral(".velkan2018-short"),
                             QStringLiteral("doc.txt"), QStringLiteral("target.txt")};
        if (root)
            expected.insert(3, QStringLiteral(".velkan2018-Theirs00"));
        QCOMPARE(entries(folder), expected);
        QCOMPARE(readFile(at("target.txt")), QByteArray("link target"));
    }

    // The file is looked at once more right before the new content takes
    // its place: when another program saved it meanwhile, its save stays
    // and no new file is left behind, whether the file is replaced or
    // (hard-linked) written in place.
    void aChangeWhileWritingIsNotOverwritten_data()
    {
        QTest::addColumn<bool>("hardLinked");
        QTest::newRow("replaced") << false;
        QTest::newRow("written in place") << true;
    }
    void aChangeWhileWritingIsNotOverwritten()
    {
        QFETCH(bool, hardLinked);
        const QString folder = path(QStringLiteral("race-%1").arg(hardLinked));
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/doc.txt");
        writeFile(file, "old");
        if (hardLinked)
            QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(folder + "/other.txt").constData()) == 0);
        int asked = 0;
        const bool saved = documentfile::save(file, "mine", [&] {
            ++asked;
            writeFile(file, "theirs");   // another program's save lands
            return false;
        });
        QVERIFY(!saved);
        QCOMPARE(asked, 1);
        QCOMPARE(readFile(file), QByteArray("theirs"));
        QCOMPARE(entries(folder).size(), hardLinked ? 2 : 1);

        QVERIFY(documentfile::save(file, "mine", [] { return true; }));
        QCOMPARE(readFile(file), QByteArray("mine"));
    }

    // A file name that is no UTF-8 (an old Latin-1 name) opens and saves
    // where it is; a name that lost such bytes on its way in says so.
    void namesThatAreNoUtf8()
    {
        const QByteArray name = QFile::encodeName(m_dir.path()) + "/caf\xE9.txt";
        const auto content = [&name] {
            QByteArray bytes(64, '\0');
            const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
            const ssize_t got = fd >= 0 ? ::read(fd, bytes.data(), size_t(bytes.size())) : -1;
            if (fd >= 0)
                ::close(fd);
            return got < 0 ? QByteArray("<unreadable>") : bytes.left(got);
        };
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "latin", 5), ssize_t(5));
        ::close(fd);

        const QString carried = nativepath::decode(name);
        QCOMPARE(tryLoad(carried), QStringLiteral("latin"));
        QCOMPARE(trySave(carried, "saved again"), QStringLiteral("saved"));
        QCOMPARE(content(), QByteArray("saved again"));
        const QString lossy = QFile::decodeName(name);   // as Qt's dialogs hand it over
        QVERIFY(!QFile::exists(lossy));
        QVERIFY2(tryLoad(lossy).contains(QStringLiteral("UTF-8 の文字として読めないバイト")), qPrintable(tryLoad(lossy)));
    }
};

QTEST_GUILESS_MAIN(TestDocumentFile)
#include "tst_documentfile.moc"
