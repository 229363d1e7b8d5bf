// The large layout on a large window: the real main window grown to
// 1904 × 1000 shows its table scaled, while everything it stores or prints
// (report picture, composed picture, stills, record picture) keeps the
// designed sizes; drops, region bars and the hint line's thresholds work
// in the design's coordinates. The small layout stays fixed.

#include "CanvasWidget.h"
#include "CapturePage.h"
#include "ExamFormPage.h"
#include "HintLine.h"
#include "WorkstationFixture.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QHeaderView>

namespace {

const QSize GrownClient(1904, 1000);

// The large window with synthetic video, shown on 诊断, restored to its
// designed size, to be grown.
struct Grown : WorkstationFixture
{
    Grown() : WorkstationFixture((qputenv("QCWS_VIDEO", "synthetic:720x576"), false))
    {
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qFatal("window not shown");
        window->showNormal();
        grow(LayoutTable::clientSize(false));
        auto *tabs = get<QTabWidget>(QStringLiteral("主高级选择夹"));
        for (int i = 1; i < tabs->count() - 1; ++i)
            tabs->setTabEnabled(i, true);
        tabs->setCurrentIndex(1);
    }
    void grow(QSize client = GrownClient)
    {
        window->resize(client);
        QCoreApplication::processEvents();
        if (window->centralWidget()->size() != client)
            qFatal("the client area did not follow the window");
    }
    QString picture(const char *name, Qt::GlobalColor colour)
    {
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = dir.filePath(QString::fromUtf8(name));
        image.save(path, "JPEG");
        return path;
    }
    // A file dropped at x on the report canvas as shown.
    void dropAt(const QString &path, int x)
    {
        auto *canvas = get<CanvasWidget>(QStringLiteral("诊断画板"));
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        const QPoint at(x, canvas->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(canvas, &enter);
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(canvas, &drop);
    }
};

} // namespace

class TestLargeWindow : public QObject
{
    Q_OBJECT
private slots:
    // The tests run on a screen of 1920 × 1080 (main() below).
    void largeLayoutOpensMaximisedOnAWideScreen_data()
    {
        QTest::addColumn<bool>("small");
        QTest::newRow("small") << true;
        QTest::newRow("large") << false;
    }
    void largeLayoutOpensMaximisedOnAWideScreen()
    {
        QFETCH(bool, small);
        qputenv("QCWS_VIDEO", "synthetic:720x576");
        WorkstationFixture f(small);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QCOMPARE(f.window->isMaximized(), !small);
        const QSize client = f.window->centralWidget()->size();
        QCOMPARE(client, small ? QSize(996, 687) : QSize(1920, 1080));
        // Maximised, the report picture spans the same share of the window.
        auto *canvas = f.get<CanvasWidget>(QStringLiteral("诊断画板"));
        QCOMPARE(canvas->width(), small ? 472 : qRound((4 + 650 + 592) * 1920 / 1266.0) - qRound((4 + 650) * 1920 / 1266.0));
        QCOMPARE(canvas->image().size(), small ? QSize(472, 184) : QSize(592, 231));
    }

    void onlyTheLargeLayoutGrows_data()
    {
        QTest::addColumn<bool>("small");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<bool>("resizable");
        QTest::newRow("small") << true << QSize(996, 687) << false;
        QTest::newRow("large") << false << QSize(1266, 822) << true;
    }
    void onlyTheLargeLayoutGrows()
    {
        QFETCH(bool, small);
        WorkstationFixture f(small);
        QTEST(f.window->minimumSize(), "minimum");
        QTEST(f.window->maximumSize() != f.window->minimumSize(), "resizable");
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.window->showNormal();
        QWidget *canvas = f.get<QWidget>(QStringLiteral("诊断画板"));
        const QRect before = canvas->geometry();
        f.window->resize(GrownClient);
        QCoreApplication::processEvents();
        QCOMPARE(canvas->geometry() != before, !small);
        if (small)
            QCOMPARE(f.window->size(), QSize(996, 687));
    }

