/*
 * Drives the memo window through its settings file on disk. Each test writes, deletes or blocks a
 * file at a fresh path, builds a window bound to it, and checks two things: how the window looks
 * after reading the file, and what bytes its close leaves behind. Reading happens when the window
 * is made and writing only when it closes, so most tests read the file back after close(). probe
 * turns one visible fact into text, and checkProbes compares lists of "name=value" pairs with
 * retries. ModalScript objects catch message boxes and dialogs so their texts can be compared.
 */
#include "app/BottomBar.h"
#include "app/MainWindow.h"
#include "common/OuterGeometry.h"
#include "common/PanelButton.h"
#include "common/WindowStacking.h"
#include "editor/EditSurface.h"
#include "editor/MemoView.h"
#include "settings/ColorText.h"
#include "settings/IniFile.h"
#include "settings/MemoLook.h"
#include "settings/Presentation.h"
#include "settings/ProfileInteger.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsLocation.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QStringEncoder>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using testsupport::parts;

using settingskeys::Key;
using testsupport::freshSettingsPath;
using testsupport::makeWindow;
using testsupport::makeWindowWithSettings;
using testsupport::ModalScript;

namespace {

// Gives the whole file's bytes. A file that cannot be opened, including one that does not exist,
// gives an empty array.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the file's content with exactly these bytes. QVERIFY and QCOMPARE here return only from
// this helper: a failure is recorded and the test fails, but the calling test still runs its next
// lines.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// One fact about a window, as text, for the tables below.
QString probe(MainWindow &window, const QString &what)
{
    // Geometry probes use the frame rectangle, title bar and borders included, because that is
    // what the file stores and what the tests compare. Two-digit answers such as "11" put the menu
    // check mark first and the real window state second, so "10" would show the menu and the
    // window disagreeing.
    const QRect outer = window.frameGeometry();
    if (what == u"top")
        return QString::number(outer.top());
    if (what == u"left")
        return QString::number(outer.left());
    if (what == u"height")
        return QString::number(outer.height());
    if (what == u"width")
        return QString::number(outer.width());
    if (what == u"slider")
        return QString::number(parts(window).bottomBar.opacitySlider()->value());
    // Opacity is a 0..1 fraction; scaled by 255 and rounded, it lines up with the slider's
    // numbers, e.g. 0.7059 gives 180.
    if (what == u"opacity")
        return QString::number(qRound(window.windowOpacity() * 255));
    if (what == u"hint")
        return parts(window).bottomBar.opacitySlider()->toolTip();
    if (what == u"translucent")
        return parts(window).bottomBar.translucencyButton()->caption();
    if (what == u"front")
        return parts(window).bottomBar.onTopButton()->caption();
    if (what == u"frontBevel")
        return QString::number(int(parts(window).bottomBar.onTopButton()->innerBevel()));
    if (what == u"onTop")
        return QString::number(int(parts(window).action(MenuId::ViewOnTop)->isChecked())) + QString::number(int(stacking::staysOnTop(window)));
    if (what == u"wrap")
        return QString::number(int(parts(window).action(MenuId::ViewWordWrap)->isChecked())) + QString::number(int(parts(window).memo.wordWrap()));
    if (what == u"style")
        return QString::number(parts(window).presentation.memoLook().fontStyle());
    if (what == u"pitch")
        return QString::number(parts(window).presentation.memoLook().fontPitch());
    // Reports the stored size and the point size actually drawn, since they can differ: a stored 0
    // is drawn at 1, giving "0/1".
    if (what == u"size")
        return QString::number(parts(window).presentation.memoLook().fontSize()) + u'/' + QString::number(parts(window).memoView.font().pointSize());
    if (what == u"name")
        return parts(window).memoView.font().family();
    if (what == u"background")
        return parts(window).memoView.palette().color(QPalette::Base).name();
    if (what == u"textColor")
        return parts(window).memoView.palette().color(QPalette::Text).name();
    // An unknown name answers with a marker text that never equals an expected pair, so a misspelt
    // probe fails with a readable mismatch.
    return QStringLiteral("<unknown probe %1>").arg(what);
}

// "what=expected" pairs, checked against the window. The frame's place
// settles once the window is shown, so each may take a moment.
void checkProbes(MainWindow &window, const QStringList &expected)
{
    // Each pair is split at its first '=', so expected values may themselves contain '='.
    // QTRY_COMPARE retries until its default timeout, which covers the window manager placing the
    // frame some time after show().
    for (const QString &pair : expected) {
        const qsizetype equals = pair.indexOf(u'=');
        const QString what = pair.left(equals);
        QTRY_COMPARE(what + u'=' + probe(window, what), pair);
    }
}

QString windowBase()
{
    // The application palette's Base colour as "#rrggbb"; tests expect it wherever the memo colour
    // is clWindow or was never applied.
    return QApplication::palette().color(QPalette::Active, QPalette::Base).name();
}

}   // namespace

