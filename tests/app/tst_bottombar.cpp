#include "app/BottomBar.h"
#include "app/MainWindow.h"
#include "common/PanelButton.h"
#include "common/WindowStacking.h"
#include "support/TestSupport.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

using testsupport::makeWindow;
using testsupport::parts;

namespace {

// What a screen reader asks of a control: its interface, through the
// accessibility layer the desktop bridge reads.
QAccessibleInterface *accessible(QWidget *widget)
{
    return QAccessible::queryAccessibleInterface(widget);
}

}   // namespace

// The bar as a screen reader and a scaled desktop find it.
class TestBottomBar : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QApplication::setApplicationName(QStringLiteral("Velkan2018"));
        // Interfaces are made for a running accessibility layer only.
        QAccessible::setActive(true);
    }

    // Each panel button is a button with its caption as name, its hint as
    // description and its state as a check; its press does what a click
    // does, and the state and name follow.
    void panelButtonsAreButtonsToAScreenReader_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("nameBefore");
        QTest::addColumn<bool>("checkedBefore");
        QTest::addColumn<QString>("nameAfter");
        QTest::addColumn<QString>("action");
        QTest::newRow("on top, pressed") << "onTop"
                                         << "クリックで表示切替"
                                         << "最前面表示" << true << "通常表示"
                                         << "press";
        QTest::newRow("on top, toggled") << "onTop"
                                         << "クリックで表示切替"
                                         << "最前面表示" << true << "通常表示"
                                         << "toggle";
        QTest::newRow("translucency, pressed") << "translucency"
                                               << "クリックで半透明切替"
                                               << "非透明" << false << "半透明"
                                               << "press";
        QTest::newRow("translucency, toggled") << "translucency"
                                               << "クリックで半透明切替"
                                               << "非透明" << false << "半透明"
                                               << "toggle";
    }
    void panelButtonsAreButtonsToAScreenReader()
    {
        QFETCH(QString, which);
        QFETCH(QString, hint);
        QFETCH(QString, nameBefore);
        QFETCH(bool, checkedBefore);
        QFETCH(QString, nameAfter);
        QFETCH(QString, action);
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        BottomBar &bar = parts(*window).bottomBar;
        const bool onTop = which == QLatin1String("onTop");
        PanelButton *button = onTop ? bar.onTopButton() : bar.translucencyButton();
        const auto seeThrough = [&window] { return window->windowOpacity() < 1.0; };

        QAccessibleInterface *iface = accessible(button);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Button);
        QCOMPARE(iface->text(QAccessible::Name), nameBefore);
        QCOMPARE(iface->text(QAccessible::Description), hint);
        QVERIFY(iface->state().checkable);
        QCOMPARE(bool(iface->state().checked), checkedBefore);
        QVERIFY(iface->state().focusable);
        QAccessibleActionInterface *actions = iface->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        QCOMPARE(stacking::staysOnTop(*window), true);
        QVERIFY(!seeThrough());

        actions->doAction(action == QLatin1String("press") ? QAccessibleActionInterface::pressAction()
                                                           : QAccessibleActionInterface::toggleAction());
        // What a click does: the window's state, the button's caption,
        // bevel and check, all together.
        QCOMPARE(stacking::staysOnTop(*window), !onTop);
        QCOMPARE(seeThrough(), !onTop);
        QCOMPARE(iface->text(QAccessible::Name), nameAfter);
        QCOMPARE(bool(iface->state().checked), !checkedBefore);
        QCOMPARE(button->innerBevel(), PanelButton::Bevel::Lowered);   // pressed in: off, or see-through

        // And back, by a click with the mouse.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(stacking::staysOnTop(*window), true);
        QVERIFY(!seeThrough());
        QCOMPARE(iface->text(QAccessible::Name), nameBefore);
        QCOMPARE(bool(iface->state().checked), checkedBefore);
    }

    // The keyboard clicks a panel button as it does any button.
    void panelButtonsClickFromTheKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Enter") << int(Qt::Key_Return);
    }
    void panelButtonsClickFromTheKeyboard()
    {
        QFETCH(int, key);
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        PanelButton *button = parts(*window).bottomBar.onTopButton();
        QTest::keyClick(button, Qt::Key(key));
        QVERIFY(!stacking::staysOnTop(*window));
        QVERIFY(!button->isChecked());
    }

    // The slider and the field are named by their hints.
    void theOtherControlsHaveNames()
    {
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        BottomBar &bar = parts(*window).bottomBar;
        QCOMPARE(accessible(bar.opacitySlider())->text(QAccessible::Name), QStringLiteral("スライドで透明度を調整出来ます"));
        QCOMPARE(accessible(bar.noteField())->text(QAccessible::Name), QStringLiteral("メモ＆Google検索欄"));
        QCOMPARE(accessible(bar.googleButton())->text(QAccessible::Name), QStringLiteral("Google"));
        // Moving the slider puts the figure in its tooltip; its name stays.
        bar.opacitySlider()->setValue(155);
        QCOMPARE(accessible(bar.opacitySlider())->text(QAccessible::Name), QStringLiteral("スライドで透明度を調整出来ます"));
    }

    // The controls keep their places from the left, and the status label
    // keeps to the right edge, as wide as its text, whatever the window's
    // width: a window narrower than the bar is allowed, and the label then
    // lies over the controls rather than out of sight.
    void theBarKeepsItsPlacesAtAnyWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 900;
        QTest::newRow("as designed") << 600;
        QTest::newRow("narrower than the controls") << 300;
    }
    void theBarKeepsItsPlacesAtAnyWidth()
    {
        QFETCH(int, width);
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->resize(width, window->height());
        BottomBar &bar = parts(*window).bottomBar;
        QTRY_COMPARE(bar.width(), width);
        bar.showStatus(QStringLiteral("文字数:12345 編集行:67"));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(bar.onTopButton()->geometry(), QRect(1, 1, 72, 25));
        QCOMPARE(bar.translucencyButton()->geometry(), QRect(73, 1, 41, 25));
        QCOMPARE(bar.opacitySlider()->geometry(), QRect(114, 1, 82, 25));
        QCOMPARE(bar.noteField()->geometry(), QRect(196, 3, 173, 21));
        QCOMPARE(bar.googleButton()->geometry(), QRect(369, 2, 49, 23));
        QLabel *label = bar.statusLabel();
        QTRY_COMPARE(label->width(), label->sizeHint().width());
        QCOMPARE(label->geometry().right(), width - 2);
        QCOMPARE(label->geometry().top(), 1);
        QCOMPARE(label->height(), 25);
        QVERIFY(label->isVisible());
    }
};

QTEST_MAIN(TestBottomBar)
#include "tst_bottombar.moc"
