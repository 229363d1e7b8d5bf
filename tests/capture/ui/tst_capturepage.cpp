// The picture-taking controls on a window built from both layouts' control
// tables, with the synthetic video source: start and stop, failure labels,
// capture modes, region bars dragged with the mouse, stills, the list and
// its menu, patient folders, the viewer and the report picture.

#include "CanvasWidget.h"
#include "CapturePage.h"
#include "Controls.h"
#include "PictureFolder.h"
#include "PictureViewer.h"
#include "ScriptedUserPrompt.h"
#include "Workstation.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMediaDevices>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Assembles a capture page on a shown window from one layout's control table, over a workstation
// in a temporary directory, with scripted prompts and a fixed clock so that still names and
// prompts are predictable.
struct Page
{
    QTemporaryDir dir;
    WorkstationPaths paths;
    std::unique_ptr<Workstation> ws;
    ScriptedUserPrompt prompt;
    QWidget window;
    std::unique_ptr<Controls> controls;
    std::unique_ptr<CapturePage> page;
    // The page reads the time from this field through page->now; still() moves it on one second
    // after each still.
    QDateTime clock{QDate(2024, 3, 5), QTime(9, 0, 0)};
    // Every hint the page emits, in order, so tests can check the latest one.
    QStringList hints;

    explicit Page(bool small = false, const char *video = "synthetic:720x576")
    {
        // QCWS_VIDEO is set before the workstation and page are built; the default asks for the
        // synthetic 720 × 576 source.
        qputenv("QCWS_VIDEO", video);
        QDir().mkpath(dir.filePath(QStringLiteral("prog")));
        paths = WorkstationPaths::resolve(dir.filePath(QStringLiteral("prog/qcws")), dir.filePath(QStringLiteral("data")),
                                          dir.filePath(QStringLiteral("Desktop")));
        ws = std::make_unique<Workstation>(paths);
        ws->prepare();
        // The layout and the window size both follow small, so the control table and the client
        // size match.
        ws->setLayout(small ? Workstation::Layout::Small : Workstation::Layout::Large);
        window.resize(LayoutTable::clientSize(small));
        controls = std::make_unique<Controls>(&window, small);
        page = std::make_unique<CapturePage>(*controls, *ws, prompt);
        // The page's clock is swapped for the test's clock field, so still names follow it.
        page->now = [this] { return clock; };
        QObject::connect(page.get(), &CapturePage::hint, [this](const QString &h) { hints << h; });
        // The report canvas lies on 诊断页.
        get<QTabWidget>("主高级选择夹")->setCurrentIndex(1);
        window.show();
    }
    ~Page()
    {
        // The page is reset first, while the workstation it was built over is still running.
        page.reset();
        ws->shutDown();
    }
    template<class T>
    T *get(const char *name) const
    {
        // Looks a control up by its table name; a missing name aborts the run with qFatal instead
        // of failing later on a null pointer.
        T *w = controls->get<T>(QString::fromUtf8(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    // isVisibleTo checks visibility relative to the window, independent of the screen.
    bool shown(const char *name) const { return get<QWidget>(name)->isVisibleTo(&window); }
    QString folder() const { return PictureFolder::path(paths.desktopDir); }
    QString still()
    {
        page->takeStill();
        clock = clock.addSecs(1);
        // value() gives an empty path when the list is empty, for example when no still was taken.
        return page->images().paths().value(page->images().count() - 1);
    }
    QListWidget *list() const { return get<QListWidget>("截图超级列表框"); }
    // The centre of the row's item in viewport coordinates, where mouse events are sent.
    QPoint itemCentre(int row) const { return list()->visualItemRect(list()->item(row)).center(); }
    // Qt drops a move to where the mouse already is: arrive from one pixel off.
    void hover(int row)
    {
        QTest::mouseMove(list()->viewport(), itemCentre(row) + QPoint(1, 1));
        QTest::mouseMove(list()->viewport(), itemCentre(row));
    }
    // Drags item `row` from the list and lets go at `at` on the report canvas.
    void dragToCanvas(int row, QPoint at)
    {
        QWidget *vp = list()->viewport();
        hover(row);
        QTest::mousePress(vp, Qt::LeftButton, {}, itemCentre(row));
        // Moving 30 pixels away from the press starts the drag before the release.
        QTest::mouseMove(vp, itemCentre(row) + QPoint(0, -30));
        const auto *canvas = get<CanvasWidget>("诊断画板");
        // The release point is given in canvas coordinates and mapped through global coordinates
        // into the list viewport, since the events go to the viewport.
        QTest::mouseRelease(vp, Qt::LeftButton, {}, vp->mapFromGlobal(canvas->mapToGlobal(at)));
    }
    void trigger(QMenu *menu, const QString &text)
    {
        // Actions are found by exact text and triggered directly, without opening the menu; an
        // unknown text aborts the run.
        for (QAction *a : menu->actions())
            if (a->text() == text) {
                a->trigger();
                return;
            }
        qFatal("no menu item");
    }
};

QStringList captions(QListWidget *list)
{
    QStringList out;
    // Item texts in row order.
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

class TestCapturePage : public QObject
{
    Q_OBJECT
private slots:
    void missingDeviceShowsFailureLabels()
    {
        // The test needs a machine with no video input at all, so it is skipped on one that has
        // one.
        if (!QMediaDevices::videoInputs().isEmpty())
            QSKIP("this machine has a video input");
        Page p(false, "");
        p.page->start();
        QVERIFY(!p.page->isVideoRunning());
        QCOMPARE(p.get<QGroupBox>("视频分组框")->title(), QStringLiteral("视频未启动"));
        QVERIFY(p.shown("无法连接提示标签") && p.shown("无法连接原因标签"));
        // None of the video controls show when the device cannot be reached.
        for (const char *hidden : {"视频标签", "视频设备按钮", "视频格式按钮", "采集图像按钮", "采集区域按钮", "视频背景标签"})
            QVERIFY2(!p.shown(hidden), hidden);
        // The label texts are checked exactly, leading spaces and line breaks included.
        QCOMPARE(p.get<QLabel>("无法连接提示标签")->text(), QStringLiteral("      无法连接视频设备哦"));
        QCOMPARE(p.get<QLabel>("无法连接原因标签")->text(),
                 QStringLiteral("\n    1、您的视频设备没有安装驱动程序？\n\n    2、您的视频设备没有连接到电脑？或者接触不良？\n\n"
                                "    3、其他软件正占用视频设备？请关闭其他工作站软件。\n\n    4、您还没有视频设备？"));
        // Nothing but the hint without video; the region cannot be set.
        p.page->takeStill();
        // No still is taken; only the region hint is emitted.
        QCOMPARE(p.page->images().count(), 0);
        QCOMPARE(p.hints.last(), QStringLiteral("如果对所采集的图像位置不满意，可点击<采集区域>按钮重新设置。"));
        // Stopping video that never started keeps the not-started title.
        p.page->stopVideo();
        QCOMPARE(p.get<QGroupBox>("视频分组框")->title(), QStringLiteral("视频未启动"));
        QTest::mouseClick(p.get<QPushButton>("采集区域按钮"), Qt::LeftButton);
        // Prompts are recorded as title and message joined by "|".
        QCOMPARE(p.prompt.last(), QStringLiteral("提示：|显示视频后才能设置采集区域"));
        // The button text is unchanged, so region setting never began.
        QCOMPARE(p.get<QPushButton>("采集区域按钮")->text(), QStringLiteral("采集区域"));
    }

    void startStopAndModes_data()
    {
        QTest::addColumn<bool>("small");
        QTest::addColumn<QSize>("composed");
        QTest::addColumn<QSize>("half");
        QTest::addColumn<QSize>("windowComposed");
        // In the small layout the composed canvas is one pixel wider than in the large one, in
        // card and in window mode alike.
        QTest::newRow("large") << false << QSize(1476, 576) << QSize(735, 576) << QSize(917, 358);
        QTest::newRow("small") << true << QSize(1477, 576) << QSize(735, 576) << QSize(918, 358);
    }
    void startStopAndModes()
    {
        QFETCH(bool, small);
        Page p(small);
        p.page->start();
        QVERIFY(p.page->isVideoRunning());
        QCOMPARE(p.get<QGroupBox>("视频分组框")->title(), QStringLiteral("视频"));
        QVERIFY(!p.shown("无法连接提示标签") && !p.shown("无法连接原因标签"));
        for (const char *name : {"视频标签", "视频设备按钮", "视频格式按钮", "采集图像按钮", "采集区域按钮", "视频背景标签"})
            QVERIFY2(p.shown(name), name);
        // In card mode the frame canvas follows the synthetic 720 × 576 source.
        QCOMPARE(p.page->session().frameCanvas(), QSize(720, 576));
        // After start, tempBitmap is written at frame resolution.
        QCOMPARE(QImage(p.paths.tempBitmap).size(), QSize(720, 576));
        QTEST(p.get<CanvasWidget>("模拟诊断画板")->size(), "composed");
        QTEST(p.get<CanvasWidget>("合并图片画板")->size(), "half");
        // The live picture reaches the capture window.
        auto *view = p.get<QLabel>("视频标签")->findChild<QWidget *>(QStringLiteral("捕获窗口"));
        QVERIFY(view);
        QCOMPARE(view->size(), QSize(458, 343));

        // Window mode, from the radio button: written at once, menu follows.
        QTest::mouseClick(p.get<QRadioButton>("视频框取图单选框"), Qt::LeftButton);
        QCOMPARE(p.ws->profile().read("set", "cjfs"), QStringLiteral("1"));
        QVERIFY(p.get<QRadioButton>("视频框取图单选框")->isChecked() && !p.get<QRadioButton>("采集卡取图单选框")->isChecked());
        // The mode menu mirrors the radio buttons: action 0 is card mode, action 1 window mode.
        QVERIFY(p.page->modeMenu()->actions().at(1)->isChecked() && !p.page->modeMenu()->actions().at(0)->isChecked());
        // In window mode the frame canvas becomes the 458 × 343 area, and the composed canvas
        // shrinks with it.
        QCOMPARE(p.page->session().frameCanvas(), QSize(458, 343));
        QTEST(p.get<CanvasWidget>("模拟诊断画板")->size(), "windowComposed");
        // Card mode from the menu.
        p.trigger(p.page->modeMenu(), QStringLiteral("通过采集卡取图"));
        QVERIFY(p.ws->profile().contains("set", "cjfs"));
        // Card mode leaves cjfs present but empty.
        QCOMPARE(p.ws->profile().read("set", "cjfs", "x"), QString());
        QVERIFY(p.get<QRadioButton>("采集卡取图单选框")->isChecked());
        QTEST(p.get<CanvasWidget>("模拟诊断画板")->size(), "composed");

        // Right button released on "启动/停止" stops; a left click starts again.
        auto *startButton = p.get<QPushButton>("启动视频按钮");
        QTest::mouseClick(startButton, Qt::RightButton);
        QVERIFY(!p.page->isVideoRunning());
        // A stopped video gets a title of its own, distinct from the never-started one.
        QCOMPARE(p.get<QGroupBox>("视频分组框")->title(), QStringLiteral("视频已停止"));
        for (const char *name : {"视频设备按钮", "视频格式按钮", "采集图像按钮", "采集区域按钮"})
            QVERIFY2(!p.shown(name), name);
        QTest::mouseClick(startButton, Qt::LeftButton);
        QVERIFY(p.page->isVideoRunning());
        QCOMPARE(p.get<QGroupBox>("视频分组框")->title(), QStringLiteral("视频"));
    }

    void formatChooserReprobes()
    {
        Page p;
        p.page->start();
        QStringList offered;
        // choose is stubbed: for the 视频格式 list it returns the index of the first 1024 × 768 entry,
        // and -1 for any other list.
        p.page->choose = [&](const QString &title, const QStringList &items, int) {
            offered = items;
            return title == QStringLiteral("视频格式") ? int(items.indexOf(QRegularExpression("^1024 × 768.*"))) : -1;
        };
        QTest::mouseClick(p.get<QPushButton>("视频格式按钮"), Qt::LeftButton);
        // The offered list holds more than one format.
        QVERIFY(offered.size() > 1);
        // Choosing the format changes the frame canvas at once.
        QCOMPARE(p.page->session().frameCanvas(), QSize(1024, 768));
        QCOMPARE(p.still(), QDir(p.folder()).filePath(QStringLiteral("2024-3-5 9-0-0.bmp")));
        // The default region covers the whole area, so the still is the full 1024 × 768 frame.
        QCOMPARE(QImage(p.page->images().paths().at(0)).size(), QSize(1024, 768));
    }

    void regionBarsAndStills_data()
    {
        QTest::addColumn<bool>("small");
        QTest::newRow("large") << false;
        QTest::newRow("small") << true;
    }
    void regionBarsAndStills()
    {
        QFETCH(bool, small);
        Page p(small);
        p.page->start();
        auto *regionButton = p.get<QPushButton>("采集区域按钮");
        QTest::mouseClick(regionButton, Qt::LeftButton);
        // The region button switches into setting mode and its text changes to the confirm label.
        QCOMPARE(regionButton->text(), QStringLiteral("确认设置"));
        QCOMPARE(p.hints.last(), QStringLiteral("拖动蓝条可设置采集区域（即4根蓝条包围的区域），设置完毕点击<确认设置>按钮将蓝条隐藏。"));
        auto *video = p.get<QLabel>("视频标签");
        auto *left = p.get<QLabel>("左标签");
        auto *right = p.get<QLabel>("右标签");
        auto *top = p.get<QLabel>("上标签");
        auto *bottom = p.get<QLabel>("下标签");
        QVERIFY(left->isVisible() && right->isVisible() && top->isVisible() && bottom->isVisible());
        // The left bar sits five pixels left of the video's left edge and the right bar at its
        // right edge, 458 pixels across.
        QCOMPARE(left->x(), video->x() - 5);
        QCOMPARE(right->x(), video->x() + 458);

        // Each drag goes by the mouse's travel from the press, in screen pixels.
        auto drag = [](QLabel *bar, QPoint travel) {
            const QPoint pressAt = bar->mapToGlobal(QPoint(2, 2));
            QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(2, 2));
            QTest::mouseMove(bar, bar->mapFromGlobal(pressAt + travel / 2));
            QTest::mouseMove(bar, bar->mapFromGlobal(pressAt + travel));
            QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->mapFromGlobal(pressAt + travel));
        };
        drag(right, QPoint(-229, 0));             // width 229
        // Each drag writes its key to the profile at once; the width starts at 458, so moving the
        // right bar 229 left leaves 229.
        QCOMPARE(p.ws->profile().read("set", "jtqkd"), QStringLiteral("229"));
        // Moving the right bar does not write jtqzb.
        QVERIFY(!p.ws->profile().contains("set", "jtqzb"));
        // The left bar is clamped 15 pixels short of the right edge at 229, giving left 214 and
        // width 15.
        drag(left, QPoint(1000, 0));              // stops 15 before the right edge
        QCOMPARE(p.ws->profile().read("set", "jtqzb"), QStringLiteral("214"));
        QCOMPARE(p.ws->profile().read("set", "jtqkd"), QStringLiteral("15"));
        // The bar moves to the new left edge, still five pixels to its left.
        QCOMPARE(left->x(), video->x() + 214 - 5);
        drag(left, QPoint(-114, 0));              // back to 100, width 115
        drag(right, QPoint(500, 0));              // stops at 458
        // With the left edge at 100, the right bar clamped at 458 gives width 358.
        QCOMPARE(p.ws->profile().read("set", "jtqkd"), QStringLiteral("358"));
        QCOMPARE(right->x(), video->x() + 458);
        drag(top, QPoint(0, 50));
        // The top moves down 50 and the bottom moves up 193, from 343 to 150, leaving height 100,
        // which is stored in jtqgd.
        drag(bottom, QPoint(0, -193));
        QCOMPARE(p.ws->profile().read("set", "jtqdb"), QStringLiteral("50"));
        QCOMPARE(p.ws->profile().read("set", "jtqgd"), QStringLiteral("100"));
        const CaptureRegion expected{100, 358, 50, 100};
        QCOMPARE(p.page->session().region(), expected);
        // The workstation settings follow the region too.
        QCOMPARE(p.ws->settings().regionWidth, 358);

        QTest::mouseClick(regionButton, Qt::LeftButton);
        QCOMPARE(regionButton->text(), QStringLiteral("采集区域"));
        QVERIFY(!left->isVisible());
        // Confirming hides the bars and emits an empty hint.
        QCOMPARE(p.hints.last(), QString());

        // Card mode: the region at frame resolution (720/458, 576/343).
        QTest::mouseClick(p.get<QPushButton>("采集图像按钮"), Qt::LeftButton);
        // Card mode scales the 358 × 100 region to 720 × 576 and truncates: 358 × 720 / 458 =
        // 562.8 and 100 × 576 / 343 = 167.9.
        QCOMPARE(QImage(p.page->images().paths().at(0)).size(), QSize(562, 167));
        // Window mode: the region of the 458 × 343 screen copy.
        p.clock = p.clock.addSecs(1);
        p.page->setCaptureMode(CaptureMode::Window);
        QTest::mouseClick(p.get<QPushButton>("采集图像按钮"), Qt::LeftButton);
        QCOMPARE(QImage(p.page->images().paths().at(1)).size(), QSize(358, 100));
    }

    void listRemovalsAndClearing()
    {
        Page p;
        p.page->start();
        QStringList stills;
        for (int i = 0; i < 5; ++i)
            stills << p.still();
        QCOMPARE(captions(p.list()), (QStringList{" 9-0-0", " 9-0-1", " 9-0-2", " 9-0-3", " 9-0-4"}));
        QCOMPARE(p.list()->iconSize(), QSize(75, 75));
        // A second still in the same second has a file of its own, so
        // removing it with its file leaves the other's picture alone.
        p.clock = p.clock.addSecs(-1);
        const QString twin = p.still();
        QCOMPARE(QFileInfo(twin).fileName(), QFileInfo(stills.last()).completeBaseName() + QStringLiteral("-2.bmp"));
        QCOMPARE(captions(p.list()).last(), QStringLiteral(" 9-0-4-2"));
        // Six stills and the note.
        QCOMPARE(QDir(p.folder()).entryList(QDir::Files).size(), 7);   // six stills and the note
        // Menu actions work on the current row; row 5 is the twin.
        p.list()->setCurrentRow(5);
        p.trigger(p.page->listMenu(), QStringLiteral("删此项且删文件"));
        QCOMPARE(p.page->images().count(), 5);
        QVERIFY(!QFileInfo::exists(twin));
        // The first 9:00:04 still keeps its file.
        QVERIFY(QFileInfo::exists(stills.last()));

        // Hovering shows the hint; a right click on an item offers the menu.
        p.hover(2);
        QCOMPARE(p.page->hoveredItem(), 2);
        QCOMPARE(p.hints.last(), QStringLiteral("图片列表中的图片可以直接拖放到诊断图片框中。双击图片列表框中某图片，可展开查看该图片。"));
        // A right click also makes the clicked item current, and the menu then works on it.
        QTest::mouseClick(p.list()->viewport(), Qt::RightButton, {}, p.itemCentre(2));
        // QTRY waits for the menu to appear; it is then hidden and its actions are triggered
        // directly.
        QTRY_VERIFY(p.page->listMenu()->isVisible());
        p.page->listMenu()->hide();
        QCOMPARE(p.list()->currentRow(), 2);
        QStringList menu;
        for (QAction *a : p.page->listMenu()->actions())
            menu << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(menu, (QStringList{"此图及之前图片移至患者文件夹", "此图及之后图片移至患者文件夹", "-", "删此项不删文件",
                                    "删此项且删文件", "删此项及之前项不删文件", "删此项及之前项且删文件"}));
        p.trigger(p.page->listMenu(), QStringLiteral("删此项及之前项不删文件"));
        QCOMPARE(captions(p.list()), (QStringList{" 9-0-3", " 9-0-4"}));
        QCOMPARE(p.page->images().thumbnails().at(0), makeThumbnail(stills.at(3), 75));
        // Removing items resets the hovered item to -1.
        QCOMPARE(p.page->hoveredItem(), -1);
        for (const QString &s : stills)
            QVERIFY(QFileInfo::exists(s));

        // " 清空且删除图片" deletes exactly the listed files.
        QTest::mouseClick(p.get<QPushButton>("清空且删除按钮"), Qt::LeftButton);
        QCOMPARE(p.list()->count(), 0);
        // Items 0 to 2 were removed without their files, so only those and the note remain.
        QCOMPARE(QDir(p.folder()).entryList(QDir::Files, QDir::Name),
                 (QStringList{"2024-3-5 9-0-0.bmp", "2024-3-5 9-0-1.bmp", "2024-3-5 9-0-2.bmp", "说明.txt"}));
    }

    void patientFolderPrompt()
    {
        Page p;
        p.page->start();
        const QString a = p.still();
        const QString b = p.still();
        // An empty name, then one with blanks around and inside it.
        p.prompt.texts << QStringLiteral(" \u3000 ") << QStringLiteral("  张 三  ");
        QTest::mouseClick(p.get<QPushButton>("患者文件夹按钮"), Qt::LeftButton);
        // A blank name brings an error prompt and then the same question again.
        QCOMPARE(p.prompt.shown, (QStringList{"填写图片所属患者姓名", "提示|患者姓名不能为空，请填写图片所属患者的姓名。",
                                              "填写图片所属患者姓名"}));
        const QDir patient(QDir(p.folder()).filePath(QStringLiteral("张 三")));
        QVERIFY(QFileInfo::exists(patient.filePath(QFileInfo(a).fileName())));
        QVERIFY(QFileInfo::exists(patient.filePath(QFileInfo(b).fileName())));
        QVERIFY(!QFileInfo::exists(a));
        // Moving empties the list.
        QCOMPARE(p.page->images().count(), 0);
        // With an empty list the button asks nothing.
        QTest::mouseClick(p.get<QPushButton>("患者文件夹按钮"), Qt::LeftButton);
        // With an empty list no prompt is shown.
        QCOMPARE(p.prompt.shown.size(), 3);
        // A name that would climb out of the picture folder stays inside it.
        const QString c = p.still();
        p.list()->setCurrentRow(0);
        p.prompt.texts << QStringLiteral("../x");
        // With row 0 current, this action moves from that still on; "../x" becomes ".._x" inside
        // the picture folder.
        p.trigger(p.page->listMenu(), QStringLiteral("此图及之后图片移至患者文件夹"));
        QVERIFY(QFileInfo::exists(QDir(p.folder()).filePath(QStringLiteral(".._x/") + QFileInfo(c).fileName())));
    }

    void reportPictureByDragAndDoubleClick()
    {
        Page p;
        p.page->start();
        for (int i = 0; i < 3; ++i)
            p.still();
        auto *filing = p.get<QPushButton>("记录备案按钮");
        // The filing button is given a success text to see whether the page resets it.
        filing->setText(QStringLiteral("记录成功！"));
        auto *canvas = p.get<CanvasWidget>("诊断画板");
        auto *composed = p.get<CanvasWidget>("模拟诊断画板");
        const QRgb white = qRgb(255, 255, 255);

        p.dragToCanvas(0, QPoint(100, 100));
        QCOMPARE(p.page->reportPicture().layout(), ReportPicture::Layout::Single);
        // A drag onto the canvas resets the filing button text.
        QCOMPARE(filing->text(), QStringLiteral("记录备案"));
        QCOMPARE(composed->image().size(), QSize(1476, 576));
        // A 720 × 576 still on the 1476 × 576 canvas starts at x 378, so the middle is drawn and x
        // 100 is margin.
        QVERIFY(composed->image().pixel(738, 288) != white);
        QCOMPARE(composed->image().pixel(100, 288), white);   // the margin of a single PAL still

        // Released over the list itself or outside the canvas: nothing happens.
        p.hover(1);
        // Pressing and moving three pixels, then releasing over the list, drops nothing.
        QTest::mousePress(p.list()->viewport(), Qt::LeftButton, {}, p.itemCentre(1));
        QTest::mouseMove(p.list()->viewport(), p.itemCentre(1) + QPoint(3, 0));
        QTest::mouseRelease(p.list()->viewport(), Qt::LeftButton, {}, p.itemCentre(1) + QPoint(3, 0));
        QCOMPARE(p.page->reportPicture().earlier(), QByteArray());

        // A drop right of the canvas middle puts the new picture on the right; a drop exactly at
        // the middle counts as the left half, so the third still goes left and the one before it
        // goes right.
        p.dragToCanvas(1, QPoint(canvas->width() / 2 + 1, 20));
        QCOMPARE(p.page->reportPicture().layout(), ReportPicture::Layout::EarlierLeft);
        p.dragToCanvas(2, QPoint(canvas->width() / 2, 20));
        QCOMPARE(p.page->reportPicture().layout(), ReportPicture::Layout::LaterLeft);
        QFile second(p.page->images().paths().at(1));
        QVERIFY(second.open(QIODevice::ReadOnly));
        const QByteArray secondBytes = second.readAll();
        // After the third drop, the earlier picture holds the second still's file bytes.
        QCOMPARE(p.page->reportPicture().earlier(), secondBytes);
        QCOMPARE(canvas->image().size(), canvas->size());
        // Both halves of the canvas get picture pixels.
        QVERIFY(canvas->image().pixel(150, 115) != white);
        QVERIFY(canvas->image().pixel(450, 115) != white);

        // Double click on the left half keeps the right-hand picture alone.
        filing->setText(QStringLiteral("记录成功！"));
        // In LaterLeft the right-hand picture is the earlier one, the second still; removing the
        // left keeps it as the single, later picture.
        QTest::mouseDClick(canvas, Qt::LeftButton, {}, QPoint(10, 100));
        QCOMPARE(p.page->reportPicture().layout(), ReportPicture::Layout::Single);
        QCOMPARE(p.page->reportPicture().later(), secondBytes);   // the right-hand one
        QVERIFY(p.page->reportPicture().earlier().isEmpty());
        // Removal resets the filing text too.
        QCOMPARE(filing->text(), QStringLiteral("记录备案"));
        QVERIFY(composed->image().pixel(738, 288) != white);
        // A second double click removes the last picture, and both canvases go white.
        QTest::mouseDClick(canvas, Qt::LeftButton, {}, QPoint(10, 100));
        QVERIFY(p.page->reportPicture().later().isEmpty());
        QCOMPARE(composed->image().pixel(738, 288), white);
        QCOMPARE(canvas->image().pixel(296, 115), white);

        // "清空图片" from the canvas menu.
        p.dragToCanvas(0, QPoint(100, 100));
        // A right press opens the canvas menu; once it is seen it is hidden and its action
        // triggered directly.
        QTest::mousePress(canvas, Qt::RightButton, {}, QPoint(5, 5));
        QTRY_VERIFY(p.page->canvasMenu()->isVisible());
        p.page->canvasMenu()->hide();
        QTest::mouseRelease(canvas, Qt::RightButton, {}, QPoint(5, 5));
        p.trigger(p.page->canvasMenu(), QStringLiteral("清空图片"));
        QVERIFY(p.page->reportPicture().later().isEmpty());
        QCOMPARE(canvas->image().pixel(296, 115), white);
    }

    void filesDroppedFromOutside()
    {
        Page p;
        p.page->start();
        const QString still = p.still();
        const QString text = p.dir.filePath(QStringLiteral("note.txt"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
        f.close();
        auto *filing = p.get<QPushButton>("记录备案按钮");
        filing->setText(QStringLiteral("记录成功！"));
        auto *canvas = p.get<CanvasWidget>("诊断画板");
        QMimeData mime;
        // The text file comes first and the still second, so the text becomes the earlier picture.
        mime.setUrls({QUrl::fromLocalFile(text), QUrl::fromLocalFile(still)});
        QDragEnterEvent enter(QPoint(400, 50), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(canvas, &enter);
        // The canvas accepts a drag carrying file URLs.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(400, 50), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(canvas, &drop);
        QCOMPARE(p.page->reportPicture().earlier(), QByteArray("not a picture"));
        QCOMPARE(p.page->reportPicture().layout(), ReportPicture::Layout::EarlierLeft);
        // Unlike a drag from the list, this drop leaves the filing button text as it was.
        QCOMPARE(filing->text(), QStringLiteral("记录成功！"));
        const QImage &img = p.get<CanvasWidget>("模拟诊断画板")->image();
        // A file that is not a picture still takes a place but draws nothing, so the left half of
        // the composed canvas stays white.
        QCOMPARE(img.pixel(367, 288), qRgb(255, 255, 255));   // the text file draws nothing
        QVERIFY(img.pixel(1100, 288) != qRgb(255, 255, 255));
    }

    void viewerFollowsDoubleClicks()
    {
        Page p;
        p.page->start();
        p.still();
        // The stub picks the first 640 × 480 format whatever the title, so the second still is 640
        // × 480.
        p.page->choose = [](const QString &, const QStringList &items, int) {
            return int(items.indexOf(QRegularExpression("^640 × 480.*")));
        };
        QTest::mouseClick(p.get<QPushButton>("视频格式按钮"), Qt::LeftButton);
        p.still();
        p.hover(0);
        QTest::mouseDClick(p.list()->viewport(), Qt::LeftButton, {}, p.itemCentre(0));
        PictureViewer *viewer = p.page->viewer();
        QVERIFY(viewer && viewer->isVisible());
        QCOMPARE(viewer->windowTitle(), QStringLiteral("图片"));
        // The viewer opens at the origin, sized to the picture plus a 31 pixel strip above it,
        // with 图形按钮1 26 pixels from the right edge.
        QCOMPARE(viewer->pos(), QPoint(0, 0));
        QCOMPARE(viewer->size(), QSize(720, 576 + 31));
        QCOMPARE(viewer->findChild<QWidget *>(QStringLiteral("查看图片框"))->geometry(), QRect(0, 31, 720, 576));
        QCOMPARE(viewer->findChild<QWidget *>(QStringLiteral("图形按钮1"))->x(), 720 - 26);
        p.hover(1);
        QTest::mouseDClick(p.list()->viewport(), Qt::LeftButton, {}, p.itemCentre(1));
        // A second double click reuses the same viewer and resizes it to the new picture.
        QCOMPARE(p.page->viewer(), viewer);
        QCOMPARE(viewer->size(), QSize(640, 480 + 31));
        QCOMPARE(viewer->path(), p.page->images().paths().at(1));
        viewer->close();
        // Closing the viewer clears its path.
        QVERIFY(viewer->path().isEmpty());
    }
};

QTEST_MAIN(TestCapturePage)
#include "tst_capturepage.moc"