class TestSettingsFile : public QObject {
    Q_OBJECT
private slots:
    // Sets a fixed application name before any window is made, so every test runs under the same
    // one.
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Velkan2018")); }

    void firstRunThenFirstClose()
    {
        // First start with no file. The window comes up 655 by 432, centred in the screen's free
        // area: a 1920-wide work area starting at 0 puts the left edge at (1920 - 655) / 2 = 632.
        const QString path = freshSettingsPath();
        auto window = makeWindowWithSettings(path);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QRect work = window->screen()->availableGeometry();
        const QRect outer = window->frameGeometry();
        QCOMPARE(outer.size(), QSize(655, 432));
        QCOMPARE(outer.left(), work.left() + (work.width() - 655) / 2);
        QCOMPARE(outer.top(), work.top() + (work.height() - 432) / 2);
        checkProbes(*window, {"onTop=11", "wrap=11", "opacity=255", "slider=255", "hint=スライドで透明度を調整出来ます",
                              "name=HGPｺﾞｼｯｸM", "size=12/12", "style=0", "textColor=#000000",
                              "background=" + windowBase()});
        // Starting only reads; the file must not exist until the close.
        QVERIFY(!QFile::exists(path));

        QVERIFY(window->close());
        // The close writes every key, in a fixed section order with "\n" line ends, using the
        // window's actual top and left. Colours go out as names, and both flags default to 1.
        const QString expected = QStringLiteral("[Form]\nTOP=%1\nLeft=%2\nHeight=432\nWidth=655\n"
                                                "[Memo]\nColor=clWindow\n"
                                                "[Font]\nStyle=0\nPitch=0\nSize=12\nName=HGPｺﾞｼｯｸM\nColor=clBlack\n"
                                                "[TrackB]\nPosi=255\n[Front]\nFlg=1\n[FormMigi]\nFlg=1\n")
                                     .arg(outer.top())
                                     .arg(outer.left());
        QCOMPARE(QString::fromUtf8(readAll(path)), expected);
        QCOMPARE(readAll(path), expected.toUtf8());   // no byte-order mark
    }

    void everythingComesBackAtTheNextStart()
    {
        const QString path = freshSettingsPath();
        QByteArray first;
        {
            auto window = makeWindowWithSettings(path);
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            // set takes top, left, height, width: (40, 30, 500, 600) becomes a frame at x 30 and y
            // 40, 600 wide and 500 high, as the next line checks.
            parts(*window).outerGeometry.set(40, 30, 500, 600);
            QTRY_COMPARE(window->frameGeometry(), QRect(30, 40, 600, 500));
            // Each step moves one stored key off its default: on-top off, word wrap off, opacity
            // 180, size 12 to 13, style 1|8 = 9, another face and an orange text colour.
            parts(*window).presentation.toggleOnTopFromButton();
            parts(*window).action(MenuId::ViewWordWrap)->trigger();
            parts(*window).bottomBar.opacitySlider()->setValue(180);
            parts(*window).presentation.enlargeFont();
            parts(*window).presentation.memoLook().setFontStyle(1 | 8);
            parts(*window).presentation.memoLook().setFontName(QStringLiteral("DejaVu Sans"));
            parts(*window).presentation.memoLook().setFontColor(colortext::fromRgb(255, 128, 0));
            {
                // The inner scope ends this script right after the colour dialog, so it answers
                // only that dialog; it picks navy and accepts.
                ModalScript pick([](QDialog &dialog) {
                    dynamic_cast<QColorDialog &>(dialog).setCurrentColor(QColor(0, 0, 128));
                    return int(QDialog::Accepted);
                });
                parts(*window).presentation.chooseMemoColor();
            }
            QVERIFY(window->close());
            first = readAll(path);
        }
        // Colours that have a name are written as names, navy as clNavy. Others go out as
        // $00BBGGRR hex, so RGB 255,128,0 becomes $000080FF.
        QCOMPARE(QString::fromUtf8(first), QStringLiteral("[Form]\nTOP=40\nLeft=30\nHeight=500\nWidth=600\n"
                                                          "[Memo]\nColor=clNavy\n"
                                                          "[Font]\nStyle=9\nPitch=0\nSize=13\nName=DejaVu Sans\n"
                                                          "Color=$000080FF\n"
                                                          "[TrackB]\nPosi=180\n[Front]\nFlg=0\n[FormMigi]\nFlg=0\n"));

        // A second window from the same file must show every value again. Its close must also
        // write back the very same bytes.
        auto again = makeWindowWithSettings(path);
        again->show();
        QVERIFY(QTest::qWaitForWindowExposed(again.get()));
        QTRY_COMPARE(again->frameGeometry(), QRect(30, 40, 600, 500));
        // A slider at 180 shows "62%", which fits a range of 55..255: (180 - 55) * 100 / 200 =
        // 62.5, cut to 62. The row "Posi 10" below, raised to 55 and shown as 0%, fits the same
        // range.
        checkProbes(*again, {"onTop=00", "front=通常表示　", "frontBevel=0", "wrap=00", "slider=180", "opacity=180",
                             "hint=62%", "translucent=半透明", "style=9", "size=13/13", "name=DejaVu Sans",
                             "textColor=#ff8000", "background=#000080"});
        QVERIFY(again->close());
        QCOMPARE(readAll(path), first);
    }

