// The workstation as a user meets it, each run a fresh process of the real
// main window: start to the window shown (and, with QCWS_VIDEO set, to the
// first video frame in the preview), 登录 to the record tree shown on "记录", one
// filing through "记录备案", deleting the tenth examination through the
// tree's menu command (the window is frozen for that long), the idle cost of
// the running video, and the peak memory. Baselines, run alternately: a bare
// Qt window with six tabs for the start — bench_bare_window, a program of its
// own beside this one that loads none of our libraries — and the sqlite3
// shell doing the store's check and reading the tree columns for the login.
//
//   bench_login_window <path.edb> [runs]
//
// Run it as the user runs the program (under X, e.g. xvfb-run). The
// database is used in place: every run files one examination and deletes one.

#include "BenchRun.h"
#include "BenchShell.h"
#include "MainWindow.h"
#include "QtUserPrompt.h"
#include "RecordPage.h"
#include "RecordTreeModel.h"
#include "VideoView.h"
#include "Workstation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <cstdio>

namespace {

// A database of this size may be past the companion-size question: go on.
class YesPrompt : public QtUserPrompt
{
public:
    bool question(const QString &, const QString &, Icon, bool) override { return true; }
};

double sinceSpawn()
{
    return Bench::nowMs() - qEnvironmentVariable("BENCH_T0").toDouble();
}

// Lets the event loop run (sleeping while there is nothing to do, as the
// program does) until done() holds or the time is up.
void waitUntil(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

int windowChild(int argc, char *argv[], const QString &path)
{
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    QApplication app(argc, argv);
    // The working files of an installed program: made by the first (discarded)
    // run and found by the others, as every start but a machine's first does.
    QTemporaryDir own;
    const QDir dir(qEnvironmentVariableIsSet("BENCH_WORK_DIR") ? qEnvironmentVariable("BENCH_WORK_DIR") : own.path());
    const WorkstationPaths paths = WorkstationPaths::resolve(dir.filePath(QStringLiteral("prog/qcws")), dir.filePath(QStringLiteral("data")),
                                                             dir.filePath(QStringLiteral("Desktop")));
    QDir().mkpath(paths.programDir);
    Workstation ws(paths);
    ws.prepare();
    ws.setLayout(Workstation::Layout::Large);
    YesPrompt prompt;
    MainWindow window(ws, prompt);
    window.currentHour = [] { return 12; };
    Controls &c = window.controls();
    auto *tabs = c.get<QTabWidget>(QStringLiteral("主高级选择夹"));
    Bench::FirstPaint painted;
    tabs->installEventFilter(&painted);
    window.show();
    waitUntil([&] { return painted.seen(); });
    std::printf("shown_cpu=%.3f\nshown_wall=%.3f\n", painted.cpuMs(), painted.wallMs() - qEnvironmentVariable("BENCH_T0").toDouble());
    // Everything the start queued for after the first frame (the video's
    // start among it) done: the window answers the user's first click.
    waitUntil([] { return false; }, 1);
    QApplication::processEvents();
    std::printf("settled_cpu=%.3f\nsettled_wall=%.3f\n", Bench::processCpuMs(), sinceSpawn());
    if (!qEnvironmentVariableIsEmpty("QCWS_VIDEO")) {
        // The preview sits on "诊断", hidden behind "登录" at the start:
        // shown, the first frame it takes is the mark.
        tabs->setCurrentIndex(1);
        VideoView *view = nullptr;
        waitUntil([&] { return (view = window.findChild<VideoView *>()) != nullptr && !view->frame().isNull(); });
        std::printf("video_cpu=%.3f\nvideo_wall=%.3f\n", Bench::processCpuMs(), sinceSpawn());
        tabs->setCurrentIndex(0);
    }

    c.get<QLineEdit>(QStringLiteral("数据库编辑框"))->setText(path);
    double cpu = Bench::processCpuMs();
    double windowCpu = Bench::threadCpuMs();
    double wall = Bench::nowMs();
    c.get<QPushButton>(QStringLiteral("确定登录按钮"))->click();
    tabs->setCurrentIndex(2);
    QTreeView *tree = c.get<QTreeView>(QStringLiteral("记录树型框"));
    tree->repaint();
    QApplication::processEvents();
    std::printf("login_cpu=%.3f\nlogin_window_cpu=%.3f\nlogin_wall=%.3f\n", Bench::processCpuMs() - cpu,
                Bench::threadCpuMs() - windowCpu, Bench::nowMs() - wall);
    RecordPage &page = window.recordPage();
    if (!ws.loggedIn() || page.model().count() == 0)
        return 1;

    tabs->setCurrentIndex(1);
    c.get<QLineEdit>(QStringLiteral("姓名编辑框"))->setText(QStringLiteral("测试"));
    cpu = Bench::processCpuMs();
    wall = Bench::nowMs();
    c.get<QPushButton>(QStringLiteral("记录备案按钮"))->click();
    std::printf("filing_wall=%.3f\n", Bench::nowMs() - wall);

    tabs->setCurrentIndex(2);
    int victim = -1;
    for (int i = 0, exams = 0; i < page.model().count() && victim < 0; ++i) {
        if (page.model().iconOf(i) < 4 && ++exams == 10)
            victim = i;
    }
    const QModelIndex mi = page.model().indexOfItem(victim);
    tree->selectionModel()->setCurrentIndex(mi, QItemSelectionModel::ClearAndSelect);
    QApplication::processEvents();
    const int before = page.model().count();
    cpu = Bench::processCpuMs();
    wall = Bench::nowMs();
    page.deleteSelected();
    std::printf("delete_cpu=%.3f\ndelete_wall=%.3f\n", Bench::processCpuMs() - cpu, Bench::nowMs() - wall);
    if (page.model().count() != before - 1)
        return 1;

    // The idle program: the video running, nothing else happening.
    QApplication::processEvents();
    cpu = Bench::processCpuMs();
    QElapsedTimer idle;
    idle.start();
    waitUntil([] { return false; }, 3000);
    std::printf("idle_cpu_percent=%.3f\n", 100.0 * (Bench::processCpuMs() - cpu) / idle.elapsed());
    std::printf("peak_rss_mb=%.3f\n", Bench::selfPeakRssKb() / 1024.0);
    window.close();
    ws.shutDown();
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 3 && QByteArray(argv[1]) == "--window")
        return windowChild(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <path.edb> [runs]\n", argv[0]);
        return 2;
    }
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const int runs = Bench::countedRuns(argc, argv, 2, 7);
    const QString self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    const QString bareProgram = QFileInfo(self).dir().filePath(QStringLiteral("bench_bare_window"));
    const QString sql = Bench::shellLoginSql(path);
    const bool video = !qEnvironmentVariableIsEmpty("QCWS_VIDEO");

    QList<double> shownCpu, shownWall, settledCpu, videoCpu, videoWall, bareCpu, bareWall, loginCpu, loginWindowCpu, loginWall, shellCpu, shellWall, filing,
        deleteWall, idle, rss, processRss;
    Bench::LoadWatch load;
    QTemporaryDir work;
    for (int i = 0; i <= runs; ++i) {
        const Bench::Run ours = Bench::spawn({self, QStringLiteral("--window"), path}, true,
                                             {QStringLiteral("BENCH_T0=%1").arg(Bench::nowMs(), 0, 'f', 3),
                                              QStringLiteral("BENCH_WORK_DIR=%1").arg(work.path())});
        const Bench::Run bare = Bench::spawn({bareProgram}, true,
                                             {QStringLiteral("BENCH_T0=%1").arg(Bench::nowMs(), 0, 'f', 3)});
        const Bench::Run shell = Bench::spawn({QStringLiteral("sqlite3"), path, sql}, false);
        if (!ours.ok || !bare.ok || !shell.ok) {
            std::fprintf(stderr, "run %d failed (window %d, bare %d, shell %d)\n", i, ours.ok, bare.ok, shell.ok);
            return 1;
        }
        load.sample();
        if (i == 0)
            continue;
        using Bench::figure;
        shownCpu << figure(ours.output, "shown_cpu");
        settledCpu << figure(ours.output, "settled_cpu");
        shownWall << figure(ours.output, "shown_wall");
        videoCpu << figure(ours.output, "video_cpu");
        videoWall << figure(ours.output, "video_wall");
        bareCpu << figure(bare.output, "shown_cpu");
        bareWall << figure(bare.output, "shown_wall");
        loginCpu << figure(ours.output, "login_cpu");
        loginWindowCpu << figure(ours.output, "login_window_cpu");
        shellWall << shell.wallMs;
        loginWall << figure(ours.output, "login_wall");
        shellCpu << shell.cpuMs;
        filing << figure(ours.output, "filing_wall");
        deleteWall << figure(ours.output, "delete_wall");
        idle << figure(ours.output, "idle_cpu_percent");
        rss << figure(ours.output, "peak_rss_mb");
    }
    std::printf("%s, video %s\n", qPrintable(path), video ? qPrintable(qEnvironmentVariable("QCWS_VIDEO")) : "off");
    Bench::printHeader("the real main window", runs);
    Bench::printRow("start to window shown, CPU (loading included)", shownCpu);
    Bench::printRow("start to window shown, wall", shownWall);
    if (video) {
        Bench::printRow("start to the first video frame in the preview, CPU", videoCpu);
        Bench::printRow("start to the first video frame in the preview, wall", videoWall);
    }
    Bench::printRow("bare Qt window with six tabs, CPU", bareCpu);
    Bench::printRow("bare Qt window with six tabs, wall", bareWall);
    Bench::printRatio("ratio window shown / bare window, CPU", shownCpu, bareCpu);
    Bench::printRatio("ratio window shown / bare window, wall", shownWall, bareWall);
    Bench::printRow("start to the work queued after the first frame done (video started), CPU", settledCpu);
    Bench::printRatio("ratio that / bare window, CPU", settledCpu, bareCpu);
    if (video) {
        Bench::printRatio("ratio first video frame / bare window, CPU", videoCpu, bareCpu);
        Bench::printRatio("ratio first video frame / bare window, wall", videoWall, bareWall);
    }
    Bench::printRow("登录 to the tree shown, CPU of the window's thread", loginWindowCpu);
    Bench::printRow("登录 to the tree shown, CPU of the process (background check included)", loginCpu);
    Bench::printRow("登录 to the tree shown, wall", loginWall);
    Bench::printRow("sqlite3 shell, same check and tree columns, CPU", shellCpu);
    Bench::printRow("sqlite3 shell, wall", shellWall);
    Bench::printRatio("ratio login window-thread CPU / shell CPU", loginWindowCpu, shellCpu);
    Bench::printRatio("ratio login process CPU / shell CPU", loginCpu, shellCpu);
    Bench::printRatio("ratio login wall / shell wall", loginWall, shellWall);
    Bench::printRow("one filing through 记录备案, wall", filing);
    Bench::printRow("deleting the tenth examination (window frozen), wall", deleteWall);
    if (video)
        Bench::printRow("idle with the video running, CPU of one core", idle, "%");
    Bench::printRow("peak memory after login (and video)", rss, "MB");
    load.print();
    return 0;
}
