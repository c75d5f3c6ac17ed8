/*
 * Drives the find and replace dialogs through a shown main window, as a user would: shortcuts on
 * the memo view and the bottom bar's note field, text typed into the dialog fields, and button
 * clicks. parts() reaches the window's memo, view, search controller, text commands and bottom
 * bar. ModalScript exposes the message boxes shown through shown() and texts(), and can answer
 * them through a callback. The tests cover dialog make-up and presets, Find Next walking a
 * snapshot of the text, Replace taking the first occurrence from the top, and Replace All with its
 * summary box and single Undo. They also check that the summary box lowers a stay-on-top window.
 */
#include "app/BottomBar.h"
#include "app/MainWindow.h"
#include "common/WindowStacking.h"
#include "editor/EditSurface.h"
#include "editor/MemoView.h"
#include "editor/TextCommands.h"
#include "search/SearchController.h"
#include "search/SearchDialogs.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

using testsupport::parts;

using testsupport::ModalScript;

namespace {

// Sets the memo text after the window is shown and puts focus on the memo view, so shortcuts sent
// to the view reach the window; a window that fails to activate only warns, and the test goes on.
std::unique_ptr<MainWindow> shownWindow(const QString &text)
{
    auto window = testsupport::makeWindow();
    if (!testsupport::showActive(*window))
        qWarning("the main window did not become active");
    parts(*window).memo.setText(text);
    parts(*window).memoView.setFocus();
    return window;
}

// Replaces the field's text as a user would: select all and type, the
// Japanese through the input method.
void typeInto(QLineEdit *field, const QString &text)
{
    // Select all and Delete empty the field first; the text then arrives in one input-method
    // commit, which also carries characters that have no key of their own, and an empty commit
    // leaves the field empty.
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QInputMethodEvent typed;
    typed.setCommitString(text);
    QApplication::sendEvent(field, &typed);
}

// Pairs start and length so one QCOMPARE checks both; the toString specialisation below prints it
// as start+length on failure.
struct Selection {
    int start;
    int length;
    bool operator==(const Selection &) const = default;
};
Selection selection(const EditSurface *memo)
{
    return {memo->selectionStart(), memo->selectionLength()};
}

}   // namespace

namespace QTest {
template <>
char *toString(const Selection &s)
{
    // QTest frees the returned string with delete[], so it must come from qstrdup.
    return qstrdup(QByteArray::number(s.start) + "+" + QByteArray::number(s.length));
}
}   // namespace QTest

class TestFindReplace : public QObject {
    Q_OBJECT

private slots:
    // The message boxes checked below carry this application name as their title.
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Velkan2018")); }

    void dialogsOfferOnlyWhatTheSearchUses()
    {
        auto window = shownWindow(QString());
        parts(*window).search.openFind();
        parts(*window).search.openReplace();
        FindDialog *find = parts(*window).search.findDialog();
        ReplaceDialog *replace = parts(*window).search.replaceDialog();
        QVERIFY(find && replace);
        // Both dialogs are children of the main window and modeless, so the memo stays usable
        // while they are open.
        QCOMPARE(find->parent(), window.get());
        QCOMPARE(replace->parent(), window.get());
        QVERIFY(!find->isModal() && !replace->isModal());
        QCOMPARE(find->windowTitle(), QStringLiteral("検索"));
        QCOMPARE(replace->windowTitle(), QStringLiteral("置換"));
        QCOMPARE(find->findNextButton->text(), QStringLiteral("次を検索(&F)"));
        QCOMPARE(find->cancelButton->text(), QStringLiteral("キャンセル"));
        QCOMPARE(replace->findNextButton->text(), QStringLiteral("次を検索(&F)"));
        QCOMPARE(replace->replaceButton->text(), QStringLiteral("置換(&R)"));
        QCOMPARE(replace->replaceAllButton->text(), QStringLiteral("すべて置換(&A)"));
        QCOMPARE(replace->cancelButton->text(), QStringLiteral("キャンセル"));
        for (SearchDialog *d : {static_cast<SearchDialog *>(find), static_cast<SearchDialog *>(replace)}) {
            // The dialogs hold no check boxes or radio buttons, and every text field takes at most
            // 255 characters.
            QVERIFY(d->findChildren<QCheckBox *>().isEmpty());
            QVERIFY(d->findChildren<QRadioButton *>().isEmpty());
            for (QLineEdit *field : d->findChildren<QLineEdit *>())
                QCOMPARE(field->maxLength(), 255);
        }

        // The buttons that search wait for a find text; Cancel does not.
        const QList<QPushButton *> searching = {find->findNextButton, replace->findNextButton,
                                                replace->replaceButton, replace->replaceAllButton};
        for (QPushButton *b : searching)
            QVERIFY(!b->isEnabled());
        QVERIFY(find->cancelButton->isEnabled() && replace->cancelButton->isEnabled());
        typeInto(find->findEdit, QStringLiteral("x"));
        typeInto(replace->findEdit, QStringLiteral("x"));
        for (QPushButton *b : searching)
            QVERIFY(b->isEnabled());
        // Emptying the find field again disables the search buttons, checked here on Replace All.
        typeInto(replace->findEdit, QString());
        QVERIFY(!replace->replaceAllButton->isEnabled());
    }

