/*
 * Runs the blank-line and blank-space removal commands on a real main window and checks the text,
 * caret, modified flag and undo snapshot each command leaves. init builds and shows a fresh window
 * before every test, points memo at its edit surface and focuses the view; cleanup destroys the
 * window, so no test sees another's state. The data-driven tests name a command by MenuId and fire
 * it through trigger, which goes through the window's own action for that item. Undo goes through
 * the window's text commands, and the snapshot they hold is what the undo checks read.
 */
#include "app/MainWindow.h"
#include "editor/EditSurface.h"
#include "editor/MemoView.h"
#include "editor/TextCommands.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using testsupport::parts;

// The blank-line and blank-space removal commands on the real window.
class TestBlankRemoval : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> window;
    // Points into the window held above. It is valid only between init and cleanup, because
    // cleanup destroys the window it belongs to.
    EditSurface *memo = nullptr;

    // Fires the command the way the menu does, through the window's action for the item.
    void trigger(MenuId item) { parts(*window).action(item)->trigger(); }

private slots:
    void init()
    {
        window = testsupport::makeWindow();
        // Fails the test unless the window came up shown and active; the key clicks below need the
        // focus this gives.
        QVERIFY(testsupport::showActive(*window));
        memo = &parts(*window).memo;
        // The view gets the focus so that the shortcut clicks in wholeTextCommands reach it.
        parts(*window).memoView.setFocus();
    }
    void cleanup() { window.reset(); }

    void wholeTextCommands_data()
    {
        QTest::addColumn<MenuId>("item");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The three breaks between a and b shrink to one, and the final break goes too, leaving a
        // CR LF b.
        QTest::newRow("empty lines") << MenuId::DeleteEmptyLines << QKeySequence(Qt::CTRL | Qt::Key_K)
                                     << "a\r\n\r\n\r\nb\r\n"
                                     << "a\r\nb";
        // Plain spaces, the ideographic space and tabs go from within lines. The line holding only
        // a space and a tab becomes empty but stays as a line.
        QTest::newRow("blanks") << MenuId::DeleteBlanks << QKeySequence(Qt::CTRL | Qt::Key_P)
                                << "a b\u3000c\td  e\r\n \t\r\nf"
                                << "abcde\r\n\r\nf";
        // Both steps together: a b loses its space, and the empty lines and the line of tab and
        // ideographic space all go, leaving two lines.
        QTest::newRow("both") << MenuId::DeleteEmptyLinesAndBlanks << QKeySequence(Qt::CTRL | Qt::Key_Q)
                              << "a b\r\n\r\n\r\n\t\u3000c\r\n"
                              << "ab\r\nc";
    }
    // From the menu and by the shortcut: the text is written whole, so the
    // caret goes to the start and the modified flag is cleared.
    void wholeTextCommands()
    {
        QFETCH(MenuId, item);
        QFETCH(QKeySequence, shortcut);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // Each command is run twice, once through the menu action and once by sending the
        // shortcut's first key combination to the view. Both paths have to give the same result.
        const QList<std::function<void()>> ways = {
            [&] { trigger(item); },
            [&] { QTest::keyClick(&parts(*window).memoView, shortcut[0].key(), shortcut[0].keyboardModifiers()); }};
        for (const auto &run : ways) {
            // Before each run the caret is moved off 0, the modified flag is set and the snapshot
            // is cleared. This way the checks show that the command itself put the caret at 0 and
            // cleared the flag.
            memo->setText(text);
            memo->setSelectionStart(5);
            memo->setModified(true);
            parts(*window).textCommands.undoSnapshot().clear();
            run();
            QCOMPARE(memo->text(), expected);
            QCOMPARE(memo->selectionStart(), 0);
            QVERIFY(!memo->modified());
        }
    }

    void snapshotRules_data()
    {
        QTest::addColumn<MenuId>("item");
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("snapshot");
        // The empty lines and the trailing space give every command something to remove.
        const QString text = QStringLiteral("a \r\n\r\n\r\nb");
        // Empty-line removal keeps a snapshot that is already held, so Undo goes back to "older"
        // and not to the text before the command.
        QTest::newRow("empty lines, one held") << MenuId::DeleteEmptyLines << "older"
                                               << "older";
        // With no snapshot held, the command holds the text as it was before it ran.
        QTest::newRow("empty lines, none held") << MenuId::DeleteEmptyLines << "" << text;
        QTest::newRow("empty lines in the selection, one held") << MenuId::DeleteEmptyLinesInSelection << "older"
                                                                << "older";
        QTest::newRow("empty lines in the selection, none held") << MenuId::DeleteEmptyLinesInSelection << "" << text;
        // Blank removal always replaces the held snapshot with the text from before the command.
        QTest::newRow("blanks, always") << MenuId::DeleteBlanks << "older" << text;
        QTest::newRow("blanks in the selection, always") << MenuId::DeleteBlanksInSelection << "older" << text;
        QTest::newRow("both in the selection, always") << MenuId::DeleteEmptyLinesAndBlanksInSelection << "older" << text;
        // The blank step takes it after the empty-line step wrote its text.
        QTest::newRow("both, whole text") << MenuId::DeleteEmptyLinesAndBlanks << "older"
                                          << "a \r\nb";
        // With no snapshot held the outcome is the same: Undo returns to the empty-line step's
        // output, not to the starting text.
        QTest::newRow("both, whole text, none held") << MenuId::DeleteEmptyLinesAndBlanks << ""
                                                     << "a \r\nb";
    }
    // Undo brings back the snapshot the command leaves.
    void snapshotRules()
    {
        QFETCH(MenuId, item);
        QFETCH(QString, held);
        QFETCH(QString, snapshot);
        memo->setText(QStringLiteral("a \r\n\r\n\r\nb"));
        // Selects everything so that the in-selection commands work over the whole text, as the
        // whole-text commands do.
        memo->selectAll();
        // Sets the row's starting snapshot; the rows use an empty string for none held.
        parts(*window).textCommands.undoSnapshot().hold(held);
        trigger(item);
        QCOMPARE(parts(*window).textCommands.undoSnapshot().text(), snapshot);
        // Undo restores the very snapshot read back above.
        parts(*window).textCommands.undo();
        QCOMPARE(memo->text(), snapshot);
    }

    // A bracket insertion's snapshot stays held through the empty-line removal.
    void emptyLineRemovalKeepsTheBracketsSnapshot()
    {
        memo->setText(QStringLiteral("x\r\n\r\ny"));
        // Puts the bracket pair in at the caret, before x, and holds the text from before it as
        // the snapshot.
        trigger(MenuId::InsertLenticularBrackets);
        // Removing the empty line leaves the bracket insertion's snapshot in place.
        trigger(MenuId::DeleteEmptyLines);
        QCOMPARE(memo->text(), QStringLiteral("\u3010\u3011x\r\ny"));
        // A single Ctrl+Z returns to the text from before the brackets, so both edits are undone
        // together.
        QTest::keyClick(&parts(*window).memoView, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(memo->text(), QStringLiteral("x\r\n\r\ny"));
    }

    void selectionCommands_data()
    {
        QTest::addColumn<MenuId>("item");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("caret");
        // The selection from 1 over 10 runs from the first line's break to just past the break
        // after y. The empty lines inside it go, the tab and that break stay, and the written part
        // is six characters long, so the caret lands at 1 + 6 = 7.
        QTest::newRow("empty lines, tabs and ends stay")
            << MenuId::DeleteEmptyLinesInSelection << "x\r\n\r\n\r\n\ty\r\n\r\nz" << 1 << 10 << "x\r\n\ty\r\n\r\nz" << 7;
        // The selection from 0 over 6 takes all of a b, tab, ideographic space and c, and every
        // blank in it goes. What is left is abc, so the caret is at 0 + 3.
        QTest::newRow("blanks and tabs")
            << MenuId::DeleteBlanksInSelection << "a b\t\u3000c d" << 0 << 6 << "abc d" << 3;
        // With no ideographic space in the selection, the row expects only one of the two empty
        // lines to go, and the caret at 6, the end of the six-character result.
        QTest::newRow("both: one pass without an ideographic space")
            << MenuId::DeleteEmptyLinesAndBlanksInSelection << "a\r\n\r\n\r\nb" << 0 << 8 << "a\r\n\r\nb" << 6;
        // With an ideographic space present, both empty lines and the space go, leaving a CR LF b
        // with the caret at 4.
        QTest::newRow("both: two passes with one")
            << MenuId::DeleteEmptyLinesAndBlanksInSelection << "a\u3000\r\n\r\n\r\nb" << 0 << 9 << "a\r\nb" << 4;
        // The combined command keeps tabs, unlike DeleteBlanksInSelection: only the space goes,
        // and the caret ends at 3.
        QTest::newRow("both: tabs stay")
            << MenuId::DeleteEmptyLinesAndBlanksInSelection << "a\t b" << 0 << 4 << "a\tb" << 3;
        // With a zero-length selection the text is untouched and the caret stays where it was.
        QTest::newRow("nothing selected: empty lines")
            << MenuId::DeleteEmptyLinesInSelection << "a\r\n\r\nb" << 3 << 0 << "a\r\n\r\nb" << 3;
        QTest::newRow("nothing selected: blanks")
            << MenuId::DeleteBlanksInSelection << "a b" << 1 << 0 << "a b" << 1;
        QTest::newRow("nothing selected: both")
            << MenuId::DeleteEmptyLinesAndBlanksInSelection << "a b" << 1 << 0 << "a b" << 1;
    }
    void selectionCommands()
    {
        QFETCH(MenuId, item);
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, expected);
        QFETCH(int, caret);
        memo->setText(text);
        memo->setSelectionStart(start);
        memo->setSelectionLength(length);
        // Counts the changed signals the command emits, checked below against the selection
        // length.
        QSignalSpy changes(memo, &EditSurface::changed);
        trigger(item);
        QCOMPARE(memo->text(), expected);
        QCOMPARE(memo->selectionStart(), caret);
        // Every row ends with the selection collapsed to a caret.
        QCOMPARE(memo->selectionLength(), 0);
        // The selection is written back, changed or not; with nothing
        // selected nothing is written.
        QCOMPARE(memo->modified(), length > 0);
        QCOMPARE(changes.count(), length > 0 ? 1 : 0);
        // Undo brings back the text from before the command, whether or not the command altered
        // it.
        parts(*window).textCommands.undo();
        QCOMPARE(memo->text(), text);
    }

    // The combined command over all lines: Undo keeps the empty lines removed
    // and brings the blanks back.
    void bothOverAllLinesThenUndo()
    {
        memo->setText(QStringLiteral("a b\r\n\r\n\r\nc"));
        // Ctrl+Q is the combined whole-text command. Its blank step runs after the empty-line step
        // has written its text, so the snapshot the blank step holds already lacks the empty
        // lines.
        QTest::keyClick(&parts(*window).memoView, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(memo->text(), QStringLiteral("ab\r\nc"));
        // Undo returns to that snapshot: the space comes back, but only one break does.
        QTest::keyClick(&parts(*window).memoView, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(memo->text(), QStringLiteral("a b\r\nc"));
    }
};

QTEST_MAIN(TestBlankRemoval)
#include "tst_blankremoval.moc"
