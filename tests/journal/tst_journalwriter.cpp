#include "journal/JournalFolder.h"
#include "journal/JournalFormat.h"
#include "journal/JournalWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using journalformat::Parsed;
using Change = JournalWriter::Change;

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

mode_t modeOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

journalformat::Document document(const QString &caption)
{
    journalformat::Document d;
    d.caption = caption;
    d.writtenMs = 1;
    return d;
}

// What the writer heard of, counted on its own thread.
struct Heard {
    std::atomic<int> written{0};
    std::atomic<int> failed{0};
    std::atomic<int> outOfStep{0};
    std::atomic<int> lastError{0};
    JournalWriter::Listener listener()
    {
        return [this](JournalWriter::Event event, int error) {
            switch (event) {
            case JournalWriter::Event::Written:
                ++written;
                break;
            case JournalWriter::Event::WriteFailed:
                ++failed;
                lastError = error;
                break;
            case JournalWriter::Event::OutOfStep:
                ++outOfStep;
                break;
            }
        };
    }
};

JournalWriter::Batch batch(std::vector<Change> changes, qsizetype size, const QString &caption = QString())
{
    JournalWriter::Batch b;
    b.changes = std::move(changes);
    b.expectedSize = size;
    if (!caption.isNull())
        b.record = document(caption);
    return b;
}

}   // namespace

