// The login pass: open an examination database, read every record's tree
// fields in order and build the record tree model from them. Compared, in
// the same run, with the sqlite3 shell reading the same columns of the file.
//
//   bench_login <path.edb> [runs]

#include "RecordStore.h"
#include "RecordTreeModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>

namespace {

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <path.edb> [runs]\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 5;
    const QString query = QStringLiteral("SELECT 项目索引, 父项索引, 图片索引, 项目名称 FROM 记录 ORDER BY rec;");

    QList<double> ours, shell;
    qsizetype rows = 0;
    for (int i = 0; i <= runs; ++i) {
        QElapsedTimer t;
        t.start();
        {
            RecordStore store;
            if (!store.open(path)) {
                std::fprintf(stderr, "cannot open %s\n", argv[1]);
                return 1;
            }
            RecordTreeModel model;
            model.build(store.treeRows());
            rows = model.count();
        }
        const double a = t.nsecsElapsed() / 1e6;

        t.restart();
        QProcess sqlite;
        sqlite.setStandardOutputFile(QProcess::nullDevice());
        sqlite.start(QStringLiteral("sqlite3"), {path, query});
        sqlite.waitForFinished(-1);
        const double b = t.nsecsElapsed() / 1e6;
        if (sqlite.exitCode() != 0) {
            std::fprintf(stderr, "sqlite3 failed\n");
            return 1;
        }
        if (i == 0)
            continue; // warm-up: both read the file into the page cache
        ours << a;
        shell << b;
    }
    std::printf("records: %lld\n", static_cast<long long>(rows));
    std::printf("login pass (open + tree fields + tree model), median of %d: %.1f ms\n", runs, median(ours));
    std::printf("sqlite3 shell, same columns, median of %d:     %.1f ms\n", runs, median(shell));
    std::printf("ratio login / sqlite3: %.2f\n", median(ours) / median(shell));
    return 0;
}
