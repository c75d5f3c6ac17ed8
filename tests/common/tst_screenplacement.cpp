/*
 * Tests placement::reachable and placement::centredOver as pure functions of rectangles, with no
 * GUI needed. Each Screen pairs a full geometry with a free area that excludes the panel. The rows
 * show stored positions that overlap a screen kept as they are, positions off every screen moved
 * inside the nearest free area, and, with no screens at all, the position returned unchanged.
 */
#include "common/ScreenPlacement.h"

#include <QTest>

using placement::Screen;

// The list of screens needs a metatype to travel through a data column.
Q_DECLARE_METATYPE(QList<Screen>)

namespace {

// Two monitors side by side, the right one lower and smaller, each with a
// panel along its top edge.
const QList<Screen> kTwoMonitors = {
    {QRect(0, 0, 1920, 1080), QRect(0, 30, 1920, 1050)},
    {QRect(1920, 200, 1280, 1024), QRect(1920, 230, 1280, 994)},
};

}   // namespace

class TestScreenPlacement : public QObject {
    Q_OBJECT
private slots:
    void reachable_data()
    {
        QTest::addColumn<QRect>("outer");
        QTest::addColumn<int>("titleHeight");
        QTest::addColumn<QList<Screen>>("screens");
        QTest::addColumn<QPoint>("expected");
        const QList<Screen> one = {{QRect(0, 0, 800, 600), QRect(0, 0, 800, 600)}};

        // On a screen: kept as stored, even partly off an edge or under a panel.
        QTest::newRow("inside") << QRect(100, 100, 655, 432) << 24 << one << QPoint(100, 100);
        // A maximised window's frame sits 8 px beyond the screen edges; that position overlaps the
        // screen, so it is kept.
        QTest::newRow("maximised on the original, -8 -8") << QRect(-8, -8, 816, 616) << 24 << one << QPoint(-8, -8);
        QTest::newRow("mostly past the right and bottom edges")
            << QRect(750, 590, 655, 432) << 24 << one << QPoint(750, 590);
        QTest::newRow("under a panel") << QRect(300, 0, 655, 432) << 24 << kTwoMonitors << QPoint(300, 0);
        QTest::newRow("on the second monitor") << QRect(2500, 900, 655, 432) << 24 << kTwoMonitors
                                               << QPoint(2500, 900);

        // Off every screen: onto the nearest, inside its free area.
        QTest::newRow("far right and below") << QRect(5000, 5000, 655, 432) << 24 << one << QPoint(145, 168);
        // Clamped to the top-left of the free area.
        QTest::newRow("far left and above") << QRect(-5000, -3000, 655, 432) << 24 << one << QPoint(0, 0);
        // Only the vertical position changes, because x = 100 already lies inside the screen; y
        // goes to the free area's top, 0.
        QTest::newRow("title bar above the top edge, the rest on screen")
            << QRect(100, -100, 655, 432) << 24 << one << QPoint(100, 0);
        QTest::newRow("only a sliver of the title bar on screen")
            << QRect(100, -20, 655, 432) << 24 << one << QPoint(100, 0);
        // Only 20 px of the width shows, so the window is moved: x = 800 − 655 = 145, and because
        // 300 + 432 passes 600, y = 600 − 432 = 168.
        QTest::newRow("only a corner on screen") << QRect(780, 300, 655, 432) << 24 << one << QPoint(145, 168);
        // A 1000×900 window cannot fit on 800×600, so it is pinned to the free area's top-left
        // corner.
        QTest::newRow("larger than the screen") << QRect(3000, 3000, 1000, 900) << 24 << one << QPoint(0, 0);
        // The nearest screen is the second monitor, whose free area ends at x = 3200, so x = 3200
        // − 655 = 2545. The value y = 400 already fits within 230..1224, so it is kept.
        QTest::newRow("a monitor removed: the nearest of the rest")
            << QRect(3300, 400, 655, 432) << 24 << kTwoMonitors << QPoint(2545, 400);
        // The first monitor's free area ends at y = 1080, so y = 1080 − 432 = 648.
        QTest::newRow("below the first monitor") << QRect(500, 1500, 655, 432) << 24 << kTwoMonitors
                                                 << QPoint(500, 648);
        // The lower monitor's free area starts at y = 230, below its 30 px panel.
        QTest::newRow("above the lower monitor") << QRect(2500, 50, 655, 432) << 24 << kTwoMonitors
                                                 << QPoint(2500, 230);
        // With no screens there is nowhere to move the window, so the position comes back as
        // stored.
        QTest::newRow("no screen at all") << QRect(5000, 5000, 655, 432) << 24 << QList<Screen>() << QPoint(5000, 5000);
    }
    void reachable()
    {
        QFETCH(QRect, outer);
        QFETCH(int, titleHeight);
        QFETCH(QList<Screen>, screens);
        QFETCH(QPoint, expected);
        QCOMPARE(placement::reachable(outer, titleHeight, screens), expected);
    }

    void centredOver_data()
    {
        QTest::addColumn<QRect>("over");
        QTest::addColumn<QSize>("outer");
        QTest::addColumn<QPoint>("expected");
        // x = 100 + (655 − 372) / 2 = 241 (141.5 rounded down), and y = 100 + (432 − 400) / 2 =
        // 116.
        QTest::newRow("centred") << QRect(100, 100, 655, 432) << QSize(372, 400) << QPoint(241, 116);
        // Centring may go left of and above the window underneath: 300 + (200 − 400) / 2 = 200 on
        // both axes.
        QTest::newRow("larger than the window under it") << QRect(300, 300, 200, 100) << QSize(400, 300)
                                                         << QPoint(200, 200);
        // Centring gives −150 on both axes, which is clamped to the desktop's left and top edges
        // passed in below.
        QTest::newRow("never left of or above the desktop")
            << QRect(-100, -50, 300, 200) << QSize(400, 400) << QPoint(0, 0);
    }
    void centredOver()
    {
        QFETCH(QRect, over);
        QFETCH(QSize, outer);
        QFETCH(QPoint, expected);
        QCOMPARE(placement::centredOver(over, outer, QRect(0, 0, 1920, 1080)), expected);
    }
};

QTEST_GUILESS_MAIN(TestScreenPlacement)
#include "tst_screenplacement.moc"
