// Pictures from the ultrasound machine: 200 frames sent by DCMTK's storescu
// (one association, 640 x 480 ultrasound images), from the start of the
// sending until every frame is a still in the captured-image list of the
// real main window, against DCMTK's storescp writing the same objects to a
// folder, measured alternately in the same run. The widget thread's longest
// pause while the frames arrive is printed beside.
//
//   QT_QPA_PLATFORM=offscreen bench_dicom_receive [runs]

#include "CapturePage.h"
#include "MainWindow.h"
#include "QtUserPrompt.h"
#include "ReceiveActions.h"
#include "Workstation.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Number of objects generated and sent in every run; both the storescp file count and the wait on
// the captured-image list compare against it.
constexpr int Frames = 200;

// One value per run for one measured quantity; min, max and median each read from the list, so
// they expect at least one value.
struct Figures
{
    QList<double> v;
    double min() const { return *std::min_element(v.begin(), v.end()); }
    double max() const { return *std::max_element(v.begin(), v.end()); }
    double median() const
    {
        QList<double> s = v;
        std::sort(s.begin(), s.end());
        // Takes the element at size/2 of a sorted copy. With 5 runs that is index 2, the true
        // middle. With 4 runs index 2 is the upper of the two middle values.
        return s[s.size() / 2];
    }
};

// Listening on port 0 makes the system choose a free port, and the port is read back. The probe
// closes when it leaves scope, so the port is only likely to be free when the real server binds
// it, not reserved.
int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Tries up to 200 times, with a 100 ms connect timeout and a 50 ms sleep between tries, so it
// gives up after at most about 30 s. It returns silently either way, and the caller goes on
// regardless.
void waitForPort(int port)
{
    for (int i = 0; i < 200; ++i) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, quint16(port));
        if (s.waitForConnected(100))
            return;
        QThread::msleep(50);
    }
}

// Runs nested 5 ms event loops so the window's timers, sockets and queued signals keep being
// served while the condition is polled. It returns on success or after ms milliseconds, without
// saying which.
void waitUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// Builds the storescu command line: calling title, called title, host and port, followed by every
// file, so all frames go in one call.
QStringList storescuArgs(int port, const QString &called, const QStringList &files)
{
    return QStringList{QStringLiteral("-aet"), QStringLiteral("USMACHINE"), QStringLiteral("-aec"), called,
                       QStringLiteral("127.0.0.1"), QString::number(port)} + files;
}

} // namespace

