/*
 * Tests the About window as the main window opens it. Fixture builds the main window, makes the
 * About window from it, registers it with setCompanions and shows the main window. Most tests
 * trigger the HelpAbout action and act while the dialog is up, either through a ModalScript
 * callback that receives the dialog and returns its result, or through a zero-delay timer that
 * fires inside the real modal loop. The checks cover dropping and restoring the on-top state,
 * where the window is placed, copying the opacity and colours, the version label's hover colours,
 * its click through a URL handler on the test object, and the fixed contents.
 */
#include "about/AboutText.h"
#include "about/AboutWindow.h"
#include "app/BottomBar.h"
#include "app/MainWindow.h"
#include "common/PanelButton.h"
#include "common/WindowStacking.h"
#include "editor/MemoView.h"
#include "settings/MemoLook.h"
#include "settings/Presentation.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QWindow>

using testsupport::parts;

using testsupport::makeWindow;
using testsupport::ModalScript;

namespace {

// The main window with its About window, as the program starts them.
struct Fixture {
    // Members are initialised in declaration order, so the main window exists before the About
    // window is made from it.
    std::unique_ptr<MainWindow> window = makeWindow();
    std::unique_ptr<AboutWindow> about = std::make_unique<AboutWindow>(window.get());

    Fixture()
    {
        window->setCompanions(about.get(), nullptr);
        window->show();
    }
    // The ticked menu item and the bottom bar's caption are the two visible signs of the on-top
    // state.
    bool frontTicked() const { return parts(*window).action(MenuId::ViewOnTop)->isChecked(); }
    QString frontCaption() const { return parts(*window).bottomBar.onTopButton()->caption(); }
};

QColor labelColor(const AboutWindow &about)
{
    return about.versionLabel()->palette().color(QPalette::WindowText);
}

// Whether the label's text shows in a colour, as drawn.
bool drawnIn(QWidget *widget, const QColor &color)
{
    // grab renders the widget offscreen. A single pixel of exactly that colour is enough.
    const QImage image = widget->grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == color)
                return true;
        }
    }
    return false;
}

}   // namespace

class TestAbout : public QObject {
    Q_OBJECT
public slots:
    // setUrlHandler finds this slot by its name, "openUrl", so it must stay a slot under that
    // name.
    void openUrl(const QUrl &url) { m_opened.append(url); }

private:
    QList<QUrl> m_opened;

private slots:
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Velkan2018")); }

