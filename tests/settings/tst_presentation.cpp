/*
 * Qt Test cases that drive a MainWindow from makeWindow through its menu actions, its bottom bar's
 * buttons and slider, and its Presentation object, then check the window, the bar and the memo.
 * Most cases read one state from several places at once: the window's opacity or stacking flag,
 * the slider's value and tooltip, and the PanelButton captions and bevels. Dialog cases either
 * script the modal dialog through ModalScript or let acceptNextModalDialog press OK on the real
 * one. Data-driven cases pair a _data slot that fills columns with a slot that fetches them, and
 * one pair also passes a palette through the m_palette field.
 */
#include "app/BottomBar.h"
#include "app/MainWindow.h"
#include "common/PanelButton.h"
#include "common/WindowStacking.h"
#include "editor/EditSurface.h"
#include "editor/MemoView.h"
#include "settings/ColorText.h"
#include "settings/MemoFontDialog.h"
#include "settings/MemoLook.h"
#include "settings/Presentation.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <limits>

using testsupport::parts;

using testsupport::makeWindow;
using testsupport::ModalScript;
using Bevel = PanelButton::Bevel;

// Registers the bevel enum with the meta-type system, which QTest::addColumn and QFETCH need
// before they can carry it as a column type.
Q_DECLARE_METATYPE(PanelButton::Bevel)

namespace {

// Turns the window's opacity from Qt's 0.0 to 1.0 scale into the slider's 0 to 255 steps, rounding
// to the nearest step, so it compares directly with slider values: 155 / 255 ≈ 0.608 comes back as
// 155.
int opacity(const MainWindow &window)
{
    return qRound(window.windowOpacity() * 255);
}

// Accepts the application's modal dialog as soon as it is open, through the
// dialog's real exec().
void acceptNextModalDialog()
{
    // A zero-delay timer fires only once an event loop runs, which here is the loop inside the
    // dialog's exec(). If no modal widget is active yet, the lambda schedules itself again and
    // keeps polling until one is, then accepts it.
    QTimer::singleShot(0, [] {
        QDialog *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (dialog)
            dialog->accept();
        else
            acceptNextModalDialog();
    });
}

}   // namespace

// Each private slot is one test case, run by QTEST_MAIN in declaration order after initTestCase;
// each case builds its own window, so no state passes between cases apart from m_palette.
class TestPresentation : public QObject {
    Q_OBJECT
private slots:
    // Set before any window is made, since initTestCase runs ahead of every other slot.
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Velkan2018")); }

    // --- stay on top ----------------------------------------------------