int main(int argc, char *argv[])
{
    // Set before QApplication is constructed, so the value is already in the environment when Qt
    // starts.
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? QByteArray(argv[1]).toInt() : 5;
    QTemporaryDir dir;

    // The frames: one dump, 200 instance UIDs.
    QFile pixels(dir.filePath(QStringLiteral("px.raw")));
    pixels.open(QIODevice::WriteOnly);
    // Each 640-byte row is the same horizontal ramp: column 0 gets 0, column 639 gets 255, and
    // column 320 gets 320*255/639 = 127.
    QByteArray frame(640 * 480, 0);
    for (int i = 0; i < frame.size(); ++i)
        frame[i] = char((i % 640) * 255 / 639);
    pixels.write(frame);
    pixels.close();
    QStringList files;
    for (int i = 0; i < Frames; ++i) {
        // The same dump text is used for every frame; only %1, set to i+1, changes in one
        // identifier. The pixel element refers to px.raw by file name.
        const QString dump = QStringLiteral(
            "(0008,0005) CS [ISO_IR 192]\n(0008,0016) UI [1.2.840.10008.5.1.4.1.1.6.1]\n(0008,0018) UI [1.2.3.9.%1]\n"
            "(0008,0060) CS [US]\n(0010,0010) PN [张三]\n(0010,0020) LO [P7]\n(0020,000d) UI [1.2.3.9]\n"
            "(0020,000e) UI [1.2.3.9.0]\n(0028,0002) US 1\n(0028,0004) CS [MONOCHROME2]\n(0028,0010) US 480\n"
            "(0028,0011) US 640\n(0028,0100) US 8\n(0028,0101) US 8\n(0028,0102) US 7\n(0028,0103) US 0\n"
            "(7fe0,0010) OB =%2\n").arg(i + 1).arg(pixels.fileName());
        // One dump file is reused. QProcess::execute waits for dump2dcm to finish, so each frame
        // is converted before the next iteration overwrites the dump.
        QFile f(dir.filePath(QStringLiteral("d.dump")));
        f.open(QIODevice::WriteOnly);
        f.write(dump.toUtf8());
        f.close();
        files << dir.filePath(QStringLiteral("f%1.dcm").arg(i));
        QProcess::execute(QStringLiteral("dump2dcm"), {QStringLiteral("--write-xfer-little"), f.fileName(), files.last()});
    }

    // The workstation, its storage service on.
    const int port = freePort();
    const WorkstationPaths paths = WorkstationPaths::resolve(dir.filePath(QStringLiteral("prog/qcws")), dir.filePath(QStringLiteral("data")),
                                                             dir.filePath(QStringLiteral("Desktop")));
    QDir().mkpath(paths.programDir);
    QFile profile(paths.settingsFile);
    profile.open(QIODevice::WriteOnly);
    // Written before the Workstation is built. The aet matches the called title later given to
    // storescu, and rxport matches the probed port.
    profile.write(QStringLiteral("[dicom]\r\naet=QCWS\r\nrxon=1\r\nrxport=%1\r\n").arg(port).toLatin1());
    profile.close();
    Workstation ws(paths);
    ws.prepare();
    ws.setLayout(Workstation::Layout::Large);
    QtUserPrompt prompt;
    MainWindow window(ws, prompt);
    // The name typed here is the same as the patient name written into every object.
    window.controls().get<QLineEdit>(QStringLiteral("姓名编辑框"))->setText(QStringLiteral("张三"));
    window.show();
    // Blocks until the workstation's storage port accepts a connection, so the first run does not
    // start against a closed port.
    waitForPort(port);
    CapturedImageList &images = window.capturePage().images();

    // ours holds time to a full list, base holds storescp time, and stall holds each run's longest
    // gap between beats.
    Figures ours, base, stall;
    for (int r = 0; r < runs; ++r) {
        // Baseline: storescp writing the frames to a folder (a fresh process).
        const QString out = dir.filePath(QStringLiteral("storescp%1").arg(r));
        QDir().mkpath(out);
        const int scpPort = freePort();
        QProcess scp;
        scp.start(QStringLiteral("storescp"), {QStringLiteral("-od"), out, QString::number(scpPort)});
        waitForPort(scpPort);
        QElapsedTimer t;
        t.start();
        // execute blocks until storescu exits, so the baseline covers the whole transfer.
        QProcess::execute(QStringLiteral("storescu"), storescuArgs(scpPort, QStringLiteral("ANY-SCP"), files));
        base.v << t.nsecsElapsed() / 1e6;
        // storescp goes on listening after the association ends, so it is killed and reaped before
        // the next run's instance starts.
        scp.kill();
        scp.waitForFinished();
        if (QDir(out).entryList(QDir::Files).size() != Frames)
            std::fprintf(stderr, "storescp wrote %lld files\n", qlonglong(QDir(out).entryList(QDir::Files).size()));

        // Ours: the same frames, until the list shows every one.
        images.clear(true);
        double longest = 0;
        QElapsedTimer tick;
        tick.start();
        // The beat fires every 5 ms on the widget thread, and each timeout records the gap since
        // the previous one. A timeout arriving 48 ms after the last means the thread was busy for
        // about that long, and longest keeps the largest gap.
        QTimer beat;
        QObject::connect(&beat, &QTimer::timeout, [&] {
            longest = std::max(longest, tick.nsecsElapsed() / 1e6);
            tick.restart();
        });
        beat.start(5);
        QProcess sender;
        t.restart();
        // Started asynchronously, so this thread stays in waitUntil's event loop and the window
        // can receive while the clock runs.
        sender.start(QStringLiteral("storescu"), storescuArgs(port, QStringLiteral("QCWS"), files));
        // The limit is 300000 ms, five minutes; if it is reached, the count check below reports
        // the shortfall.
        waitUntil([&] { return images.count() == Frames; }, 300000);
        ours.v << t.nsecsElapsed() / 1e6;
        beat.stop();
        stall.v << longest;
        // Reaps storescu before the next run starts another sender.
        sender.waitForFinished();
        if (images.count() != Frames)
            std::fprintf(stderr, "the list shows %d stills\n", images.count());
        std::fprintf(stderr, "run %d: ours %.0f ms, storescp %.0f ms\n", r + 1, ours.v.last(), base.v.last());
    }
    std::printf("%d frames, storescu to the list | ours min %7.1f median %7.1f max %7.1f ms | storescp to disk "
                "min %7.1f median %7.1f max %7.1f ms | ratio %.2f\n",
                Frames, ours.min(), ours.median(), ours.max(), base.min(), base.median(), base.max(),
                ours.median() / base.median());
    std::printf("longest pause of the widget thread while receiving: median %.1f ms, max %.1f ms\n", stall.median(),
                stall.max());
    return 0;
}
