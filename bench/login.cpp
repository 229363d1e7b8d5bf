// The first login as a user meets it: a fresh process opens an examination
// database (with the integrity check the store runs), reads every record's
// tree fields in order and builds the record tree model. Each run is a new
// process; the baseline, run alternately with it, is the sqlite3 shell in a
// fresh process doing the same work: the same check, then the same columns
// in the same order.
//
//   bench_login <path.edb> [runs]         (at least 7 runs; 9 by default)

#include "BenchRun.h"
#include "BenchShell.h"
#include "RecordStore.h"
#include "RecordTreeModel.h"
#include "Sqlite.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

// What the child does: the login pass, timed from inside so that the
// loading of the process itself is reported apart.
int child(const QString &path)
{
    const double startCpu = Bench::processCpuMs();
    const double startWall = Bench::nowMs();
    qsizetype rows = 0;
    {
        RecordStore store;
        if (!store.open(path))
            return 1;
        RecordTreeModel model;
        model.build(store);
        rows = model.count();
    }
    std::printf("start_cpu=%.3f\nlogin_cpu=%.3f\nlogin_wall=%.3f\nrows=%lld\n", startCpu,
                Bench::processCpuMs() - startCpu, Bench::nowMs() - startWall, static_cast<long long>(rows));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 3 && QByteArray(argv[1]) == "--child") {
        QCoreApplication app(argc, argv);
        return child(QString::fromLocal8Bit(argv[2]));
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <path.edb> [runs]\n", argv[0]);
        return 2;
    }
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const int runs = Bench::countedRuns(argc, argv, 2);
    const QString self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    const QString sql = Bench::shellLoginSql(path);
    if (sql.isEmpty()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }

    QList<double> loginCpu, loginWall, processCpu, processWall, shellCpu, shellWall;
    double rows = 0;
    Bench::LoadWatch load;
    for (int i = 0; i <= runs; ++i) {
        const Bench::Run ours = Bench::spawn({self, QStringLiteral("--child"), path}, true);
        const Bench::Run shell = Bench::spawn({QStringLiteral("sqlite3"), path, sql}, false);
        if (!ours.ok || !shell.ok) {
            std::fprintf(stderr, "run %d failed (ours %d, shell %d)\n", i, ours.ok, shell.ok);
            return 1;
        }
        rows = Bench::figure(ours.output, "rows");
        load.sample();
        if (i == 0)
            continue; // warm-up: both find the files in the page cache
        loginCpu << Bench::figure(ours.output, "login_cpu");
        loginWall << Bench::figure(ours.output, "login_wall");
        processCpu << ours.cpuMs;
        processWall << ours.wallMs;
        shellCpu << shell.cpuMs;
        shellWall << shell.wallMs;
    }
    std::printf("%s: %.0f records\n", qPrintable(path), rows);
    Bench::printHeader("first login in a fresh process", runs);
    Bench::printRow("login CPU (open + check + tree rows + tree model)", loginCpu);
    Bench::printRow("login wall", loginWall);
    Bench::printRow("whole process CPU (program loading included)", processCpu);
    Bench::printRow("whole process wall", processWall);
    Bench::printRow("sqlite3 shell CPU (same check, same columns)", shellCpu);
    Bench::printRow("sqlite3 shell wall", shellWall);
    Bench::printRatio("ratio login CPU / shell CPU", loginCpu, shellCpu);
    Bench::printRatio("ratio login wall / shell wall", loginWall, shellWall);
    Bench::printRatio("ratio whole process CPU / shell CPU", processCpu, shellCpu);
    Bench::printRatio("ratio whole process wall / shell wall", processWall, shellWall);
    load.print();
    return 0;
}