    void findNextWalksTheSnapshot()
    {
        auto window = shownWindow(QStringLiteral("xaaa\r\nBaA"));
        EditSurface *memo = &parts(*window).memo;
        // Ctrl+F on the memo view opens the find dialog with an empty field and takes the snapshot
        // that every later Find Next searches.
        QTest::keyClick(&parts(*window).memoView, Qt::Key_F, Qt::ControlModifier);
        FindDialog *dialog = parts(*window).search.findDialog();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->findText(), QString());
        typeInto(dialog->findEdit, QStringLiteral("aa"));

        // Overlapping occurrences one after another, case counting, then nothing.
        QTest::mouseClick(dialog->findNextButton, Qt::LeftButton);
        // In xaaa\r\nBaA, aa occurs at 1 and 2; focus returns to the memo view, and the third
        // press finds nothing more and leaves the selection at 2.
        QCOMPARE(selection(memo), (Selection{1, 2}));
        QVERIFY(parts(*window).memoView.hasFocus());
        QTest::mouseClick(dialog->findNextButton, Qt::LeftButton);
        QCOMPARE(selection(memo), (Selection{2, 2}));
        QTest::mouseClick(dialog->findNextButton, Qt::LeftButton);
        QCOMPARE(selection(memo), (Selection{2, 2}));

        // Another find text walks on over the same snapshot; a line break counts two.
        typeInto(dialog->findEdit, QStringLiteral("a"));
        // Starts 1 and 2 were already found, so a goes to 3, then to 7: \r and \n sit at 4 and 5,
        // B at 6.
        QTest::mouseClick(dialog->findNextButton, Qt::LeftButton);
        QCOMPARE(selection(memo), (Selection{3, 1}));
        QTest::mouseClick(dialog->findNextButton, Qt::LeftButton);
        QCOMPARE(selection(memo), (Selection{7, 1}));

        // Edits after the snapshot do not reach it: positions stay the snapshot's.
        ModalScript script;
        // The memo now reads zzxaaa\r\nBaA, but A is sought in the old snapshot at 8, and 8 in the
        // memo is the B; the second press finds nothing and shows no message box.
        typeInto(dialog->findEdit, QStringLiteral("A"));
        memo->setSelectionStart(0);
        memo->replaceSelection(QStringLiteral("zz"));
        QTest::mouseClick(dialog->findNextButton, Qt::LeftButton);
        QCOMPARE(selection(memo), (Selection{8, 1}));
        QCOMPARE(memo->selectedText(), QStringLiteral("B"));
        QTest::mouseClick(dialog->findNextButton, Qt::LeftButton);
        QCOMPARE(selection(memo), (Selection{8, 1}));
        QVERIFY(script.shown().isEmpty());
        QCOMPARE(parts(*window).textCommands.undoSnapshot().text(), QString());   // Find takes no Undo snapshot

        // Find again: a new snapshot, the walk starts over with the text the dialog shows.
        memo->setSelectionStart(3);
        memo->setSelectionLength(1);
        // The dialog is still open, so its field keeps A instead of taking the selected a; the new
        // snapshot is the edited text, where A stands at 10.
        QTest::keyClick(&parts(*window).memoView, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(dialog->findText(), QStringLiteral("A"));
        QTest::mouseClick(dialog->findNextButton, Qt::LeftButton);
        QCOMPARE(selection(memo), (Selection{10, 1}));
    }

