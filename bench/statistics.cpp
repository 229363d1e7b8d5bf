// The 统计 page on a big database: a fresh process computes a year's
// statistics (the counts of the range, the same range a year earlier, the
// tables built from them) as the page does, on its worker thread, while the
// main thread runs an event loop whose longest stall is what the window
// would wait for. The baseline, run alternately with it, is the sqlite3
// shell in a fresh process computing the same counts with GROUP BY.
//
//   bench_statistics <path.edb> [runs] [first-day last-day]
//       (yyyy-MM-dd; by default the 365 days up to today; at least 7 runs)
//   bench_statistics --department <host> <port> <db> <user> [runs] [first-day last-day]
//       the same on a department's database (filled by bench_department
//       fill), summed by the server; the baseline is psql in a fresh process
//       running the same GROUP BY counts (the password from PGPASSFILE).

#include "BenchRun.h"
#include "DepartmentStatisticsReader.h"
#include "ExamStatisticsReader.h"
#include "RecordStore.h"
#include "StatisticsRun.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

namespace {

int child(std::shared_ptr<ExamStatisticsSource> source, const QDate &first, const QDate &last)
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
    run.start(std::move(source), {first, last, {}}, StatisticsPeriod::naturalGrouping(first, last));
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

// The same counts as the department's reader, one GROUP BY each, in psql.
QString psqlSql(const QDate &first, const QDate &last)
{
    auto range = [](const QDate &a, const QDate &b) {
        return QStringLiteral(" WHERE \"时间\" >= '%1 00:00:00' AND \"时间\" < '%2 00:00:00' AND \"图片索引\" < 4 ")
            .arg(a.toString(QStringLiteral("yyyy-MM-dd")), b.addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
    };
    const QString now = range(first, last);
    return QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY;"
                          "SELECT substr(\"时间\", 1, 10), count(*) FROM qcws_exams %1 GROUP BY 1;"
                          "SELECT \"检查医师\", count(*) FROM qcws_exams %1 GROUP BY 1;"
                          "SELECT \"送检科室\", \"送检医师\", count(*) FROM qcws_exams %1 GROUP BY 1, 2;"
                          "SELECT \"性别\", \"年龄单位\", \"年龄\", count(*) FROM qcws_exams %1 GROUP BY 1, 2, 3;"
                          "SELECT \"诊断\", count(*) FROM qcws_exams %1 GROUP BY 1;"
                          "SELECT room, count(*) FROM qcws_exams %1 GROUP BY 1;"
                          "SELECT substr(\"时间\", 1, 10), count(*) FROM qcws_exams %2 GROUP BY 1;"
                          "SELECT 'examinations=' || count(*) FROM qcws_exams %1;"
                          "COMMIT;")
        .arg(now, range(first.addYears(-1), last.addYears(-1)));
}

Postgres::Address addressFrom(char *argv[])
{
    Postgres::Address a;
    a.host = QString::fromLocal8Bit(argv[0]);
    a.port = QByteArray(argv[1]).toInt();
    a.database = QString::fromLocal8Bit(argv[2]);
    a.user = QString::fromLocal8Bit(argv[3]);
    a.sslMode = QStringLiteral("disable");
    return a;
}

} // namespace

int main(int argc, char *argv[])
{
    auto day = [](const char *text) { return QDate::fromString(QString::fromLatin1(text), Qt::ISODate); };
    if (argc >= 5 && QByteArray(argv[1]) == "--child") {
        QCoreApplication app(argc, argv);
        return child(std::make_shared<ExamStatisticsReader>(QString::fromLocal8Bit(argv[2]), nullptr), day(argv[3]), day(argv[4]));
    }
    if (argc >= 8 && QByteArray(argv[1]) == "--child-department") {
        QCoreApplication app(argc, argv);
        return child(std::make_shared<DepartmentStatisticsReader>(addressFrom(argv + 2)), day(argv[6]), day(argv[7]));
    }
    const bool department = argc >= 2 && QByteArray(argv[1]) == "--department";
    if (argc < 2 || (department && argc < 6)) {
        std::fprintf(stderr, "usage: %s <path.edb> [runs] [first-day last-day]\n"
                             "       %s --department <host> <port> <db> <user> [runs] [first-day last-day]\n", argv[0], argv[0]);
        return 2;
    }
    // What follows the database: runs, then the range.
    const int rest = department ? 6 : 2;
    const QString path = department ? QString() : QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const int runs = std::max(7, argc > rest ? QByteArray(argv[rest]).toInt() : 9);
    QDate last = QDate::currentDate(), first = last.addDays(-364);
    if (argc > rest + 2) {
        first = day(argv[rest + 1]);
        last = day(argv[rest + 2]);
    }
    const QString self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    const QString a = first.toString(Qt::ISODate), b = last.toString(Qt::ISODate);
    QStringList oursArgs{self, QStringLiteral("--child"), path, a, b};
    QStringList shellArgs{QStringLiteral("sqlite3"), path, shellSql(path, first, last)};
    QString where = path;
    if (department) {
        const Postgres::Address address = addressFrom(argv + 2);
        oursArgs = {self, QStringLiteral("--child-department"), address.host, QString::number(address.port), address.database,
                    address.user, a, b};
        shellArgs = {QStringLiteral("psql"), QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("-A"),
                     QStringLiteral("-h"), address.host, QStringLiteral("-p"), QString::number(address.port), QStringLiteral("-U"),
                     address.user, QStringLiteral("-d"), address.database, QStringLiteral("-c"), psqlSql(first, last)};
        where = address.display();
    }

    QList<double> cpu, wall, stall, processCpu, shellCpu, shellWall;
    double examinations = 0;
    Bench::LoadWatch load;
    for (int i = 0; i <= runs; ++i) {
        const Bench::Run ours = Bench::spawn(oursArgs, true);
        const Bench::Run shell = Bench::spawn(shellArgs, true);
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
        load.sample();
        if (i == 0)
            continue; // warm-up: both find the files in the page cache
        cpu << Bench::figure(ours.output, "stats_cpu");
        wall << Bench::figure(ours.output, "stats_wall");
        stall << Bench::figure(ours.output, "longest_stall");
        processCpu << ours.cpuMs;
        shellCpu << shell.cpuMs;
        shellWall << shell.wallMs;
    }
    std::printf("%s: %s to %s, %.0f examinations\n", qPrintable(where), qPrintable(a), qPrintable(b), examinations);
    Bench::printHeader("statistics of the range and a year earlier in a fresh process", runs);
    Bench::printRow("statistics CPU (both reads, the tables)", cpu);
    Bench::printRow("statistics wall, start to result", wall);
    Bench::printRow("longest stall of the main thread's event loop", stall);
    // psql's own CPU is small beside the server's, which no figure here sees:
    // on the department's database compare the wall times.
    Bench::printRow(department ? "psql CPU (the same counts with GROUP BY)" : "sqlite3 shell CPU (the same counts with GROUP BY)", shellCpu);
    Bench::printRow(department ? "psql wall" : "sqlite3 shell wall", shellWall);
    Bench::printRatio("ratio statistics wall / shell wall", wall, shellWall);
    Bench::printRatio("ratio statistics CPU / shell CPU", cpu, shellCpu);
    load.print();
    return 0;
}