    void reportAndVideoGrowStoredPicturesDoNot()
    {
        Grown f;
        CapturePage &capture = f.window->capturePage();
        QTRY_VERIFY(capture.isVideoRunning());
        auto *findings = f.get<QPlainTextEdit>(QStringLiteral("超声所见编辑框"));
        const QFont font = findings->font();
        const QSize box = findings->size();
        f.grow();

        // The report picture, the video area with its capture window and the
        // report boxes take the room; the text keeps its size.
        auto *canvas = f.get<CanvasWidget>(QStringLiteral("诊断画板"));
        auto *video = f.get<QLabel>(QStringLiteral("视频标签"));
        QCOMPARE(canvas->size(), QSize(890, 281));
        QCOMPARE(video->size(), QSize(688, 418));
        QCOMPARE(video->findChild<QWidget *>(QStringLiteral("捕获窗口"))->size(), video->size());
        QVERIFY(findings->width() > box.width() * 3 / 2 - 2 && findings->height() > box.height());
        QCOMPARE(findings->font(), font);

        // What is filed keeps the designed sizes (card mode, 720 × 576 frames).
        QCOMPARE(capture.session().frameCanvas(), QSize(720, 576));
        QCOMPARE(f.get<CanvasWidget>(QStringLiteral("模拟诊断画板"))->size(), QSize(1476, 576));
        QCOMPARE(f.get<CanvasWidget>(QStringLiteral("合并图片画板"))->size(), QSize(735, 576));

        // A drop goes to the half of the canvas as it is shown (middle 445).
        f.dropAt(f.picture("a.jpg", Qt::red), 100);
        f.dropAt(f.picture("b.jpg", Qt::blue), 400);
        QCOMPARE(capture.reportPicture().layout(), ReportPicture::Layout::LaterLeft);
        f.dropAt(f.picture("c.jpg", Qt::green), 500);
        QCOMPARE(capture.reportPicture().layout(), ReportPicture::Layout::EarlierLeft);
        QCOMPARE(canvas->image().size(), QSize(592, 231));
        QCOMPARE(capture.reportPicture().composed().size(), QSize(1476, 576));
        QCOMPARE(f.get<CanvasWidget>(QStringLiteral("模拟诊断画板"))->image().size(), QSize(1476, 576));
        // The right half of the shown picture is the later one (green).
        const QImage shown = canvas->grab().toImage();
        QCOMPARE(shown.size(), canvas->size());
        QVERIFY(qGreen(shown.pixel(canvas->width() * 3 / 4, canvas->height() / 2)) > 200);

        // The record picture is held at its designed size too.
        auto *record = f.get<CanvasWidget>(QStringLiteral("记录画板"));
        record->setImage(QImage(f.picture("d.jpg", Qt::red)));
        QCOMPARE(record->image().size(), QSize(592, 231));

        // A window-mode still is the designed video area's picture.
        capture.setCaptureMode(CaptureMode::Window);
        QCOMPARE(capture.session().frameCanvas(), QSize(458, 343));
        capture.takeStill();
        QCOMPARE(capture.images().count(), 1);
        QCOMPARE(QImage(capture.images().paths().at(0)).size(), QSize(458, 343));
    }

    void addressCaptionSurvivesAResize()
    {
        Grown f;
        f.window->examForm().setAddressCaption(QStringLiteral("住院号"));
        f.grow();
        auto *label = f.get<QLabel>(QStringLiteral("地址标签"));
        QWidget *edit = f.get<QWidget>(QStringLiteral("地址编辑框"));
        QCOMPARE(label->geometry().x(), 484);
        QCOMPARE(label->width(), 54);    // 36 designed
        QCOMPARE(edit->x(), 541);        // 361 designed
        QCOMPARE(edit->width(), 135);    // 90 designed
        // Changed while grown, then shrunk back: the designed layout.
        f.window->examForm().setAddressCaption(QStringLiteral("床号"));
        f.grow(QSize(1266, 822));
        QCOMPARE(label->width(), 26);
        QCOMPARE(edit->x() + LayoutTable::pageOrigin().x(), 351);
        QCOMPARE(edit->width(), 100);
    }