    void presetAndPlacement()
    {
        // 300 characters, more than the 255 a field takes, so the preset from selecting all is cut
        // to the first 255.
        const QString longLine = QString(150, u'あ') + QString(150, u'b');
        auto window = shownWindow(longLine);
        EditSurface *memo = &parts(*window).memo;
        memo->selectAll();
        parts(*window).search.openFind();
        FindDialog *dialog = parts(*window).search.findDialog();
        QCOMPARE(dialog->findText(), longLine.left(255));

        // The first showing: centred across the monitor, top at a third of the free height.
        const QRect area = window->screen()->availableGeometry();
        const QRect outer = dialog->frameGeometry();
        // The frame, title bar included, is centred across the available area, and its top sits a
        // third of the way down the height left over: area.top + (area.height - frame height) / 3.
        QVERIFY(qAbs(outer.center().x() - area.center().x()) <= 1);
        QVERIFY(qAbs(outer.top() - (area.top() + (area.height() - outer.height()) / 3)) <= 1);

        // Asked again while open: brought to the front with the text it shows.
        memo->setSelectionStart(0);
        memo->setSelectionLength(2);
        // Moved 40 right and 30 down so the next showing can prove the spot is kept rather than
        // recomputed.
        dialog->move(outer.topLeft() + QPoint(40, 30));
        const QPoint movedTo = dialog->pos();
        // Asking while it is open keeps the same dialog and its text, even though the selection is
        // now two characters.
        parts(*window).search.openFind();
        QCOMPARE(parts(*window).search.findDialog(), dialog);
        QCOMPARE(dialog->findText(), longLine.left(255));

        // Closed and asked again: where it was left, preset from the selection.
        QTest::mouseClick(dialog->cancelButton, Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(memo->text(), longLine);
        parts(*window).search.openFind();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->pos(), movedTo);
        // After closing, the preset comes from the two selected characters and the moved position
        // is kept.
        QCOMPARE(dialog->findText(), QStringLiteral("ああ"));

        // With nothing selected the field is emptied; the replace dialog presets the same way.
        QTest::mouseClick(dialog->cancelButton, Qt::LeftButton);
        // Setting the start alone leaves nothing selected here, so the preset empties the field;
        // the replace dialog then takes the three selected characters and leaves its replace field
        // empty.
        memo->setSelectionStart(1);
        parts(*window).search.openFind();
        QCOMPARE(dialog->findText(), QString());
        memo->setSelectionLength(3);
        parts(*window).search.openReplace();
        QCOMPARE(parts(*window).search.replaceDialog()->findText(), QStringLiteral("あああ"));
        QCOMPARE(parts(*window).search.replaceDialog()->replaceText(), QString());
    }

