/*
 * Drives a MainWindow built by makeWindow and checks it against a fixed design: window size,
 * placement and flags, bottom-bar geometry, captions, fonts and tab order. Most tests reach inner
 * widgets through parts(), act on the memo's EditSurface or its TextCommands, and read the result
 * back from the status label through status(). A caret move alone does not refresh the status
 * line, so tests call hover() before reading figures that depend on the caret. Failure reporting
 * is tested both with a ModalScript, whose shown() lists the boxes so the test does not block, and
 * with a real modal box closed from a zero-delay timer.
 */
#include "app/BottomBar.h"
#include "app/MainWindow.h"
#include "common/FailureBoundary.h"
#include "common/Fonts.h"
#include "common/ModalDialogs.h"
#include "common/PanelButton.h"
#include "editor/EditSurface.h"
#include "editor/MemoView.h"
#include "editor/TextCommands.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>

using testsupport::parts;

using testsupport::makeWindow;
using testsupport::ModalScript;

class TestMainWindow : public QObject {
    Q_OBJECT

    static QString status(MainWindow &window) { return parts(window).bottomBar.statusLabel()->text(); }

    // Walks the focus chain forward from the given widget and returns the first one that takes Tab
    // focus and is visible within its window; it returns nullptr if the chain comes back round
    // without one, so a failed lookup shows as a QCOMPARE mismatch rather than a crash.
    static QWidget *nextTabStop(QWidget *from)
    {
        for (QWidget *w = from->nextInFocusChain(); w != from; w = w->nextInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(from->window()))
                return w;
        }
        return nullptr;
    }

    // Moves to two different points over the memo's viewport so there is a real movement; the
    // status-line tests use this to make the caret line refresh.
    static void hover(MainWindow &window)
    {
        QTest::mouseMove(parts(window).memoView.viewport(), QPoint(20, 20));
        QTest::mouseMove(parts(window).memoView.viewport(), QPoint(21, 21));
    }

