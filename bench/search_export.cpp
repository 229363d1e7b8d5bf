// The record search and the spreadsheet export on a large database, each
// measured in a fresh process (the first search after login is the one a
// user waits for), against the sqlite3 shell doing the same tests over the
// same columns of the same file, run alternately with ours, pair by pair.
//
//   bench_search_export <path.edb> [runs]      (at least 7 runs; 9 by default)
//
// Two comparisons per case:
//  - the search (or the export) alone: our process's CPU and wall from the
//    start of the search to its end, against the shell's own ".timer" of the
//    same statement;
//  - the whole process: ours opens the store, reads the tree rows and
//    searches; the shell attaches the companion, runs the store's quick
//    check, reads the tree columns and runs the statement.
// The keyword test is the product's: the word in any of the 14 fields of the
// 关键字 scope, letters of either case (LIKE); the name test is the store's
// character-for-character containment (instr). Also printed: the longest
// time our event loop waited during the search (how long the window could
// not repaint).

#include "BenchRun.h"
#include "BenchShell.h"
#include "RecordSearchRun.h"
#include "RecordStore.h"
#include "SpreadsheetExport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <memory>

#include <algorithm>
#include <cstdio>

namespace {

SearchQuery queryFor(const QString &kind)
{
    if (kind == QStringLiteral("keyword"))
        return SearchQuery::fromInputs({}, {}, {}, QStringLiteral("结石"), {}, SearchScope::Keyword);
    return SearchQuery::fromInputs(QStringLiteral("张"), {}, {}, {}, {}, SearchScope::Keyword);
}

// One measurement in this (fresh) process.
int measureOne(const QString &path, const QString &kind, const QString &xls)
{
    RecordStore store;
    if (!store.open(path))
        return 1;
    // What the login has done before anyone can search or export: the tree's pass.
    store.treeRows();
    const double cpu = Bench::processCpuMs();
    const double wall = Bench::nowMs();
    double longest = 0, scanMs = 0;
    long long count = 0;
    if (kind == QStringLiteral("export")) {
        // The newest 10,000 examinations, whole days.
        const int n = store.recordCount();
        const QList<ExamRecord> tail = store.records(std::max(1, n - 9999), n, {ExamField::Time});
        QDate first, last;
        for (const ExamRecord &r : tail) {
            if (r.time.isValid()) {
                first = first.isValid() ? std::min(first, r.time.date()) : r.time.date();
                last = last.isValid() ? std::max(last, r.time.date()) : r.time.date();
            }
        }
        ExportSelection s;
        s.first = first.addDays(1); // the first day may be partly outside the tail
        s.last = last;
        Bench::LoopWatch watch;
        SpreadsheetExport job(store, s);
        // As the export panel does: short steps, then the file written by a
        // worker while the event loop runs.
        for (;;) {
            QElapsedTimer step;
            step.start();
            const bool more = job.step(250);
            longest = std::max(longest, step.nsecsElapsed() / 1e6);
            QCoreApplication::processEvents();
            if (!more)
                break;
        }
        scanMs = Bench::nowMs() - wall;
        bool saved = false;
        std::unique_ptr<QThread> writer(QThread::create([&] { saved = job.save(xls); }));
        QEventLoop wait;
        QObject::connect(writer.get(), &QThread::finished, &wait, &QEventLoop::quit);
        writer->start();
        wait.exec();
        writer->wait();
        if (!saved)
            return 1;
        longest = std::max(longest, watch.longest());
        count = job.rowCount();
    } else {
        RecordSearchRun run(store);
        Bench::LoopWatch watch;
        QObject::connect(&run, &RecordSearchRun::found, [&](const QList<SearchHit> &h) { count += h.size(); });
        QObject::connect(&run, &RecordSearchRun::finished, &run, [] { QCoreApplication::quit(); });
        if (run.start(queryFor(kind)) != RecordSearchRun::Start::Started)
            return 1;
        QCoreApplication::exec();
        longest = watch.longest();
    }
    std::printf("cpu=%.3f\nwall=%.3f\nlongest=%.3f\ncount=%lld\nscan=%.3f\n", Bench::processCpuMs() - cpu, Bench::nowMs() - wall, longest,
                count, scanMs);
    return 0;
}

// The shell's statement for a case, its count printed.
QString shellStatement(const QString &kind)
{
    if (kind == QStringLiteral("name"))
        return QStringLiteral("SELECT count(*) FROM (SELECT rec, parent, 图片索引, 项目名称, 姓名, 性别 FROM 记录 WHERE instr(姓名, '张') > 0 ORDER BY rec DESC);");
    if (kind == QStringLiteral("export"))
        return QStringLiteral("SELECT count(*) FROM (SELECT m.时间, m.姓名, m.性别, m.年龄, m.年龄单位, m.地址标识, m.地址, e.诊断, "
                              "m.送检科室, m.送检医师, m.检查医师 FROM 记录 m JOIN edt.记录 e ON e.id = m.id "
                              "WHERE m.图片索引 < 4 ORDER BY m.rec DESC LIMIT 10000);");
    QStringList tests;
    for (const char *col : {"m.项目名称", "m.姓名", "m.性别", "m.年龄单位", "m.年龄", "m.地址标识", "m.地址", "m.送检科室", "e.描述",
                            "e.诊断", "e.备注", "m.送检医师", "m.检查医师", "m.时间"})
        tests << QStringLiteral("%1 LIKE '%结石%'").arg(QString::fromUtf8(col));
    return QStringLiteral("SELECT count(*) FROM (SELECT m.rec, m.parent, m.图片索引, m.项目名称, m.姓名, m.性别 FROM 记录 m "
                          "LEFT JOIN edt.记录 e ON e.id = m.id WHERE %1 ORDER BY m.rec DESC);")
        .arg(tests.join(QStringLiteral(" OR ")));
}

// The shell's script: what the login does (check, tree columns, output
// thrown away), then the statement, timed by the shell itself.
QString shellScript(const QString &path, const QString &kind)
{
    return QStringLiteral(".output /dev/null\n%1\n.output stdout\n.timer on\n%2\n").arg(Bench::shellLoginSql(path), shellStatement(kind));
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 5 && QByteArray(argv[2]) == "--one") {
        QCoreApplication app(argc, argv);
        return measureOne(QString::fromLocal8Bit(argv[1]), QString::fromLatin1(argv[3]), QString::fromLocal8Bit(argv[4]));
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <path.edb> [runs]\n", argv[0]);
        return 2;
    }
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const int runs = Bench::countedRuns(argc, argv, 2);
    const QString self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    QTemporaryDir dir;
    Bench::LoadWatch load;
    std::printf("%s\n", qPrintable(path));
    for (const QString &kind : {QStringLiteral("keyword"), QStringLiteral("name"), QStringLiteral("export")}) {
        const QString script = dir.filePath(kind + QStringLiteral(".sql"));
        {
            QFile f(script);
            if (!f.open(QIODevice::WriteOnly) || f.write(shellScript(path, kind).toUtf8()) < 0)
                return 1;
        }
        QList<double> cpu, wall, longest, scan, processCpu, processWall, shellCpu, shellWall, shellProcessCpu, shellProcessWall;
        long long count = 0;
        QByteArray shellCount;
        for (int i = 0; i <= runs; ++i) {
            const Bench::Run ours = Bench::spawn({self, path, QStringLiteral("--one"), kind, dir.filePath(QStringLiteral("export.xls"))}, true);
            const Bench::Run shell = Bench::spawn({QStringLiteral("sqlite3"), path}, true, {}, script);
            const Bench::ShellTimer timer = Bench::lastShellTimer(shell.output);
            if (!ours.ok || !shell.ok || timer.cpuMs < 0) {
                std::fprintf(stderr, "%s run %d failed (ours %d, shell %d)\n", qPrintable(kind), i, ours.ok, shell.ok);
                return 1;
            }
            load.sample();
            if (i == 0)
                continue; // warm-up: both find the files in the page cache
            cpu << Bench::figure(ours.output, "cpu");
            wall << Bench::figure(ours.output, "wall");
            longest << Bench::figure(ours.output, "longest");
            scan << Bench::figure(ours.output, "scan");
            count = qint64(Bench::figure(ours.output, "count"));
            processCpu << ours.cpuMs;
            processWall << ours.wallMs;
            shellCpu << timer.cpuMs;
            shellWall << timer.wallMs;
            shellProcessCpu << shell.cpuMs;
            shellProcessWall << shell.wallMs;
            shellCount = shell.output.split('\n').value(0);
        }
        const QByteArray title = kind.toUtf8() + ": ours " + QByteArray::number(count) + (kind == QStringLiteral("export") ? " rows" : " hits")
            + ", the shell " + shellCount;
        Bench::printHeader(title.constData(), runs);
        Bench::printRow("ours, the search alone, CPU", cpu);
        Bench::printRow("ours, the search alone, wall", wall);
        if (kind == QStringLiteral("export"))
            Bench::printRow("ours, of which gathering the rows, wall", scan);
        Bench::printRow("ours, longest event-loop wait", longest);
        Bench::printRow("sqlite3 shell, the statement alone (.timer), CPU", shellCpu);
        Bench::printRow("sqlite3 shell, the statement alone (.timer), wall", shellWall);
        Bench::printRatio("ratio search alone, CPU", cpu, shellCpu);
        Bench::printRatio("ratio search alone, wall", wall, shellWall);
        Bench::printRow("ours, whole process (open, tree rows, search), CPU", processCpu);
        Bench::printRow("ours, whole process, wall", processWall);
        Bench::printRow("sqlite3 shell, whole process (check, tree, statement), CPU", shellProcessCpu);
        Bench::printRow("sqlite3 shell, whole process, wall", shellProcessWall);
        Bench::printRatio("ratio whole process, CPU", processCpu, shellProcessCpu);
        Bench::printRatio("ratio whole process, wall", processWall, shellProcessWall);
    }
    load.print();
    return 0;
}