    // 入力中は不透明, a key of ours: written once turned on (and as off after
    // that), read back at the next start; never on, the file has no such key.
    void opaqueWhileActiveIsKept()
    {
        const QString path = freshSettingsPath();
        {
            auto window = makeWindowWithSettings(path);
            // The window is never shown: setting the slider and the option, then closing, is
            // enough for the close to write both.
            parts(*window).bottomBar.opacitySlider()->setValue(155);
            parts(*window).action(MenuId::ViewOpaqueWhileActive)->trigger();
            QVERIFY(window->close());
        }
        QVERIFY2(readAll(path).contains("[TrackB]\nPosi=155\nOpaqueWhileActive=1\n[Front]"), readAll(path).constData());
        {
            auto window = makeWindowWithSettings(path);
            QVERIFY(parts(*window).action(MenuId::ViewOpaqueWhileActive)->isChecked());
            QVERIFY(testsupport::showActive(*window));
            // With the option on and the window active, opacity is full despite the stored 155.
            // Turning the option off drops it to 155 at once.
            QTRY_COMPARE(qRound(window->windowOpacity() * 255), 255);
            parts(*window).action(MenuId::ViewOpaqueWhileActive)->trigger();
            QCOMPARE(qRound(window->windowOpacity() * 255), 155);
            QVERIFY(window->close());
        }
        QVERIFY2(readAll(path).contains("[TrackB]\nPosi=155\nOpaqueWhileActive=0\n[Front]"), readAll(path).constData());
        auto window = makeWindowWithSettings(path);
        QVERIFY(!parts(*window).action(MenuId::ViewOpaqueWhileActive)->isChecked());
    }

