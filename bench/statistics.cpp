// The 统计 page on a big database: a fresh process computes a year's
// statistics (the counts of the range, the same range a year earlier, the
// tables built from them) as the page does, on its worker thread, while the
// main thread runs an event loop whose longest stall is what the window
// would wait for. The baseline, run alternately with it, is the sqlite3
// shell in a fresh process computing the same counts with GROUP BY.
//
//   bench_statistics <path.edb> [runs] [first-day last-day]
//       (yyyy-MM-dd; by default the 365 days up to today; at least 7 runs)

#include "BenchRun.h"
#include "RecordStore.h"
#include "StatisticsRun.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

namespace {

int child(const QString &path, const QDate &first, const QDate &last)
{
    const double startCpu = Bench::processCpuMs();
    const double startWall = Bench::nowMs();
    StatisticsRun run;
    int examinations = -1;
    QObject::connect(&run, &StatisticsRun::finished, [&](const DepartmentStatistics &s) {
        examinations = s.examinations;
        QCoreApplication::quit();
    });
    QObject::connect(&run, &StatisticsRun::failed, [&](const QString &why) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        QCoreApplication::exit(1);
    });
    // The main thread's longest wait between two ticks of a 5 ms timer.
    QElapsedTimer tick;
    double longest = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        longest = std::max(longest, double(tick.nsecsElapsed()) / 1e6);
        tick.restart();
    });
    timer.start(5);
    tick.start();
    run.start(path, nullptr, {first, last, {}}, StatisticsPeriod::naturalGrouping(first, last));
    if (QCoreApplication::exec() != 0)
        return 1;
    std::printf("start_cpu=%.3f\nstats_cpu=%.3f\nstats_wall=%.3f\nlongest_stall=%.3f\nexaminations=%d\n", startCpu,
                Bench::processCpuMs() - startCpu, Bench::nowMs() - startWall, longest, examinations);
    return 0;
}

QString shellSql(const QString &path, const QDate &first, const QDate &last)
{
    auto range = [](const QDate &a, const QDate &b) {
        return QStringLiteral(" WHERE m.时间 >= '%1 00:00:00' AND m.时间 < '%2 00:00:00' AND m.图片索引 < 4 ")
            .arg(a.toString(QStringLiteral("yyyy-MM-dd")), b.addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
    };
    const QString now = range(first, last);
    QString edt = RecordStore::companionPath(path);
    edt.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("ATTACH '%1' AS edt;"
                          "SELECT substr(m.时间, 1, 10), count(*) FROM 记录 m %2 GROUP BY 1;"
                          "SELECT m.检查医师, count(*) FROM 记录 m %2 GROUP BY 1;"
                          "SELECT m.送检科室, m.送检医师, count(*) FROM 记录 m %2 GROUP BY 1, 2;"
                          "SELECT m.性别, m.年龄单位, m.年龄, count(*) FROM 记录 m %2 GROUP BY 1, 2, 3;"
                          "SELECT e.诊断, count(*) FROM 记录 m LEFT JOIN edt.记录 e ON e.id = m.id %2 GROUP BY 1;"
                          "SELECT substr(m.时间, 1, 10), count(*) FROM 记录 m %3 GROUP BY 1;"
                          "SELECT 'examinations=' || count(*) FROM 记录 m %2;")
        .arg(edt, now, range(first.addYears(-1), last.addYears(-1)));
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 5 && QByteArray(argv[1]) == "--child") {
        QCoreApplication app(argc, argv);
        return child(QString::fromLocal8Bit(argv[2]), QDate::fromString(QString::fromLatin1(argv[3]), Qt::ISODate),
                     QDate::fromString(QString::fromLatin1(argv[4]), Qt::ISODate));
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <path.edb> [runs] [first-day last-day]\n", argv[0]);
        return 2;
    }
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const int runs = std::max(7, argc > 2 ? QByteArray(argv[2]).toInt() : 9);
    QDate last = QDate::currentDate(), first = last.addDays(-364);
    if (argc > 4) {
        first = QDate::fromString(QString::fromLatin1(argv[3]), Qt::ISODate);
        last = QDate::fromString(QString::fromLatin1(argv[4]), Qt::ISODate);
    }
    const QString self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    const QString a = first.toString(Qt::ISODate), b = last.toString(Qt::ISODate);
    const QString sql = shellSql(path, first, last);

    QList<double> cpu, wall, stall, processCpu, shellCpu, shellWall;
    double examinations = 0;
    for (int i = 0; i <= runs; ++i) {
        const Bench::Run ours = Bench::spawn({self, QStringLiteral("--child"), path, a, b}, true);
        const Bench::Run shell = Bench::spawn({QStringLiteral("sqlite3"), path, sql}, true);
        if (!ours.ok || !shell.ok) {
            std::fprintf(stderr, "run %d failed (ours %d, shell %d)\n", i, ours.ok, shell.ok);
            return 1;
        }
        examinations = Bench::figure(ours.output, "examinations");
        if (examinations != Bench::figure(shell.output, "examinations")) {
            std::fprintf(stderr, "the counts differ: %.0f examinations, the shell %.0f\n", examinations,
                         Bench::figure(shell.output, "examinations"));
            return 1;
        }
        if (i == 0)
            continue; // warm-up: both find the files in the page cache
        cpu << Bench::figure(ours.output, "stats_cpu");
        wall << Bench::figure(ours.output, "stats_wall");
        stall << Bench::figure(ours.output, "longest_stall");
        processCpu << ours.cpuMs;
        shellCpu << shell.cpuMs;
        shellWall << shell.wallMs;
    }
    std::printf("%s: %s to %s, %.0f examinations\n", qPrintable(path), qPrintable(a), qPrintable(b), examinations);
    Bench::printHeader("statistics of the range and a year earlier in a fresh process", runs);
    Bench::printRow("statistics CPU (both reads, the tables)", cpu);
    Bench::printRow("statistics wall, start to result", wall);
    Bench::printRow("longest stall of the main thread's event loop", stall);
    Bench::printRow("sqlite3 shell CPU (the same counts with GROUP BY)", shellCpu);
    Bench::printRow("sqlite3 shell wall", shellWall);
    Bench::printRatio("ratio statistics wall / shell wall", wall, shellWall);
    Bench::printRatio("ratio statistics CPU / shell CPU", cpu, shellCpu);
    return 0;
}
