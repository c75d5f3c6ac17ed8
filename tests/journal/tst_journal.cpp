#include "app/MainWindow.h"
#include "common/RewriteRecord.h"
#include "document/DocumentController.h"
#include "editor/EditSurface.h"
#include "editor/MemoView.h"
#include "journal/JournalController.h"
#include "journal/JournalFolder.h"
#include "journal/JournalFormat.h"
#include "journal/JournalLocation.h"
#include "settings/SettingsLocation.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using testsupport::parts;

Q_DECLARE_METATYPE(Distrust)

using journalformat::Parsed;
using testsupport::makeWindow;
using testsupport::makeWindowWithSettings;
using testsupport::ModalScript;
using testsupport::readFile;
using testsupport::writeFile;
using textencoding::Encoding;

namespace {

const QString kSavePrompt = QStringLiteral("変更されています。保存しますか？");
const QString kRestoreStart = QStringLiteral("保存されないまま終了したメモがあります。復元しますか？");
const QString kChangedBeforeSave = QStringLiteral("ファイル %1 は、読み込んだ後または保存した後に、ほかのプログラムによって変更されています。");
const QString kUntrustedStart = QStringLiteral("保存していないメモを記録するフォルダー %1 にある次の記録は、次の理由で使いません。");
const QString kSaveFinished = QStringLiteral("前回、次のファイルの保存が途中で中断されていたため、保存を最後まで行いました:\n");
constexpr uid_t kNobody = 65534;

// A journal as another program (or another user) could leave it: a memo
// that claims to be the file `path`, with no word of how that file stood.
QByteArray journalClaiming(const QString &path, const QString &text)
{
    journalformat::Document document;
    document.writtenMs = QDateTime::currentMSecsSinceEpoch() + 3600 * 1000;   // dated ahead: offered first
    document.caption = path;
    document.path = path;
    return journalformat::header() + journalformat::documentRecord(document) + journalformat::textRecord(text);
}

mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

// Fails the test program, rather than let it hang, when a start waits for
// something that never comes.
struct Watchdog {
    Watchdog() { ::alarm(120); }
    ~Watchdog() { ::alarm(0); }
};

Parsed journalOf(MainWindow &window)
{
    return journalformat::parse(readFile(parts(window).journal.journalPath()));
}

void type(MainWindow &window, const QString &text)
{
    parts(window).memo.setSelectionStart(parts(window).memo.textLength());
    parts(window).memo.replaceSelection(text);
}

// The journal folder of windows reading this settings file.
QString journalFolder(const QString &settings)
{
    settingslocation::setOverride(settings);
    return journallocation::folder();
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// A window that ends as if killed: its journal is on disk, its lock gone.
void crash(std::unique_ptr<MainWindow> &window)
{
    QVERIFY(parts(*window).journal.recordAndKeep());
    window.reset();
}

// A window that ends cleanly without a question.
void closeClean(std::unique_ptr<MainWindow> &window)
{
    parts(*window).journal.discard();
    window.reset();
}

}   // namespace

class TestJournal : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_files = 0;

    QString file(const QByteArray &bytes)
    {
        const QString p = m_dir.filePath(QStringLiteral("doc%1.txt").arg(++m_files));
        writeFile(p, bytes);
        return p;
    }

private slots:
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Velkan2018")); }