    void onTopToggles_data()
    {
        // M: the menu item, B: the bar's button.
        QTest::addColumn<QString>("clicks");
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<Bevel>("bevel");
        // The window starts on top, so one toggle turns it off and two turn it back on. Menu
        // clicks alone leave the button's bevel at None, and the bevel follows the last button
        // click rather than the state: after B then M the window is on top, yet the bevel stays
        // Lowered.
        QTest::newRow("menu once") << "M" << false << "通常表示　" << Bevel::None;
        QTest::newRow("menu twice") << "MM" << true << "最前面表示　" << Bevel::None;
        QTest::newRow("button once") << "B" << false << "通常表示　" << Bevel::Lowered;
        QTest::newRow("button twice") << "BB" << true << "最前面表示　" << Bevel::Raised;
        QTest::newRow("button off, menu on") << "BM" << true << "最前面表示　" << Bevel::Lowered;
        QTest::newRow("button off, menu on, menu off") << "BMM" << false << "通常表示　" << Bevel::Lowered;
    }
    void onTopToggles()
    {
        QFETCH(QString, clicks);
        QFETCH(bool, onTop);
        QFETCH(QString, caption);
        QFETCH(Bevel, bevel);
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Captured before any click so the checks below can show that the toggles neither recreate
        // the native window nor move or resize it.
        const QWindow *native = window->windowHandle();
        const WId id = window->winId();
        const QRect bounds = window->frameGeometry();
        // Text, selection start and the modified flag are set here so the end of the case can
        // prove the toggles leave the memo alone.
        parts(*window).memo.setText(QStringLiteral("kept"));
        parts(*window).memo.setSelectionStart(1);
        parts(*window).memo.setModified(true);

        // Each character of the row's string is one click, in order: M triggers the menu action
        // and any other character clicks the bar's button.
        for (const QChar c : clicks) {
            if (c == u'M')
                parts(*window).action(MenuId::ViewOnTop)->trigger();
            else
                QTest::mouseClick(parts(*window).bottomBar.onTopButton(), Qt::LeftButton);
        }
        // The menu tick, the stacking helper and the native window's flag must all agree with the
        // row's expected state.
        QCOMPARE(parts(*window).action(MenuId::ViewOnTop)->isChecked(), onTop);
        QCOMPARE(stacking::staysOnTop(*window), onTop);
        QCOMPARE(window->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        QCOMPARE(parts(*window).bottomBar.onTopButton()->caption(), caption);
        QCOMPARE(parts(*window).bottomBar.onTopButton()->innerBevel(), bevel);

        // The same native window, where it was, with the memo untouched.
        QCOMPARE(window->windowHandle(), native);
        QCOMPARE(window->winId(), id);
        QVERIFY(window->isVisible());
        QCOMPARE(window->frameGeometry(), bounds);
        QCOMPARE(parts(*window).memo.text(), QStringLiteral("kept"));
        QCOMPARE(parts(*window).memo.selectionStart(), 1);
        QVERIFY(parts(*window).memo.modified());
    }

    // --- opacity --------------------------------------------------------

    void slider_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<Bevel>("bevel");
        // The hints fit (position − 55) × 100 / 200 rounded down: 254 gives 99.5, shown as 99%,
        // 155 gives 50%, and both 56 and 55 give 0%. Only 255 reads as opaque with a raised bevel;
        // every lower position reads as translucent with a lowered one.
        QTest::newRow("255") << 255 << "100%"
                             << "非透明" << Bevel::Raised;
        QTest::newRow("254") << 254 << "99%"
                             << "半透明" << Bevel::Lowered;
        QTest::newRow("155") << 155 << "50%"
                             << "半透明" << Bevel::Lowered;
        QTest::newRow("56") << 56 << "0%"
                            << "半透明" << Bevel::Lowered;
        QTest::newRow("55") << 55 << "0%"
                            << "半透明" << Bevel::Lowered;
    }
    void slider()
    {
        QFETCH(int, position);
        QFETCH(QString, hint);
        QFETCH(QString, caption);
        QFETCH(Bevel, bevel);
        auto window = makeWindow();
        window->show();
        // A click two pixels in from the track's left end at mid height; the slider starts at 255,
        // so the click must move it down, and the window's opacity must already follow that value
        // before the row's position is set.
        QTest::mouseClick(parts(*window).bottomBar.opacitySlider(), Qt::LeftButton, {}, QPoint(2, parts(*window).bottomBar.opacitySlider()->height() / 2));
        QVERIFY(parts(*window).bottomBar.opacitySlider()->value() < 255);   // a click on the track moves it
        QCOMPARE(opacity(*window), parts(*window).bottomBar.opacitySlider()->value());
        parts(*window).bottomBar.opacitySlider()->setValue(position);
        QCOMPARE(opacity(*window), position);
        QCOMPARE(parts(*window).bottomBar.opacitySlider()->toolTip(), hint);
        QCOMPARE(parts(*window).bottomBar.translucencyButton()->caption(), caption);
        QCOMPARE(parts(*window).bottomBar.translucencyButton()->innerBevel(), bevel);
    }

