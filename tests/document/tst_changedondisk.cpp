/*
 * Tests how the document controller treats a file that another program changed on disk. Saving
 * asks before overwriting it, a change that lands during a save is caught by one more look just
 * before the write, a deleted file is saved through the file dialog, and bringing the window to
 * the front offers a reload. Each test builds a real MainWindow with makeWindow and types into its
 * memo through parts(). It fakes the outside change with changeBehindTheProgramsBack and answers
 * every modal dialog through a ModalScript callback; the checks then read the texts the script
 * recorded.
 */
#include "app/MainWindow.h"
#include "document/DocumentController.h"
#include "editor/EditSurface.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <utime.h>

using testsupport::parts;

using testsupport::makeWindow;
using testsupport::ModalScript;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// This is the prompt expected when a reload would discard the memo's own edits.
const QString kSavePrompt = QStringLiteral("変更されています。保存しますか？");

// Another program's change: new content and a later modification time.
void changeBehindTheProgramsBack(const QString &path, const QByteArray &bytes)
{
    writeFile(path, bytes);
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    // Moving the modification time 5 s later keeps it different from the time recorded at load,
    // even when the rewrite happens within the same second. The access time is kept as read.
    utimbuf times{st.st_atime, st.st_mtime + 5};
    ::utime(QFile::encodeName(path).constData(), &times);
}

void type(MainWindow &window, const QString &text)
{
    // Placing the selection at the end of the text makes the replace below append the text.
    parts(window).memo.setSelectionStart(parts(window).memo.textLength());
    parts(window).memo.replaceSelection(text);
}

}   // namespace

// A file another program changed since the memo loaded or saved it.
class TestChangedOnDisk : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The counter gives every test and data row a file of its own: doc1.txt, doc2.txt, and so on.
    int m_files = 0;

    QString file(const QByteArray &bytes)
    {
        const QString p = m_dir.filePath(QStringLiteral("doc%1.txt").arg(++m_files));
        writeFile(p, bytes);
        return p;
    }

