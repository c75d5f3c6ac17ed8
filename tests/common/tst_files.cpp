/*
 * Exercises the low-level file helpers in a scratch QTemporaryDir: nativepath's byte-exact
 * conversion between file-name bytes and QString, regularfile::read refusing anything but a
 * regular file within a size limit, filewriting's whole-buffer and positional writes,
 * writePrivateFile's write under a working name then replace, and FileDescriptor's single
 * ownership. path and native give a name inside the scratch folder, as a QString and as encoded
 * bytes for POSIX calls. The folder lives for the whole run, so files one test makes are seen by
 * later ones; readsOnlyRegularFiles makes its own on its first row.
 */
#include "common/FileDescriptor.h"
#include "common/FileWriting.h"
#include "common/NativePath.h"
#include "common/RegularFile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using regularfile::Failure;

// Registers the enum as a metatype so it can be a QTest column and be fetched with QFETCH.
Q_DECLARE_METATYPE(Failure::Kind)

class TestFiles : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QByteArray native(const QString &name) const { return nativepath::encode(path(name)); }
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    static QByteArray readFile(const QString &path)
    {
        QByteArray bytes;
        // read returns a failure, or nothing on success, so the bytes come back only when reading
        // worked; an empty result does not tell a failed read from an empty file.
        return regularfile::read(path, bytes) ? QByteArray() : bytes;
    }

