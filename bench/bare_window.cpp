// The start-up baseline: a bare Qt program, as small as Qt makes it, showing
// a QMainWindow with six tabs. It is a program of its own, linked with Qt's
// widgets alone, so that none of the workstation's libraries is loaded into
// it and none of their start-up work is counted on the baseline's side.
//
// Prints the process CPU and the time since BENCH_T0 (the parent's clock at
// the spawn) when the tabs are first painted (Bench::FirstPaint).

#include "BenchRun.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMainWindow>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto *tabs = new QTabWidget(&window);
    for (const char *name : {"登录", "诊断", "记录", "设置", "知识", "帮助"})
        tabs->addTab(new QWidget, QString::fromUtf8(name));
    window.setCentralWidget(tabs);
    window.resize(1024, 822);
    Bench::FirstPaint painted;
    tabs->installEventFilter(&painted);
    window.show();
    QElapsedTimer t;
    t.start();
    while (!painted.seen() && t.elapsed() < 10000) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    std::printf("shown_cpu=%.3f\nshown_wall=%.3f\n", painted.cpuMs(), painted.wallMs() - qEnvironmentVariable("BENCH_T0").toDouble());
    return painted.seen() ? 0 : 1;
}