    void translucencyButton()
    {
        auto window = makeWindow();
        window->show();
        // From the opaque start the first click goes to 155 with a 50% hint and the second returns
        // to 255, each flipping caption and bevel together.
        QTest::mouseClick(parts(*window).bottomBar.translucencyButton(), Qt::LeftButton);
        QCOMPARE(parts(*window).bottomBar.opacitySlider()->value(), 155);
        QCOMPARE(opacity(*window), 155);
        QCOMPARE(parts(*window).bottomBar.opacitySlider()->toolTip(), QStringLiteral("50%"));
        QCOMPARE(parts(*window).bottomBar.translucencyButton()->caption(), QStringLiteral("半透明"));
        QCOMPARE(parts(*window).bottomBar.translucencyButton()->innerBevel(), Bevel::Lowered);

        QTest::mouseClick(parts(*window).bottomBar.translucencyButton(), Qt::LeftButton);
        QCOMPARE(parts(*window).bottomBar.opacitySlider()->value(), 255);
        QCOMPARE(opacity(*window), 255);
        QCOMPARE(parts(*window).bottomBar.opacitySlider()->toolTip(), QStringLiteral("100%"));
        QCOMPARE(parts(*window).bottomBar.translucencyButton()->caption(), QStringLiteral("非透明"));
        QCOMPARE(parts(*window).bottomBar.translucencyButton()->innerBevel(), Bevel::Raised);

        // Dragged to 200 the caption reads 半透明, so the button makes it opaque.
        parts(*window).bottomBar.opacitySlider()->setValue(200);
        // Called on Presentation directly instead of through the button; from a translucent 200 it
        // still lands on 255, not 155.
        parts(*window).presentation.toggleTranslucency();
        QCOMPARE(parts(*window).bottomBar.opacitySlider()->value(), 255);
        QCOMPARE(opacity(*window), 255);
    }

