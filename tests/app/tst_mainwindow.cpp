#include "app/BottomBar.h"
#include "app/MainWindow.h"
#include "common/FailureBoundary.h"
#include "common/Fonts.h"
#include "common/ModalDialogs.h"
#include "common/PanelButton.h"
#include "editor/EditSurface.h"
#include "editor/MemoEdit.h"
#include "editor/TextCommands.h"
#include "support/TestSupport.h"

#include <QApplication>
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

using testsupport::makeForm;
using testsupport::ModalScript;

class TestMainWindow : public QObject {
    Q_OBJECT

    static QString status(MainWindow &form) { return form.bottomBar().statusLabel()->text(); }

    static QWidget *nextTabStop(QWidget *from)
    {
        for (QWidget *w = from->nextInFocusChain(); w != from; w = w->nextInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(from->window()))
                return w;
        }
        return nullptr;
    }

    static void hover(MainWindow &form)
    {
        QTest::mouseMove(form.memoEdit().viewport(), QPoint(20, 20));
        QTest::mouseMove(form.memoEdit().viewport(), QPoint(21, 21));
    }

private slots:
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Velkan2018")); }

    void startsInItsDesignState()
    {
        auto form = makeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(form->windowTitle(), QStringLiteral("Velkan"));
        QCOMPARE(form->frameGeometry().size(), QSize(655, 432));
        const QRect work = form->screen()->availableGeometry();
        QCOMPARE(form->frameGeometry().center().x(), work.left() + (work.width() - 655) / 2 + 655 / 2);
        QVERIFY(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(form->windowOpacity(), 1.0);
        QVERIFY(form->memo().wordWrap());
        QVERIFY(!form->memo().modified());
        QCOMPARE(form->memo().text(), QString());
        QCOMPARE(status(*form), QStringLiteral("  "));

        QCOMPARE(form->bottomBar().onTopButton()->caption(), QStringLiteral(" 最前面表示"));
        QCOMPARE(form->bottomBar().onTopButton()->toolTip(), QStringLiteral("クリックで表示切替"));
        QCOMPARE(form->bottomBar().onTopButton()->geometry(), QRect(1, 1, 72, 25));
        QCOMPARE(form->bottomBar().onTopButton()->innerBevel(), PanelButton::Bevel::None);
        QCOMPARE(form->bottomBar().translucencyButton()->caption(), QStringLiteral("非透明"));
        QCOMPARE(form->bottomBar().translucencyButton()->toolTip(), QStringLiteral("クリックで半透明切替"));
        QCOMPARE(form->bottomBar().translucencyButton()->geometry(), QRect(73, 1, 41, 25));
        QCOMPARE(form->bottomBar().opacitySlider()->geometry(), QRect(114, 1, 82, 25));
        QCOMPARE(form->bottomBar().opacitySlider()->minimum(), 55);
        QCOMPARE(form->bottomBar().opacitySlider()->maximum(), 255);
        QCOMPARE(form->bottomBar().opacitySlider()->value(), 255);
        QCOMPARE(form->bottomBar().opacitySlider()->toolTip(), QStringLiteral("スライドで透明度を調整出来ます"));
        QCOMPARE(form->bottomBar().noteField()->geometry(), QRect(196, 3, 173, 21));
        QCOMPARE(form->bottomBar().noteField()->toolTip(), QStringLiteral("メモ＆Google検索欄"));
        QCOMPARE(form->bottomBar().googleButton()->geometry(), QRect(369, 2, 49, 23));
        QCOMPARE(form->bottomBar().googleButton()->text(), QStringLiteral("Google"));
        QCOMPARE(form->bottomBar().height(), 27);
        QCOMPARE(form->bottomBar().statusLabel()->geometry().right(), form->bottomBar().width() - 2);

        QCOMPARE(form->memoEdit().font().family(), QStringLiteral("HGPｺﾞｼｯｸM"));
        QCOMPARE(form->memoEdit().font().pointSize(), 12);
        QCOMPARE(form->font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(form->font().pointSize(), 8);
        QCOMPARE(form->bottomBar().statusLabel()->font().pointSize(), 9);

        // Tab goes from the memo's neighbours in the design's order; the field
        // and the slider are no tab stops.
        QCOMPARE(form->bottomBar().noteField()->focusPolicy(), Qt::ClickFocus);
        QCOMPARE(form->bottomBar().opacitySlider()->focusPolicy(), Qt::ClickFocus);
        QCOMPARE(nextTabStop(&form->memoEdit()), static_cast<QWidget *>(form->bottomBar().googleButton()));
        QCOMPARE(nextTabStop(form->bottomBar().googleButton()), static_cast<QWidget *>(form->bottomBar().onTopButton()));
        QCOMPARE(nextTabStop(form->bottomBar().onTopButton()), static_cast<QWidget *>(form->bottomBar().translucencyButton()));
    }

    void windowsFontsAndQtsOwnTextsAreJapanese()
    {
        fonts::installSubstitutes();
        const QString memoFace = QFontInfo(QFont(QStringLiteral("HGPｺﾞｼｯｸM"), 12)).family();
        QVERIFY2(memoFace.contains(QStringLiteral("Gothic")) || memoFace.contains(QStringLiteral("CJK")),
                 qPrintable(memoFace));
        QCOMPARE(QFontInfo(QFont(QStringLiteral("Tahoma"), 8)).family(), QStringLiteral("DejaVu Sans"));

        fonts::installJapaneseTranslation(*qApp);
        QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("キャンセル"));
    }

    void statusLineFollowsChangesAndTheMouse()
    {
        auto form = makeForm();
        form->show();
        EditSurface *memo = &form->memo();
        hover(*form);
        QCOMPARE(status(*form), QStringLiteral("文字数:0 編集行:1"));

        memo->setText(QStringLiteral("ab\r\nc"));   // a change recomputes at once
        QCOMPARE(status(*form), QStringLiteral("文字数:3 編集行:1"));
        form->memoEdit().moveCursor(QTextCursor::End);   // a caret move does not...
        QCOMPARE(status(*form), QStringLiteral("文字数:3 編集行:1"));
        hover(*form);   // ...until the mouse moves over the memo
        QCOMPARE(status(*form), QStringLiteral("文字数:3 編集行:2"));

        memo->setText(QStringLiteral("1\r\n2\r\n3\r\n4\r\n5\r\n6"));
        memo->setSelectionStart(memo->lineStart(2));
        memo->setSelectionLength(memo->lineStart(4) + 1 - memo->selectionStart());
        hover(*form);
        QCOMPARE(status(*form), QStringLiteral("文字数:6 編集行:3"));

        memo->clear();   // emptying the memo leaves the old figures
        QCOMPARE(status(*form), QStringLiteral("文字数:6 編集行:3"));
    }

    void goToTheEnd_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("shown");
        QTest::newRow("final break") << "a\r\nbc\r\n" << 7 << "文字数:3 編集行:3";
        QTest::newRow("no final break") << "a\r\nbc" << 3 << "文字数:3 編集行:2";
        QTest::newRow("empty") << "" << 0 << "文字数:0 編集行:1";
    }
    void goToTheEnd()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, shown);
        auto form = makeForm();
        form->show();
        form->memo().setText(text);
        form->textCommands().goToEnd();
        QCOMPARE(form->memo().selectionStart(), caret);
        QCOMPARE(form->memo().selectionLength(), 0);
        QCOMPARE(status(*form), shown);
    }

    void goToTheFirstLine()
    {
        auto form = makeForm();
        QVERIFY(testsupport::showActive(*form));
        QString text;
        for (int i = 0; i < 300; ++i)
            text += QStringLiteral("line %1\r\n").arg(i);
        EditSurface *memo = &form->memo();
        memo->setText(text);
        form->bottomBar().noteField()->setFocus();
        memo->setSelectionStart(memo->lineStart(1));
        form->memoEdit().verticalScrollBar()->setValue(100);
        form->textCommands().goToStart();
        QCOMPARE(memo->selectionStart(), 0);
        QCOMPARE(form->memoEdit().verticalScrollBar()->value(), 99);   // scrolled up by the caret's line only
        QCOMPARE(status(*form), QStringLiteral("文字数:%1 編集行:1").arg(text.size() - 600));
        QVERIFY(form->memoEdit().hasFocus());
    }

    void selectAllToggles()
    {
        auto form = makeForm();
        EditSurface *memo = &form->memo();
        form->textCommands().toggleSelectAll();   // empty memo: nothing to see
        QCOMPARE(memo->selectionLength(), 0);
        memo->setText(QStringLiteral("ab\r\ncd"));
        memo->setSelectionStart(2);
        form->textCommands().toggleSelectAll();
        QCOMPARE(memo->selectionStart(), 0);
        QCOMPARE(memo->selectionLength(), 6);
        form->textCommands().toggleSelectAll();
        QCOMPARE(memo->selectionStart(), 0);
        QCOMPARE(memo->selectionLength(), 0);
    }

    void undoRestoresTheSnapshotOrTheControlsOwnStep()
    {
        auto form = makeForm();
        form->show();
        EditSurface *memo = &form->memo();
        memo->setText(QStringLiteral("before"));
        form->textCommands().undoSnapshot().hold(memo->text());
        memo->setSelectionStart(6);
        memo->replaceSelection(QStringLiteral(" after"));
        QVERIFY(memo->modified());
        QSignalSpy changes(memo, &EditSurface::changed);
        form->textCommands().undo();
        QCOMPARE(memo->text(), QStringLiteral("before"));
        QCOMPARE(memo->selectionStart(), 0);
        QVERIFY(!memo->modified());
        QCOMPARE(changes.count(), 1);
        QVERIFY(form->textCommands().undoSnapshot().text().isEmpty());

        // No snapshot: the control's own undo, which a Text write emptied.
        form->textCommands().undo();
        QCOMPARE(memo->text(), QStringLiteral("before"));

        // A snapshot equal to the text: nothing moves, the snapshot goes.
        memo->setSelectionStart(3);
        form->textCommands().undoSnapshot().hold(QStringLiteral("before"));
        form->textCommands().undo();
        QCOMPARE(memo->selectionStart(), 3);
        QVERIFY(form->textCommands().undoSnapshot().text().isEmpty());

        // Typing without a snapshot: Undo takes the typing back, a second Undo brings it again.
        form->memoEdit().setFocus();
        form->memoEdit().moveCursor(QTextCursor::End);
        QTest::keyClicks(&form->memoEdit(), "xyz");
        form->textCommands().undo();
        QCOMPARE(memo->text(), QStringLiteral("before"));
        form->textCommands().undo();
        QCOMPARE(memo->text(), QStringLiteral("beforexyz"));
    }

    void rightClickKeepsTheSelectionAndOpensTheMenu()
    {
        auto form = makeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        EditSurface *memo = &form->memo();
        memo->setText(QStringLiteral("hello world"));
        memo->setSelectionStart(6);
        memo->setSelectionLength(5);
        QTest::mouseClick(form->memoEdit().viewport(), Qt::RightButton, {}, QPoint(5, 5));
        QTRY_VERIFY(form->contextMenu().isVisible());
        QCOMPARE(memo->selectedText(), QStringLiteral("world"));
        QVERIFY(form->memoEdit().hasFocus());
        form->contextMenu().close();
    }

    void failureBoxText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "abc" << "abc.";
        QTest::newRow("period") << "done." << "done.";
        QTest::newRow("below the period") << "stop!" << "stop!";
        QTest::newRow("hyphen") << "a-" << "a-";
        QTest::newRow("slash") << "a/" << "a/.";
        QTest::newRow("japanese") << "開けません" << "開けません.";
        QTest::newRow("empty") << "" << "";
    }
    void failureBoxText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(failure::boxText(message), shown);
    }

    void failuresStopAtTheHandlerBoundary()
    {
        auto form = makeForm();
        ModalScript script;
        int reached = 0;
        QVERIFY(!failure::guard(form.get(), [&] {
            ++reached;
            throw VelkanError(QStringLiteral("壊れました"));
            ++reached;
        }));
        QCOMPARE(reached, 1);
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown().at(0).title, QStringLiteral("Velkan2018"));
        QCOMPARE(script.shown().at(0).text, QStringLiteral("壊れました."));
        QCOMPARE(script.shown().at(0).icon, QMessageBox::Critical);

        QVERIFY(!failure::guard(form.get(), [] { throw SilentAbort(); }));
        QCOMPARE(script.shown().size(), 1);
        QVERIFY(failure::guard(form.get(), [] {}));
    }

    void theRealErrorBoxOpensAndCloses()
    {
        auto form = makeForm();
        form->show();
        QString seen;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            seen = box->windowTitle() + u'|' + box->text();
            box->button(QMessageBox::Ok)->click();
        });
        failure::report(form.get(), QStringLiteral("x"));
        QCOMPARE(seen, QStringLiteral("Velkan2018|x."));
    }

    void closingEndsTheProgram()
    {
        auto form = makeForm();
        form->show();
        QSignalSpy ended(form.get(), &MainWindow::terminated);
        QVERIFY(form->close());
        QCOMPARE(ended.count(), 1);
    }

    void hugeAndOddTextsStayIntact()
    {
        auto form = makeForm();
        form->show();
        QString text;
        text.reserve(1 << 21);
        const QString odd = QString::fromUtf16(u"\0\xD800\u2028\u2029\u00a0日本\t", 8);
        while (text.size() < (1 << 21))
            text += odd + QStringLiteral("line\r\n");
        form->memo().setText(text);
        QCOMPARE(form->memo().text(), text);
        hover(*form);
        QVERIFY(status(*form).startsWith(QStringLiteral("文字数:")));
        form->textCommands().goToEnd();
        form->textCommands().goToStart();
        QCOMPARE(form->memo().text(), text);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
