// The capture region's bars and the canvas sizes derived from the frame.

#include "CaptureGeometry.h"

#include <QTest>

using Bar = RegionBarDrag::Bar;
// Lets Bar and CaptureRegion be used as test data columns.
Q_DECLARE_METATYPE(RegionBarDrag::Bar)
Q_DECLARE_METATYPE(CaptureRegion)

class TestCaptureGeometry : public QObject
{
    Q_OBJECT
private slots:
    // The canvas half is one less than half the canvas width in every row: 592 gives 295, 472
    // gives 235.
    void derivedSizes_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<CaptureRegion>("region");
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<QSize>("grab");
        QTest::addColumn<int>("half");
        QTest::addColumn<QSize>("composed");
        QTest::addColumn<QSize>("halfCanvas");
        // A default region covers the whole area, so in those rows the grab equals the frame.
        const CaptureRegion whole;
        // A PAL frame is higher than a half of the canvas: its height is kept.
        QTest::newRow("720x576 large") << QSize(720, 576) << whole << QSize(592, 231)
                                       << QSize(720, 576) << 295 << QSize(1476, 576) << QSize(735, 576);
        QTest::newRow("720x576 small") << QSize(720, 576) << whole << QSize(472, 184)
                                       << QSize(720, 576) << 235 << QSize(1477, 576) << QSize(735, 576);
        // The on-screen copy is wider than a half: its width sets the height.
        QTest::newRow("458x343 large") << QSize(458, 343) << whole << QSize(592, 231)
                                       << QSize(458, 343) << 295 << QSize(917, 358) << QSize(457, 358);
        QTest::newRow("458x343 small") << QSize(458, 343) << whole << QSize(472, 184)
                                       << QSize(458, 343) << 235 << QSize(918, 358) << QSize(457, 358);
        // A region scales with the frame: 229 of 458 across, 100 of 343 down.
        QTest::newRow("720x576 region") << QSize(720, 576) << CaptureRegion{100, 229, 50, 100} << QSize(592, 231)
                                        << QSize(360, 167) << 295 << QSize(720, 281) << QSize(358, 281);
    }
    void derivedSizes()
    {
        QFETCH(QSize, frame);
        QFETCH(CaptureRegion, region);
        QFETCH(QSize, canvas);
        const DerivedSizes s = DerivedSizes::compute(frame, region, canvas);
        QTEST(s.grab, "grab");
        QTEST(s.half, "half");
        QTEST(s.composed, "composed");
        QTEST(s.halfCanvas, "halfCanvas");
    }

    void regionOriginScales()
    {
        // Scaling truncates: 100 × 720 / 458 = 157.2 gives 157, and 50 × 576 / 343 = 83.97 gives
        // 83; a 458 × 343 frame keeps the region's own numbers.
        QCOMPARE(regionOrigin(QSize(720, 576), CaptureRegion{100, 229, 50, 100}), QPoint(157, 83));
        QCOMPARE(regionOrigin(QSize(458, 343), CaptureRegion{100, 229, 50, 100}), QPoint(100, 50));
    }

    // Bars in the large layout's group box, where the video area sits at (38, 14).
    void barLimits_data()
    {
        QTest::addColumn<Bar>("bar");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        // Region 40,300 across and 20,200 down: right edge 340, bottom 220.
        QTest::newRow("left") << Bar::Left << 33 << 340 + 38 - 20;
        QTest::newRow("top") << Bar::Top << 9 << 220 + 14 - 20;
        // Right and bottom bars sit on their edge: the narrowest right edge is 40 + 15 = 55, at 55
        // + 38 = 93 in the box, the widest 458 + 38 = 496.
        QTest::newRow("right") << Bar::Right << 40 + 53 << 496;
        // The lowest bottom is 20 + 15 = 35, or 49 in the box, the highest 343 + 14 = 357.
        QTest::newRow("bottom") << Bar::Bottom << 20 + 29 << 357;
    }
    void barLimits()
    {
        QFETCH(Bar, bar);
        const RegionBarDrag drag(QPoint(38, 14));
        const CaptureRegion r{40, 300, 20, 200};
        QTEST(drag.minimum(bar, r), "minimum");
        QTEST(drag.maximum(bar, r), "maximum");
    }

    void barDrag_data()
    {
        QTest::addColumn<QPoint>("origin");
        QTest::addColumn<Bar>("bar");
        QTest::addColumn<QPoint>("travel");
        QTest::addColumn<CaptureRegion>("after");
        QTest::addColumn<int>("barPosition");
        QTest::addColumn<QStringList>("keys");
        const QPoint large(38, 14);
        // The small layout's video area sits at (11, 42), so the same region gives other bar
        // positions.
        const QPoint small(11, 42);
        const QStringList lw{"jtqzb", "jtqkd"};
        const QStringList th{"jtqdb", "jtqgd"};
        // The region starts at 40,300 across and 20,200 down.
        QTest::newRow("left moves, right edge stays") << large << Bar::Left << QPoint(25, 99)
                                                      << CaptureRegion{65, 275, 20, 200} << 98 << lw;
        QTest::newRow("left stops 15 before the right edge") << large << Bar::Left << QPoint(1000, 0)
                                                             << CaptureRegion{325, 15, 20, 200} << 358 << lw;
        QTest::newRow("left stops at the area") << small << Bar::Left << QPoint(-100, 0)
                                                << CaptureRegion{0, 340, 20, 200} << 6 << lw;
        QTest::newRow("right stops at 458") << large << Bar::Right << QPoint(500, 0)
                                            << CaptureRegion{40, 418, 20, 200} << 496 << QStringList{"jtqkd"};
        QTest::newRow("right keeps 15") << small << Bar::Right << QPoint(-400, 0)
                                        << CaptureRegion{40, 15, 20, 200} << 66 << QStringList{"jtqkd"};
        QTest::newRow("top up to the area") << large << Bar::Top << QPoint(7, -50)
                                            << CaptureRegion{40, 300, 0, 220} << 9 << th;
        QTest::newRow("top stops 15 above the bottom") << small << Bar::Top << QPoint(0, 400)
                                                       << CaptureRegion{40, 300, 205, 15} << 242 << th;
        QTest::newRow("bottom stops at 343") << small << Bar::Bottom << QPoint(0, 400)
                                             << CaptureRegion{40, 300, 20, 323} << 385 << QStringList{"jtqgd"};
        QTest::newRow("bottom shrinks") << large << Bar::Bottom << QPoint(3, -30)
                                        << CaptureRegion{40, 300, 20, 170} << 204 << QStringList{"jtqgd"};
    }
    void barDrag()
    {
        QFETCH(QPoint, origin);
        QFETCH(Bar, bar);
        QFETCH(QPoint, travel);
        QFETCH(CaptureRegion, after);
        RegionBarDrag drag(origin);
        const CaptureRegion before{40, 300, 20, 200};
        const QPoint press(500, 400);
        drag.begin(bar, before, press);
        // Intermediate moves do not add up: each is measured from the press.
        drag.move(press + QPoint(7, 7));
        const CaptureRegion r = drag.move(press + travel);
        QCOMPARE(r, after);
        QTEST(drag.position(bar, r), "barPosition");
        // end returns the profile keys the drag changed: two when the left or top bar moves, since
        // the opposite edge stays, one for the right or bottom bar.
        QTEST(drag.end(), "keys");
        QVERIFY(!drag.active());
    }
};

// No QApplication is made; the geometry needs none.
QTEST_APPLESS_MAIN(TestCaptureGeometry)
#include "tst_capturegeometry.moc"