    void regionBarsStoreTheDesignedRegion()
    {
        Grown f;
        f.grow();
        auto *video = f.get<QLabel>(QStringLiteral("视频标签"));
        auto *left = f.get<QLabel>(QStringLiteral("左标签"));
        auto *right = f.get<QLabel>(QStringLiteral("右标签"));
        QTest::mouseClick(f.get<QPushButton>(QStringLiteral("采集区域按钮")), Qt::LeftButton);
        QVERIFY(left->isVisible() && right->isVisible());
        // The bars frame the area as shown.
        QCOMPARE(left->geometry().right() + 1, video->x());
        QCOMPARE(right->x(), video->geometry().right() + 1);

        auto drag = [](QLabel *bar, QPoint travel) {
            const QPoint pressAt = bar->mapToGlobal(QPoint(2, 2));
            QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(2, 2));
            QTest::mouseMove(bar, bar->mapFromGlobal(pressAt + travel / 2));
            QTest::mouseMove(bar, bar->mapFromGlobal(pressAt + travel));
            QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->mapFromGlobal(pressAt + travel));
        };
        // 150 pixels on a window 1.504 times as wide are 100 designed pixels.
        drag(right, QPoint(-150, 0));
        QCOMPARE(f.ws->profile().read("set", "jtqkd"), QStringLiteral("358"));
        drag(left, QPoint(150, 0));
        QCOMPARE(f.ws->profile().read("set", "jtqzb"), QStringLiteral("100"));
        QCOMPARE(f.ws->profile().read("set", "jtqkd"), QStringLiteral("258"));
        // Where the bars stand maps back to the stored region.
        const double sx = 1904 / 1266.0;
        QVERIFY(qAbs(left->geometry().right() + 1 - (video->x() + 100 * sx)) <= 1);
        QVERIFY(qAbs(right->x() - (video->x() + 358 * sx)) <= 1);
        // They stay on the region when the window changes size again.
        f.grow(QSize(1266, 822));
        QCOMPARE(left->geometry().right() + 1, video->x() + 100);
        QCOMPARE(right->x(), video->x() + 358);
    }

    void quickPageGrowsWithTheTemplateTabs()
    {
        Grown f;
        auto *box = f.window->findChild<QWidget *>(QStringLiteral("大颈动脉选择框"));
        QVERIFY(box);
        const QSize designed = box->size();
        f.grow();
        QVERIFY(box->width() > designed.width() * 3 / 2 - 2 && box->height() > designed.height());
        // The disease pop-up stands just above the box where it is shown.
        QTest::mouseClick(box, Qt::RightButton);
        auto *popup = f.window->findChild<QWidget *>(QStringLiteral("大疾病选择外形框"));
        QVERIFY(popup && popup->isVisible());
        const QPoint boxAt = box->mapTo(popup->parentWidget(), QPoint());
        QCOMPARE(popup->x(), boxAt.x());
        QCOMPARE(popup->geometry().bottom() + 1, boxAt.y() + 4);
        // An open pop-up follows its box when the window changes size.
        f.grow(QSize(1266, 822));
        QCOMPARE(popup->pos(), box->mapTo(popup->parentWidget(), QPoint()) - QPoint(0, popup->height() - 4));
    }

    void searchColumnsShareTheGrowth()
    {
        Grown f;
        auto *header = f.get<QTreeView>(QStringLiteral("搜索结果超级列表框"))->header();
        QCOMPARE(header->sectionSize(2), 150);
        f.grow();
        QCOMPARE(header->sectionSize(2), 226);
        QCOMPARE(header->sectionSize(0), 128);
    }

    void findingsLabelThresholdIsDesigned()
    {
        Grown f;
        f.grow();
        auto *label = f.get<QLabel>(QStringLiteral("超声所见透明标签"));
        QWidget *button = f.get<QWidget>(QStringLiteral("个人模板按钮"));
        // 570 designed pixels into the label are 857 on screen.
        f.window->hintLine().pointerMoved(label, QPoint(800, 5));
        QVERIFY(button->isHidden());
        QCOMPARE(f.get<QLabel>(QStringLiteral("提示透明标签"))->text(),
                 QStringLiteral("双击<超声所见>标签可清空超声所见输入框中的内容。"));
        f.window->hintLine().pointerMoved(label, QPoint(870, 5));
        QVERIFY(!button->isHidden());
        QVERIFY(button->geometry().contains(label->geometry().topLeft() + QPoint(870, 5)));
    }
};

// A wide screen for the offscreen platform: 1920 × 1080.
int main(int argc, char **argv)
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    file.write(R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 1920, "height": 1080,
                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}],
                   "windowFrameMargins": false})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    QApplication app(argc, argv);
    TestLargeWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_largewindow.moc"