    void shortcutsOpenTheDialogsFromMemoAndField()
    {
        auto window = shownWindow(QStringLiteral("memo"));
        // Focus sits in the note field, not the memo, yet both shortcuts open the dialogs and type
        // nothing into the field.
        parts(*window).bottomBar.noteField()->setFocus();
        QTest::keyClick(parts(*window).bottomBar.noteField(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(parts(*window).search.findDialog() && parts(*window).search.findDialog()->isVisible());
        QTest::keyClick(parts(*window).bottomBar.noteField(), Qt::Key_H, Qt::ControlModifier);
        QVERIFY(parts(*window).search.replaceDialog() && parts(*window).search.replaceDialog()->isVisible());
        QCOMPARE(parts(*window).textCommands.undoSnapshot().text(), QStringLiteral("memo"));   // Replace takes the Undo snapshot
        QCOMPARE(parts(*window).bottomBar.noteField()->text(), QString());
        parts(*window).memoView.setFocus();
        window->activateWindow();
        QTest::keyClick(&parts(*window).memoView, Qt::Key_H, Qt::ControlModifier);
        // A second Ctrl+H from the memo view reuses the open replace dialog instead of making
        // another, and leaves the memo text alone.
        QCOMPARE(window->findChildren<ReplaceDialog *>().size(), 1);
        QCOMPARE(parts(*window).memo.text(), QStringLiteral("memo"));
    }

    void replaceTakesTheFirstOccurrenceFromTheStart()
    {
        auto window = shownWindow(QStringLiteral("ab ab ab"));
        EditSurface *memo = &parts(*window).memo;
        memo->setSelectionStart(5);   // after the first occurrences: the search still starts at the top
        QTest::keyClick(&parts(*window).memoView, Qt::Key_H, Qt::ControlModifier);
        ReplaceDialog *dialog = parts(*window).search.replaceDialog();
        typeInto(dialog->findEdit, QStringLiteral("ab"));
        typeInto(dialog->replaceEdit, QStringLiteral("東京"));

        ModalScript script;
        QTest::mouseClick(dialog->replaceButton, Qt::LeftButton);
        QCOMPARE(memo->text(), QStringLiteral("東京 ab ab"));
        // The caret lands after the two-character replacement, at 2, with nothing selected, and
        // the memo is marked modified.
        QCOMPARE(selection(memo), (Selection{2, 0}));
        QVERIFY(memo->modified());
        QTest::mouseClick(dialog->replaceButton, Qt::LeftButton);
        QCOMPARE(memo->text(), QStringLiteral("東京 東京 ab"));

        // Undo returns the text from before the last press.
        parts(*window).textCommands.undo();
        QCOMPARE(memo->text(), QStringLiteral("東京 ab ab"));

        // Find Next of this dialog does nothing.
        memo->setSelectionStart(1);
        // Clicking this dialog's Find Next leaves both the text and the caret at 1 as they were.
        QTest::mouseClick(dialog->findNextButton, Qt::LeftButton);
        QCOMPARE(memo->text(), QStringLiteral("東京 ab ab"));
        QCOMPARE(selection(memo), (Selection{1, 0}));

        QTest::mouseClick(dialog->replaceButton, Qt::LeftButton);
        QTest::mouseClick(dialog->replaceButton, Qt::LeftButton);
        QCOMPARE(memo->text(), QStringLiteral("東京 東京 東京"));
        QVERIFY(script.shown().isEmpty());

        // None left: the plain box, and the press still took the snapshot.
        parts(*window).textCommands.undoSnapshot().clear();
        QTest::mouseClick(dialog->replaceButton, Qt::LeftButton);
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown()[0].title, QStringLiteral("Velkan2018"));
        QCOMPARE(script.shown()[0].text, QStringLiteral("検索文字がありません"));
        QCOMPARE(script.shown()[0].icon, QMessageBox::NoIcon);
        QCOMPARE(memo->text(), QStringLiteral("東京 東京 東京"));
        QCOMPARE(parts(*window).textCommands.undoSnapshot().text(), QStringLiteral("東京 東京 東京"));
    }

    void replaceAll_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("summary");
        // caret is the selection start after Replace All, the end of the last replacement; the row
        // with an empty summary expects no box and the caret left at 1, where the test puts it.
        QTest::addColumn<int>("caret");
        // aabb loses the ab at 1, which joins a and b into a second ab: two replacements and an
        // empty text.
        QTest::newRow("joined occurrences too") << "aabb"
                                                << "ab"
                                                << ""
                                                << ""
                                                << "置換した文字列は2箇所です" << 0;
        // 16 = Tokyo (5) + \r\n (2) + 大阪 (2) + \r\n (2) + Tokyo (5): the end of the last
        // replacement, just before 都.
        QTest::newRow("over lines") << "東京\r\n大阪\r\n東京都"
                                    << "東京"
                                    << "Tokyo"
                                    << "Tokyo\r\n大阪\r\nTokyo都"
                                    << "置換した文字列は2箇所です" << 16;
        QTest::newRow("line breaks removed") << "a\r\nb\r\nc"
                                             << "\r\n"
                                             << " "
                                             << "a b c"
                                             << "置換した文字列は2箇所です" << 4;
        QTest::newRow("replacement holds the find text") << "aaaa"
                                                         << "aa"
                                                         << "aaa"
                                                         << "aaaaaa"
                                                         << "置換した文字列は2箇所です" << 6;
        QTest::newRow("none: no message") << "abc"
                                          << "x"
                                          << "y"
                                          << "abc"
                                          << "" << 1;
    }
    void replaceAll()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(QString, expected);
        QFETCH(QString, summary);
        QFETCH(int, caret);
        auto window = shownWindow(text);
        EditSurface *memo = &parts(*window).memo;
        // The caret is set to 1 before Replace All, so a row with nothing to replace keeps it
        // there.
        memo->setSelectionStart(1);
        parts(*window).search.openReplace();
        ReplaceDialog *dialog = parts(*window).search.replaceDialog();
        typeInto(dialog->findEdit, find);
        typeInto(dialog->replaceEdit, replacement);
        // Cleared so that the check below shows Replace All took its own Undo snapshot of the text
        // before the change.
        parts(*window).textCommands.undoSnapshot().clear();

