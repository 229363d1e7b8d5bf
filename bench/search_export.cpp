// The record search and the spreadsheet export on a large database, each
// measured in a fresh process (the first search after login is the one a
// user waits for), against the sqlite3 shell doing the same substring tests
// over the same columns of the same file in the same run.
//
//   bench_search_export <path.edb> [runs]
//
// Prints, per case, the medians of ours and of the shell, their ratio, and
// the longest time the event loop waited during our run (how long the
// window could not repaint).

#include "RecordSearchRun.h"
#include "RecordStore.h"
#include "SpreadsheetExport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <memory>

#include <algorithm>
#include <cstdio>

namespace {

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// Ticks of a zero timer: the longest gap is the longest time the event loop
// did not get its turn.
class LoopWatch : public QObject
{
public:
    LoopWatch()
    {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_longest = std::max(m_longest, m_clock.nsecsElapsed() / 1e6);
            m_clock.restart();
        });
        m_clock.start();
        m_timer.start();
    }
    double longest() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_longest = 0;
};

struct Figures
{
    double ms = 0;
    double longestBlock = 0;
    long long count = 0;
};

SearchQuery queryFor(const QString &kind)
{
    if (kind == QStringLiteral("keyword"))
        return SearchQuery::fromInputs({}, {}, {}, QStringLiteral("结石"), {}, SearchScope::Keyword);
    return SearchQuery::fromInputs(QStringLiteral("张"), {}, {}, {}, {}, SearchScope::Keyword);
}

// One measurement in this (fresh) process; prints "ms longest count".
int measureOne(const QString &path, const QString &kind, const QString &xls)
{
    RecordStore store;
    if (!store.open(path))
        return 1;
    Figures f;
    double scanMs = 0;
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
        QElapsedTimer t;
        t.start();
        LoopWatch watch;
        double longest = 0;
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
        scanMs = t.nsecsElapsed() / 1e6;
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
        f.ms = t.nsecsElapsed() / 1e6;
        f.longestBlock = longest;
        f.count = job.rowCount();
    } else {
        // What the login has done before anyone can search: the tree's pass.
        store.treeRows();
        RecordSearchRun run(store);
        LoopWatch watch;
        long long hits = 0;
        QObject::connect(&run, &RecordSearchRun::found, [&](const QList<SearchHit> &h) { hits += h.size(); });
        QObject::connect(&run, &RecordSearchRun::finished, &run, [] { QCoreApplication::quit(); });
        QElapsedTimer t;
        t.start();
        if (run.start(queryFor(kind)) != RecordSearchRun::Start::Started)
            return 1;
        QCoreApplication::exec();
        f.ms = t.nsecsElapsed() / 1e6;
        f.longestBlock = watch.longest();
        f.count = hits;
    }
    std::printf("%.3f %.3f %lld %.3f\n", f.ms, f.longestBlock, f.count, scanMs);
    return 0;
}

QString shellQuery(const QString &path, const QString &kind)
{
    QString edt = QFileInfo(path).fileName();
    edt.replace(QStringLiteral("edb"), QStringLiteral("edt"), Qt::CaseInsensitive);
    edt = QFileInfo(path).dir().filePath(edt);
    const QString attach = QStringLiteral("ATTACH DATABASE '%1' AS edt; ").arg(edt);
    if (kind == QStringLiteral("name"))
        return QStringLiteral("SELECT count(*) FROM (SELECT rec, parent, 图片索引, 项目名称, 姓名, 性别 FROM 记录 WHERE instr(姓名, '张') > 0 ORDER BY rec DESC);");
    if (kind == QStringLiteral("export"))
        return attach + QStringLiteral("SELECT count(*) FROM (SELECT m.时间, m.姓名, m.性别, m.年龄, m.年龄单位, m.地址标识, m.地址, e.诊断, "
                                       "m.送检科室, m.送检医师, m.检查医师 FROM 记录 m JOIN edt.记录 e ON e.id = m.id "
                                       "WHERE m.图片索引 < 4 ORDER BY m.rec DESC LIMIT 10000);");
    QStringList tests;
    for (const char *col : {"m.项目名称", "m.姓名", "m.性别", "m.年龄单位", "m.年龄", "m.地址标识", "m.地址", "m.送检科室", "e.描述",
                            "e.诊断", "e.备注", "m.送检医师", "m.检查医师", "m.时间"})
        tests << QStringLiteral("instr(lower(%1), '结石') > 0").arg(QString::fromUtf8(col));
    return attach + QStringLiteral("SELECT count(*) FROM (SELECT m.rec, m.parent FROM 记录 m LEFT JOIN edt.记录 e ON e.id = m.id WHERE %1 ORDER BY m.rec DESC);")
                        .arg(tests.join(QStringLiteral(" OR ")));
}

double runShell(const QString &path, const QString &kind, QString *out)
{
    QElapsedTimer t;
    t.start();
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {path, shellQuery(path, kind)});
    sqlite.waitForFinished(-1);
    const double ms = t.nsecsElapsed() / 1e6;
    if (out)
        *out = QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed();
    return sqlite.exitCode() == 0 ? ms : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc >= 5 && QByteArray(argv[2]) == "--one")
        return measureOne(QString::fromLocal8Bit(argv[1]), QString::fromLatin1(argv[3]), QString::fromLocal8Bit(argv[4]));
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <path.edb> [runs]\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 3;
    QTemporaryDir dir;
    // Warm-up: both sides then find the file in the page cache.
    runShell(path, QStringLiteral("keyword"), nullptr);
    for (const QString kind : {QStringLiteral("keyword"), QStringLiteral("name"), QStringLiteral("export")}) {
        QList<double> ours, shell, blocks, scans;
        long long count = 0;
        QString shellCount;
        for (int i = 0; i < runs; ++i) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {path, QStringLiteral("--one"), kind, dir.filePath(QStringLiteral("export.xls"))});
            child.waitForFinished(-1);
            const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
            if (child.exitCode() != 0 || parts.size() != 4) {
                std::fprintf(stderr, "%s run failed\n", qPrintable(kind));
                return 1;
            }
            ours << parts[0].toDouble();
            blocks << parts[1].toDouble();
            count = parts[2].toLongLong();
            scans << parts[3].toDouble();
            shell << runShell(path, kind, &shellCount);
        }
        std::printf("%-8s ours %8.1f ms (%lld %s), sqlite3 shell %8.1f ms (%s rows), ratio %.2f, longest event-loop wait %.1f ms\n",
                    qPrintable(kind), median(ours), count, kind == QStringLiteral("export") ? "rows" : "hits", median(shell),
                    qPrintable(shellCount), median(ours) / median(shell), *std::max_element(blocks.begin(), blocks.end()));
        if (kind == QStringLiteral("export"))
            std::printf("         of which gathering the rows %.1f ms, building and writing the file %.1f ms\n", median(scans),
                        median(ours) - median(scans));
    }
    return 0;
}