private slots:
    // The name set here is the title later expected on failure boxes, in
    // failuresStopAtTheHandlerBoundary and theRealErrorBoxOpensAndCloses.
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Velkan2018")); }

    void startsInItsDesignState()
    {
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(window->windowTitle(), QStringLiteral("Velkan"));
        QCOMPARE(window->frameGeometry().size(), QSize(655, 432));
        const QRect work = window->screen()->availableGeometry();
        // The window is centred horizontally in the available area: with a work area starting at
        // x=0 and 1920 wide, the left edge is (1920-655)/2 = 632 and the centre 632 + 327 = 959.
        QCOMPARE(window->frameGeometry().center().x(), work.left() + (work.width() - 655) / 2 + 655 / 2);
        QVERIFY(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(window->windowOpacity(), 1.0);
        QVERIFY(parts(*window).memo.wordWrap());
        QVERIFY(!parts(*window).memo.modified());
        QCOMPARE(parts(*window).memo.text(), QString());
        // Before any hover or change the label holds two spaces, not the figures.
        QCOMPARE(status(*window), QStringLiteral("  "));

        QCOMPARE(parts(*window).bottomBar.onTopButton()->caption(), QStringLiteral(" 最前面表示"));
        QCOMPARE(parts(*window).bottomBar.onTopButton()->toolTip(), QStringLiteral("クリックで表示切替"));
        // The bottom-bar controls sit edge to edge from x=1: 1+72 = 73 for the translucency
        // button, 73+41 = 114 for the slider, 114+82 = 196 for the note field and 196+173 = 369
        // for the button after it.
        QCOMPARE(parts(*window).bottomBar.onTopButton()->geometry(), QRect(1, 1, 72, 25));
        QCOMPARE(parts(*window).bottomBar.onTopButton()->innerBevel(), PanelButton::Bevel::None);
        QCOMPARE(parts(*window).bottomBar.translucencyButton()->caption(), QStringLiteral("非透明"));
        QCOMPARE(parts(*window).bottomBar.translucencyButton()->toolTip(), QStringLiteral("クリックで半透明切替"));
        QCOMPARE(parts(*window).bottomBar.translucencyButton()->geometry(), QRect(73, 1, 41, 25));
        QCOMPARE(parts(*window).bottomBar.opacitySlider()->geometry(), QRect(114, 1, 82, 25));
        // The range ends at 255, matching the starting opacity of 1.0, and its lowest setting, 55,
        // is still above zero.
        QCOMPARE(parts(*window).bottomBar.opacitySlider()->minimum(), 55);
        QCOMPARE(parts(*window).bottomBar.opacitySlider()->maximum(), 255);
        QCOMPARE(parts(*window).bottomBar.opacitySlider()->value(), 255);
        QCOMPARE(parts(*window).bottomBar.opacitySlider()->toolTip(), QStringLiteral("スライドで透明度を調整出来ます"));
        QCOMPARE(parts(*window).bottomBar.noteField()->geometry(), QRect(196, 3, 173, 21));
        QCOMPARE(parts(*window).bottomBar.noteField()->toolTip(), QStringLiteral("メモ＆Google検索欄"));
        QCOMPARE(parts(*window).bottomBar.googleButton()->geometry(), QRect(369, 2, 49, 23));
        QCOMPARE(parts(*window).bottomBar.googleButton()->text(), QStringLiteral("Google"));
        QCOMPARE(parts(*window).bottomBar.height(), 27);
        // The status label reaches two pixels short of the bar's right edge, so it follows the
        // bar's width.
        QCOMPARE(parts(*window).bottomBar.statusLabel()->geometry().right(), parts(*window).bottomBar.width() - 2);

        // QFont::family() gives the requested family, so these checks hold even where the face is
        // not installed; the next test checks what the faces resolve to.
        QCOMPARE(parts(*window).memoView.font().family(), QStringLiteral("HGPｺﾞｼｯｸM"));
        QCOMPARE(parts(*window).memoView.font().pointSize(), 12);
        QCOMPARE(window->font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(window->font().pointSize(), 8);
        QCOMPARE(parts(*window).bottomBar.statusLabel()->font().pointSize(), 9);

        // Tab goes from the memo's neighbours in the design's order; the field
        // and the slider are no tab stops.
        QCOMPARE(parts(*window).bottomBar.noteField()->focusPolicy(), Qt::ClickFocus);
        QCOMPARE(parts(*window).bottomBar.opacitySlider()->focusPolicy(), Qt::ClickFocus);
        // Each call asks for the stop after one widget, so together the three pin the cycle from
        // the memo through the three buttons.
        QCOMPARE(nextTabStop(&parts(*window).memoView), static_cast<QWidget *>(parts(*window).bottomBar.googleButton()));
        QCOMPARE(nextTabStop(parts(*window).bottomBar.googleButton()), static_cast<QWidget *>(parts(*window).bottomBar.onTopButton()));
        QCOMPARE(nextTabStop(parts(*window).bottomBar.onTopButton()), static_cast<QWidget *>(parts(*window).bottomBar.translucencyButton()));
    }

    void windowsFontsAndQtsOwnTextsAreJapanese()
    {
        // installSubstitutes must run before the QFontInfo lookups, which report the face actually
        // matched rather than the one requested.
        fonts::installSubstitutes();
        const QString memoFace = QFontInfo(QFont(QStringLiteral("HGPｺﾞｼｯｸM"), 12)).family();
        QVERIFY2(memoFace.contains(QStringLiteral("Gothic")) || memoFace.contains(QStringLiteral("CJK")),
                 qPrintable(memoFace));
        QCOMPARE(QFontInfo(QFont(QStringLiteral("Tahoma"), 8)).family(), QStringLiteral("DejaVu Sans"));

        // The translation installed on the application also changes Qt's own standard button
        // texts, here the Cancel button of a message box.
        fonts::installJapaneseTranslation(*qApp);
        QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("キャンセル"));
    }

    void statusLineFollowsChangesAndTheMouse()
    {
        auto window = makeWindow();
        window->show();
        EditSurface *memo = &parts(*window).memo;
        hover(*window);
        QCOMPARE(status(*window), QStringLiteral("文字数:0 編集行:1"));

        memo->setText(QStringLiteral("ab\r\nc"));   // a change recomputes at once
        // Line breaks are not counted: "ab\r\nc" has five units but shows 3 characters.
        QCOMPARE(status(*window), QStringLiteral("文字数:3 編集行:1"));
        parts(*window).memoView.setSelection(5, 5);   // a caret move does not...
        QCOMPARE(status(*window), QStringLiteral("文字数:3 編集行:1"));
        hover(*window);   // ...until the mouse moves over the memo
        // Offset 5, the end of the text, lies on the second line.
        QCOMPARE(status(*window), QStringLiteral("文字数:3 編集行:2"));

        memo->setText(QStringLiteral("1\r\n2\r\n3\r\n4\r\n5\r\n6"));
        // lineStart takes a zero-based index: lineStart(2) is offset 6, the start of "3", and the
        // selection runs one unit into the fifth line.
        memo->setSelectionStart(memo->lineStart(2));
        memo->setSelectionLength(memo->lineStart(4) + 1 - memo->selectionStart());
        hover(*window);
        // With a selection spanning lines, the line shown is the one holding the selection start,
        // 3.
        QCOMPARE(status(*window), QStringLiteral("文字数:6 編集行:3"));

        memo->clear();   // emptying the memo leaves the old figures
        QCOMPARE(status(*window), QStringLiteral("文字数:6 編集行:3"));
    }

    // An edit of the user's that replaces a selection leaves the caret at
    // the end of what came in, and the status line, recomputed on the
    // change, shows that line, not the line where the selection began.
    void theStatusLineShowsWhereAnEditLeavesTheCaret_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("selectAll");   // by Ctrl+A; else the caret in the middle line
        QTest::addColumn<QString>("expected");
        QTest::newRow("Ctrl+A, Ctrl+V") << "one\r\ntwo" << true << "文字数:3 編集行:3";
        QTest::newRow("the middle line, Ctrl+V") << "a\r\nb\r\nc" << false << "文字数:5 編集行:4";
        QTest::newRow("Ctrl+V into an empty memo") << "" << true << "文字数:3 編集行:3";
    }
    void theStatusLineShowsWhereAnEditLeavesTheCaret()
    {
        QFETCH(QString, before);
        QFETCH(bool, selectAll);
        QFETCH(QString, expected);
        auto window = makeWindow();
        QVERIFY(testsupport::showActive(*window));
        EditSurface &memo = parts(*window).memo;
        memo.setText(before);
        parts(*window).memoView.setFocus();
        if (selectAll) {
            QTest::keyClick(&parts(*window).memoView, Qt::Key_A, Qt::ControlModifier);
        } else {
            // lineStart(1) with length 1 selects the single letter of the middle line.
            memo.setSelectionStart(memo.lineStart(1));
            memo.setSelectionLength(1);
        }
        QGuiApplication::clipboard()->setText(QStringLiteral("x\ny\nz"));
        QTest::keyClick(&parts(*window).memoView, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(status(*window), expected);
    }

    void goToTheEnd_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("shown");
        // goToEnd puts the caret at the start of the last line, not at the end of the text: with a
        // final break that is offset 7, the empty third line; without one it is offset 3, the
        // start of "bc", although the text is 5 units long.
        QTest::newRow("final break") << "a\r\nbc\r\n"
                                     << 7 << "文字数:3 編集行:3";
        QTest::newRow("no final break") << "a\r\nbc" << 3 << "文字数:3 編集行:2";
        QTest::newRow("empty") << "" << 0 << "文字数:0 編集行:1";
    }
    void goToTheEnd()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, shown);
        auto window = makeWindow();
        window->show();
        parts(*window).memo.setText(text);
        parts(*window).textCommands.goToEnd();
        QCOMPARE(parts(*window).memo.selectionStart(), caret);
        QCOMPARE(parts(*window).memo.selectionLength(), 0);
        // goToEnd refreshes the status line itself, without a hover.
        QCOMPARE(status(*window), shown);
    }

    void goToTheFirstLine()
    {
        auto window = makeWindow();
        QVERIFY(testsupport::showActive(*window));
        QString text;
        for (int i = 0; i < 300; ++i)
            text += QStringLiteral("line %1\r\n").arg(i);
        EditSurface *memo = &parts(*window).memo;
        memo->setText(text);
        // Focus starts in the note field so the last check shows that goToStart moves focus to the
        // memo.
        parts(*window).bottomBar.noteField()->setFocus();
        memo->setSelectionStart(memo->lineStart(1));
        parts(*window).memoView.verticalScrollBar()->setValue(100);
        parts(*window).textCommands.goToStart();
        QCOMPARE(memo->selectionStart(), 0);
        QCOMPARE(parts(*window).memoView.verticalScrollBar()->value(), 99);   // scrolled up by the caret's line only
        // Each of the 300 lines ends in a two-unit CRLF, so the shown count is the text length
        // minus 600.
        QCOMPARE(status(*window), QStringLiteral("文字数:%1 編集行:1").arg(text.size() - 600));
        QVERIFY(parts(*window).memoView.hasFocus());
    }

    void selectAllToggles()
    {
        auto window = makeWindow();
        EditSurface *memo = &parts(*window).memo;
        parts(*window).textCommands.toggleSelectAll();   // empty memo: nothing to see
        QCOMPARE(memo->selectionLength(), 0);
        memo->setText(QStringLiteral("ab\r\ncd"));
        // With the caret at 2 and nothing selected, the first toggle selects all six units.
        memo->setSelectionStart(2);
        parts(*window).textCommands.toggleSelectAll();
        QCOMPARE(memo->selectionStart(), 0);
        QCOMPARE(memo->selectionLength(), 6);
        // The second toggle drops the selection and leaves the caret at 0, not back at 2.
        parts(*window).textCommands.toggleSelectAll();
        QCOMPARE(memo->selectionStart(), 0);
        QCOMPARE(memo->selectionLength(), 0);
    }

    void undoRestoresTheSnapshotOrTheControlsOwnStep()
    {
        auto window = makeWindow();
        window->show();
        EditSurface *memo = &parts(*window).memo;
        memo->setText(QStringLiteral("before"));
        parts(*window).textCommands.undoSnapshot().hold(memo->text());
        memo->setSelectionStart(6);
        memo->replaceSelection(QStringLiteral(" after"));
        QVERIFY(memo->modified());
        // The spy starts after the edit so it counts only what undo emits.
        QSignalSpy changes(memo, &EditSurface::changed);
        parts(*window).textCommands.undo();
        QCOMPARE(memo->text(), QStringLiteral("before"));
        QCOMPARE(memo->selectionStart(), 0);
        QVERIFY(!memo->modified());
        // Restoring the snapshot is one text change; it also clears the modified flag and the
        // snapshot.
        QCOMPARE(changes.count(), 1);
        QVERIFY(parts(*window).textCommands.undoSnapshot().text().isEmpty());

        // No snapshot: the control's own undo, which a Text write emptied.
        parts(*window).textCommands.undo();
        QCOMPARE(memo->text(), QStringLiteral("before"));

        // A snapshot equal to the text: nothing moves, the snapshot goes.
        memo->setSelectionStart(3);
        parts(*window).textCommands.undoSnapshot().hold(QStringLiteral("before"));
        parts(*window).textCommands.undo();
        QCOMPARE(memo->selectionStart(), 3);
        QVERIFY(parts(*window).textCommands.undoSnapshot().text().isEmpty());

        // Typing without a snapshot: Undo takes the typing back, a second Undo brings it again.
        parts(*window).memoView.setFocus();
        // Ctrl+End moves the caret to the end so the typing appends to the text.
        QTest::keyClick(&parts(*window).memoView, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(&parts(*window).memoView, "xyz");
        parts(*window).textCommands.undo();
        QCOMPARE(memo->text(), QStringLiteral("before"));
        parts(*window).textCommands.undo();
        QCOMPARE(memo->text(), QStringLiteral("beforexyz"));
    }

    void rightClickKeepsTheSelectionAndOpensTheMenu()
    {
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        EditSurface *memo = &parts(*window).memo;
        memo->setText(QStringLiteral("hello world"));
        memo->setSelectionStart(6);
        memo->setSelectionLength(5);
        // The click lands near the start of the first line, away from "world" at offsets 6 to 10,
        // yet the selection must stay as it was.
        QTest::mouseClick(parts(*window).memoView.viewport(), Qt::RightButton, {}, QPoint(5, 5));
        // QTRY_VERIFY keeps running the event loop until the menu is visible or the timeout
        // passes.
        QTRY_VERIFY(parts(*window).contextMenu.isVisible());
        QCOMPARE(memo->selectedText(), QStringLiteral("world"));
        QVERIFY(parts(*window).memoView.hasFocus());
        parts(*window).contextMenu.close();
    }

    void failureBoxText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // The rows pin when boxText adds a period: "!" (0x21) and "-" (0x2D) sort below "." (0x2E)
        // and stay as they are; "/" (0x2F), letters and Japanese sort above it and get one; a
        // final "." is not doubled and an empty message stays empty.
        QTest::newRow("letter") << "abc"
                                << "abc.";
        QTest::newRow("period") << "done."
                                << "done.";
        QTest::newRow("below the period") << "stop!"
                                          << "stop!";
        QTest::newRow("hyphen") << "a-"
                                << "a-";
        QTest::newRow("slash") << "a/"
                               << "a/.";
        QTest::newRow("japanese") << "開けません"
                                  << "開けません.";
        QTest::newRow("empty") << ""
                               << "";
    }
    void failureBoxText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(failure::boxText(message), shown);
    }

    void failuresStopAtTheHandlerBoundary()
    {
        auto window = makeWindow();
        ModalScript script;
        int reached = 0;
        // guard returns false when the callable throws; reached stays 1 because the throw ends the
        // callable before the second increment.
        QVERIFY(!failure::guard(window.get(), [&] {
            ++reached;
            throw VelkanError(QStringLiteral("壊れました"));
            ++reached;
        }));
        QCOMPARE(reached, 1);
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown().at(0).title, QStringLiteral("Velkan2018"));
        // The box text follows the same period rule as boxText.
        QCOMPARE(script.shown().at(0).text, QStringLiteral("壊れました."));
        QCOMPARE(script.shown().at(0).icon, QMessageBox::Critical);

        // SilentAbort also makes guard return false, but it opens no box, so the count stays 1.
        QVERIFY(!failure::guard(window.get(), [] { throw SilentAbort(); }));
        QCOMPARE(script.shown().size(), 1);
        // A callable that returns normally makes guard return true.
        QVERIFY(failure::guard(window.get(), [] {}));
    }

    void theRealErrorBoxOpensAndCloses()
    {
        auto window = makeWindow();
        window->show();
        QString seen;
        // report blocks in the box's modal loop, so this zero-delay timer, set beforehand, is what
        // runs inside that loop to read the box and press OK.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            // Title and text are joined with | so a single comparison checks both.
            seen = box->windowTitle() + u'|' + box->text();
            box->button(QMessageBox::Ok)->click();
        });
        failure::report(window.get(), QStringLiteral("x"));
        QCOMPARE(seen, QStringLiteral("Velkan2018|x."));
    }

    void closingEndsTheProgram()
    {
        auto window = makeWindow();
        window->show();
        QSignalSpy ended(window.get(), &MainWindow::terminated);
        QVERIFY(window->close());
        // The spy is read right after close(), so terminated must have been emitted during the
        // close itself.
        QCOMPARE(ended.count(), 1);
    }

    void hugeAndOddTextsStayIntact()
    {
        auto window = makeWindow();
        window->show();
        QString text;
        text.reserve(1 << 21);
        // Eight UTF-16 units are given explicitly so the leading NUL is kept; the set also holds a
        // lone high surrogate, line and paragraph separators, a no-break space, two Japanese
        // characters and a tab.
        const QString odd = QString::fromUtf16(u"\0\xD800\u2028\u2029\u00a0日本\t", 8);
        // Each round adds 8 + 6 = 14 units, and the loop stops at the first size not below 2^21 =
        // 2,097,152.
        while (text.size() < (1 << 21))
            text += odd + QStringLiteral("line\r\n");
        parts(*window).memo.setText(text);
        // The text must come back unit for unit, including the NUL, the lone surrogate and the
        // mixed breaks.
        QCOMPARE(parts(*window).memo.text(), text);
        hover(*window);
        // Only the prefix is checked; the figures for this text are not pinned.
        QVERIFY(status(*window).startsWith(QStringLiteral("文字数:")));
        parts(*window).textCommands.goToEnd();
        parts(*window).textCommands.goToStart();
        QCOMPARE(parts(*window).memo.text(), text);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