class TestJournalWriter : public QObject {
    Q_OBJECT
private slots:
    // The whole text once, then only the edits; what the file gives back is
    // the text the changes made, a removed line break counted as one
    // character and written back as the CR LF it was.
    void writesTheWholeTextOnceThenTheEdits()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("own.journal"));
        Heard heard;
        JournalWriter writer(path, heard.listener());
        writer.post(batch({{0, 0, QStringLiteral("ab\r\ncd")}}, 6, QStringLiteral("one")));
        QVERIFY(writer.wait());
        QCOMPARE(journalformat::parse(readFile(path)).text, QStringLiteral("ab\r\ncd"));
        QCOMPARE(modeOf(path), mode_t(0600));

        // Joining the lines: one character at position 2 is the break.
        writer.post(batch({{2, 1, QString()}, {4, 0, QStringLiteral("!")}}, 5, QStringLiteral("two")));
        QVERIFY(writer.wait());
        const Parsed parsed = journalformat::parse(readFile(path));
        QCOMPARE(parsed.status, Parsed::Status::Restorable);
        QCOMPARE(parsed.text, QStringLiteral("abcd!"));
        QCOMPARE(parsed.document.caption, QStringLiteral("two"));
        QCOMPARE(writer.stats().wholeTexts, 1);
        QCOMPARE(writer.stats().appends, 1);
        QCOMPARE(heard.written.load(), 2);
        QVERIFY(!QFile::exists(path + QStringLiteral(".new")));
    }

    // Changes made while nothing is recorded still keep the copy in step;
    // the next record writes the whole text anew.
    void changesBetweenRecordsAreKept()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("own.journal"));
        Heard heard;
        JournalWriter writer(path, heard.listener());
        writer.post(batch({{0, 0, QStringLiteral("saved text")}}, 10));
        writer.post(batch({{5, 0, QStringLiteral(" unsaved")}}, 18, QStringLiteral("c")));
        QVERIFY(writer.wait());
        QCOMPARE(journalformat::parse(readFile(path)).text, QStringLiteral("saved unsaved text"));
        writer.remove();
        QVERIFY(writer.wait());
        QVERIFY(!QFile::exists(path));
        writer.post(batch({{0, 5, QStringLiteral("SAVED")}}, 18));
        writer.post(batch({{18, 0, QStringLiteral("?")}}, 19, QStringLiteral("c")));
        QVERIFY(writer.wait());
        QCOMPARE(journalformat::parse(readFile(path)).text, QStringLiteral("SAVED unsaved text?"));
        QCOMPARE(writer.stats().wholeTexts, 2);
    }

    // Once the edits outgrow the whole text, a new whole text replaces them.
    void rewritesWhenTheEditsOutgrowTheText()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("own.journal"));
        Heard heard;
        JournalWriter writer(path, heard.listener());
        QString expected = QStringLiteral("x");
        writer.post(batch({{0, 0, expected}}, 1, QStringLiteral("c")));
        const QString chunk(4096, u'y');
        for (int i = 0; i < 80; ++i) {
            writer.post(batch({{expected.size(), 0, chunk}}, expected.size() + chunk.size(), QStringLiteral("c")));
            expected += chunk;
        }
        QVERIFY(writer.wait());
        QVERIFY(writer.stats().wholeTexts >= 2);
        QVERIFY(QFileInfo(path).size() < qint64(expected.size()) * 2 * 2 + 300 * 1024);
        QCOMPARE(journalformat::parse(readFile(path)).text, expected);
    }

    // A copy that no longer matches the memo's length writes nothing and
    // asks for the whole text; after it, records go on.
    void outOfStepAsksForTheWholeText()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("own.journal"));
        Heard heard;
        JournalWriter writer(path, heard.listener());
        writer.post(batch({{0, 0, QStringLiteral("abc")}}, 3, QStringLiteral("c")));
        writer.post(batch({{1, 0, QStringLiteral("X")}}, 9, QStringLiteral("c")));
        QVERIFY(!writer.wait());
        QCOMPARE(heard.outOfStep.load(), 1);
        QCOMPARE(journalformat::parse(readFile(path)).text, QStringLiteral("abc"));
        writer.resync(TextStore(QStringLiteral("the memo's text")));
        writer.post(batch({}, 15, QStringLiteral("c")));
        QVERIFY(writer.wait());
        QCOMPARE(journalformat::parse(readFile(path)).text, QStringLiteral("the memo's text"));
    }

    // A disk that takes no more: the failure is told, the journal keeps what
    // it held, and no record cut short hides the later ones.
    void aFullDiskIsToldAndLeavesNoHalfRecord()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("own.journal"));
        Heard heard;
        JournalWriter writer(path, heard.listener());
        writer.post(batch({{0, 0, QStringLiteral("kept")}}, 4, QStringLiteral("c")));
        QVERIFY(writer.wait());
        const qint64 size = QFileInfo(path).size();

        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old;
        limit.rlim_cur = rlim_t(size + 10);
        setrlimit(RLIMIT_FSIZE, &limit);
        writer.post(batch({{4, 0, QString(200, u'z')}}, 204, QStringLiteral("c")));
        const bool ok = writer.wait();
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(!ok);
        QCOMPARE(heard.failed.load(), 1);
        QCOMPARE(QFileInfo(path).size(), size);
        QCOMPARE(journalformat::parse(readFile(path)).text, QStringLiteral("kept"));
        // Room again: the next record is whole.
        writer.post(batch({{204, 0, QStringLiteral("!")}}, 205, QStringLiteral("c")));
        QVERIFY(writer.wait());
        QCOMPARE(journalformat::parse(readFile(path)).text, QStringLiteral("kept") + QString(200, u'z') + u'!');
    }

    void aMissingFolderIsAFailure()
    {
        QTemporaryDir dir;
        Heard heard;
        JournalWriter writer(dir.filePath(QStringLiteral("gone/own.journal")), heard.listener());
        writer.post(batch({{0, 0, QStringLiteral("a")}}, 1, QStringLiteral("c")));
        QVERIFY(!writer.wait());
        QCOMPARE(heard.lastError.load(), ENOENT);
    }

    // A journal belongs to its program while that runs: nobody else takes
    // it; once the program is gone, one other program does, and only one.
    void aJournalIsAnOrphanOnlyOnceItsProgramIsGone()
    {
        QTemporaryDir dir;
        const QString folderPath = dir.filePath(QStringLiteral("state/Velkan2018"));
        auto first = std::make_unique<JournalFolder>(folderPath);
        QCOMPARE(first->open(), 0);
        QCOMPARE(modeOf(folderPath), mode_t(0700));
        const QString journal = first->ownJournal();
        QFile file(journal);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        JournalFolder second(folderPath);
        QCOMPARE(second.open(), 0);
        QVERIFY(second.ownJournal() != journal);
        QVERIFY(second.takeOrphans().empty());

        first.reset();   // the program ends; its journal stays
        QVERIFY(QFile::exists(journal));
        auto orphans = second.takeOrphans();
        QCOMPARE(orphans.size(), size_t(1));
        QCOMPARE(orphans.front()->journal(), journal);
        JournalFolder third(folderPath);
        QCOMPARE(third.open(), 0);
        QVERIFY(third.takeOrphans().empty());   // held by the second

        orphans.front()->keep();
        auto again = third.takeOrphans();
        QCOMPARE(again.size(), size_t(1));
        const QString aside = again.front()->putAside();
        QVERIFY(aside.startsWith(journal + QStringLiteral(".damaged-")));
        QVERIFY(QFile::exists(aside));
        QVERIFY(!QFile::exists(journal));
        QVERIFY(third.takeOrphans().empty());
        QVERIFY(second.takeOrphans().empty());
    }

    // A lock left without a journal, and a whole text its program did not
    // finish writing, go.
    void staleLocksAreCleanedAway()
    {
        QTemporaryDir dir;
        {
            JournalFolder gone(dir.path());
            QCOMPARE(gone.open(), 0);
        }
        for (const char *name : {"0123456789abcdef.lock", "0123456789abcdef.journal.new"}) {
            QFile stale(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(stale.open(QIODevice::WriteOnly));
        }
        JournalFolder folder(dir.path());
        QCOMPARE(folder.open(), 0);
        QVERIFY(folder.takeOrphans().empty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);   // its own lock
    }

    void anOrphanRemovedGoesWithItsLock()
    {
        QTemporaryDir dir;
        const QString journal = dir.filePath(QStringLiteral("feedfacefeedface.journal"));
        QFile file(journal);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        JournalFolder folder(dir.path());
        QCOMPARE(folder.open(), 0);
        auto orphans = folder.takeOrphans();
        QCOMPARE(orphans.size(), size_t(1));
        orphans.front()->remove();
        QVERIFY(!QFile::exists(journal));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("feedfacefeedface.lock"))));
    }
};

QTEST_GUILESS_MAIN(TestJournalWriter)
#include "tst_journalwriter.moc"
