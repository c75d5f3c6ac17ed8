#include "app/BottomBar.h"
#include "app/Fonts.h"
#include "app/Failure.h"
#include "app/ModalDialogs.h"
#include "app/TForm1.h"
#include "editor/EditSurface.h"
#include "editor/MemoEdit.h"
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

    static QString status(TForm1 &form) { return form.lblGenzaiGyo->text(); }

    static QWidget *nextTabStop(QWidget *from)
    {
        for (QWidget *w = from->nextInFocusChain(); w != from; w = w->nextInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(from->window()))
                return w;
        }
        return nullptr;
    }

    static void hover(TForm1 &form)
    {
        QTest::mouseMove(form.Memo1->viewport(), QPoint(20, 20));
        QTest::mouseMove(form.Memo1->viewport(), QPoint(21, 21));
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
        QVERIFY(form->memo()->wordWrap());
        QVERIFY(!form->memo()->modified());
        QCOMPARE(form->memo()->text(), QString());
        QCOMPARE(status(*form), QStringLiteral("  "));

        QCOMPARE(form->HyojiKirikaeBtn->caption(), QStringLiteral(" 最前面表示"));
        QCOMPARE(form->HyojiKirikaeBtn->toolTip(), QStringLiteral("クリックで表示切替"));
        QCOMPARE(form->HyojiKirikaeBtn->geometry(), QRect(1, 1, 72, 25));
        QCOMPARE(form->HyojiKirikaeBtn->innerBevel(), PanelButton::Bevel::None);
        QCOMPARE(form->HantomeiBtn->caption(), QStringLiteral("非透明"));
        QCOMPARE(form->HantomeiBtn->toolTip(), QStringLiteral("クリックで半透明切替"));
        QCOMPARE(form->HantomeiBtn->geometry(), QRect(73, 1, 41, 25));
        QCOMPARE(form->TrackBar1->geometry(), QRect(114, 1, 82, 25));
        QCOMPARE(form->TrackBar1->minimum(), 55);
        QCOMPARE(form->TrackBar1->maximum(), 255);
        QCOMPARE(form->TrackBar1->value(), 255);
        QCOMPARE(form->TrackBar1->toolTip(), QStringLiteral("スライドで透明度を調整出来ます"));
        QCOMPARE(form->Edit1->geometry(), QRect(196, 3, 173, 21));
        QCOMPARE(form->Edit1->toolTip(), QStringLiteral("メモ＆Google検索欄"));
        QCOMPARE(form->GKensakuBtn->geometry(), QRect(369, 2, 49, 23));
        QCOMPARE(form->GKensakuBtn->text(), QStringLiteral("Google"));
        QCOMPARE(form->Panel1->height(), 27);
        QCOMPARE(form->lblGenzaiGyo->geometry().right(), form->Panel1->width() - 2);

        QCOMPARE(form->Memo1->font().family(), QStringLiteral("HGPｺﾞｼｯｸM"));
        QCOMPARE(form->Memo1->font().pointSize(), 12);
        QCOMPARE(form->font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(form->font().pointSize(), 8);
        QCOMPARE(form->lblGenzaiGyo->font().pointSize(), 9);

        // Tab goes from the memo's neighbours in the design's order; the field
        // and the slider are no tab stops.
        QCOMPARE(form->Edit1->focusPolicy(), Qt::ClickFocus);
        QCOMPARE(form->TrackBar1->focusPolicy(), Qt::ClickFocus);
        QCOMPARE(nextTabStop(form->Memo1), static_cast<QWidget *>(form->GKensakuBtn));
        QCOMPARE(nextTabStop(form->GKensakuBtn), static_cast<QWidget *>(form->HyojiKirikaeBtn));
        QCOMPARE(nextTabStop(form->HyojiKirikaeBtn), static_cast<QWidget *>(form->HantomeiBtn));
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
        EditSurface *memo = form->memo();
        hover(*form);
        QCOMPARE(status(*form), QStringLiteral("文字数:0 編集行:1"));

        memo->setText(QStringLiteral("ab\r\nc"));   // a change recomputes at once
        QCOMPARE(status(*form), QStringLiteral("文字数:3 編集行:1"));
        form->Memo1->moveCursor(QTextCursor::End);   // a caret move does not...
        QCOMPARE(status(*form), QStringLiteral("文字数:3 編集行:1"));
        hover(*form);   // ...until the mouse moves over the memo
        QCOMPARE(status(*form), QStringLiteral("文字数:3 編集行:2"));

        memo->setText(QStringLiteral("1\r\n2\r\n3\r\n4\r\n5\r\n6"));
        memo->setSelStart(memo->lineIndex(2));
        memo->setSelLength(memo->lineIndex(4) + 1 - memo->selStart());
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
        form->memo()->setText(text);
        form->mnuMatubiClick();
        QCOMPARE(form->memo()->selStart(), caret);
        QCOMPARE(form->memo()->selLength(), 0);
        QCOMPARE(status(*form), shown);
    }

    void goToTheFirstLine()
    {
        auto form = makeForm();
        QVERIFY(testsupport::showActive(*form));
        QString text;
        for (int i = 0; i < 300; ++i)
            text += QStringLiteral("line %1\r\n").arg(i);
        EditSurface *memo = form->memo();
        memo->setText(text);
        form->Edit1->setFocus();
        memo->setSelStart(memo->lineIndex(1));
        form->Memo1->verticalScrollBar()->setValue(100);
        form->mnuSentouClick();
        QCOMPARE(memo->selStart(), 0);
        QCOMPARE(form->Memo1->verticalScrollBar()->value(), 99);   // scrolled up by the caret's line only
        QCOMPARE(status(*form), QStringLiteral("文字数:%1 編集行:1").arg(text.size() - 600));
        QVERIFY(form->Memo1->hasFocus());
    }

    void selectAllToggles()
    {
        auto form = makeForm();
        EditSurface *memo = form->memo();
        form->mnuSelectAllClick();   // empty memo: nothing to see
        QCOMPARE(memo->selLength(), 0);
        memo->setText(QStringLiteral("ab\r\ncd"));
        memo->setSelStart(2);
        form->mnuSelectAllClick();
        QCOMPARE(memo->selStart(), 0);
        QCOMPARE(memo->selLength(), 6);
        form->mnuSelectAllClick();
        QCOMPARE(memo->selStart(), 0);
        QCOMPARE(memo->selLength(), 0);
    }

    void undoRestoresTheSnapshotOrTheControlsOwnStep()
    {
        auto form = makeForm();
        form->show();
        EditSurface *memo = form->memo();
        memo->setText(QStringLiteral("before"));
        form->bkTxt = memo->text();
        memo->setSelStart(6);
        memo->setSelText(QStringLiteral(" after"));
        QVERIFY(memo->modified());
        QSignalSpy changes(memo, &EditSurface::changed);
        form->mnuUndoClick();
        QCOMPARE(memo->text(), QStringLiteral("before"));
        QCOMPARE(memo->selStart(), 0);
        QVERIFY(!memo->modified());
        QCOMPARE(changes.count(), 1);
        QVERIFY(form->bkTxt.isEmpty());

        // No snapshot: the control's own undo, which a Text write emptied.
        form->mnuUndoClick();
        QCOMPARE(memo->text(), QStringLiteral("before"));

        // A snapshot equal to the text: nothing moves, the snapshot goes.
        memo->setSelStart(3);
        form->bkTxt = QStringLiteral("before");
        form->mnuUndoClick();
        QCOMPARE(memo->selStart(), 3);
        QVERIFY(form->bkTxt.isEmpty());

        // Typing without a snapshot: Undo takes the typing back, a second Undo brings it again.
        form->Memo1->setFocus();
        form->Memo1->moveCursor(QTextCursor::End);
        QTest::keyClicks(form->Memo1, "xyz");
        form->mnuUndoClick();
        QCOMPARE(memo->text(), QStringLiteral("before"));
        form->mnuUndoClick();
        QCOMPARE(memo->text(), QStringLiteral("beforexyz"));
    }

    void rightClickKeepsTheSelectionAndOpensTheMenu()
    {
        auto form = makeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        EditSurface *memo = form->memo();
        memo->setText(QStringLiteral("hello world"));
        memo->setSelStart(6);
        memo->setSelLength(5);
        QTest::mouseClick(form->Memo1->viewport(), Qt::RightButton, {}, QPoint(5, 5));
        QTRY_VERIFY(form->popupMenu()->isVisible());
        QCOMPARE(memo->selText(), QStringLiteral("world"));
        QVERIFY(form->Memo1->hasFocus());
        form->popupMenu()->close();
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
        QVERIFY(!form->run([&] {
            ++reached;
            throw VelkanError(QStringLiteral("壊れました"));
            ++reached;
        }));
        QCOMPARE(reached, 1);
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown().at(0).title, QStringLiteral("Velkan2018"));
        QCOMPARE(script.shown().at(0).text, QStringLiteral("壊れました."));
        QCOMPARE(script.shown().at(0).icon, QMessageBox::Critical);

        QVERIFY(!form->run([] { throw SilentAbort(); }));
        QCOMPARE(script.shown().size(), 1);
        QVERIFY(form->run([] {}));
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
        QSignalSpy ended(form.get(), &TForm1::terminated);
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
        form->memo()->setText(text);
        QCOMPARE(form->memo()->text(), text);
        hover(*form);
        QVERIFY(status(*form).startsWith(QStringLiteral("文字数:")));
        form->mnuMatubiClick();
        form->mnuSentouClick();
        QCOMPARE(form->memo()->text(), text);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