    // 入力中は不透明: fully opaque while the user works in the program, the
    // slider's opacity while another program's window is active. The
    // slider, its hint and the translucency button go by the slider.
    void opaqueWhileActive()
    {
        auto window = makeWindow();
        QSlider *slider = parts(*window).bottomBar.opacitySlider();
        QAction *tick = parts(*window).action(MenuId::ViewOpaqueWhileActive);
        QWidget elsewhere;   // another program's window, as far as this one knows
        elsewhere.resize(100, 100);
        QVERIFY(testsupport::showActive(*window));
        // The slider is set only once the window is active; with the option off, the window shows
        // the slider's value as it is.
        slider->setValue(155);
        QCOMPARE(opacity(*window), 155);   // off at first: as before

        // Turning the option on while active makes the window opaque at once, yet the slider, its
        // hint and the button caption keep the translucent 155.
        tick->trigger();
        QVERIFY(tick->isChecked());
        QVERIFY(parts(*window).presentation.opaqueWhileActive());
        QCOMPARE(opacity(*window), 255);
        QCOMPARE(slider->value(), 155);
        QCOMPARE(slider->toolTip(), QStringLiteral("50%"));
        QCOMPARE(parts(*window).bottomBar.translucencyButton()->caption(), QStringLiteral("半透明"));

        // Activation reaches the program through the window system later, so QTRY_COMPARE polls
        // until opacity drops back to the slider's 155.
        elsewhere.show();
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        QTRY_COMPARE(opacity(*window), 155);
        slider->setValue(105);   // moved while another window is active: shown at once
        QCOMPARE(opacity(*window), 105);

        QVERIFY(testsupport::showActive(*window));
        QTRY_COMPARE(opacity(*window), 255);
        // While active, a new slider value shows only in the hint: 205 reads 75% and the window
        // stays at 255.
        slider->setValue(205);   // moved while active: the window stays opaque
        QCOMPARE(opacity(*window), 255);
        QCOMPARE(slider->toolTip(), QStringLiteral("75%"));
        // From 205 the button goes to 255 and from 255 back to 155; neither click changes the
        // active window's opacity.
        QTest::mouseClick(parts(*window).bottomBar.translucencyButton(), Qt::LeftButton);
        QCOMPARE(slider->value(), 255);
        QCOMPARE(parts(*window).bottomBar.translucencyButton()->caption(), QStringLiteral("非透明"));
        QTest::mouseClick(parts(*window).bottomBar.translucencyButton(), Qt::LeftButton);
        QCOMPARE(slider->value(), 155);
        QCOMPARE(opacity(*window), 255);

        // The program's own dialogs keep it opaque.
        QDialog own(window.get());
        own.show();
        own.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&own));
        QCOMPARE(opacity(*window), 255);
        own.hide();

        // Turned off while active: the slider's opacity again.
        QVERIFY(testsupport::showActive(*window));
        tick->trigger();
        QVERIFY(!tick->isChecked());
        QCOMPARE(opacity(*window), 155);
        // With the option off, moving activation away and back leaves the slider's 155 in place,
        // so nothing of the option lingers.
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        QVERIFY(testsupport::showActive(*window));
        QCOMPARE(opacity(*window), 155);
    }

    // Told once more, the window system hears a change (Mutter misses an
    // opacity set before it took the window in) and the window ends where
    // it was; an opaque window, and one kept opaque while the user works
    // in it, has nothing to tell.
    void repeatWindowOpacity()
    {
        auto window = makeWindow();
        QVERIFY(testsupport::showActive(*window));
        QSlider *slider = parts(*window).bottomBar.opacitySlider();
        QSignalSpy told(window->windowHandle(), &QWindow::opacityChanged);
        // At the opaque start there is nothing to repeat, so the spy sees no opacityChanged
        // signal.
        parts(*window).presentation.repeatWindowOpacity();
        QCOMPARE(told.count(), 0);

        slider->setValue(155);
        // Cleared after setValue so only the repeat's own signals count. Two signals mean the
        // opacity is set once to another value and then back; the last one carries 155.
        told.clear();
        parts(*window).presentation.repeatWindowOpacity();
        QCOMPARE(told.count(), 2);
        QCOMPARE(qRound(told.last().at(0).toReal() * 255), 155);
        QCOMPARE(opacity(*window), 155);

        // With the option on and the window active, opacity is already 255, so the repeat again
        // emits nothing.
        parts(*window).action(MenuId::ViewOpaqueWhileActive)->trigger();
        QCOMPARE(opacity(*window), 255);
        told.clear();
        parts(*window).presentation.repeatWindowOpacity();
        QCOMPARE(told.count(), 0);
    }

    // --- word wrap ------------------------------------------------------

    void wordWrapToggles()
    {
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        EditSurface *memo = &parts(*window).memo;
        // One 400-character line, then a short one after CRLF: wrapped, the long line spans
        // several control lines; unwrapped, there are exactly two.
        const QString text = QString(400, u'x') + QStringLiteral("\r\nshort");
        memo->setText(text);
        memo->setSelectionStart(3);
        memo->setSelectionLength(2);
        memo->setModified(true);
        QVERIFY(memo->controlLineCount() > 2);

        QAction *wrap = parts(*window).action(MenuId::ViewWordWrap);
        // Word wrap starts on, so the first trigger turns it off.
        wrap->trigger();
        QVERIFY(!wrap->isChecked());
        QVERIFY(!memo->wordWrap());
        QCOMPARE(memo->controlLineCount(), 2);
        // Scroll bar visibility follows a layout pass that can come later, hence QTRY_VERIFY; the
        // text, selection and modified flag must then be as they were.
        QTRY_VERIFY(parts(*window).memoView.horizontalScrollBar()->isVisible());
        QVERIFY(parts(*window).memoView.verticalScrollBar()->isVisible());
        QCOMPARE(memo->text(), text);
        QCOMPARE(memo->selectionStart(), 3);
        QCOMPARE(memo->selectionLength(), 2);
        QVERIFY(memo->modified());

        // Turning wrap back on hides the horizontal bar and splits the long line again.
        wrap->trigger();
        QVERIFY(wrap->isChecked());
        QVERIFY(memo->wordWrap());
        QTRY_VERIFY(!parts(*window).memoView.horizontalScrollBar()->isVisible());
        QVERIFY(memo->controlLineCount() > 2);
    }

    // --- font -----------------------------------------------------------

    void fontDialogOkTakesEverything()
    {
        const QString family = QStringLiteral("DejaVu Sans");
        // The family checks below need this font present on the desktop, so without it the case is
        // skipped rather than failed.
        if (!QFontDatabase::families().contains(family))
            QSKIP("DejaVu Sans is not installed");
        auto window = makeWindow();
        window->show();
        QFont shown;
        QString shownColor;
        // The script records what the dialog offered before changing anything, then picks 20 pt
        // DejaVu Sans, bold, italic and underlined, in the colour listed as 赤, and returns
        // Accepted as if OK were pressed.
        ModalScript script([&](QDialog &dialog) {
            auto &fonts = dynamic_cast<MemoFontDialog &>(dialog);
            shown = fonts.currentFont();
            shownColor = fonts.colorBox()->currentText();
            QFont pick(family, 20);
            pick.setBold(true);
            pick.setItalic(true);
            pick.setUnderline(true);
            fonts.setCurrentFont(pick);
            fonts.colorBox()->setCurrentIndex(fonts.colorBox()->findText(QStringLiteral("赤")));
            return int(QDialog::Accepted);
        });
        parts(*window).presentation.chooseFont();
        // The dialog must open on the memo's starting state: 12 pt and its current text colour.
        QCOMPARE(shown.pointSize(), 12);
        QCOMPARE(shownColor, QStringLiteral("黒"));   // the memo's text colour (clBlack at start)

        const QFont font = parts(*window).memoView.font();
        QCOMPARE(font.family(), family);
        QCOMPARE(font.pointSize(), 20);
        QCOMPARE(parts(*window).presentation.memoLook().fontSize(), 20);
        // Bold, italic and underline together give style 7; the red pick is stored as the colour
        // value for RGB 255, 0, 0 and also becomes the view's text colour.
        QCOMPARE(parts(*window).presentation.memoLook().fontStyle(), 1 | 2 | 4);
        QCOMPARE(parts(*window).presentation.memoLook().fontColor(), colortext::fromRgb(255, 0, 0));
        QCOMPARE(parts(*window).memoView.palette().color(QPalette::Text), QColor(Qt::red));
    }

    void fontDialogCancelChangesNothing()
    {
        auto window = makeWindow();
        window->show();
        const QFont before = parts(*window).memoView.font();
        const MemoLook look = parts(*window).presentation.memoLook();
        ModalScript script([](QDialog &dialog) {
            auto &fonts = dynamic_cast<MemoFontDialog &>(dialog);
            fonts.setCurrentFont(QFont(QStringLiteral("DejaVu Sans"), 30));
            // Index 3 is just some entry different from the start; Rejected must discard it along
            // with the 30 pt font.
            fonts.colorBox()->setCurrentIndex(3);
            return int(QDialog::Rejected);
        });
        parts(*window).presentation.chooseFont();
        // The script saw exactly one dialog, and after Rejected the view's font and the stored
        // colour, size and pitch equal the copies taken before it opened.
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(parts(*window).memoView.font(), before);
        QCOMPARE(parts(*window).presentation.memoLook().fontColor(), look.fontColor());
        QCOMPARE(parts(*window).presentation.memoLook().fontSize(), look.fontSize());
        QCOMPARE(parts(*window).presentation.memoLook().fontPitch(), look.fontPitch());
    }

    void fontDialogConfirmedUnchangedKeepsTheFontName()
    {
        // The real dialog, opened modally and confirmed as it stands: the
        // memo keeps its font's name though this desktop shows a substitute.
        auto window = makeWindow();
        window->show();
        // Size 14 and style 2 are set on the look before the dialog opens, so a plain OK must hand
        // them back unchanged along with the black colour.
        parts(*window).presentation.memoLook().setFontSize(14);
        parts(*window).presentation.memoLook().setFontStyle(2);
        acceptNextModalDialog();
        parts(*window).presentation.chooseFont();
        QCOMPARE(parts(*window).memoView.font().family(), QStringLiteral("HGPｺﾞｼｯｸM"));
        QCOMPARE(parts(*window).presentation.memoLook().fontSize(), 14);
        QCOMPARE(parts(*window).presentation.memoLook().fontStyle(), 2);
        QCOMPARE(parts(*window).presentation.memoLook().fontColor(), colortext::kBlack);
    }

    void fontSize_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("bigger");
        QTest::addColumn<int>("result");
        // Smaller from 8 stays at 8, while 9 goes to 8 and 7 goes to 6, so values below 8 still
        // step down. Sizes may reach zero and below; int's largest and smallest values stay where
        // they are instead of wrapping.
        QTest::newRow("8 smaller stays 8") << 8 << false << 8;
        QTest::newRow("9 smaller") << 9 << false << 8;
        QTest::newRow("7 smaller") << 7 << false << 6;
        QTest::newRow("1 smaller") << 1 << false << 0;
        QTest::newRow("0 smaller") << 0 << false << -1;
        QTest::newRow("-1 bigger") << -1 << true << 0;
        QTest::newRow("72 bigger") << 72 << true << 73;
        QTest::newRow("12 smaller") << 12 << false << 11;
        QTest::newRow("largest bigger stays") << std::numeric_limits<int>::max() << true
                                              << std::numeric_limits<int>::max();
        QTest::newRow("smallest smaller stays") << std::numeric_limits<int>::min() << false
                                                << std::numeric_limits<int>::min();
    }
    void fontSize()
    {
        QFETCH(int, size);
        QFETCH(bool, bigger);
        QFETCH(int, result);
        auto window = makeWindow();
        parts(*window).presentation.memoLook().setFontSize(size);
        // The row's flag picks which menu action the case triggers.
        parts(*window).action(bigger ? MenuId::ViewFontBigger : MenuId::ViewFontSmaller)->trigger();
        QCOMPARE(parts(*window).presentation.memoLook().fontSize(), result);
        // Sizes below one point are drawn at one point.
        QCOMPARE(parts(*window).memoView.font().pointSize(), std::max(1, result));
    }

    void fontSizeFollowsInControlLines()
    {
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // 300 characters in one wrapped line; after twelve enlargements the line needs more
        // control lines, showing the layout follows the stored size.
        parts(*window).memo.setText(QString(300, u'x'));
        const int before = parts(*window).memo.controlLineCount();
        for (int i = 0; i < 12; ++i)
            parts(*window).presentation.enlargeFont();
        QVERIFY(parts(*window).memo.controlLineCount() > before);
    }

    // --- background colour ---------------------------------------------

    void colorDialog()
    {
        auto window = makeWindow();
        window->show();
        // The memo's colour starts as the desktop-colour constant kWindow, not as an RGB value.
        QCOMPARE(parts(*window).presentation.memoLook().color(), colortext::kWindow);
        QColor offered;
        {
            // Kept in its own block so this script is gone before the OK script below is made.
            ModalScript cancel([&](QDialog &dialog) {
                auto &colors = dynamic_cast<QColorDialog &>(dialog);
                offered = colors.currentColor();
                colors.setCurrentColor(Qt::green);
                return int(QDialog::Rejected);
            });
            parts(*window).presentation.chooseMemoColor();
        }
        // The desktop's window colour is offered as its RGB value; Cancel keeps it a desktop colour.
        QCOMPARE(offered, QApplication::palette().color(QPalette::Active, QPalette::Base));
        QCOMPARE(parts(*window).presentation.memoLook().color(), colortext::kWindow);

        ModalScript ok([](QDialog &dialog) {
            dynamic_cast<QColorDialog &>(dialog).setCurrentColor(QColor(255, 128, 0));
            return int(QDialog::Accepted);
        });
        parts(*window).presentation.chooseMemoColor();
        // Orange 255, 128, 0 is stored with red in the lowest byte: 0x000080FF reads as blue 00,
        // green 80, red FF.
        QCOMPARE(parts(*window).presentation.memoLook().color(), 0x000080FFu);
        QCOMPARE(parts(*window).memoView.palette().color(QPalette::Base), QColor(255, 128, 0));
    }

    void colorDialogConfirmedUnchangedGivesPlainRgb()
    {
        auto window = makeWindow();
        window->show();
        // OK on the dialog as it opens: the offered RGB of the palette's Base comes back as plain
        // RGB through memolook::fromColor, no longer a desktop-colour constant.
        acceptNextModalDialog();
        parts(*window).presentation.chooseMemoColor();
        const QColor windowColor = QApplication::palette().color(QPalette::Active, QPalette::Base);
        QCOMPARE(parts(*window).presentation.memoLook().color(), memolook::fromColor(windowColor));
        QVERIFY(!colortext::isSystemColor(parts(*window).presentation.memoLook().color()));
    }

    void desktopColorsComeFromThePalette_data()
    {
        QTest::addColumn<quint32>("value");
        QTest::addColumn<QColor>("color");
        // Distinct colours in five roles, so each row's result shows which role its value reads.
        QPalette palette;
        palette.setColor(QPalette::Base, QColor(1, 2, 3));
        palette.setColor(QPalette::Text, QColor(4, 5, 6));
        palette.setColor(QPalette::Button, QColor(7, 8, 9));
        palette.setColor(QPalette::Highlight, QColor(10, 11, 12));
        palette.setColor(QPalette::ToolTipBase, QColor(13, 14, 15));
        QTest::newRow("clWindow") << 0xFF000005u << QColor(1, 2, 3);
        QTest::newRow("clWindowText") << 0xFF000008u << QColor(4, 5, 6);
        QTest::newRow("clBtnFace") << 0xFF00000Fu << QColor(7, 8, 9);
        QTest::newRow("clHighlight") << 0xFF00000Du << QColor(10, 11, 12);
        QTest::newRow("clInfoBk") << 0xFF000018u << QColor(13, 14, 15);
        // Any value with the top bit set reads as a desktop colour by its low byte, so 0x80000005
        // gives the same Base colour as 0xFF000005. A low byte with no role gives black; a value
        // without the top bit is plain RGB with red lowest, so 0x1FFFFFFF draws its low bytes FF,
        // FF, FF as white.
        QTest::newRow("any top bit, low byte counts") << 0x80000005u << QColor(1, 2, 3);
        QTest::newRow("unknown number is black") << 0xFF00001Fu << QColor(Qt::black);
        QTest::newRow("plain RGB, red lowest") << 0x000080FFu << QColor(255, 128, 0);
        QTest::newRow("clNone draws its low bytes") << 0x1FFFFFFFu << QColor(Qt::white);
        // Kept in m_palette because every row of the test slot resolves its value against this one
        // palette.
        m_palette = palette;
    }
    void desktopColorsComeFromThePalette()
    {
        QFETCH(quint32, value);
        QFETCH(QColor, color);
        QCOMPARE(memolook::resolve(value, m_palette), color);
    }

    // --- the bar's panel buttons ----------------------------------------

    void threeBevelsLookDifferent()
    {
        QWidget host;
        host.resize(100, 30);
        PanelButton button(QStringLiteral("非透明"), &host);
        // One button is drawn three times with only its bevel changed, so any difference between
        // the grabs comes from the bevel.
        button.setGeometry(1, 1, 72, 25);
        host.show();
        QImage look[3];
        const Bevel bevels[3] = {Bevel::None, Bevel::Raised, Bevel::Lowered};
        for (int i = 0; i < 3; ++i) {
            button.setInnerBevel(bevels[i]);
            look[i] = button.grab().toImage();
        }
        QVERIFY(look[0] != look[1]);
        QVERIFY(look[0] != look[2]);
        QVERIFY(look[1] != look[2]);
        // Inside the inner bevel the raised face is lighter than the bar and
        // the lowered one darker.
        const auto lightness = [](const QImage &image) { return QColor(image.pixel(8, 12)).lightness(); };
        QVERIFY(lightness(look[1]) > lightness(look[0]));
        QVERIFY(lightness(look[2]) < lightness(look[0]));
    }

    // --- the window system ----------------------------------------------

    // --- a window system that honours neither (Wayland) -----------------

    // The switches, the slider and their captions work on their state, the
    // window is left as it is, and the user is told once, as soon as either
    // is wanted; the settings file keeps the state for a start under X.
    void unavailableOnTopAndOpacity()
    {
        // A fresh settings file, so the bytes read back at the end hold only this case's state.
        const QString path = testsupport::freshSettingsPath();
        auto window = testsupport::makeWindowWithSettings(path);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        Presentation &presentation = parts(*window).presentation;
        QSlider *slider = parts(*window).bottomBar.opacitySlider();
        PanelButton *onTopButton = parts(*window).bottomBar.onTopButton();
        // Turned off first, so nothing is wanted when the callback is installed and the captured
        // flags describe the off state.
        presentation.setOnTop(false);
        const Qt::WindowFlags flags = window->windowHandle()->flags();
        int notices = 0;
        presentation.setUnavailable([&] { ++notices; });
        QCOMPARE(notices, 0);   // neither is wanted yet

        // The first click is the first wish, so the callback runs once; the tick, caption and
        // bevel change while the native flags stay as captured.
        QTest::mouseClick(onTopButton, Qt::LeftButton);
        QCOMPARE(notices, 1);
        QVERIFY(parts(*window).action(MenuId::ViewOnTop)->isChecked());
        QCOMPARE(onTopButton->caption(), QStringLiteral("最前面表示　"));
        QCOMPARE(onTopButton->innerBevel(), Bevel::Raised);
        QCOMPARE(window->windowHandle()->flags(), flags);

        // The translucency button moves the slider to 155 while the window keeps full opacity;
        // later toggles and a slider move to 180 do not tell the user again.
        QTest::mouseClick(parts(*window).bottomBar.translucencyButton(), Qt::LeftButton);
        QCOMPARE(slider->value(), 155);
        QCOMPARE(slider->toolTip(), QStringLiteral("50%"));
        QCOMPARE(parts(*window).bottomBar.translucencyButton()->caption(), QStringLiteral("半透明"));
        QCOMPARE(opacity(*window), 255);
        parts(*window).action(MenuId::ViewOnTop)->trigger();
        parts(*window).action(MenuId::ViewOnTop)->trigger();
        slider->setValue(180);
        QCOMPARE(notices, 1);

        // The button set it on and there are three triggers in all since, so on-top ends off and
        // closing writes Flg=0 beside the slider's 180.
        parts(*window).action(MenuId::ViewOnTop)->trigger();
        QVERIFY(window->close());
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll().contains("[TrackB]\nPosi=180\n[Front]\nFlg=0\n"));
    }

    // Already wanted when it is found out (on top, as the program starts):
    // told at once.
    void unavailableToldAtOnce()
    {
        // The window starts on top, so setUnavailable finds a wish already present and calls back
        // at once; a later translucency toggle adds no second notice.
        auto window = makeWindow();
        QVERIFY(parts(*window).presentation.isOnTop());
        int notices = 0;
        parts(*window).presentation.setUnavailable([&] { ++notices; });
        QCOMPARE(notices, 1);
        parts(*window).presentation.toggleTranslucency();
        QCOMPARE(notices, 1);
    }

private:
    // Filled by desktopColorsComeFromThePalette_data and read by every row of
    // desktopColorsComeFromThePalette.
    QPalette m_palette;
};

QTEST_MAIN(TestPresentation)
#include "tst_presentation.moc"
