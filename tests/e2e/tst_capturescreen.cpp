// Picture taking on a real X server: synthetic live video, two stills
// dragged with real pointer events from the list onto both halves of the
// report canvas, the region bars shown, and a screenshot of 诊断页.

#include "CanvasWidget.h"
#include "CapturePage.h"
#include "Controls.h"
#include "ScriptedUserPrompt.h"
#include "Workstation.h"

#include <QDateTime>
#include <QDir>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {
// True only when xdotool ran and exited with 0. A tool that could not start or crashed gives a
// nonzero result.
bool xdotool(const QStringList &args)
{
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}
// Real pointer events in global screen coordinates. The comma expressions put a pause after each
// step while keeping the chain, which stops at the first failing xdotool call. The pointer first
// moves 2 px off the start and back onto it, then is pressed and moved via the midpoint to the
// target, so the list sees motion beyond the drag threshold and the canvas sees the drag arrive.
bool pointerDrag(QPoint from, QPoint to)
{
    const auto p = [](QPoint q) { return QStringList{QString::number(q.x()), QString::number(q.y())}; };
    return xdotool(QStringList{"mousemove"} + p(from + QPoint(2, 2))) && (QTest::qWait(80), true)
           && xdotool(QStringList{"mousemove"} + p(from)) && (QTest::qWait(80), true)
           && xdotool({"mousedown", "1"}) && (QTest::qWait(80), true)
           && xdotool(QStringList{"mousemove"} + p((from + to) / 2)) && (QTest::qWait(80), true)
           && xdotool(QStringList{"mousemove"} + p(to)) && (QTest::qWait(80), true)
           && xdotool({"mouseup", "1"}) && (QTest::qWait(150), true);
}
} // namespace

class TestCaptureScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            QSKIP("needs a real X server");
    }

    void stillsOntoBothHalves()
    {
        // Must be set before the capture page is created so it uses synthetic video.
        qputenv("QCWS_VIDEO", "synthetic:720x576");
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("prog")));
        const WorkstationPaths paths = WorkstationPaths::resolve(dir.filePath(QStringLiteral("prog/qcws")),
                                                                 dir.filePath(QStringLiteral("data")),
                                                                 dir.filePath(QStringLiteral("Desktop")));
        Workstation ws(paths);
        ws.prepare();
        ScriptedUserPrompt prompt;
        QWidget window;
        window.setWindowTitle(QStringLiteral("晴川超声工作站 V4.3"));
        // The false flag matches the one given to Controls below.
        window.setFixedSize(LayoutTable::clientSize(false));
        Controls controls(&window, false);
        auto page = std::make_unique<CapturePage>(controls, ws, prompt);
        controls.get<QTabWidget>(QStringLiteral("主高级选择夹"))->setCurrentIndex(1);
        // With the window at the screen origin, the global points from mapToGlobal are where
        // xdotool moves the pointer.
        window.move(0, 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        page->start();
        QVERIFY(page->isVideoRunning());

        page->takeStill();
        const qint64 firstSecond = QDateTime::currentSecsSinceEpoch();
        // Stills are named by the second: the next one once a new second has begun.
        QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentSecsSinceEpoch() > firstSecond, 5000);
        page->takeStill();
        auto *list = controls.get<QListWidget>(QStringLiteral("截图超级列表框"));
        QCOMPARE(list->count(), 2);
        auto *canvas = controls.get<CanvasWidget>(QStringLiteral("诊断画板"));
        // Centre of a list row in global coordinates, the start of each drag.
        const auto itemAt = [&](int row) { return list->viewport()->mapToGlobal(list->visualItemRect(list->item(row)).center()); };
        QVERIFY(pointerDrag(itemAt(0), canvas->mapToGlobal(QPoint(120, 110))));
        // A drop on the left part of the empty canvas gives a single picture. The second drop, to
        // the right, makes the earlier still the left half.
        QCOMPARE(page->reportPicture().layout(), ReportPicture::Layout::Single);
        QVERIFY(pointerDrag(itemAt(1), canvas->mapToGlobal(QPoint(450, 110))));
        QCOMPARE(page->reportPicture().layout(), ReportPicture::Layout::EarlierLeft);
        const QImage composed = controls.get<CanvasWidget>(QStringLiteral("模拟诊断画板"))->image();
        // x 3 and x 745 fall in the white margins. The points 300 px into each half at y 20 lie
        // inside the stills.
        QCOMPARE(composed.size(), QSize(1476, 576));
        // Both halves hold a still, each within its 7-pixel white margins.
        const QRgb white = qRgb(255, 255, 255);
        QCOMPARE(composed.pixel(3, 288), white);
        QCOMPARE(composed.pixel(745, 288), white);
        QVERIFY(composed.pixel(300, 20) != white);
        QVERIFY(composed.pixel(742 + 300, 20) != white);

        // Shows the region bars that the screenshot is meant to include.
        QTest::mouseClick(controls.get<QPushButton>(QStringLiteral("采集区域按钮")), Qt::LeftButton);
        QTest::qWait(300);
        // The folder is a compile-time definition of the test build.
        const QString shots = QStringLiteral(QCWS_SCREENSHOT_DIR);
        QDir().mkpath(shots);
        QVERIFY(window.grab().save(shots + QStringLiteral("/capture-diagnosis.png")));
        // The page is destroyed before the workstation shuts down, so it stops its video while the
        // workstation still exists.
        page.reset();
        ws.shutDown();
    }
};

QTEST_MAIN(TestCaptureScreen)
#include "tst_capturescreen.moc"
