// The DICOM link against real DCMTK peers on 127.0.0.1, each figure with a
// baseline measured in the same run:
//   - a worklist of 200 procedures, from the click on 查询 to the list
//     shown, against DCMTK's findscu asking the same (a fresh process);
//   - one examination (report PDF + picture) queued and sent, against
//     DCMTK's storescu sending the same two files (a fresh process);
//   - 1,000 queued examinations drained in the background while the widget
//     thread's longest pause is measured.
//
//   QT_QPA_PLATFORM=offscreen bench_dicom_link [runs]

#include "PacsLink.h"
#include "PacsQueue.h"
#include "PacsSender.h"
#include "WorklistWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

namespace {

// Gathers one figure's values and reports min, max and median; every accessor expects at least one
// value in v.
struct Figures
{
    QList<double> v;
    double min() const { return *std::min_element(v.begin(), v.end()); }
    double max() const { return *std::max_element(v.begin(), v.end()); }
    double median() const
    {
        QList<double> s = v;
        std::sort(s.begin(), s.end());
        // The element at size / 2 after sorting: with 7 runs that is index 3, the middle one; with
        // 4 values it is index 2, the upper of the middle pair.
        return s[s.size() / 2];
    }
};

// Listening on port 0 lets the operating system pick an unused local port. The probe closes when
// it goes out of scope, which leaves that port free for the DCMTK peer started next.
int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Polls up to 200 times, each a connect attempt of up to 100 ms followed by 50 ms of sleep, so
// about 30 s at most. It returns without error when it gives up, so the caller carries on either
// way.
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

// Wall time of the whole peer process, from start to exit, so the baseline includes its own
// process start. A non-zero exit is reported on stderr, but its time is still returned and
// counted.
double timeProcess(const QString &program, const QStringList &args)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (p.exitCode() != 0)
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
    return t.nsecsElapsed() / 1e6;
}