    void valuesAreAppliedAsRead_data()
    {
        // Each row is a whole file holding only the keys under test, and every other key keeps its
        // default. So "width=655" in a row means the value was refused and the default kept.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("TOP 200, Left 0: at the left edge") << "[Form]\nTOP=200\nLeft=0\n"
                                                           << QStringList{"top=200", "left=0", "width=655"};
        QTest::newRow("TOP -8, Left -8 unchanged") << "[Form]\nTOP=-8\nLeft=-8\n"
                                                   << QStringList{"top=-8", "left=-8"};
        // Integers may be written in hex: 0x300 = 3 * 256 = 768. A leading blank is accepted, but
        // trailing text as in "700px", or an empty value, leaves the default.
        QTest::newRow("width 0x300") << "[Form]\nWidth=0x300\n"
                                     << QStringList{"width=768"};
        QTest::newRow("width after a blank") << "[Form]\nWidth= 700\n"
                                             << QStringList{"width=700"};
        QTest::newRow("width 700px") << "[Form]\nWidth=700px\n"
                                     << QStringList{"width=655"};
        QTest::newRow("width empty") << "[Form]\nWidth=\nHeight=300\n"
                                     << QStringList{"width=655", "height=300"};
        // Posi 300 is clamped to 255 yet shows the translucent caption. A stored 255 leaves hint
        // and caption as at start. Posi 10 is raised to the slider's lowest value, 55.
        QTest::newRow("Posi 300") << "[TrackB]\nPosi=300\n"
                                  << QStringList{"slider=255", "opacity=255", "translucent=半透明",
                                                 "hint=スライドで透明度を調整出来ます"};
        QTest::newRow("Posi 10") << "[TrackB]\nPosi=10\n"
                                 << QStringList{"slider=55", "opacity=55", "hint=0%", "translucent=半透明"};
        QTest::newRow("Posi 255: no change handler") << "[TrackB]\nPosi=255\n"
                                                     << QStringList{"hint=スライドで透明度を調整出来ます",
                                                                    "translucent=非透明"};
        // Any non-zero Flg counts as on. Turning word wrap off leaves on-top at its default, on.
        QTest::newRow("Front Flg 2: on top") << "[Front]\nFlg=2\n"
                                             << QStringList{"onTop=11", "front= 最前面表示"};
        QTest::newRow("Front Flg 0: normal, bevel untouched")
            << "[Front]\nFlg=0\n"
            << QStringList{"onTop=00", "front=通常表示　", "frontBevel=0"};
        QTest::newRow("FormMigi Flg 0: no wrap") << "[FormMigi]\nFlg=0\n"
                                                 << QStringList{"wrap=00", "onTop=11"};
        // Style keeps only its low bits: 256 gives 0, and 271 = 256 + 15 gives 15. Pitch keeps its
        // low 8 bits, so 258 - 256 = 2.
        QTest::newRow("Style 3: bold italic") << "[Font]\nStyle=3\n"
                                              << QStringList{"style=3"};
        QTest::newRow("Style 256: none") << "[Font]\nStyle=256\n"
                                         << QStringList{"style=0"};
        QTest::newRow("Style 271: low bits") << "[Font]\nStyle=271\n"
                                             << QStringList{"style=15"};
        QTest::newRow("Pitch 2") << "[Font]\nPitch=2\n"
                                 << QStringList{"pitch=2"};
        QTest::newRow("Pitch 258: low 8 bits") << "[Font]\nPitch=258\n"
                                               << QStringList{"pitch=2"};
        // A size of 0 or less is kept as read but drawn at 1 point.
        QTest::newRow("Size 0: drawn at 1") << "[Font]\nSize=0\n"
                                            << QStringList{"size=0/1"};
        QTest::newRow("Size -5") << "[Font]\nSize=-5\n"
                                 << QStringList{"size=-5/1"};
        // Colour names ignore case. $00BBGGRR hex is read byte-swapped: $000080FF gives red FF,
        // green 80 and blue 00, that is #ff8000. Section and key names also ignore case.
        QTest::newRow("Color CLWHITE") << "[Memo]\nColor=CLWHITE\n"
                                       << QStringList{"background=#ffffff"};
        QTest::newRow("Color $000080FF") << "[Memo]\nColor=$000080FF\n"
                                         << QStringList{"background=#ff8000"};
        QTest::newRow("font Color clRed") << "[Font]\nColor=clRed\n"
                                          << QStringList{"textColor=#ff0000"};
        QTest::newRow("names without case") << "[TRACKB]\nposi=155\n[front]\nFLG=0\n"
                                            << QStringList{"slider=155", "onTop=00"};
    }
    void valuesAreAppliedAsRead()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, expected);
        const QString path = freshSettingsPath();
        writeAll(path, file.toUtf8());
        ModalScript script;
        auto window = makeWindowWithSettings(path);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // None of these files, odd as some values are, may raise a message box.
        QCOMPARE(script.texts(), QStringList());
        checkProbes(*window, expected);
    }

    void colorsAreWrittenBackAsColorText_data()
    {
        // Whatever form a stored colour took, the close writes it in one form: a name where one
        // exists, matched without case, else $00BBGGRR hex. For example, 16777215 is 0xFFFFFF and
        // comes back as clWhite.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("written");
        QTest::newRow("CLWHITE") << "CLWHITE"
                                 << "clWhite";
        QTest::newRow("$000080FF") << "$000080FF"
                                   << "$000080FF";
        QTest::newRow("16777215") << "16777215"
                                  << "clWhite";
        QTest::newRow("0x80FF") << "0x80FF"
                                << "$000080FF";
        QTest::newRow("clBtnFace stays a desktop colour") << "clbtnface"
                                                          << "clBtnFace";
    }
    void colorsAreWrittenBackAsColorText()
    {
        QFETCH(QString, stored);
        QFETCH(QString, written);
        const QString path = freshSettingsPath();
        writeAll(path, ("[Memo]\nColor=" + stored + "\n").toUtf8());
        // The window is closed without being shown; the close alone rewrites the key.
        auto window = makeWindowWithSettings(path);
        QVERIFY(window->close());
        QCOMPARE(IniFile::fromBytes(readAll(path)).value(u"Memo", u"Color"), std::optional<QString>(written));
    }

    void badFontColorStopsRightAfterTheFontName()
    {
        const QString path = freshSettingsPath();
        // The file fails at the font colour: 'white' is not a colour text the reader accepts.
        writeAll(path, "[Form]\nTOP=100\nLeft=100\nWidth=500\n[Memo]\nColor=clRed\n"
                       "[Font]\nName=DejaVu Sans\nSize=20\nColor=white\n[TrackB]\nPosi=100\n[Front]\nFlg=0\n");
        ModalScript script;
        auto window = makeWindowWithSettings(path);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // One critical message quotes the bad text.
        QCOMPARE(script.texts(), QStringList{QStringLiteral("'white' は整数ではありません.")});
        QCOMPARE(script.shown().at(0).icon, QMessageBox::Critical);
        // The name was applied; the window keeps its design place and size, and nothing else was applied.
        const QRect work = window->screen()->availableGeometry();
        // Only the font name took effect. Place, size 20, memo colour, opacity and both flags keep
        // their defaults although the file sets them.
        checkProbes(*window, {"name=DejaVu Sans", "width=655", "height=432",
                              "left=" + QString::number(work.left() + (work.width() - 655) / 2), "size=12/12",
                              "background=" + windowBase(), "slider=255", "onTop=11", "wrap=11"});

        // The next close writes every key from the window, the bad text replaced.
        QVERIFY(window->close());
        const IniFile written = IniFile::fromBytes(readAll(path));
        QCOMPARE(written.value(u"Font", u"Color"), std::optional<QString>(QStringLiteral("clWindowText")));
        QCOMPARE(written.value(u"Font", u"Name"), std::optional<QString>(QStringLiteral("DejaVu Sans")));
        QCOMPARE(written.value(u"Memo", u"Color"), std::optional<QString>(QStringLiteral("clWindow")));
        // Front Flg was 0 in the file but never applied, so the close writes the window's own
        // value, 1.
        QCOMPARE(written.value(u"Front", u"Flg"), std::optional<QString>(QStringLiteral("1")));
    }

    void badMemoColorStopsAfterTheGeometry()
    {
        const QString path = freshSettingsPath();
        // Here the bad text is "0x" in the memo colour, a hex prefix with no digits.
        writeAll(path, "[Form]\nTOP=100\nLeft=120\nWidth=500\nHeight=300\n[Memo]\nColor=0x\n"
                       "[Font]\nStyle=1\nSize=20\nColor=clRed\n[TrackB]\nPosi=100\n[FormMigi]\nFlg=0\n");
        ModalScript script;
        auto window = makeWindowWithSettings(path);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(script.texts(), QStringList{QStringLiteral("'0x' は整数ではありません.")});
        // This time the stored place, the size and the red font colour took effect. Style, font
        // size, opacity and the wrap flag did not.
        QTRY_COMPARE(window->frameGeometry(), QRect(120, 100, 500, 300));
        checkProbes(*window, {"textColor=#ff0000", "background=" + windowBase(), "style=0", "size=12/12",
                              "slider=255", "wrap=11"});
    }

    // A file that cannot be written stops the first close with the error,
    // before any save prompt, and is left as it was; the close asked again
    // goes on to the save prompt and ends. A read-only file stays read-only
    // for root too.
    void settingsThatCannotBeWritten_data()
    {
        // With false, a plain file sits where the settings folder would have to be made; with
        // true, the settings file itself has only read permissions.
        QTest::addColumn<bool>("readOnlyFile");
        QTest::newRow("the folder cannot be made") << false;
        QTest::newRow("a read-only file") << true;
    }
    void settingsThatCannotBeWritten()
    {
        QFETCH(bool, readOnlyFile);
        QString path = freshSettingsPath();
        const QString kept = path;
        const QByteArray before = readOnlyFile ? QByteArray("[Front]\nFlg=0\n") : QByteArray("not a folder");
        writeAll(kept, before);
        if (readOnlyFile)
            QVERIFY(QFile::setPermissions(kept, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        else
            path += QStringLiteral("/Velkan2018.ini");   // a file stands where the folder would be
        const QFileInfo old(kept);
        auto window = makeWindowWithSettings(path);
        window->show();
        // An unsaved edit makes the later close ask to save. This shows that the write error comes
        // before that prompt.
        parts(*window).memo.replaceSelection(QStringLiteral("unsaved"));
        QSignalSpy ended(window.get(), &MainWindow::terminated);
        {
            ModalScript script;
            // The first close is refused with one message naming the path; the window stays up and
            // terminated is not emitted.
            QVERIFY(!window->close());
            QCOMPARE(script.texts(), QStringList{path + QStringLiteral(" に書き込めません.")});
        }
        QVERIFY(window->isVisible());
        QCOMPARE(ended.count(), 0);
        // The file's content, permissions and modification time are all unchanged.
        QCOMPARE(readAll(kept), before);
        const QFileInfo after(kept);
        QCOMPARE(after.permissions(), old.permissions());
        QCOMPARE(after.fileTime(QFileDevice::FileModificationTime), old.fileTime(QFileDevice::FileModificationTime));

        // The save prompt is answered No and any other box Ok. Only the save prompt may appear, so
        // the second close does not report the write error again.
        ModalScript no([](QDialog &dialog) {
            auto &box = dynamic_cast<QMessageBox &>(dialog);
            return box.text() == QStringLiteral("変更されています。保存しますか？") ? int(QMessageBox::No)
                                                                                    : int(QMessageBox::Ok);
        });
        QVERIFY(window->close());
        QCOMPARE(no.texts(), QStringList{QStringLiteral("変更されています。保存しますか？")});
        // terminated fires exactly once, and the file is still as it was.
        QCOMPARE(ended.count(), 1);
        QCOMPARE(readAll(kept), before);
    }

    // A stored place off every screen comes back onto the screen, title bar
    // first; one on a screen is kept and written back as it was.
    void placeOffEveryScreenIsBroughtBack_data()
    {
        // Stored top-left corners for a 400 by 300 window; "where" names the screen edge the
        // window should end up against.
        QTest::addColumn<QPoint>("stored");
        QTest::addColumn<QString>("where");
        QTest::newRow("far right and below") << QPoint(5000, 5000) << "bottomRight";
        QTest::newRow("far left and above") << QPoint(-5000, -3000) << "topLeft";
        QTest::newRow("title bar above the top edge") << QPoint(40, -200) << "top";
        QTest::newRow("on the screen, partly off its edges") << QPoint(-8, -8) << "kept";
    }
    void placeOffEveryScreenIsBroughtBack()
    {
        QFETCH(QPoint, stored);
        QFETCH(QString, where);
        const QString path = freshSettingsPath();
        writeAll(path, QStringLiteral("[Form]\nTOP=%1\nLeft=%2\nHeight=300\nWidth=400\n")
                           .arg(stored.y())
                           .arg(stored.x())
                           .toUtf8());
        auto window = makeWindowWithSettings(path);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QRect screen = window->screen()->availableGeometry();
        // availableGeometry's bottomRight is inclusive, so subtracting (399, 299) gives the
        // top-left at which a 400 by 300 frame ends exactly on that corner. A title bar above the
        // top edge moves only down, keeping x. "kept" leaves (-8, -8) as stored.
        QPoint expected = stored;
        if (where == u"bottomRight")
            expected = screen.bottomRight() - QPoint(399, 299);
        else if (where == u"topLeft")
            expected = screen.topLeft();
        else if (where == u"top")
            expected = QPoint(stored.x(), screen.top());
        QTRY_COMPARE(window->frameGeometry(), QRect(expected, QSize(400, 300)));
        QVERIFY(window->close());
        // The close writes the corrected place, not the stored one.
        const IniFile written = IniFile::fromBytes(readAll(path));
        QCOMPARE(written.value(u"Form", u"TOP"), std::optional<QString>(QString::number(expected.y())));
        QCOMPARE(written.value(u"Form", u"Left"), std::optional<QString>(QString::number(expected.x())));
    }

    void otherContentOfTheFileStays()
    {
        const QString path = freshSettingsPath();
        // A file with a comment line, a foreign section, a blank line, CRLF line ends and a
        // lower-case key.
        writeAll(path, "; my notes\r\n[Other]\r\nkey=value\r\n\r\n[Form]\r\nwidth=700\r\n");
        auto window = makeWindowWithSettings(path);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(window->close());
        // Geometry is read after the close because it is only needed to build the expected text.
        const QString top = QString::number(window->frameGeometry().top());
        const QString left = QString::number(window->frameGeometry().left());
        // The foreign lines stay as they were, and "width=700" keeps its own spelling with no
        // second Width added. Missing keys are appended to [Form] after it, and new sections
        // follow, all with the file's CRLF line ends.
        QCOMPARE(QString::fromUtf8(readAll(path)),
                 "; my notes\r\n[Other]\r\nkey=value\r\n\r\n[Form]\r\nwidth=700\r\nTOP=" + top + "\r\nLeft=" + left + "\r\nHeight=432\r\n[Memo]\r\nColor=clWindow\r\n[Font]\r\nStyle=0\r\nPitch=0\r\nSize=12\r\n"
                                                                                                                      "Name=HGPｺﾞｼｯｸM\r\nColor=clBlack\r\n[TrackB]\r\nPosi=255\r\n[Front]\r\nFlg=1\r\n"
                                                                                                                      "[FormMigi]\r\nFlg=1\r\n");
    }

    void utf16FileIsReadAndWrittenBackAsUtf16()
    {
        const QString path = freshSettingsPath();
        QStringEncoder utf16(QStringEncoder::Utf16LE);
        // FF FE is the UTF-16 little-endian byte-order mark; the text after it is encoded to
        // match.
        writeAll(path, QByteArray("\xFF\xFE") + QByteArray(utf16.encode(u"[Front]\r\nFlg=0\r\n[Font]\r\nSize=15\r\n")));
        auto window = makeWindowWithSettings(path);
        // The window is never shown here; the values are already applied once it exists.
        checkProbes(*window, {"onTop=00", "size=15/15"});
        QVERIFY(window->close());
        const IniFile written = IniFile::fromBytes(readAll(path));
        // The rewrite keeps UTF-16LE. Keys missing from the file, such as Posi, are added with
        // their defaults.
        QCOMPARE(written.encoding(), IniFile::Encoding::Utf16LE);
        QCOMPARE(written.value(u"Font", u"Size"), std::optional<QString>(QStringLiteral("15")));
        QCOMPARE(written.value(u"TrackB", u"Posi"), std::optional<QString>(QStringLiteral("255")));
    }

    void minimisedAndMaximisedBounds()
    {
        const QString path = freshSettingsPath();
        auto window = makeWindowWithSettings(path);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // (50, 60, 400, 500) is top, left, height, width, as in the round-trip test.
        parts(*window).outerGeometry.set(50, 60, 400, 500);
        QTRY_COMPARE(window->frameGeometry(), QRect(60, 50, 500, 400));
        // Closed while minimised, the window writes its normal bounds.
        window->showMinimized();
        QVERIFY(window->close());
        IniFile written = IniFile::fromBytes(readAll(path));
        QCOMPARE(written.value(u"Form", u"TOP"), std::optional<QString>(QStringLiteral("50")));
        QCOMPARE(written.value(u"Form", u"Width"), std::optional<QString>(QStringLiteral("500")));

        // The closed window is shown again, maximised, and this time its close writes the
        // maximised frame.
        window->showMaximized();
        QTRY_VERIFY(window->frameGeometry().width() > 500);
        const QRect maximised = window->frameGeometry();
        QVERIFY(window->close());
        written = IniFile::fromBytes(readAll(path));
        QCOMPARE(written.value(u"Form", u"Width"), std::optional<QString>(QString::number(maximised.width())));
        QCOMPARE(written.value(u"Form", u"Left"), std::optional<QString>(QString::number(maximised.left())));
    }

    // --- bad files ------------------------------------------------------

    void badFilesStartAndAreWrittenClean_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The fixed seed 4 makes the 64 KiB of noise the same on every run.
        QRandomGenerator random(4);
        QByteArray noise(64 * 1024, '\0');
        for (char &b : noise)
            b = char(random.bounded(256));
        QTest::newRow("random bytes") << noise;
        QTest::newRow("binary junk") << QByteArray("\0\0\xFF\xFE\0[\0F\0o\0r\0m\0]\0\n\x80\x81\xFF\r\r\n=\0=", 28);
        // These rows cover values past the int range, the extremes of int, a window far larger
        // than any screen and negative sizes. They also cover repeated sections and keys in mixed
        // case, keys outside any section and values 100,000 characters long.
        QTest::newRow("huge values") << QByteArray("[Form]\nTOP=99999999999999\nLeft=2147483647\nHeight=2147483647\n"
                                                   "Width=-2147483648\n[Font]\nSize=2147483647\nStyle=-1\nPitch=-1\n"
                                                   "[TrackB]\nPosi=-2147483648\n");
        QTest::newRow("enormous size and position")
            << QByteArray("[Form]\nTOP=-1000000\nLeft=1000000\nHeight=1000000\nWidth=1000000\n");
        QTest::newRow("negative size") << QByteArray("[Form]\nHeight=-300\nWidth=-1\n[Font]\nSize=-2147483648\n");
        QTest::newRow("duplicate sections and keys")
            << QByteArray("[Form]\nWidth=500\nWidth=600\n[Font]\nSize=9\n[Form]\nWidth=700\nHeight=300\n[font]\nSize=30\n");
        QTest::newRow("missing sections") << QByteArray("TOP=1\n[]\n=\n[Nothing]\nFlg=0\n");
        QTest::newRow("a value of 100,000 characters")
            << "[Font]\nName=" + QByteArray(100000, 'N') + "\n[Form]\nWidth=" + QByteArray(100000, '7') + "\n";
    }
    void badFilesStartAndAreWrittenClean()
    {
        QFETCH(QByteArray, bytes);
        const QString path = freshSettingsPath();
        writeAll(path, bytes);
        ModalScript script;
        auto window = makeWindowWithSettings(path);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // None of these may raise a message box. The window must come up with a positive size, no
        // wider than the virtual desktop plus a margin of 100.
        QCOMPARE(script.texts(), QStringList());
        const QRect outer = window->frameGeometry();
        QVERIFY(outer.width() > 0 && outer.height() > 0);
        QVERIFY(outer.width() <= window->screen()->virtualSize().width() + 100);
        QVERIFY(window->close());

        // Every key reads back as a well-formed value, and a new window
        // started from the file comes up the same.
        const IniFile written = IniFile::fromBytes(readAll(path));
        // readOrder lists every settings key with its section, its type and whether it is written
        // only once set.
        for (const settingskeys::KeyInfo &k : settingskeys::readOrder()) {
            const std::optional<QString> value = written.value(k.section, k.name);
            // A key of ours that was never set is not written.
            QVERIFY2(value.has_value() != k.writtenOnceSet, qPrintable(k.name.toString()));
            if (!value)
                continue;
            // Integer keys must parse back as integers, and colour keys as colour text.
            if (k.type == settingskeys::Type::Integer)
                QVERIFY2(profileint::parse(*value).has_value(), qPrintable(*value));
            if (k.type == settingskeys::Type::ColorText)
                QVERIFY(colortext::fromText(*value).has_value());
        }
        // The stored font name is the family the view actually uses, whatever the file held.
        QCOMPARE(written.value(u"Font", u"Name"), std::optional<QString>(parts(*window).memoView.font().family()));
        // The rewritten file must start a window without messages, matching the first window on
        // every non-geometry probe.
        auto again = makeWindowWithSettings(path);
        QCOMPARE(script.texts(), QStringList());
        for (const char *what : {"slider", "onTop", "wrap", "style", "size", "pitch", "name"})
            QCOMPARE(probe(*again, QLatin1String(what)), probe(*window, QLatin1String(what)));
    }

    // Something other than a file where the settings file should be (a pipe
    // no one writes to, a folder) holds up nothing: the start tells of it
    // and goes on with the defaults, and the close does not write over it.
    void somethingElseWhereTheFileShouldBe_data()
    {
        // Each row puts either a named pipe or a folder at the settings path.
        QTest::addColumn<bool>("pipe");
        QTest::newRow("a pipe") << true;
        QTest::newRow("a folder") << false;
    }
    void somethingElseWhereTheFileShouldBe()
    {
        QFETCH(bool, pipe);
        const QString path = freshSettingsPath();
        // mkfifo with mode 0600 makes a pipe that no process opens for writing.
        QVERIFY(pipe ? ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 : QDir().mkpath(path));
        ::alarm(120);   // a start that waits for the pipe's writer fails the test
        ModalScript script;
        auto window = makeWindowWithSettings(path);
        ::alarm(0);
        // The start reports that the path is not a regular file and goes on with defaults.
        QCOMPARE(script.texts(), QStringList{QStringLiteral("設定ファイル %1 は通常のファイルではないため、読み込みません。既定の設定で起動します.").arg(path)});
        // The first close is refused and adds the write error as a second message. The next close
        // is let through, and the folder or pipe is still there afterwards.
        QVERIFY(!window->close());
        QCOMPARE(script.texts().size(), 2);
        QCOMPARE(script.texts()[1], path + QStringLiteral(" に書き込めません."));
        QVERIFY(window->close());
        QCOMPARE(QFileInfo(path).isDir(), !pipe);
    }

    // --- where the file lies --------------------------------------------

    void location_data()
    {
        // A program in a writable folder keeps its settings beside itself, with the last suffix
        // replaced by .ini: "memo.v2" gives "memo.ini". A program in a folder that is not writable
        // uses the given config root instead.
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("path");
        QTest::newRow("portable copy") << "/opt/velkan/Velkan2018" << true << "/opt/velkan/Velkan2018.ini";
        QTest::newRow("extension replaced") << "/opt/velkan/Velkan2018.exe" << true << "/opt/velkan/Velkan2018.ini";
        QTest::newRow("renamed copy") << "/home/u/bin/memo.v2" << true << "/home/u/bin/memo.ini";
        QTest::newRow("installed copy") << "/usr/bin/Velkan2018" << false << "/home/u/.config/Velkan2018/Velkan2018.ini";
    }
    void location()
    {
        QFETCH(QString, program);
        QFETCH(bool, writable);
        QFETCH(QString, path);
        // Writability and the config root are passed in, so no real folder is probed or touched.
        QCOMPARE(settingslocation::locate(program, writable, QStringLiteral("/home/u/.config")), path);
    }
};

// QTEST_MAIN makes the QApplication and runs each slot in turn. Each data-driven slot runs once
// per row of its _data function.
QTEST_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
