// Deleting from a large examination database as the record tree does it: a
// fresh process logs in (not timed), then deletes the tenth examination, or
// the first month (or year) with everything under it. The figures are the delete
// itself (store and tree model: what holds the window), then the erasure of
// the deleted pictures as the workstation runs it, by the sweeper's own
// timer on the event loop: the longest gap between two ticks of a zero timer
// meanwhile (the longest the window waits), and the erasure's whole time and
// CPU. Every
// run deletes another one, so the database shrinks by one examination (or
// one month) per run. The baseline, run alternately, is the sqlite3 shell
// deleting the same rows (the records and their companion rows, pictures
// overwritten) in a fresh process.
//
//   bench_delete <path.edb> [runs] [--month | --year]

#include "BenchRun.h"
#include "BenchShell.h"
#include "ErasureSweeper.h"
#include "RecordStore.h"
#include "RecordTreeModel.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

namespace {

enum class Victim { Examination, Month, Year };

Victim victimOf(int argc, char *argv[], int at)
{
    const QByteArray arg = argc > at ? QByteArray(argv[at]) : QByteArray();
    return arg == "--month" ? Victim::Month : arg == "--year" ? Victim::Year : Victim::Examination;
}

int child(const QString &path, Victim kind)
{
    RecordStore store;
    // Erasure is left to the sweeper's steps below, timed one by one.
    ErasureSweeper sweeper(store);
    store.setErasureHandler([] {});
    if (!store.open(path))
        return 1;
    RecordTreeModel model;
    const QList<TreeRow> rows = store.treeRows();
    model.build(rows);
    int victim = -1;
    for (int i = 0, exams = 0; i < rows.size() && victim < 0; ++i) {
        const bool exam = rows[i].imageIndex < 4;
        const bool hit = kind == Victim::Month ? !exam && rows[i].parentIndex >= 0
            : kind == Victim::Year             ? rows[i].parentIndex < 0
                                               : exam && ++exams == 10;
        if (hit)
            victim = i;
    }
    if (victim < 0)
        return 1;
    const int before = store.recordCount();
    const double cpu = Bench::processCpuMs();
    const double wall = Bench::nowMs();
    const int end = store.deleteSubtree(victim);
    model.removeSubtree(victim, end);
    const double cpuMs = Bench::processCpuMs() - cpu;
    const double wallMs = Bench::nowMs() - wall;
    const double eraseCpu = Bench::processCpuMs();
    const double eraseWall = Bench::nowMs();
    double longestGap = 0;
    {
        Bench::LoopWatch watch;
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!sweeper.isSweeping())
                loop.quit();
        });
        sweeper.sweepSoon();
        poll.start();
        loop.exec();
        longestGap = watch.longest();
    }
    const double erasing = Bench::nowMs() - eraseWall;
    const double erasingCpu = Bench::processCpuMs() - eraseCpu;
    if (store.erasuresPending() != 0)
        return 1;
    if (end < victim || store.recordCount() != before - (end - victim + 1) || model.count() != store.recordCount())
        return 1;
    // The tree is still right where the delete happened and at the end.
    const QList<TreeRow> after = store.treeRows();
    for (int i = 0; i < after.size(); ++i) {
        if (after[i].itemIndex != i || after[i].parentIndex >= i || model.parentOf(i) != after[i].parentIndex)
            return 1;
    }
    std::printf("delete_cpu=%.3f\ndelete_wall=%.3f\nlongest_gap=%.3f\nerasing=%.3f\nerasing_cpu=%.3f\nremoved=%d\nrecords=%d\n", cpuMs,
                wallMs, longestGap, erasing, erasingCpu, end - victim + 1, before);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 3 && QByteArray(argv[1]) == "--child") {
        QCoreApplication app(argc, argv);
        return child(QString::fromLocal8Bit(argv[2]), victimOf(argc, argv, 3));
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <path.edb> [runs] [--month | --year]\n", argv[0]);
        return 2;
    }
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const int runs = Bench::countedRuns(argc, argv, 2, 7);
    const Victim kind = victimOf(argc, argv, 3);
    const QString self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    // The shell removes the rows of the examination after the tenth, or of
    // the first month and its examinations.
    const QString victims = kind == Victim::Month
        ? QStringLiteral("CREATE TEMP TABLE m AS SELECT rec FROM 记录 WHERE 图片索引 >= 4 AND parent <> 0 ORDER BY rec LIMIT 1; "
                         "CREATE TEMP TABLE victim AS SELECT id FROM 记录 WHERE rec IN m OR parent IN m;")
        : kind == Victim::Year
        ? QStringLiteral("CREATE TEMP TABLE y AS SELECT rec FROM 记录 WHERE parent = 0 ORDER BY rec LIMIT 1; "
                         "CREATE TEMP TABLE m AS SELECT rec FROM 记录 WHERE parent IN y; "
                         "CREATE TEMP TABLE victim AS SELECT id FROM 记录 WHERE rec IN y OR rec IN m OR parent IN m;")
        : QStringLiteral("CREATE TEMP TABLE victim AS SELECT id FROM 记录 WHERE 图片索引 < 4 ORDER BY rec LIMIT 1 OFFSET 10;");
    const QString sql = QStringLiteral("ATTACH %1 AS edt; PRAGMA main.secure_delete=ON; PRAGMA edt.secure_delete=ON; BEGIN; %2 "
                                       "DELETE FROM edt.记录 WHERE id IN victim; DELETE FROM main.记录 WHERE id IN victim; COMMIT;")
                            .arg(Bench::quoted(RecordStore::companionPath(path)), victims);
    QList<double> cpu, wall, gaps, erasing, erasingCpu, shellCpu, shellWall, removed;
    double records = 0;
    Bench::LoadWatch load;
    for (int i = 0; i <= runs; ++i) {
        QStringList args{self, QStringLiteral("--child"), path};
        if (kind != Victim::Examination)
            args << QString::fromLocal8Bit(argv[3]);
        const Bench::Run ours = Bench::spawn(args, true);
        const Bench::Run shell = Bench::spawn({QStringLiteral("sqlite3"), path, sql}, false);
        if (!ours.ok || !shell.ok) {
            std::fprintf(stderr, "run %d failed (ours %d, shell %d)\n", i, ours.ok, shell.ok);
            return 1;
        }
        records = Bench::figure(ours.output, "records");
        load.sample();
        if (i == 0)
            continue;
        cpu << Bench::figure(ours.output, "delete_cpu");
        wall << Bench::figure(ours.output, "delete_wall");
        removed << Bench::figure(ours.output, "removed");
        gaps << Bench::figure(ours.output, "longest_gap");
        erasing << Bench::figure(ours.output, "erasing");
        erasingCpu << Bench::figure(ours.output, "erasing_cpu");
        shellCpu << shell.cpuMs;
        shellWall << shell.wallMs;
    }
    std::printf("%s: %.0f records\n", qPrintable(path), records);
    Bench::printHeader(kind == Victim::Month ? "deleting the first month"
                       : kind == Victim::Year ? "deleting the first year"
                                              : "deleting the tenth examination",
                       runs);
    Bench::printRow("records removed", removed, "");
    Bench::printRow("delete CPU (store + tree model)", cpu);
    Bench::printRow("delete wall (the window waits)", wall);
    Bench::printRow("erasing afterwards: longest event-loop gap", gaps);
    Bench::printRow("erasing afterwards: wall, first step to the last", erasing);
    Bench::printRow("erasing afterwards: CPU", erasingCpu);
    Bench::printRow("sqlite3 shell deleting the same rows, whole process CPU", shellCpu);
    Bench::printRow("sqlite3 shell wall", shellWall);
    Bench::printRatio("ratio delete wall / shell wall", wall, shellWall);
    auto sum = [](const QList<double> &a, const QList<double> &b) {
        QList<double> s;
        for (int i = 0; i < std::min(a.size(), b.size()); ++i)
            s << a[i] + b[i];
        return s;
    };
    Bench::printRatio("ratio delete + erasing / shell, wall", sum(wall, erasing), shellWall);
    Bench::printRatio("ratio delete + erasing / shell, CPU", sum(cpu, erasingCpu), shellCpu);
    load.print();
    return 0;
}