// The ratio is median over median, not taken run by run.
void print(const char *what, const Figures &ours, const Figures &base)
{
    std::printf("%-34s ours min %7.1f median %7.1f max %7.1f ms | baseline min %7.1f median %7.1f max %7.1f ms | ratio %.2f\n",
                what, ours.min(), ours.median(), ours.max(), base.min(), base.median(), base.max(),
                ours.median() / base.median());
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Seven runs by default; the number asked for is used as given.
    const int runs = argc > 1 ? QByteArray(argv[1]).toInt() : 7;
    QTemporaryDir dir;
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));

    // 200 procedures today, names in GB18030.
    const QString lists = dir.filePath(QStringLiteral("wl/WLSERVER"));
    // The worklist peer serves the subfolder named after the called title, WLSERVER, which both
    // settings.worklist and findscu's -aec ask for.
    QDir().mkpath(lists);
    QFile(QDir(lists).filePath(QStringLiteral("lockfile"))).open(QIODevice::WriteOnly);
    QStringEncoder gb("GB18030");
    // Each dump is encoded to GB18030 bytes to match the character set it declares in (0008,0005).
    // The same d.dump is overwritten each time and converted by dump2dcm into i.wl.
    for (int i = 0; i < 200; ++i) {
        const QString dump = QStringLiteral(
            "(0008,0005) CS [GB18030]\n(0008,0050) SH [A%1]\n(0010,0010) PN [病人%1]\n(0010,0020) LO [P%1]\n"
            "(0010,0030) DA [19700101]\n(0010,0040) CS [M]\n(0020,000d) UI [1.2.3.%1]\n(0032,1033) LO [外科]\n"
            "(0040,0100) SQ (Sequence)\n(fffe,e000) na (Item)\n(0008,0060) CS [US]\n(0040,0001) AE [QCWS]\n"
            "(0040,0002) DA [%2]\n(0040,0003) TM [080000]\n(fffe,e00d) na (ItemDelimitationItem)\n"
            "(fffe,e0dd) na (SequenceDelimitationItem)\n").arg(i).arg(today);
        QFile f(dir.filePath(QStringLiteral("d.dump")));
        f.open(QIODevice::WriteOnly);
        f.write(gb.encode(dump));
        f.close();
        QProcess::execute(QStringLiteral("dump2dcm"), {f.fileName(), QDir(lists).filePath(QStringLiteral("%1.wl").arg(i))});
    }
    const int wlPort = freePort();
    QProcess wl;
    wl.start(QStringLiteral("wlmscpfs"), {QStringLiteral("-dfp"), dir.filePath(QStringLiteral("wl")), QStringLiteral("-dfr"),
                                         QStringLiteral("-csk"), QString::number(wlPort)});
    waitForPort(wlPort);
    const QString archive = dir.filePath(QStringLiteral("archive"));
    QDir().mkpath(archive);
    const int pacsPort = freePort();
    QProcess scp;
    scp.start(QStringLiteral("storescp"), {QStringLiteral("-aet"), QStringLiteral("ARCHIVE"), QStringLiteral("+uf"),
                                          QStringLiteral("-od"), archive, QString::number(pacsPort)});
    waitForPort(pacsPort);

    // Both links point at the local peers on the ports that were just probed.
    DicomSettings settings;
    settings.worklist = {true, QStringLiteral("WLSERVER"), QStringLiteral("127.0.0.1"), wlPort};
    settings.pacs = {true, QStringLiteral("ARCHIVE"), QStringLiteral("127.0.0.1"), pacsPort};

    // Worklist: click to list shown.
    Figures ours, base;
    WorklistWindow window;
    window.setSettings(settings);
    window.show();
    // Found by object name so that each run can count the lines actually shown.
    auto *list = window.findChild<QTreeWidget *>(QStringLiteral("工作列表列表框"));
    for (int i = 0; i < runs; ++i) {
        // The spy exists before query() is called, so the finished signal cannot be missed.
        // processEvents afterwards lets the list's pending updates run before the time is read.
        QSignalSpy done(&window, &WorklistWindow::queryFinished);
        QElapsedTimer t;
        t.start();
        window.query();
        done.wait(30000);
        QApplication::processEvents();
        ours.v << t.nsecsElapsed() / 1e6;
        // A list of any length other than 200 is reported, but its time is still kept.
        if (list->topLevelItemCount() != 200)
            std::fprintf(stderr, "worklist shows %d lines\n", list->topLevelItemCount());
        // findscu asks the same worklist with the same keys: patient name returned, modality US,
        // and today's date.
        base.v << timeProcess(QStringLiteral("findscu"),
                              {QStringLiteral("-W"), QStringLiteral("-aet"), QStringLiteral("QCWS"), QStringLiteral("-aec"),
                               QStringLiteral("WLSERVER"), QStringLiteral("-k"), QStringLiteral("0010,0010"),
                               QStringLiteral("-k"), QStringLiteral("0040,0100[0].0008,0060=US"), QStringLiteral("-k"),
                               QStringLiteral("0040,0100[0].0040,0002=") + today, QStringLiteral("127.0.0.1"),
                               QString::number(wlPort)});
    }
    // The first run is shown on its own as well as within the set.
    std::printf("first worklist query in this process: %.1f ms\n", ours.v.first());
    print("worklist of 200, click to shown", ours, base);

    // One examination: queue and send.
    ours.v.clear();
    base.v.clear();
    PacsExamination exam;
    exam.name = QStringLiteral("张三");
    exam.sex = QStringLiteral("男");
    exam.examTime = QDateTime::currentDateTime();
    exam.reportPdf = QByteArray("%PDF-1.4\n") + QByteArray(60000, 'x') + "\n%%EOF\n";
    QImage picture(570, 770, QImage::Format_RGB32);
    picture.fill(Qt::darkGray);
    exam.picture = picture;
    for (int i = 0; i < runs; ++i) {
        // A fresh queue folder for each run, so no run sees another's jobs. The timer covers the
        // enqueue and one drainOnce, and any job still queued afterwards counts as not sent.
        const QString folder = dir.filePath(QStringLiteral("q%1").arg(i));
        PacsQueue queue(folder);
        PacsSender sender(folder, settings);
        QElapsedTimer t;
        t.start();
        QString error;
        queue.enqueue(exam, QStringLiteral("QCWS"), &error);
        sender.drainOnce();
        ours.v << t.nsecsElapsed() / 1e6;
        if (!queue.jobs().isEmpty())
            std::fprintf(stderr, "not sent: %s\n", qPrintable(queue.jobs().first().lastError));
        // The baseline sends the same two files, queued but not sent.
        PacsQueue copy(folder + QStringLiteral("-files"));
        copy.enqueue(exam, QStringLiteral("QCWS"), &error);
        const PacsQueue::Job job = copy.jobs().first();
        base.v << timeProcess(QStringLiteral("storescu"),
                              {QStringLiteral("-aet"), QStringLiteral("QCWS"), QStringLiteral("-aec"), QStringLiteral("ARCHIVE"),
                               QStringLiteral("127.0.0.1"), QString::number(pacsPort), copy.pathOf(job, job.objects[0]),
                               copy.pathOf(job, job.objects[1])});
    }
    print("one examination queued and sent", ours, base);

    // 1,000 queued, drained in the background.
    const QString bulk = dir.filePath(QStringLiteral("bulk"));
    {
        PacsQueue queue(bulk);
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 1000; ++i) {
            // Each examination is one second later than the one before, so all 1,000 have distinct
            // exam times.
            exam.examTime = exam.examTime.addSecs(1);
            QString error;
            queue.enqueue(exam, QStringLiteral("QCWS"), &error);
        }
        std::printf("queuing 1,000 examinations: %.0f ms\n", t.nsecsElapsed() / 1e6);
    }
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    // A 10 ms tick records the longest gap between ticks, measured from the clock's start, as the
    // longest time the widget thread was held.
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start();
    PacsLink link(bulk, settings);
    int sent = 0;
    // Adds one for each state change whose key now reads Sent.
    QObject::connect(&link, &PacsLink::stateChanged, [&](const QString &key) {
        sent += link.stateOf(key) == int(PacsQueue::State::Sent);
    });
    // Waits in 50 ms slices while events keep running, so that both the link and the tick get
    // their turns; it stops after 1,000 sends or 600 s.
    while (sent < 1000 && clock.elapsed() < 600000)
        QTest::qWait(50);
    std::printf("1,000 examinations drained: %d sent in %.1f s; longest pause of the widget thread %lld ms "
                "\n", sent, clock.elapsed() / 1000.0, longest);
    // Both peers are killed and reaped before the temporary directory is removed on return.
    wl.kill();
    scp.kill();
    wl.waitForFinished();
    scp.waitForFinished();
    return 0;
}