        ModalScript script;
        QTest::mouseClick(dialog->replaceAllButton, Qt::LeftButton);
        QCOMPARE(memo->text(), expected);
        QCOMPARE(parts(*window).textCommands.undoSnapshot().text(), text);
        QCOMPARE(memo->selectionStart(), caret);
        if (summary.isEmpty()) {
            QVERIFY(script.shown().isEmpty());
            QVERIFY(!memo->modified());
            return;
        }
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown()[0].title, QStringLiteral("Velkan2018"));
        QCOMPARE(script.shown()[0].text, summary);
        QCOMPARE(script.shown()[0].icon, QMessageBox::NoIcon);
        QVERIFY(memo->modified());
        // The status label's first word counts characters without line breaks: each CR LF takes
        // off both its units, so Tokyo\r\n大阪\r\nTokyo都 counts 17 - 4 = 13.
        QCOMPARE(parts(*window).bottomBar.statusLabel()->text().section(u' ', 0, 0),
                 QStringLiteral("文字数:%1").arg(expected.size() - 2 * expected.count(QStringLiteral("\r\n"))));

        // One undo brings back the whole original text, however many occurrences were replaced.
        parts(*window).textCommands.undo();
        QCOMPARE(memo->text(), text);
    }

    void replaceAllSummaryLeavesTheTopmostLevel_data()
    {
        QTest::addColumn<bool>("onTop");
        QTest::newRow("stay-on-top ticked") << true;
        QTest::newRow("normal") << false;
    }
    void replaceAllSummaryLeavesTheTopmostLevel()
    {
        QFETCH(bool, onTop);
        auto window = shownWindow(QStringLiteral("a a"));
        // Both the menu check and the window's actual stacking are set, so the test can check that
        // each is back after the box.
        parts(*window).action(MenuId::ViewOnTop)->setChecked(onTop);
        stacking::setStaysOnTop(*window, onTop);
        parts(*window).search.openReplace();
        typeInto(parts(*window).search.replaceDialog()->findEdit, QStringLiteral("a"));
        bool topmostDuringSummary = true;
        // The callback runs while the summary box is up, records whether the window still stays on
        // top, and closes the box with OK.
        ModalScript script([&](QDialog &) {
            topmostDuringSummary = stacking::staysOnTop(*window);
            return int(QMessageBox::Ok);
        });
        QTest::mouseClick(parts(*window).search.replaceDialog()->replaceAllButton, Qt::LeftButton);
        QCOMPARE(script.texts(), QStringList{QStringLiteral("置換した文字列は2箇所です")});
        // Stay-on-top is off while the box is shown in both rows, and afterwards the window and
        // the menu check are back as they were.
        QVERIFY(!topmostDuringSummary);
        QCOMPARE(stacking::staysOnTop(*window), onTop);
        QCOMPARE(parts(*window).action(MenuId::ViewOnTop)->isChecked(), onTop);
    }

    void replaceAllOnABigText()
    {
        // Many replacements, the joins among them, and only one rewrite.
        QString text;
        // Each line holds aabb: removing the ab in the middle joins a and b into a second ab, two
        // per line, 40000 in all.
        for (int i = 0; i < 20000; ++i)
            text += QStringLiteral("行%1 aabb\r\n").arg(i);
        auto window = shownWindow(text);
        EditSurface *memo = &parts(*window).memo;
        parts(*window).search.openReplace();
        typeInto(parts(*window).search.replaceDialog()->findEdit, QStringLiteral("ab"));
        ModalScript script;
        int changes = 0;
        // Counting changed signals shows the memo text is rewritten once for all 40000
        // replacements.
        connect(memo, &EditSurface::changed, this, [&] { ++changes; });
        QTest::mouseClick(parts(*window).search.replaceDialog()->replaceAllButton, Qt::LeftButton);
        QCOMPARE(script.texts(), QStringList{QStringLiteral("置換した文字列は40000箇所です")});
        QVERIFY(memo->textEquals(QString(text).replace(QStringLiteral("aabb"), QString())));
        QCOMPARE(changes, 1);
        QCOMPARE(memo->selectionStart(), memo->textLength() - 2);   // after the last replacement
        parts(*window).textCommands.undo();
        QVERIFY(memo->textEquals(text));
    }
};

QTEST_MAIN(TestFindReplace)
#include "tst_findreplace.moc"
