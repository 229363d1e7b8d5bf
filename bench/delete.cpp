// Deleting from a large examination database as the record tree does it: a
// fresh process logs in (not timed), then deletes the tenth examination, or
// the first month with everything under it, and the figure is the delete
// alone (store and tree model). Every run deletes another one, so the
// database shrinks by one examination (or one month) per run. The baseline,
// run alternately, is the sqlite3 shell deleting the rows of one examination
// (the record and its companion row) in a fresh process.
//
//   bench_delete <path.edb> [runs] [--month]

#include "BenchRun.h"
#include "BenchShell.h"
#include "RecordStore.h"
#include "RecordTreeModel.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

int child(const QString &path, bool month)
{
    RecordStore store;
    if (!store.open(path))
        return 1;
    RecordTreeModel model;
    const QList<TreeRow> rows = store.treeRows();
    model.build(rows);
    int victim = -1;
    for (int i = 0, exams = 0; i < rows.size() && victim < 0; ++i) {
        const bool exam = rows[i].imageIndex < 4;
        if (month ? (!exam && rows[i].parentIndex >= 0) : (exam && ++exams == 10))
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
    if (end < victim || store.recordCount() != before - (end - victim + 1) || model.count() != store.recordCount())
        return 1;
    // The tree is still right where the delete happened and at the end.
    const QList<TreeRow> after = store.treeRows();
    for (int i = 0; i < after.size(); ++i) {
        if (after[i].itemIndex != i || after[i].parentIndex >= i || model.parentOf(i) != after[i].parentIndex)
            return 1;
    }
    std::printf("delete_cpu=%.3f\ndelete_wall=%.3f\nremoved=%d\nrecords=%d\n", cpuMs, wallMs, end - victim + 1, before);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 3 && QByteArray(argv[1]) == "--child") {
        QCoreApplication app(argc, argv);
        return child(QString::fromLocal8Bit(argv[2]), argc > 3 && QByteArray(argv[3]) == "--month");
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <path.edb> [runs] [--month]\n", argv[0]);
        return 2;
    }
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const int runs = std::max(7, argc > 2 ? QByteArray(argv[2]).toInt() : 7);
    const bool month = argc > 3 && QByteArray(argv[3]) == "--month";
    const QString self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    // The shell removes the rows of the first examination after the tenth.
    const QString sql = QStringLiteral("ATTACH %1 AS edt; BEGIN; CREATE TEMP TABLE victim AS SELECT id FROM 记录 WHERE 图片索引 < 4 "
                                       "ORDER BY rec LIMIT 1 OFFSET 10; DELETE FROM edt.记录 WHERE id IN victim; "
                                       "DELETE FROM main.记录 WHERE id IN victim; COMMIT;")
                            .arg(Bench::quoted(RecordStore::companionPath(path)));
    QList<double> cpu, wall, shellCpu, shellWall, removed;
    double records = 0;
    for (int i = 0; i <= runs; ++i) {
        QStringList args{self, QStringLiteral("--child"), path};
        if (month)
            args << QStringLiteral("--month");
        const Bench::Run ours = Bench::spawn(args, true);
        const Bench::Run shell = Bench::spawn({QStringLiteral("sqlite3"), path, sql}, false);
        if (!ours.ok || !shell.ok) {
            std::fprintf(stderr, "run %d failed (ours %d, shell %d)\n", i, ours.ok, shell.ok);
            return 1;
        }
        records = Bench::figure(ours.output, "records");
        if (i == 0)
            continue;
        cpu << Bench::figure(ours.output, "delete_cpu");
        wall << Bench::figure(ours.output, "delete_wall");
        removed << Bench::figure(ours.output, "removed");
        shellCpu << shell.cpuMs;
        shellWall << shell.wallMs;
    }
    std::printf("%s: %.0f records\n", qPrintable(path), records);
    Bench::printHeader(month ? "deleting the first month" : "deleting the tenth examination", runs);
    Bench::printRow("records removed", removed, "");
    Bench::printRow("delete CPU (store + tree model)", cpu);
    Bench::printRow("delete wall", wall);
    Bench::printRow("sqlite3 shell deleting one examination's rows, whole process CPU", shellCpu);
    Bench::printRow("sqlite3 shell wall", shellWall);
    Bench::printRatio("ratio delete wall / shell wall", wall, shellWall);
    return 0;
}