private slots:
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Velkan2018")); }

    // Save over a file another program changed since it was loaded asks
    // first, and by default does not overwrite.
    void saveAsksBeforeOverwritingAnotherProgramsChange_data()
    {
        // A value of 0 means no question box may appear, so the callback never returns it.
        QTest::addColumn<int>("answer");   // 0: no question expected
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QByteArray>("onDisk");
        QTest::addColumn<bool>("modified");
        QTest::newRow("unchanged: no question") << 0 << false << QByteArray("text mine") << false;
        QTest::newRow("Yes: overwritten") << int(QMessageBox::Yes) << true << QByteArray("text mine") << false;
        // No leads to a file dialog and a save under another name, while the original keeps the
        // other program's content.
        QTest::newRow("No: saved elsewhere") << int(QMessageBox::No) << true << QByteArray("theirs, longer") << false;
        // Cancel writes nothing, so the memo stays modified.
        QTest::newRow("Cancel: nothing written") << int(QMessageBox::Cancel) << true << QByteArray("theirs, longer")
                                                 << true;
    }
    void saveAsksBeforeOverwritingAnotherProgramsChange()
    {
        QFETCH(int, answer);
        QFETCH(bool, changed);
        QFETCH(QByteArray, onDisk);
        QFETCH(bool, modified);
        const QString doc = file("text");
        // The name reuses the counter that file() just raised, so each row's save-as target is
        // paired with its own document.
        const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere%1.txt").arg(m_files));
        auto window = makeWindow({doc});
        type(*window, QStringLiteral(" mine"));
        if (changed)
            changeBehindTheProgramsBack(doc, "theirs, longer");
        QString defaultButton;
        ModalScript script([&](QDialog &d) {
            // After No, the file dialog that follows is answered with the row's own name; any
            // other dialog is the overwrite question.
            if (auto *dialog = qobject_cast<QFileDialog *>(&d)) {
                dialog->selectFile(elsewhere);
                return int(QDialog::Accepted);
            }
            auto *box = qobject_cast<QMessageBox *>(&d);
            defaultButton = box->defaultButton()->text();
            return answer;
        });
        parts(*window).documents.save();
        // The count is 0 when the file is unchanged, 1 for Yes or Cancel, and 2 for No, because
        // the file dialog is recorded too.
        QCOMPARE(script.texts().size(), answer ? (answer == QMessageBox::No ? 2 : 1) : 0);
        if (answer) {
            QCOMPARE(script.texts()[0], QStringLiteral("ファイル %1 は、読み込んだ後または保存した後に、ほかのプログラムによって変更されています。\n"
                                                       "上書きしますか？\n\n"
                                                       "はい: 上書きします。ほかのプログラムによる変更は失われます。\n"
                                                       "いいえ: 別の名前で保存します。\n"
                                                       "キャンセル: 保存しません。")
                                            .arg(doc));
            // The question's default button is No, so a hasty Enter does not overwrite the other
            // program's change.
            QCOMPARE(defaultButton, QStringLiteral("いいえ(&N)"));
        }
        QCOMPARE(readFile(doc), onDisk);
        QCOMPARE(parts(*window).memo.modified(), modified);
        // The window title follows the file that was actually written.
        QCOMPARE(window->windowTitle(), answer == QMessageBox::No ? elsewhere : doc);
        if (answer == QMessageBox::No)
            QCOMPARE(readFile(elsewhere), QByteArray("text mine"));
        // Once saved, the file as written is the one remembered.
        if (!modified) {
            // A second save after a further edit must ask nothing new, because the state written
            // by the first save is the one now remembered.
            type(*window, QStringLiteral("!"));
            parts(*window).documents.save();
            QCOMPARE(script.texts().size(), answer ? (answer == QMessageBox::No ? 2 : 1) : 0);
        }
    }

    // Another program's save that lands while this one is under way (here
    // while the user answers the question about a character code page 932
    // lacks) is not overwritten unasked either: the file is looked at again
    // right before the new content takes its place.
    void aSaveLandingMeanwhileIsNotOverwritten_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QByteArray>("onDisk");
        QTest::newRow("Cancel: theirs stays") << int(QMessageBox::Cancel) << QByteArray("theirs");
        QTest::newRow("Yes: overwritten") << int(QMessageBox::Yes) << QByteArray("\x93\xFA?");
    }
    void aSaveLandingMeanwhileIsNotOverwritten()
    {
        QFETCH(int, answer);
        QFETCH(QByteArray, onDisk);
        const QString doc = file("\x93\xFA");   // 日 in code page 932
        auto window = makeWindow({doc});
        // The appended character cannot be encoded in the file's code page, so the save first asks
        // about it.
        type(*window, QStringLiteral("😀"));
        ModalScript script([&](QDialog &d) {
            auto *box = qobject_cast<QMessageBox *>(&d);
            // The encoding question is told apart by its opening. While it is open the other
            // program's save lands, between the first look at the file and the write.
            if (box->text().startsWith(QStringLiteral("この文字コード"))) {
                changeBehindTheProgramsBack(doc, "theirs");
                return int(QMessageBox::No);   // save with "?" in its place
            }
            return answer;
        });
        parts(*window).documents.save();
        // The second box is the overwrite question, raised by the look taken right before the
        // write.
        QCOMPARE(script.texts().size(), 2);
        QVERIFY(script.texts()[1].startsWith(QStringLiteral("ファイル %1 は、読み込んだ後または保存した後に").arg(doc)));
        // Cancel leaves the other program's bytes; Yes writes the two original bytes followed by
        // '?' for the character that could not be encoded.
        QCOMPARE(readFile(doc), onDisk);
        QCOMPARE(parts(*window).memo.modified(), answer == QMessageBox::Cancel);
        // In both outcomes, no hidden file with that prefix may remain in the folder.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".velkan2018-")),
                 QStringList());
    }

    // A file deleted behind the program's back is saved anew, as before.
    void aDeletedFileIsSavedAsBefore()
    {
        const QString doc = file("text");
        auto window = makeWindow({doc});
        type(*window, QStringLiteral("!"));
        QVERIFY(QFile::remove(doc));
        ModalScript script;
        // A file that no longer exists raises no reload offer.
        parts(*window).documents.offerReloadIfChangedOnDisk();
        QVERIFY(script.shown().isEmpty());
        // With the file gone, saving asks for a name through a file dialog instead of the
        // overwrite question.
        parts(*window).documents.save();
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown()[0].className, QStringLiteral("QFileDialog"));
    }

    // The window coming to the front tells of another program's change and
    // offers to load the file again; the memo's own changes go only after
    // the save prompt.
    void activationOffersToReloadAChangedFile_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<bool>("modified");
        // Answers are used in order: the first goes to the reload question, and in the edited rows
        // the second goes to the save prompt.
        QTest::newRow("unedited, reload") << false << QList<int>{QMessageBox::Yes} << "theirs" << false;
        QTest::newRow("unedited, keep") << false << QList<int>{QMessageBox::No} << "text" << false;
        // Answering No to the save prompt discards the memo's edits and lets the reload go ahead;
        // Cancel keeps both the text and the modified flag.
        QTest::newRow("edited, reload, let mine go") << true << QList<int>{QMessageBox::Yes, QMessageBox::No} << "theirs"
                                                     << false;
        QTest::newRow("edited, reload, cancel") << true << QList<int>{QMessageBox::Yes, QMessageBox::Cancel} << "text mine"
                                                << true;
    }
    void activationOffersToReloadAChangedFile()
    {
        QFETCH(bool, edited);
        QFETCH(QList<int>, answers);
        QFETCH(QString, memo);
        QFETCH(bool, modified);
        const QString doc = file("text");
        auto window = makeWindow({doc});
        // The modified flag is cleared first, so the unedited rows start clean.
        parts(*window).memo.setModified(false);
        if (edited)
            type(*window, QStringLiteral(" mine"));
        QVERIFY(testsupport::showActive(*window));
        QWidget elsewhere;
        changeBehindTheProgramsBack(doc, "theirs");

        ModalScript script([&answers](QDialog &) { return answers.takeFirst(); });
        elsewhere.show();
        elsewhere.activateWindow();
        // Focus goes to another window and then back, because the check runs when the memo window
        // becomes active.
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        QVERIFY(testsupport::showActive(*window));
        // The offer appears through the event loop after activation, so the test waits until every
        // answer has been used.
        QTRY_VERIFY(answers.isEmpty());
        QCOMPARE(script.texts()[0], QStringLiteral("ファイル %1 は、ほかのプログラムによって変更されました。\n"
                                                   "ファイルを読み込み直しますか？")
                                        .arg(doc));
        if (edited)
            QCOMPARE(script.texts()[1], kSavePrompt);
        QCOMPARE(parts(*window).memo.text(), memo);
        QCOMPARE(parts(*window).memo.modified(), modified);

        // The same change is told once; a new one again.
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        QVERIFY(testsupport::showActive(*window));
        // The short wait gives any repeated offer time to appear before the count is taken.
        QTest::qWait(50);
        const qsizetype told = script.texts().size();
        changeBehindTheProgramsBack(doc, "theirs again");
        // The new change gets one answer, No, which keeps the memo's current text.
        answers = {QMessageBox::No};
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        QVERIFY(testsupport::showActive(*window));
        // Exactly one more question is expected: the new change is told once.
        QTRY_COMPARE(script.texts().size(), told + 1);
    }
};

QTEST_MAIN(TestChangedOnDisk)
#include "tst_changedondisk.moc"