    // While the About window shows, the main window is a normal window; after
    // it, whatever the state before and however it was closed, on top.
    void onTopAfterClosing_data()
    {
        // Six rows: two starting states times three ways to close.
        QTest::addColumn<bool>("onTopBefore");
        QTest::addColumn<QString>("closeBy");
        for (bool onTop : {true, false}) {
            for (const char *how : {"button", "title bar", "Escape"}) {
                QTest::addRow("%s, %s", onTop ? "on top" : "normal", how) << onTop << QString::fromLatin1(how);
            }
        }
    }
    void onTopAfterClosing()
    {
        QFETCH(bool, onTopBefore);
        QFETCH(QString, closeBy);
        Fixture f;
        // The fixture starts on top, so the normal rows switch it off first.
        if (!onTopBefore)
            parts(*f.window).presentation.toggleOnTopFromButton();   // off, with the bar button's lowered bevel
        // Taken after the switch, so the end can check that the close also restores the button's
        // look.
        const auto bevel = parts(*f.window).bottomBar.onTopButton()->innerBevel();
        bool topmostDuring = true;
        bool tickDuring = true;
        QString captionDuring;
        // The callback shows the dialog itself, then records the on-top state while it is visible.
        ModalScript script([&](QDialog &dialog) {
            dialog.show();
            topmostDuring = stacking::staysOnTop(*f.window);
            tickDuring = f.frontTicked();
            captionDuring = f.frontCaption();
            if (closeBy == u"button")
                QTest::mouseClick(f.about->closeButton(), Qt::LeftButton);
            else if (closeBy == u"title bar")
                dialog.close();
            else
                QTest::keyClick(&dialog, Qt::Key_Escape);
            // Hands back the result the close left, as a real showing would.
            return dialog.result();
        });
        parts(*f.window).action(MenuId::HelpAbout)->trigger();
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown().first().title, QStringLiteral("Velkanについて"));
        QVERIFY(!topmostDuring);
        QVERIFY(!tickDuring);
        QCOMPARE(captionDuring, QStringLiteral("通常表示\u3000"));
        QVERIFY(!f.about->isVisible());
        // Each of the three closes ends as Rejected.
        QCOMPARE(f.about->result(), int(QDialog::Rejected));
        QVERIFY(stacking::staysOnTop(*f.window));
        QVERIFY(f.frontTicked());
        QCOMPARE(f.frontCaption(), QStringLiteral("最前面表示\u3000"));
        QCOMPARE(parts(*f.window).bottomBar.onTopButton()->innerBevel(), bevel);
    }

    // The real modal showing, closed by the window system's close.
    void realModalShowing()
    {
        Fixture f;
        // Switches on-top off, yet the window must be on top again after the dialog.
        parts(*f.window).presentation.toggleOnTop();
        bool wasModal = false;
        // A zero-delay timer fires inside the modal loop that trigger enters. Without it, trigger
        // would not return. Using about as the context object drops the call if about is gone.
        QTimer::singleShot(0, f.about.get(), [&] {
            wasModal = QApplication::activeModalWidget() == f.about.get();
            f.about->close();
        });
        parts(*f.window).action(MenuId::HelpAbout)->trigger();
        QVERIFY(wasModal);
        QVERIFY(!f.about->isVisible());
        QVERIFY(stacking::staysOnTop(*f.window));
        QVERIFY(f.frontTicked());
    }

    // The first showing stands centred over the main window, frames
    // counted; a later one where the window was when it closed, not centred
    // anew.
    void firstCentredThenWhereItWasLeft()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QTest::qWait(200);   // the window's delayed placement at start is done: it would move it back
        f.window->move(200, 150);
        QRect first;
        QTimer::singleShot(0, f.about.get(), [&] {
            first = f.about->frameGeometry();
            // Dragged by the user: the window system moves it, not the program.
            f.about->windowHandle()->setFramePosition(QPoint(30, 40));
            // Waits, because the move arrives asynchronously.
            QTRY_COMPARE(f.about->pos(), QPoint(30, 40));
            f.about->close();
        });
        parts(*f.window).action(MenuId::HelpAbout)->trigger();
        // Allows one pixel of slack, since halving an odd width or height rounds.
        QVERIFY(qAbs(first.center().x() - f.window->frameGeometry().center().x()) <= 1);
        QVERIFY(qAbs(first.center().y() - f.window->frameGeometry().center().y()) <= 1);
        // The second and third showings must both land where the drag left the window: it is not
        // re-centred, and closing does not shift it.
        for (int showing = 2; showing <= 3; ++showing) {
            QPoint at;
            QTimer::singleShot(0, f.about.get(), [&] {
                at = f.about->pos();
                f.about->close();
            });
            parts(*f.window).action(MenuId::HelpAbout)->trigger();
            QCOMPARE(at, QPoint(30, 40));
        }
    }

    void copiesOpacityAndMemoColours()
    {
        Fixture f;
        // Example: 155 on a slider up to 255 gives about 0.608 opacity, and times 255 that rounds
        // back to 155.
        parts(*f.window).bottomBar.opacitySlider()->setValue(155);
        parts(*f.window).presentation.memoLook().setColor(memolook::fromColor(Qt::yellow));
        parts(*f.window).presentation.memoLook().setFontColor(memolook::fromColor(Qt::blue));
        qreal opacity = 0;
        QPalette palette;
        ModalScript script([&](QDialog &) {
            opacity = f.about->windowOpacity();
            palette = f.about->textBox()->palette();
            // Returns without showing the dialog, so the values must already be copied before it
            // would show.
            return int(QDialog::Rejected);
        });
        parts(*f.window).action(MenuId::HelpAbout)->trigger();
        QCOMPARE(qRound(opacity * 255), 155);
        QCOMPARE(palette.color(QPalette::Base), QColor(Qt::yellow));
        QCOMPARE(palette.color(QPalette::Text), QColor(Qt::blue));
        // Each opening copies them again.
        parts(*f.window).bottomBar.opacitySlider()->setValue(255);
        parts(*f.window).action(MenuId::HelpAbout)->trigger();
        QCOMPARE(qRound(opacity * 255), 255);
        // Kept opaque while the program is active, the main window still
        // gives the About window the slider's opacity.
        parts(*f.window).bottomBar.opacitySlider()->setValue(155);
        // With opaque-while-active on, the active main window turns fully opaque, yet the About
        // window still gets 155 from the slider.
        parts(*f.window).action(MenuId::ViewOpaqueWhileActive)->trigger();
        QVERIFY(testsupport::showActive(*f.window));
        // QTRY, because the opacity changes only once the window is activated.
        QTRY_COMPARE(qRound(f.window->windowOpacity() * 255), 255);
        parts(*f.window).action(MenuId::HelpAbout)->trigger();
        QCOMPARE(qRound(opacity * 255), 155);
    }

    void versionLabelColours()
    {
        Fixture f;
        f.about->show();
        QLabel *label = f.about->versionLabel();
        // The synthetic move at (10, 10) is sent straight to the label, with global coordinates
        // mapped from it, so the real cursor plays no part.
        const auto move = [label] {
            QMouseEvent event(QEvent::MouseMove, QPointF(10, 10), label->mapToGlobal(QPointF(10, 10)), Qt::NoButton,
                              Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(label, &event);
        };
        const auto leave = [label] {
            QEvent event(QEvent::Leave);
            QApplication::sendEvent(label, &event);
        };
        // Mouse tracking is needed for move events to arrive with no button held.
        QVERIFY(label->hasMouseTracking());
        QCOMPARE(labelColor(*f.about), f.about->palette().color(QPalette::Link));
        QVERIFY(drawnIn(label, f.about->palette().color(QPalette::Link)));
        move();
        QCOMPARE(labelColor(*f.about), QColor(Qt::red));
        QVERIFY(drawnIn(label, Qt::red));
        // After leaving, the label takes the Highlight colour rather than going back to Link. The
        // next check makes sure the two colours differ, so the test can tell them apart.
        leave();
        const QColor highlight = f.about->palette().color(QPalette::Highlight);
        QCOMPARE(labelColor(*f.about), highlight);
        QVERIFY(highlight != f.about->palette().color(QPalette::Link));
        move();
        QCOMPARE(labelColor(*f.about), QColor(Qt::red));
    }

    void versionLabelOpensTheMakersPage()
    {
        Fixture f;
        f.about->show();
        m_opened.clear();
        // Routes http and https to the openUrl slot, so no browser starts. Both handlers are
        // removed before the checks, so a failing QCOMPARE, which returns early, cannot leave them
        // registered.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "openUrl");
        QTest::mouseClick(f.about->versionLabel(), Qt::LeftButton, {}, QPoint(20, 10));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.first(), abouttext::makerUrl());
        QVERIFY(m_opened.first().scheme().startsWith(u"http"));
        QCOMPARE(f.about->versionLabel()->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(f.about->versionLabel()->toolTip(), QStringLiteral("作者HPへ"));
    }

    void showsTheProgramAndItsText()
    {
        Fixture f;
        AboutWindow &about = *f.about;
        QCOMPARE(about.windowTitle(), QStringLiteral("Velkanについて"));
        QCOMPARE(about.size(), QSize(364, 368));
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(about.minimumSize(), about.maximumSize());
        QCOMPARE(about.versionLabel()->text(), QStringLiteral("Velkan2018 ver1.10"));
        QCOMPARE(about.versionLabel()->font().pixelSize(), 21);
        // The icon, drawn stretched into the picture's frame.
        QCOMPARE(about.picture()->size(), QSize(51, 62));
        QVERIFY(about.picture()->hasScaledContents());
        const QPixmap picture = about.picture()->pixmap();
        QCOMPARE(picture.size(), QSize(144, 144));
        QVERIFY(picture.hasAlphaChannel());
        // The close button's font name names no font: a real one stands in.
        QCOMPARE(about.closeButton()->text(), QStringLiteral("閉じる"));
        QCOMPARE(about.closeButton()->font().pixelSize(), 11);
        // The family actually used must differ from the name the button's font asks for.
        QVERIFY(QFontInfo(about.closeButton()->font()).family() != QStringLiteral("AboutForm"));

        QVERIFY(about.textBox()->isReadOnly());
        const QString text = about.textBox()->toPlainText();
        const QStringList lines = text.split(u'\n');
        QCOMPARE(lines.first(), QStringLiteral("【このソフトについて】"));
        QVERIFY(lines.contains(QStringLiteral("\u3000【\u3000主\u3000な\u3000特\u3000徴\u3000】")));
        const QString circled = QStringLiteral("①②③④⑤⑥⑦⑧⑨⑩⑪⑫⑬⑭");
        // Each circled digit from one to fourteen must start a line, in order: each search begins
        // one line after the previous match.
        int last = -1;
        for (QChar digit : circled) {
            int at = last + 1;
            while (at < lines.size() && !lines[at].startsWith(digit))
                ++at;
            QVERIFY2(at < lines.size(), qPrintable(QString(digit)));
            last = at;
        }
        const int history = lines.indexOf(QStringLiteral("＜バージョンアップ履歴＞"));
        QVERIFY(history > last);
        QVERIFY(lines[history + 1].startsWith(QStringLiteral("ver1.10")));
        // The contact block is the first line after the history heading that is a lone ideographic
        // space; the next three lines must match abouttext's URL, site and mail.
        const int contact = lines.indexOf(QStringLiteral("\u3000"), history);
        QVERIFY(contact > history);
        QCOMPARE(lines[contact + 1], abouttext::makerUrl().toString());
        QCOMPARE(lines[contact + 2], abouttext::makerSite());
        QCOMPARE(lines[contact + 3], abouttext::makerMail());
        QVERIFY(lines.last().endsWith(QStringLiteral("】")));
        QVERIFY(text.contains(QStringLiteral("2018/08/01～2018/08/18")));
    }
};

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestAbout)
#include "tst_about.moc"