private slots:
    // Every byte string comes back as it was, names of other systems'
    // encodings included; a valid UTF-8 name reads as Qt reads it.
    void namesRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Rows marked false are not valid UTF-8, each for the reason its row name gives; all must
        // still come back byte for byte.
        QTest::addColumn<bool>("validUtf8");
        QTest::newRow("ascii") << QByteArray("notes.txt") << true;
        QTest::newRow("japanese") << QByteArray("\xE3\x83\xA1\xE3\x83\xA2.txt") << true;
        QTest::newRow("beyond the BMP") << QByteArray("\xF0\x9F\x98\x80") << true;
        QTest::newRow("latin-1") << QByteArray("\xE9t\xE9.txt") << false;
        QTest::newRow("euc-jp") << QByteArray("\xA5\xE1\xA5\xE2.txt") << false;
        QTest::newRow("overlong slash") << QByteArray("a\xC0\xAF"
                                                      "b")
                                        << false;
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << false;
        QTest::newRow("cut short") << QByteArray("x\xE3\x83") << false;
        QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
        QTest::newRow("escape-like bytes after a pair") << QByteArray("\xF0\x9F\x98\x80\x80\xFF") << false;
    }
    void namesRoundTrip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, validUtf8);
        const QString name = nativepath::decode(bytes);
        QCOMPARE(nativepath::encode(name), bytes);
        if (validUtf8)
            QCOMPARE(name, QString::fromUtf8(bytes));
        // mayHaveLostBytes must flag Qt's own decoding exactly for the rows that are not valid
        // UTF-8.
        QCOMPARE(nativepath::mayHaveLostBytes(QFile::decodeName(bytes)), !validUtf8);
    }
    void randomBytesRoundTrip()
    {
        // A fixed seed makes each run and any failure repeatable: 2000 strings of 1 to 23 bytes,
        // since bounded excludes its upper limit.
        QRandomGenerator random(7);
        for (int round = 0; round < 2000; ++round) {
            QByteArray bytes(random.bounded(1, 24), Qt::Uninitialized);
            for (char &b : bytes)
                b = char(random.bounded(256));
            QCOMPARE(nativepath::encode(nativepath::decode(bytes)), bytes);
        }
    }

    // Only a regular file is read; what is not one is refused before its
    // content is touched, and reading never waits.
    void readsOnlyRegularFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("followLinks");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<QByteArray>("bytes");   // when read
        QTest::addColumn<Failure::Kind>("kind");
        QTest::addColumn<int>("error");
        const qint64 any = std::numeric_limits<qint64>::max();
        // The -1 kind marks rows expected to succeed; any stands for no size limit.
        const Failure::Kind none = Failure::Kind(-1);
        QTest::newRow("a file") << "file" << true << any << QByteArray("content") << none << 0;
        QTest::newRow("a link to it, followed") << "link" << true << any << QByteArray("content") << none << 0;
        // Refusing to follow the link fails with ELOOP.
        QTest::newRow("a link where none may be") << "link" << false << any << QByteArray() << Failure::Kind::NotRegular << ELOOP;
        // The followed link reaches a device, refused by its type with no system error.
        QTest::newRow("a link to a device") << "zero" << true << any << QByteArray() << Failure::Kind::NotRegular << 0;
        QTest::newRow("a pipe") << "pipe" << true << any << QByteArray() << Failure::Kind::NotRegular << 0;
        QTest::newRow("a folder") << "folder" << true << any << QByteArray() << Failure::Kind::NotRegular << EISDIR;
        QTest::newRow("missing") << "missing" << true << any << QByteArray() << Failure::Kind::System << ENOENT;
        // The file holds 7 bytes, so a limit of 6 refuses it and a limit of 7 reads it: the limit
        // includes its own value.
        QTest::newRow("larger than allowed") << "file" << true << qint64(6) << QByteArray() << Failure::Kind::TooLarge << 0;
        QTest::newRow("just as large as allowed") << "file" << true << qint64(7) << QByteArray("content") << none << 0;
        // The sparse file's size of 2 to the 40th exceeds a limit of 2 to the 30th, so it is
        // refused by size alone.
        QTest::newRow("a sparse terabyte") << "sparse" << true << (qint64(1) << 30) << QByteArray() << Failure::Kind::TooLarge << 0;
    }
    void readsOnlyRegularFiles()
    {
        QFETCH(QString, name);
        QFETCH(bool, followLinks);
        QFETCH(qint64, maxBytes);
        QFETCH(QByteArray, bytes);
        QFETCH(Failure::Kind, kind);
        QFETCH(int, error);
        // The scratch folder outlives each row, so the fixtures are made only when the first row
        // finds them missing.
        if (!QFile::exists(path("file"))) {
            QFile file(path("file"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("content");
            file.close();
            // A relative link target, resolved from the link's own folder.
            QVERIFY(::symlink("file", native("link").constData()) == 0);
            QVERIFY(::symlink("/dev/zero", native("zero").constData()) == 0);
            QVERIFY(::mkfifo(native("pipe").constData(), 0600) == 0);
            QVERIFY(::mkdir(native("folder").constData(), 0700) == 0);
            QVERIFY(QFile(path("sparse")).open(QIODevice::WriteOnly));
            // truncate extends the file to a terabyte without writing any data into it.
            QVERIFY(::truncate(native("sparse").constData(), off_t(1) << 40) == 0);
        }
        // Filled beforehand, so success must replace the content and failure must leave it empty.
        QByteArray read("left over");
        const std::optional<Failure> failed = regularfile::read(path(name), read, {followLinks, maxBytes});
        if (kind == Failure::Kind(-1)) {
            QVERIFY(!failed);
            QCOMPARE(read, bytes);
            return;
        }
        QVERIFY(failed);
        QCOMPARE(failed->kind, kind);
        QCOMPARE(failed->error, error);
        QVERIFY(read.isEmpty());
    }

    // A buffer goes out whole: at the descriptor's position, or at an offset
    // that leaves the position where it was; a device that takes nothing
    // fails with the system's reason.
    void writesWholeBuffers()
    {
        FileDescriptor file(::open(native("written").constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        QVERIFY(file.isOpen());
        const QByteArray big(3 * 1024 * 1024 + 7, 'x');
        QVERIFY(filewriting::writeAll(file.get(), "head "));
        QVERIFY(filewriting::writeAll(file.get(), big));
        // Overwrites the first four bytes; the following plain write still lands at the end, as
        // the expected text shows, so the position did not move.
        QVERIFY(filewriting::writeAllAt(file.get(), "HEAD", 0));
        QVERIFY(filewriting::writeAll(file.get(), " tail"));
        QVERIFY(file.close());
        QByteArray read;
        QVERIFY(!regularfile::read(path("written"), read));
        QCOMPARE(read, "HEAD " + big + " tail");

        // Every write to /dev/full fails with ENOSPC.
        FileDescriptor full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
        if (!full.isOpen())
            QSKIP("no /dev/full here");
        // Cleared so the check below sees only what writeAll left.
        errno = 0;
        QVERIFY(!filewriting::writeAll(full.get(), "lost"));
        QCOMPARE(errno, ENOSPC);
    }

    // A private file is made anew under its working name and takes the
    // place of the old one only once its content is written in full; it
    // comes back open, for appends. A write given up leaves the old file as
    // it was and no working file; a link at the working name is not
    // followed.
    void privateFilesAreWrittenAnew()
    {
        const QString staging = path("private.new");
        writeFile(path("private"), "old");
        // Builds a writer that hands each part to the sink and stops at the first refusal, since
        // all_of short-circuits.
        const auto writeParts = [](const QList<QByteArray> &parts) {
            return [parts](const filewriting::ByteSink &sink) {
                return std::all_of(parts.begin(), parts.end(), [&sink](const QByteArray &part) { return sink(part); });
            };
        };
        FileDescriptor file = filewriting::writePrivateFile(path("private"), staging, writeParts({"new ", "text"}));
        QVERIFY(file.isOpen());
        // new text is 8 bytes, so writing at offset 8 appends right after it.
        QVERIFY(filewriting::writeAllAt(file.get(), " appended", 8));
        QVERIFY(filewriting::syncData(file.get()));
        QCOMPARE(readFile(path("private")), QByteArray("new text appended"));
        QVERIFY(!QFile::exists(staging));
        struct stat st {};
        QCOMPARE(::stat(native("private").constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0600));

        // Writes half its content, then gives up by returning false.
        const auto givenUp = [](const filewriting::ByteSink &sink) { return sink("half") && false; };
        QVERIFY(!filewriting::writePrivateFile(path("private"), staging, givenUp).isOpen());
        QCOMPARE(readFile(path("private")), QByteArray("new text appended"));
        QVERIFY(!QFile::exists(staging));

        // The working name becomes a link to a file that does not exist.
        QVERIFY(QFile::link(path("elsewhere"), staging));
        errno = 0;
        QVERIFY(!filewriting::writePrivateFile(path("private"), staging, writeParts({"x"})).isOpen());
        QCOMPARE(errno, ELOOP);
        // The link was not followed, so its target was never created.
        QVERIFY(!QFile::exists(path("elsewhere")));
        QCOMPARE(readFile(path("private")), QByteArray("new text appended"));
    }

    // A descriptor has one owner at a time and is closed by the last.
    void descriptorsHaveOneOwner()
    {
        FileDescriptor first(::open(native("owned").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        const int fd = first.get();
        QVERIFY(fd >= 0);
        FileDescriptor second(std::move(first));
        // A moved-from descriptor no longer holds the number.
        QVERIFY(!first.isOpen());
        QCOMPARE(second.get(), fd);
        FileDescriptor third;
        third = std::move(second);
        QCOMPARE(third.get(), fd);
        // Still open after two moves; only reset closes it.
        QVERIFY(::fcntl(fd, F_GETFD) >= 0);
        third.reset();
        QVERIFY(!third.isOpen());
        // Closed, F_GETFD fails with EBADF.
        QCOMPARE(::fcntl(fd, F_GETFD), -1);
        QCOMPARE(errno, EBADF);
    }

    void theFolderOfAPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::newRow("nested") << "/home/u/memo.txt"
                                << "/home/u";
        QTest::newRow("at the root") << "/memo.txt"
                                     << "/";
        // A trailing slash is dropped and the folder itself is returned.
        QTest::newRow("a folder's own name") << "/home/u/"
                                             << "/home/u";
    }
    void theFolderOfAPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QCOMPARE(filewriting::folderOf(path), folder);
    }
};

// No widgets are needed, so only a QCoreApplication is made.
QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