    // Whatever changes the memo, typed or made by a command, the journal's
    // own copy follows it unit for unit; once the memo holds nothing
    // unsaved, there is no journal.
    void theJournalFollowsEveryKindOfEdit()
    {
        auto window = makeWindow();
        QVERIFY(testsupport::showActive(*window));
        EditSurface &memo = parts(*window).memo;
        MemoView *edit = &parts(*window).memoView;
        const auto check = [&](const char *step) {
            QVERIFY2(parts(*window).journal.recordAndKeep(), step);
            if (!memo.modified()) {
                QVERIFY2(!QFile::exists(parts(*window).journal.journalPath()), step);
                return;
            }
            const Parsed parsed = journalOf(*window);
            QVERIFY2(parsed.status == Parsed::Status::Restorable, step);
            QVERIFY2(parsed.text == memo.text(), step);
            QVERIFY2(parsed.document.selectionStart == memo.selectionStart(), step);
            QVERIFY2(parsed.document.selectionLength == memo.selectionLength(), step);
        };
        check("nothing yet");
        QTest::keyClicks(edit, QStringLiteral("abc"));
        QTest::keyClick(edit, Qt::Key_Return);
        QInputMethodEvent composed;   // as an input method commits Japanese
        composed.setCommitString(QStringLiteral("日本語"));
        QApplication::sendEvent(edit, &composed);
        check("typed");
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClick(edit, Qt::Key_Backspace);   // joins the lines
        QTest::keyClick(edit, Qt::Key_Delete);
        check("joined");
        memo.replaceSelection(QString::fromUtf16(u"x\r\ny\nz\r\u2029\uFDD0\uFDD1\u2028\0end", 16));
        check("placeholders and lone breaks");
        QString lines;
        for (int i = 0; i < 2000; ++i)
            lines += QStringLiteral("line %1\r\n").arg(i);
        memo.setText(lines);
        check("a whole new text");
        memo.setSelectionStart(100);
        QTest::keyClick(edit, Qt::Key_Delete);
        memo.prefixLines(3, 1500, QStringLiteral("＞"), qint64(1) << 40);
        check("prefixed lines");
        memo.controlUndo();
        check("undone");
        memo.controlUndo();
        check("undo undone");
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted\nlines\n"));
        memo.setSelectionStart(7);
        memo.setSelectionLength(20);
        memo.pasteFromClipboard();
        check("pasted over a selection");
        memo.selectAll();
        QTest::keyClicks(edit, QStringLiteral("z"));
        check("typed over everything");
        memo.setSelectionStart(0);
        memo.setSelectionLength(1);
        memo.cutToClipboard();
        check("cut");
        memo.clear();
        check("cleared");
        QTest::keyClicks(edit, QStringLiteral("again"));
        memo.setSelectionStart(1);
        memo.setSelectionLength(3);
        check("after the clear");
        // The copy followed on its own: the whole text was never sent again.
        QCOMPARE(parts(*window).journal.writerStats().outOfStep, 0);
    }

