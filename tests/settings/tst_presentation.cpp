#include "app/BottomBar.h"
#include "app/Startup.h"
#include "app/TForm1.h"
#include "editor/EditSurface.h"
#include "editor/MemoEdit.h"
#include "settings/ColorText.h"
#include "settings/MemoFontDialog.h"
#include "settings/MemoLook.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QImage>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <limits>

using testsupport::makeForm;
using testsupport::ModalScript;
using Bevel = PanelButton::Bevel;

Q_DECLARE_METATYPE(PanelButton::Bevel)

namespace {

int opacity(const TForm1 &form)
{
    return qRound(form.windowOpacity() * 255);
}

// Accepts the application's modal dialog as soon as it is open, through the
// dialog's real exec().
void acceptNextModalDialog()
{
    QTimer::singleShot(0, [] {
        QDialog *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (dialog)
            dialog->accept();
        else
            acceptNextModalDialog();
    });
}

} // namespace

class TestPresentation : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Velkan2018")); }

    // --- stay on top ----------------------------------------------------

    void onTopToggles_data()
    {
        // M: the menu item, B: the bar's button.
        QTest::addColumn<QString>("clicks");
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<Bevel>("bevel");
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
        auto form = makeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        const QWindow *native = form->windowHandle();
        const WId id = form->winId();
        const QRect bounds = form->frameGeometry();
        form->memo()->setText(QStringLiteral("kept"));
        form->memo()->setSelStart(1);
        form->memo()->setModified(true);

        for (const QChar c : clicks) {
            if (c == u'M')
                form->action(QStringLiteral("mnuFront"))->trigger();
            else
                QTest::mouseClick(form->HyojiKirikaeBtn, Qt::LeftButton);
        }
        QCOMPARE(form->action(QStringLiteral("mnuFront"))->isChecked(), onTop);
        QCOMPARE(form->isTopmost(), onTop);
        QCOMPARE(form->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        QCOMPARE(form->HyojiKirikaeBtn->caption(), caption);
        QCOMPARE(form->HyojiKirikaeBtn->innerBevel(), bevel);

        // The same native window, where it was, with the memo untouched.
        QCOMPARE(form->windowHandle(), native);
        QCOMPARE(form->winId(), id);
        QVERIFY(form->isVisible());
        QCOMPARE(form->frameGeometry(), bounds);
        QCOMPARE(form->memo()->text(), QStringLiteral("kept"));
        QCOMPARE(form->memo()->selStart(), 1);
        QVERIFY(form->memo()->modified());
    }

    // --- opacity --------------------------------------------------------

    void slider_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<Bevel>("bevel");
        QTest::newRow("255") << 255 << "100%" << "非透明" << Bevel::Raised;
        QTest::newRow("254") << 254 << "99%" << "半透明" << Bevel::Lowered;
        QTest::newRow("155") << 155 << "50%" << "半透明" << Bevel::Lowered;
        QTest::newRow("56") << 56 << "0%" << "半透明" << Bevel::Lowered;
        QTest::newRow("55") << 55 << "0%" << "半透明" << Bevel::Lowered;
    }
    void slider()
    {
        QFETCH(int, position);
        QFETCH(QString, hint);
        QFETCH(QString, caption);
        QFETCH(Bevel, bevel);
        auto form = makeForm();
        form->show();
        QTest::mouseClick(form->TrackBar1, Qt::LeftButton, {}, QPoint(2, form->TrackBar1->height() / 2));
        QVERIFY(form->TrackBar1->value() < 255);   // a click on the track moves it
        QCOMPARE(opacity(*form), form->TrackBar1->value());
        form->TrackBar1->setValue(position);
        QCOMPARE(opacity(*form), position);
        QCOMPARE(form->TrackBar1->toolTip(), hint);
        QCOMPARE(form->HantomeiBtn->caption(), caption);
        QCOMPARE(form->HantomeiBtn->innerBevel(), bevel);
    }

    void translucencyButton()
    {
        auto form = makeForm();
        form->show();
        QTest::mouseClick(form->HantomeiBtn, Qt::LeftButton);
        QCOMPARE(form->TrackBar1->value(), 155);
        QCOMPARE(opacity(*form), 155);
        QCOMPARE(form->TrackBar1->toolTip(), QStringLiteral("50%"));
        QCOMPARE(form->HantomeiBtn->caption(), QStringLiteral("半透明"));
        QCOMPARE(form->HantomeiBtn->innerBevel(), Bevel::Lowered);

        QTest::mouseClick(form->HantomeiBtn, Qt::LeftButton);
        QCOMPARE(form->TrackBar1->value(), 255);
        QCOMPARE(opacity(*form), 255);
        QCOMPARE(form->TrackBar1->toolTip(), QStringLiteral("100%"));
        QCOMPARE(form->HantomeiBtn->caption(), QStringLiteral("非透明"));
        QCOMPARE(form->HantomeiBtn->innerBevel(), Bevel::Raised);

        // Dragged to 200 the caption reads 半透明, so the button makes it opaque.
        form->TrackBar1->setValue(200);
        form->HantomeiBtnClick();
        QCOMPARE(form->TrackBar1->value(), 255);
        QCOMPARE(opacity(*form), 255);
    }

    // --- word wrap ------------------------------------------------------

    void wordWrapToggles()
    {
        auto form = makeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        EditSurface *memo = form->memo();
        const QString text = QString(400, u'x') + QStringLiteral("\r\nshort");
        memo->setText(text);
        memo->setSelStart(3);
        memo->setSelLength(2);
        memo->setModified(true);
        QVERIFY(memo->controlLineCount() > 2);

        QAction *wrap = form->action(QStringLiteral("mnuWordWrap"));
        wrap->trigger();
        QVERIFY(!wrap->isChecked());
        QVERIFY(!memo->wordWrap());
        QCOMPARE(memo->controlLineCount(), 2);
        QTRY_VERIFY(form->Memo1->horizontalScrollBar()->isVisible());
        QVERIFY(form->Memo1->verticalScrollBar()->isVisible());
        QCOMPARE(memo->text(), text);
        QCOMPARE(memo->selStart(), 3);
        QCOMPARE(memo->selLength(), 2);
        QVERIFY(memo->modified());

        wrap->trigger();
        QVERIFY(wrap->isChecked());
        QVERIFY(memo->wordWrap());
        QTRY_VERIFY(!form->Memo1->horizontalScrollBar()->isVisible());
        QVERIFY(memo->controlLineCount() > 2);
    }

    // --- font -----------------------------------------------------------

    void fontDialogOkTakesEverything()
    {
        const QString family = QStringLiteral("DejaVu Sans");
        if (!QFontDatabase::families().contains(family))
            QSKIP("DejaVu Sans is not installed");
        auto form = makeForm();
        form->show();
        QFont shown;
        QString shownColor;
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
        form->mnuFontClick();
        QCOMPARE(shown.pointSize(), 12);
        QCOMPARE(shownColor, QStringLiteral("黒"));   // the memo's text colour (clBlack at start)

        const QFont font = form->Memo1->font();
        QCOMPARE(font.family(), family);
        QCOMPARE(font.pointSize(), 20);
        QCOMPARE(form->memoLook.fontSize, 20);
        QCOMPARE(memolook::fontStyle(*form), 1 | 2 | 4);
        QCOMPARE(form->memoLook.fontColor, colortext::fromRgb(255, 0, 0));
        QCOMPARE(form->Memo1->palette().color(QPalette::Text), QColor(Qt::red));
    }

    void fontDialogCancelChangesNothing()
    {
        auto form = makeForm();
        form->show();
        const QFont before = form->Memo1->font();
        const TForm1::MemoLook look = form->memoLook;
        ModalScript script([](QDialog &dialog) {
            auto &fonts = dynamic_cast<MemoFontDialog &>(dialog);
            fonts.setCurrentFont(QFont(QStringLiteral("DejaVu Sans"), 30));
            fonts.colorBox()->setCurrentIndex(3);
            return int(QDialog::Rejected);
        });
        form->mnuFontClick();
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(form->Memo1->font(), before);
        QCOMPARE(form->memoLook.fontColor, look.fontColor);
        QCOMPARE(form->memoLook.fontSize, look.fontSize);
        QCOMPARE(form->memoLook.fontPitch, look.fontPitch);
    }

    void fontDialogConfirmedUnchangedKeepsTheFontName()
    {
        // The real dialog, opened modally and confirmed as it stands: the
        // memo keeps its font's name though this desktop shows a substitute.
        auto form = makeForm();
        form->show();
        memolook::setFontSize(*form, 14);
        memolook::setFontStyle(*form, 2);
        acceptNextModalDialog();
        form->mnuFontClick();
        QCOMPARE(form->Memo1->font().family(), QStringLiteral("HGPｺﾞｼｯｸM"));
        QCOMPARE(form->memoLook.fontSize, 14);
        QCOMPARE(memolook::fontStyle(*form), 2);
        QCOMPARE(form->memoLook.fontColor, colortext::kBlack);
    }

    void fontSize_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("bigger");
        QTest::addColumn<int>("result");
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
        auto form = makeForm();
        memolook::setFontSize(*form, size);
        form->action(bigger ? QStringLiteral("fontSizeBigger") : QStringLiteral("fontSizeSmaller"))->trigger();
        QCOMPARE(form->gmfs, result);
        QCOMPARE(form->memoLook.fontSize, result);
        // Sizes below one point are drawn at one point.
        QCOMPARE(form->Memo1->font().pointSize(), std::max(1, result));
    }

    void fontSizeFollowsInControlLines()
    {
        auto form = makeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->memo()->setText(QString(300, u'x'));
        const int before = form->memo()->controlLineCount();
        for (int i = 0; i < 12; ++i)
            form->fontSizeBiggerClick();
        QVERIFY(form->memo()->controlLineCount() > before);
    }

    // --- background colour ---------------------------------------------

    void colorDialog()
    {
        auto form = makeForm();
        form->show();
        QCOMPARE(form->memoLook.color, colortext::kWindow);
        QColor offered;
        {
            ModalScript cancel([&](QDialog &dialog) {
                auto &colors = dynamic_cast<QColorDialog &>(dialog);
                offered = colors.currentColor();
                colors.setCurrentColor(Qt::green);
                return int(QDialog::Rejected);
            });
            form->mnuMemoColorClick();
        }
        // The desktop's window colour is offered as its RGB value; Cancel keeps it a desktop colour.
        QCOMPARE(offered, QApplication::palette().color(QPalette::Active, QPalette::Base));
        QCOMPARE(form->memoLook.color, colortext::kWindow);

        ModalScript ok([](QDialog &dialog) {
            dynamic_cast<QColorDialog &>(dialog).setCurrentColor(QColor(255, 128, 0));
            return int(QDialog::Accepted);
        });
        form->mnuMemoColorClick();
        QCOMPARE(form->memoLook.color, 0x000080FFu);
        QCOMPARE(form->Memo1->palette().color(QPalette::Base), QColor(255, 128, 0));
    }

    void colorDialogConfirmedUnchangedGivesPlainRgb()
    {
        auto form = makeForm();
        form->show();
        acceptNextModalDialog();
        form->mnuMemoColorClick();
        const QColor window = QApplication::palette().color(QPalette::Active, QPalette::Base);
        QCOMPARE(form->memoLook.color, memolook::fromColor(window));
        QVERIFY(!colortext::isSystemColor(form->memoLook.color));
    }

    void desktopColorsComeFromThePalette_data()
    {
        QTest::addColumn<quint32>("value");
        QTest::addColumn<QColor>("color");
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
        QTest::newRow("any top bit, low byte counts") << 0x80000005u << QColor(1, 2, 3);
        QTest::newRow("unknown number is black") << 0xFF00001Fu << QColor(Qt::black);
        QTest::newRow("plain RGB, red lowest") << 0x000080FFu << QColor(255, 128, 0);
        QTest::newRow("clNone draws its low bytes") << 0x1FFFFFFFu << QColor(Qt::white);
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

    void waylandSessionsRunOnXWayland_data()
    {
        QTest::addColumn<QByteArray>("sessionType");
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("chosen");
        QTest::addColumn<QByteArray>("platform");
        QTest::newRow("wayland session") << QByteArray("wayland") << QByteArray("wayland-0") << QByteArray(":0")
                                         << QByteArray() << QByteArray("xcb");
        QTest::newRow("wayland display only") << QByteArray() << QByteArray("wayland-0") << QByteArray(":1")
                                              << QByteArray() << QByteArray("xcb");
        QTest::newRow("the user's choice holds") << QByteArray("wayland") << QByteArray("wayland-0")
                                                 << QByteArray(":0") << QByteArray("wayland") << QByteArray("wayland");
        QTest::newRow("x11 session untouched") << QByteArray("x11") << QByteArray() << QByteArray(":0")
                                               << QByteArray() << QByteArray();
        QTest::newRow("no XWayland: stays on Wayland") << QByteArray("wayland") << QByteArray("wayland-0")
                                                       << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("an empty choice is none") << QByteArray("wayland") << QByteArray("wayland-0")
                                                 << QByteArray(":0") << QByteArray("") << QByteArray("xcb");
    }
    void waylandSessionsRunOnXWayland()
    {
        QFETCH(QByteArray, sessionType);
        QFETCH(QByteArray, waylandDisplay);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, chosen);
        QFETCH(QByteArray, platform);
        const char *names[] = {"XDG_SESSION_TYPE", "WAYLAND_DISPLAY", "DISPLAY", "QT_QPA_PLATFORM"};
        QByteArray saved[4];
        bool wasSet[4];
        for (int i = 0; i < 4; ++i) {
            wasSet[i] = qEnvironmentVariableIsSet(names[i]);
            saved[i] = qgetenv(names[i]);
        }
        const QByteArray values[] = {sessionType, waylandDisplay, display, chosen};
        for (int i = 0; i < 4; ++i) {
            if (values[i].isNull())
                qunsetenv(names[i]);
            else
                qputenv(names[i], values[i]);
        }
        preferX11OnWayland();
        const QByteArray result = qgetenv("QT_QPA_PLATFORM");
        for (int i = 0; i < 4; ++i) {
            if (wasSet[i])
                qputenv(names[i], saved[i]);
            else
                qunsetenv(names[i]);
        }
        QCOMPARE(result, platform);
    }

private:
    QPalette m_palette;
};

QTEST_MAIN(TestPresentation)
#include "tst_presentation.moc"