    // Killed after typing into a code page 932 file: the next start offers
    // the text back; restored, it is the memo as it was, and Save writes it
    // where and how the file was.
    void aKilledProgramsTextIsOffered_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("restore") << int(QMessageBox::Yes);
        QTest::newRow("discard") << int(QMessageBox::No);
        QTest::newRow("not now") << int(QMessageBox::Cancel);
    }
    void aKilledProgramsTextIsOffered()
    {
        QFETCH(int, answer);
        const QString doc = file("\x93\xFA\x96\x7B\x8C\xEA\r\n");   // 日本語 in code page 932
        const QString settings = testsupport::freshSettingsPath();
        auto before = makeWindowWithSettings(settings, {doc});
        type(*before, QStringLiteral("追記"));
        parts(*before).memo.setSelectionStart(2);
        parts(*before).memo.setSelectionLength(3);
        const QString journal = parts(*before).journal.journalPath();
        crash(before);
        QVERIFY(QFile::exists(journal));

        ModalScript script([answer](QDialog &) { return answer; });
        auto window = makeWindowWithSettings(settings);
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown()[0].title, QStringLiteral("確認"));
        const QString question = script.shown()[0].text;
        QVERIFY(question.startsWith(kRestoreStart));
        QVERIFY(question.contains(QStringLiteral("ファイル: ") + doc));
        QVERIFY(question.contains(QStringLiteral("文字数: 5")));
        QVERIFY(question.contains(QStringLiteral("先頭の行: 日本語\n")));
        QVERIFY(!question.contains(QStringLiteral("ほかにも")));

        if (answer == QMessageBox::Yes) {
            QCOMPARE(parts(*window).memo.text(), QStringLiteral("日本語\r\n追記"));
            QCOMPARE(window->windowTitle(), doc);
            QCOMPARE(parts(*window).documents.state().path, doc);
            QCOMPARE(parts(*window).documents.state().encoding, Encoding::Cp932);
            QVERIFY(parts(*window).memo.modified());
            QCOMPARE(parts(*window).memo.selectionStart(), 2);
            QCOMPARE(parts(*window).memo.selectionLength(), 3);
            // The old journal went once this program's own held the text.
            QVERIFY(!QFile::exists(journal));
            QCOMPARE(journalOf(*window).text, parts(*window).memo.text());
            parts(*window).documents.save();
            QCOMPARE(readFile(doc), QByteArray("\x93\xFA\x96\x7B\x8C\xEA\r\n\x92\xC7\x8B\x4C"));
            QVERIFY(parts(*window).journal.recordAndKeep());
            QVERIFY(!QFile::exists(parts(*window).journal.journalPath()));
            return;
        }
        QCOMPARE(parts(*window).memo.text(), QString());
        QCOMPARE(window->windowTitle(), QStringLiteral("Velkan"));
        QVERIFY(!parts(*window).memo.modified());
        QCOMPARE(QFile::exists(journal), answer == QMessageBox::Cancel);
        closeClean(window);
        ModalScript later;
        auto next = makeWindowWithSettings(settings);
        QCOMPARE(later.shown().size(), answer == QMessageBox::Cancel ? 1 : 0);
    }

    // A file named on the command line still opens after a restore, once
    // the save prompt has settled the restored text.
    void aCommandLineFileComesAfterTheRestore()
    {
        const QString settings = testsupport::freshSettingsPath();
        auto before = makeWindowWithSettings(settings);
        type(*before, QStringLiteral("unsaved"));
        crash(before);
        const QString doc = file("on the command line");
        QList<int> answers = {QMessageBox::Yes, QMessageBox::No};
        ModalScript script([&answers](QDialog &) { return answers.takeFirst(); });
        auto window = makeWindowWithSettings(settings, {doc});
        QCOMPARE(script.texts().size(), 2);
        QCOMPARE(script.texts()[1], kSavePrompt);
        QCOMPARE(parts(*window).memo.text(), QStringLiteral("on the command line"));
        QCOMPARE(window->windowTitle(), doc);
    }

    // A journal belongs to its program while that runs; another start does
    // not offer it, and it does not offer the other's.
    void twoProgramsKeepTheirJournals()
    {
        const QString settings = testsupport::freshSettingsPath();
        auto first = makeWindowWithSettings(settings);
        type(*first, QStringLiteral("first's"));
        QVERIFY(parts(*first).journal.recordAndKeep());
        ModalScript none;
        auto second = makeWindowWithSettings(settings);
        type(*second, QStringLiteral("second's"));
        QVERIFY(parts(*second).journal.recordAndKeep());
        QVERIFY(none.shown().isEmpty());
        QCOMPARE(parts(*second).memo.text(), QStringLiteral("second's"));

        crash(first);
        ModalScript script;
        auto third = makeWindowWithSettings(settings);
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(parts(*third).memo.text(), QStringLiteral("first's"));
        QCOMPARE(journalOf(*second).text, QStringLiteral("second's"));
    }

    // Several programs killed: newest first, each offered, none lost: what
    // is not restored now waits for the next start.
    void severalJournalsAreOfferedNewestFirst()
    {
        const QString settings = testsupport::freshSettingsPath();
        {
            ModalScript keepForLater([](QDialog &) { return int(QMessageBox::Cancel); });
            for (const QString &text : {QStringLiteral("oldest"), QStringLiteral("middle"), QStringLiteral("newest")}) {
                auto window = makeWindowWithSettings(settings);
                type(*window, text);
                QTest::qWait(5);   // records a few milliseconds apart
                crash(window);
            }
            QCOMPARE(keepForLater.shown().size(), 1 + 2);   // the second start asked of one, the third of two
        }
        QList<int> answers = {QMessageBox::No, QMessageBox::Yes};
        ModalScript script([&answers](QDialog &) { return answers.takeFirst(); });
        auto window = makeWindowWithSettings(settings);
        QCOMPARE(script.texts().size(), 2);
        QVERIFY(script.texts()[0].contains(QStringLiteral("先頭の行: newest\n")));
        QVERIFY(script.texts()[0].contains(QStringLiteral("ほかにも保存されていないメモが 2 件")));
        QVERIFY(script.texts()[1].contains(QStringLiteral("先頭の行: middle\n")));
        QVERIFY(script.texts()[1].contains(QStringLiteral("ほかにも保存されていないメモが 1 件")));
        QCOMPARE(parts(*window).memo.text(), QStringLiteral("middle"));
        closeClean(window);

        ModalScript next;
        auto last = makeWindowWithSettings(settings);
        QCOMPARE(next.texts().size(), 1);
        QVERIFY(next.texts()[0].contains(QStringLiteral("先頭の行: oldest\n")));
        QVERIFY(!next.texts()[0].contains(QStringLiteral("ほかにも")));
        QCOMPARE(parts(*last).memo.text(), QStringLiteral("oldest"));
    }

    // What cannot be read is never restored, never deleted and never stops
    // the start: it is put aside and named.
    void damagedJournalsArePutAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray whole = journalformat::header() + journalformat::documentRecord({})
                                 + journalformat::textRecord(QStringLiteral("lost text"));
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("foreign") << QByteArray("#!/bin/sh\necho not a journal\n");
        QTest::newRow("cut in the text") << whole.first(whole.size() - 6);
        QByteArray flipped = whole;
        flipped[flipped.size() - 8] = 'X';
        QTest::newRow("damaged text") << flipped;
    }
    void damagedJournalsArePutAside()
    {
        QFETCH(QByteArray, bytes);
        const QString settings = testsupport::freshSettingsPath();
        const QString folder = journalFolder(settings);
        QVERIFY(QDir().mkpath(folder));
        const QString journal = folder + QStringLiteral("/00000000deadbeef.journal");
        writeFile(journal, bytes);
        ModalScript script;
        auto window = makeWindowWithSettings(settings);
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown()[0].title, QStringLiteral("Velkan2018"));
        QVERIFY(script.texts()[0].startsWith(QStringLiteral("保存されないまま終了したメモの記録が壊れているため、復元できませんでした。")));
        QVERIFY(!QFile::exists(journal));
        const QStringList aside = filesIn(folder).filter(QStringLiteral("00000000deadbeef.journal.damaged-"));
        QCOMPARE(aside.size(), 1);
        QVERIFY(script.texts()[0].contains(folder + u'/' + aside[0]));
        QCOMPARE(readFile(folder + u'/' + aside[0]), bytes);
        QCOMPARE(parts(*window).memo.text(), QString());
        QVERIFY(window->isEnabled());
    }

    // A journal whose end is damaged gives back what is whole before it;
    // the damaged file is kept aside.
    void theWholePartOfADamagedJournalIsOffered()
    {
        const QString settings = testsupport::freshSettingsPath();
        const QString folder = journalFolder(settings);
        QVERIFY(QDir().mkpath(folder));
        journalformat::Document document;
        document.caption = QStringLiteral("NewText");
        const QByteArray bytes = journalformat::header() + journalformat::documentRecord(document)
                                 + journalformat::textRecord(QStringLiteral("whole part"))
                                 + journalformat::editsRecord({{10, 0, QStringLiteral(" and a lost end")}}).chopped(3);
        const QString journal = folder + QStringLiteral("/00000000cafef00d.journal");
        writeFile(journal, bytes);
        ModalScript script;
        auto window = makeWindowWithSettings(settings);
        QCOMPARE(script.texts().size(), 1);
        QVERIFY(script.texts()[0].contains(QStringLiteral("ファイル: (なし)")));
        QVERIFY(script.texts()[0].contains(QStringLiteral("記録の末尾が壊れていたため")));
        QCOMPARE(parts(*window).memo.text(), QStringLiteral("whole part"));
        QCOMPARE(window->windowTitle(), QStringLiteral("NewText"));
        QVERIFY(!QFile::exists(journal));
        const QStringList aside = filesIn(folder).filter(QStringLiteral("00000000cafef00d.journal.damaged-"));
        QCOMPARE(aside.size(), 1);
        // The question named the file the damaged journal is kept as.
        QVERIFY(script.texts()[0].contains(QStringLiteral("壊れた記録は %1 として残します。").arg(folder + u'/' + aside[0])));
    }

    // What stands where a journal should be but is no regular file of the
    // folder's own (a pipe, a link to a device, a file larger than any
    // journal) is not read: the start goes on, and it is put aside.
    void whatIsNoJournalIsNotRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a pipe") << "pipe";
        QTest::newRow("a link to an endless device") << "zero";
        QTest::newRow("larger than any journal") << "huge";
    }
    void whatIsNoJournalIsNotRead()
    {
        QFETCH(QString, kind);
        const QString settings = testsupport::freshSettingsPath();
        const QString folder = journalFolder(settings);
        QVERIFY(QDir().mkpath(folder));
        const QString journal = folder + QStringLiteral("/6666666666666666.journal");
        const QByteArray name = QFile::encodeName(journal);
        if (kind == QLatin1String("pipe")) {
            QVERIFY(::mkfifo(name.constData(), 0600) == 0);
        } else if (kind == QLatin1String("zero")) {
            QVERIFY(::symlink("/dev/zero", name.constData()) == 0);
        } else {
            writeFile(journal, journalClaiming(QString(), QStringLiteral("x")));
            QVERIFY(::truncate(name.constData(), off_t(journalformat::kMostBytes + 1)) == 0);
        }
        Watchdog watchdog;
        ModalScript script;
        auto window = makeWindowWithSettings(settings);
        QCOMPARE(script.texts().size(), 1);
        QVERIFY(script.texts()[0].startsWith(QStringLiteral("保存されないまま終了したメモの記録が壊れているため")));
        const QStringList aside = QDir(folder).entryList({QStringLiteral("6666666666666666.journal.damaged-*")},
                                                         QDir::Files | QDir::System | QDir::Hidden);
        QCOMPARE(aside.size(), 1);
        QVERIFY(script.texts()[0].contains(folder + u'/' + aside[0]));
        QCOMPARE(modeOf(journal), mode_t(-1));   // nothing is left under the journal's name
        QCOMPARE(parts(*window).memo.text(), QString());
    }

    // The journals' folder must be the user's own: a folder of another
    // user's, or a link that leads elsewhere, is neither read nor written,
    // and the user hears of it once, at start. A folder of the user's that
    // others may write to is narrowed to the user and used, but nothing it
    // held then is restored (see nothingAnotherUserWroteIsRestored).
    void theFolderMustBeTheUsersOwn_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");   // empty: the folder is used
        QTest::newRow("another user's, open to all") << "theirs"
                                                     << "ほかのユーザーが所有している";
        QTest::newRow("a link to a folder") << "link"
                                            << "シンボリックリンクである";
        QTest::newRow("the user's, open to all") << "open"
                                                 << "";
    }
    void theFolderMustBeTheUsersOwn()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        if (kind == QLatin1String("theirs") && ::geteuid() != 0)
            QSKIP("only root can give a folder to another user");
        const QString settings = testsupport::freshSettingsPath();
        const QString folder = journalFolder(settings);
        const QString victim = file("the user's own file");
        const QString real = kind == QLatin1String("link") ? folder + QStringLiteral("-elsewhere") : folder;
        QVERIFY(QDir().mkpath(real));
        writeFile(real + QStringLiteral("/7777777777777777.journal"), journalClaiming(victim, QStringLiteral("planted")));
        if (kind == QLatin1String("link"))
            QVERIFY(::symlink(QFile::encodeName(real).constData(), QFile::encodeName(folder).constData()) == 0);
        QVERIFY(::chmod(QFile::encodeName(real).constData(), kind == QLatin1String("link") ? 0700 : 01777) == 0);
        if (kind == QLatin1String("theirs"))
            QVERIFY(::chown(QFile::encodeName(real).constData(), kNobody, kNobody) == 0);

        ModalScript script([](QDialog &) { return int(QMessageBox::Yes); });
        auto window = makeWindowWithSettings(settings);
        QCOMPARE(script.texts().size(), 1);
        if (reason.isEmpty()) {
            QVERIFY(script.texts()[0].startsWith(kUntrustedStart.arg(folder)));
            QCOMPARE(modeOf(folder), mode_t(0700));
            QCOMPARE(parts(*window).memo.text(), QString());
            QCOMPARE(readFile(victim), QByteArray("the user's own file"));
            type(*window, QStringLiteral("typed on"));
            QVERIFY(parts(*window).journal.recordAndKeep());
            QVERIFY(QFile::exists(parts(*window).journal.journalPath()));
            return;
        }
        QCOMPARE(script.texts()[0].section(u'\n', 0, 0),
                 QStringLiteral("保存していないメモを記録するフォルダー %1 は、%2ため使いません。このフォルダーにある記録からの復元もしません。")
                     .arg(folder, reason));
        QCOMPARE(parts(*window).memo.text(), QString());
        type(*window, QStringLiteral("typed on"));
        QVERIFY(!parts(*window).journal.recordAndKeep());
        QCOMPARE(script.texts().size(), 1);   // told once
        QCOMPARE(filesIn(real), QStringList{QStringLiteral("7777777777777777.journal")});
        QCOMPARE(readFile(victim), QByteArray("the user's own file"));
        QCOMPARE(parts(*window).memo.text(), QStringLiteral("typed on"));
    }

    // A journal is restored, and a save cut short finished, only from files
    // no one but the user could have written: not another user's, not one
    // others may write, nothing found in the folder while others could
    // write to it. Such a file is put aside, not deleted, and the user is
    // told once where and why.
    void nothingAnotherUserWroteIsRestored_data()
    {
        QTest::addColumn<QString>("planted");   // a journal or a record of a save in place
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason");
        for (const char *planted : {"journal", "record"}) {
            QTest::addRow("%s of another user's", planted) << planted << "theirs"
                                                           << "ほかのユーザーが所有しているため";
            QTest::addRow("%s others may write", planted) << planted << "open file"
                                                          << "ほかのユーザーも書き込めるため";
            QTest::addRow("%s in a folder that was open", planted) << planted << "open folder"
                                                                   << "ほかのユーザーも書き込めるフォルダーにあったため";
        }
    }
    void nothingAnotherUserWroteIsRestored()
    {
        QFETCH(QString, planted);
        QFETCH(QString, how);
        QFETCH(QString, reason);
        if (how == QLatin1String("theirs") && ::geteuid() != 0)
            QSKIP("only root can give a file to another user");
        const QString settings = testsupport::freshSettingsPath();
        const QString folder = journalFolder(settings);
        QVERIFY(QDir().mkpath(folder));
        const QString victim = file("the user's own file");
        const QString name = planted == QLatin1String("journal") ? QStringLiteral("7777777777777777.journal")
                                                                 : QStringLiteral("7777777777777777.rewrite");
        const QString plantedPath = folder + u'/' + name;
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(victim).constData(), &st) == 0);
        writeFile(plantedPath, planted == QLatin1String("journal")
                                   ? journalClaiming(victim, QStringLiteral("planted"))
                                   : rewriterecord::header(QFile::encodeName(victim), st, 7) + "planted");
        QVERIFY(::chmod(QFile::encodeName(plantedPath).constData(), how == QLatin1String("open file") ? 0666 : 0644) == 0);
        if (how == QLatin1String("theirs"))
            QVERIFY(::chown(QFile::encodeName(plantedPath).constData(), kNobody, kNobody) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), how == QLatin1String("open folder") ? 0777 : 0700) == 0);

        ModalScript script([](QDialog &) { return int(QMessageBox::Yes); });
        auto window = makeWindowWithSettings(settings);
        QCOMPARE(script.texts().size(), 1);
        const QStringList told = script.texts()[0].split(u'\n');
        QCOMPARE(told[0], kUntrustedStart.arg(folder) + QStringLiteral("これらの記録からの復元も、中断された保存の続きもしません。"));
        QCOMPARE(told[1], QStringLiteral("記録は次の名前で残してあります:"));
        const QStringList aside = filesIn(folder).filter(name + QStringLiteral(".untrusted-"));
        QCOMPARE(aside.size(), 1);
        QCOMPARE(told[2], QStringLiteral("%1/%2 (%3)").arg(folder, aside[0], reason));
        QVERIFY(!QFile::exists(plantedPath));
        QCOMPARE(readFile(victim), QByteArray("the user's own file"));
        QCOMPARE(parts(*window).memo.text(), QString());
        QVERIFY(!parts(*window).memo.modified());
        closeClean(window);

        // Kept aside, it is never offered again.
        ModalScript later;
        auto next = makeWindowWithSettings(settings);
        QCOMPARE(later.texts(), QStringList());
        QCOMPARE(filesIn(folder).filter(QStringLiteral(".untrusted-")), aside);
    }

    // A save in place (here a file with a second link) that the end of the
    // program cut short is finished at the next start, before anything
    // else, and the user is told which file was mended; the memo's journal
    // is offered after that as usual.
    void aSaveCutShortIsFinishedAtStart()
    {
        const QString settings = testsupport::freshSettingsPath();
        const QString folder = journalFolder(settings);
        const QByteArray old = "the old text of the file, longer than the new one";
        const QByteArray saved = "the text being saved";
        const QString doc = file(old);
        const QString link = doc + QStringLiteral(".link");
        QVERIFY(::link(QFile::encodeName(doc).constData(), QFile::encodeName(link).constData()) == 0);
        auto before = makeWindowWithSettings(settings, {doc});
        parts(*before).memo.selectAll();
        parts(*before).memo.replaceSelection(QString::fromLatin1(saved));
        crash(before);
        // What the killed save left: its record, and the file half-written.
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(doc).constData(), &st) == 0);
        const QString record = folder + QStringLiteral("/0123456789abcdef.rewrite");
        writeFile(record, rewriterecord::header(QFile::encodeName(doc), st, saved.size()) + saved);
        QVERIFY(::chmod(QFile::encodeName(record).constData(), 0600) == 0);
        QFile half(doc);
        QVERIFY(half.open(QIODevice::ReadWrite));
        half.write(saved.left(8));
        half.close();

        ModalScript script([](QDialog &) { return int(QMessageBox::Yes); });
        auto window = makeWindowWithSettings(settings);
        QCOMPARE(script.texts().size(), 2);
        QCOMPARE(script.texts()[0], kSaveFinished + doc);
        QVERIFY(script.texts()[1].startsWith(kRestoreStart));
        QCOMPARE(readFile(doc), saved);
        QCOMPARE(readFile(link), saved);
        QVERIFY(!QFile::exists(record));
        // The restored memo knows the file as its own save left it: saving
        // it again asks nothing.
        QCOMPARE(parts(*window).memo.text(), QString::fromLatin1(saved));
        type(*window, QStringLiteral(", and more"));
        parts(*window).documents.save();
        QCOMPARE(script.texts().size(), 2);
        QCOMPARE(readFile(doc), saved + ", and more");
        QCOMPARE(readFile(link), saved + ", and more");
        closeClean(window);
        ModalScript later;
        auto next = makeWindowWithSettings(settings);
        QCOMPARE(later.texts(), QStringList());
    }

    void judgeOwnership_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("owner");
        QTest::addColumn<Distrust>("verdict");
        const int user = 1000;
        QTest::newRow("the user's only") << int(S_IFDIR | 0700) << user << Distrust::None;
        QTest::newRow("others may read") << int(S_IFDIR | 0755) << user << Distrust::None;
        QTest::newRow("the group may write") << int(S_IFDIR | 0770) << user << Distrust::OthersMayWrite;
        QTest::newRow("anyone may write, sticky") << int(S_IFDIR | 01777) << user << Distrust::OthersMayWrite;
        QTest::newRow("another user's") << int(S_IFDIR | 0700) << 1001 << Distrust::OtherOwner;
        QTest::newRow("root's") << int(S_IFDIR | 0700) << 0 << Distrust::OtherOwner;
        QTest::newRow("a link") << int(S_IFLNK | 0777) << user << Distrust::SymbolicLink;
    }
    void judgeOwnership()
    {
        QFETCH(int, mode);
        QFETCH(int, owner);
        QFETCH(Distrust, verdict);
        QCOMPARE(::judgeOwnership(mode_t(mode), uid_t(owner), uid_t(1000)), verdict);
    }

    // A restored memo knows how its file stood, so Save asks before it
    // overwrites a change made since; a journal that does not say how the
    // file stood counts as changed.
    void aRestoredMemoAsksBeforeOverwritingAChange_data()
    {
        QTest::addColumn<bool>("recorded");
        QTest::newRow("the journal recorded the file") << true;
        QTest::newRow("the journal says nothing of it") << false;
    }
    void aRestoredMemoAsksBeforeOverwritingAChange()
    {
        QFETCH(bool, recorded);
        const QString doc = file("as loaded");
        const QString settings = testsupport::freshSettingsPath();
        if (recorded) {
            auto before = makeWindowWithSettings(settings, {doc});
            type(*before, QStringLiteral(" and typed"));
            crash(before);
            QTest::qWait(20);   // a later modification time
            writeFile(doc, "changed by another program");
        } else {
            QVERIFY(QDir().mkpath(journalFolder(settings)));
            writeFile(journalFolder(settings) + QStringLiteral("/1234567812345678.journal"),
                      journalClaiming(doc, QStringLiteral("restored")));
        }
        const QByteArray onDisk = readFile(doc);
        QList<int> answers = {QMessageBox::Yes, QMessageBox::Cancel};
        ModalScript script([&answers](QDialog &) { return answers.takeFirst(); });
        auto window = makeWindowWithSettings(settings);
        QVERIFY(parts(*window).memo.modified());
        parts(*window).documents.save();
        QCOMPARE(script.texts().size(), 2);
        QVERIFY(script.texts()[1].startsWith(kChangedBeforeSave.arg(doc)));
        QCOMPARE(readFile(doc), onDisk);
        QVERIFY(parts(*window).memo.modified());
    }

    // A record that failed (a full disk, or as here a folder standing where
    // the journal's new file goes) is tried again by itself once the way is
    // clear, without waiting for the next key.
    void aFailedRecordIsTriedAgain()
    {
        auto window = makeWindow();
        const QString journal = parts(*window).journal.journalPath();
        QVERIFY(QDir().mkpath(journal + QStringLiteral(".new")));
        ModalScript script;
        type(*window, QStringLiteral("kept at last"));
        QVERIFY(!parts(*window).journal.recordAndKeep());
        QTRY_COMPARE(script.texts().size(), 1);
        QVERIFY(script.texts()[0].startsWith(QStringLiteral("保存していないメモをフォルダー")));
        QVERIFY(QDir().rmdir(journal + QStringLiteral(".new")));
        QTRY_COMPARE_WITH_TIMEOUT(journalformat::parse(readFile(journal)).text, QStringLiteral("kept at last"),
                                  4 * JournalController::kRetryMs);
        QCOMPARE(script.texts().size(), 1);
    }

    // The journal lives only while the memo holds unsaved changes.
    void savedOrLetGoTheJournalGoes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("saved") << "save";
        QTest::newRow("New answered No") << "new";
        QTest::newRow("Open answered No") << "open";
        QTest::newRow("closed answered No") << "close";
    }
    void savedOrLetGoTheJournalGoes()
    {
        QFETCH(QString, how);
        const QString doc = file("text");
        const QString other = file("other");
        const QString settings = testsupport::freshSettingsPath();
        auto window = makeWindowWithSettings(settings, {doc});
        QVERIFY(parts(*window).journal.recordAndKeep());
        QVERIFY(!QFile::exists(parts(*window).journal.journalPath()));   // a file just loaded is nothing unsaved
        type(*window, QStringLiteral(" typed"));
        QVERIFY(parts(*window).journal.recordAndKeep());
        QVERIFY(QFile::exists(parts(*window).journal.journalPath()));

        ModalScript script([&other](QDialog &d) {
            if (auto *dialog = qobject_cast<QFileDialog *>(&d)) {
                dialog->selectFile(other);
                return int(QDialog::Accepted);
            }
            return int(QMessageBox::No);
        });
        if (how == QLatin1String("save")) {
            parts(*window).documents.save();
        } else if (how == QLatin1String("new")) {
            parts(*window).documents.newDocument();
        } else if (how == QLatin1String("open")) {
            parts(*window).documents.open();
        } else {
            QVERIFY(window->close());
            window.reset();
            QCOMPARE(filesIn(journalFolder(settings)), QStringList());   // nothing left to restore
            return;
        }
        QVERIFY(parts(*window).journal.recordAndKeep());
        QVERIFY(!QFile::exists(parts(*window).journal.journalPath()));
    }

    // Told to end at once: nothing is asked, the settings are written, the
    // unsaved text stays for the next start.
    void endingWithoutQuestionsKeepsTheText()
    {
        const QString settings = testsupport::freshSettingsPath();
        auto window = makeWindowWithSettings(settings);
        type(*window, QStringLiteral("keep me"));
        ModalScript script;
        window->endWithoutQuestions();
        QVERIFY(script.shown().isEmpty());
        QVERIFY(!window->isVisible());
        QVERIFY(QFile::exists(settings));
        const QString journal = parts(*window).journal.journalPath();
        window.reset();
        QCOMPARE(journalformat::parse(readFile(journal)).text, QStringLiteral("keep me"));
        auto next = makeWindowWithSettings(settings);
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(parts(*next).memo.text(), QStringLiteral("keep me"));
    }

    // An end asked for by a signal or the session waits on no dialog: a
    // settings file that cannot be written (a folder stands in its place)
    // does not hold it, and the text stays in the journal.
    void endingWithoutQuestionsWaitsOnNoDialog()
    {
        const QString settings = testsupport::freshSettingsPath();
        QVERIFY(QDir().mkpath(settings));
        ModalScript script;
        auto window = makeWindowWithSettings(settings);
        const int toldAtStart = script.texts().size();
        type(*window, QStringLiteral("keep me"));
        QSignalSpy ended(window.get(), &MainWindow::terminated);
        window->endWithoutQuestions();
        QCOMPARE(script.texts().size(), toldAtStart);
        QCOMPARE(ended.count(), 1);
        QVERIFY(!window->isVisible());
        QCOMPARE(journalOf(*window).text, QStringLiteral("keep me"));
    }

    // A journal that cannot be written is told once, not at every record.
    void aJournalThatCannotBeWrittenIsToldOnce()
    {
        const QString settings = testsupport::freshSettingsPath();
        writeFile(journalFolder(settings), "a file where the folder should be");
        ModalScript script;
        auto window = makeWindowWithSettings(settings);
        QVERIFY(script.shown().isEmpty());
        type(*window, QStringLiteral("a"));
        QVERIFY(!parts(*window).journal.recordAndKeep());
        type(*window, QStringLiteral("b"));
        QVERIFY(!parts(*window).journal.recordAndKeep());
        QCOMPARE(script.texts().size(), 1);
        QVERIFY(script.texts()[0].startsWith(QStringLiteral("保存していないメモをフォルダー %1 に記録できません。").arg(journalFolder(settings))));
        QCOMPARE(parts(*window).memo.text(), QStringLiteral("ab"));
    }

    void theJournalsFolder_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("folder");
        QTest::newRow("installed: the state folder")
            << "/home/u/.config/Velkan2018/Velkan2018.ini"
            << "/home/u/.local/state/Velkan2018";
        QTest::newRow("portable: beside the settings") << "/opt/velkan/Velkan2018.ini"
                                                       << "/opt/velkan/Velkan2018-journal";
        QTest::newRow("own settings file elsewhere") << "/tmp/x/1/Velkan2018.ini"
                                                     << "/tmp/x/1/Velkan2018-journal";
    }
    void theJournalsFolder()
    {
        QFETCH(QString, settings);
        QFETCH(QString, folder);
        QCOMPARE(journallocation::folderFor(settings, QStringLiteral("/home/u/.config"), QStringLiteral("/home/u/.local/state/")),
                 folder);
    }
};

QTEST_MAIN(TestJournal)
#include "tst_journal.moc"
