// The department's database on a PostgreSQL server, as a room meets it:
//
//   bench_department fill  <host> <port> <db> <user> <path.edb>
//       copies a database made by bench_make_database into the (empty,
//       migrated) department database, records and pictures, in one
//       transaction through the department store;
//   bench_department login  <host> <port> <db> <user> [runs]
//       login to tree shown: open, read the tree rows, build the tree model,
//       in a fresh process; paired run by run with psql, in a fresh process,
//       reading the same rows of the same snapshot;
//   bench_department search <host> <port> <db> <user> [runs]
//       the keyword search over the 14 fields, newest first, to its end;
//       paired with psql reading the same columns of every record;
//   bench_department filing <host> <port> <db> <user> [filings]
//       one room filing while nine other processes file as fast as they can:
//       each filing's time (a whole filing: write lock, nodes, record, picture).
//
// The password comes from the password file as in a room (PGPASSFILE).

#include "BenchRun.h"
#include "DepartmentRoom.h"
#include "DepartmentStore.h"
#include "RecordFiler.h"
#include "RecordSearchRun.h"
#include "RecordStore.h"
#include "RecordTreeModel.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>

#include <csignal>
#include <cstdio>

namespace {

Postgres::Address addressFrom(char *argv[])
{
    Postgres::Address a;
    a.host = QString::fromLocal8Bit(argv[2]);
    a.port = QByteArray(argv[3]).toInt();
    a.database = QString::fromLocal8Bit(argv[4]);
    a.user = QString::fromLocal8Bit(argv[5]);
    a.sslMode = QStringLiteral("disable");
    return a;
}

QStringList psqlArgs(const Postgres::Address &a)
{
    return {QStringLiteral("psql"), QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"), a.host, QStringLiteral("-p"),
            QString::number(a.port), QStringLiteral("-U"), a.user, QStringLiteral("-d"), a.database, QStringLiteral("-o"),
            QStringLiteral("/dev/null")};
}

int fill(const Postgres::Address &a, const QString &path)
{
    RecordStore local;
    DepartmentStore dept;
    if (!local.open(path) || !dept.open(a)) {
        std::fprintf(stderr, "open: %s\n", qPrintable(DepartmentStore::openErrorText(dept.openError())));
        return 1;
    }
    QStringList all;
    for (const FieldDef &f : examFields())
        all << f.name;
    StoreTransaction tx(dept);
    const int n = local.recordCount();
    for (int first = 1; first <= n; first += 1000) {
        for (const ExamRecord &r : local.records(first, std::min(n, first + 999), all)) {
            if (dept.append(r) == 0) {
                std::fprintf(stderr, "append failed: %s\n", qPrintable(dept.failureReason()));
                return 1;
            }
        }
        std::fprintf(stderr, "\r%d / %d", std::min(n, first + 999), n);
    }
    std::fprintf(stderr, "\n");
    return tx.commit() ? 0 : 1;
}

int loginChild(const Postgres::Address &a)
{
    const double wall = Bench::nowMs();
    const double cpu = Bench::processCpuMs();
    DepartmentStore store;
    if (!store.open(a))
        return 1;
    RecordTreeModel model;
    model.build(store.treeRows());
    std::printf("login_wall=%.3f\nlogin_cpu=%.3f\nrows=%d\n", Bench::nowMs() - wall, Bench::processCpuMs() - cpu, model.count());
    return 0;
}

const QString SearchedKeyword = QStringLiteral("胆囊息肉");

int searchChild(const Postgres::Address &a)
{
    DepartmentStore store;
    if (!store.open(a))
        return 1;
    store.treeRows();
    return Bench::timedKeywordSearch(store, SearchedKeyword);
}

// Files until killed (one of the nine other rooms), or count filings timed.
int filer(const Postgres::Address &a, const QString &room, int count)
{
    DepartmentStore store;
    if (!store.open(a))
        return 1;
    QImage picture(452, 228, QImage::Format_RGB32);
    QList<double> times;
    for (int i = 0; count == 0 || i < count; ++i) {
        ExamForm f;
        f.name = QStringLiteral("%1病人%2").arg(room).arg(i);
        f.sexText = i % 2 ? QStringLiteral("男") : QStringLiteral("女");
        f.age = QStringLiteral("45");
        f.ageUnitCaption = QStringLiteral("岁");
        f.addressCaption = QStringLiteral("住院号");
        f.findings = QStringLiteral("肝脏形态大小正常，被膜光滑连续，实质回声均匀。");
        f.conclusion = QStringLiteral("肝、胆、胰、脾未见明显异常声像。");
        f.date = QDateTime::currentDateTime();
        picture.fill(QColor(i % 256, 90, 140));
        f.picture = picture;
        const double t = Bench::nowMs();
        if (!RecordFiler::file(store, f).ok)
            return 1;
        times << Bench::nowMs() - t;
    }
    for (double t : times)
        std::printf("filing=%.3f\n", t);
    return 0;
}

QList<double> figures(const QByteArray &output, const char *key)
{
    QList<double> out;
    const QByteArray prefix = QByteArray(key) + '=';
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith(prefix))
            out << line.mid(prefix.size()).toDouble();
    }
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s fill|login|search|filing HOST PORT DB USER [PATH.edb | runs]\n", argv[0]);
        return 2;
    }
    const QByteArray mode = argv[1];
    const Postgres::Address a = addressFrom(argv);
    if (mode == "fill")
        return argc > 6 ? fill(a, QString::fromLocal8Bit(argv[6])) : 2;
    if (mode == "--login-child")
        return loginChild(a);
    if (mode == "--search-child")
        return searchChild(a);
    if (mode == "--filer")
        return filer(a, QString::fromLocal8Bit(argc > 6 ? argv[6] : "室"), argc > 7 ? QByteArray(argv[7]).toInt() : 0);

    const QString self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    QStringList childArgs{self, QString(), a.host, QString::number(a.port), a.database, a.user};
    Bench::LoadWatch load;
    if (mode == "filing") {
        const int count = argc > 6 ? QByteArray(argv[6]).toInt() : 50;
        QList<pid_t> others;
        for (int i = 0; i < 9; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                QByteArray roomName = QStringLiteral("%1室").arg(i + 2).toUtf8();
                QList<QByteArray> args = {self.toLocal8Bit(), "--filer", argv[2], argv[3], argv[4], argv[5], roomName};
                std::vector<char *> v;
                for (QByteArray &s : args)
                    v.push_back(s.data());
                v.push_back(nullptr);
                execv(v[0], v.data());
                _exit(127);
            }
            others << pid;
        }
        childArgs[1] = QStringLiteral("--filer");
        const Bench::Run ours = Bench::spawn(childArgs + QStringList{QStringLiteral("1室"), QString::number(count)}, true);
        for (pid_t pid : others)
            kill(pid, SIGTERM);
        for (pid_t pid : others)
            waitpid(pid, nullptr, 0);
        if (!ours.ok)
            return 1;
        std::printf("one room filing while nine other processes file at once (each filing timed in that room's process)\n");
        std::printf("  %-58s %9s %9s %9s\n", "", "min", "median", "max");
        Bench::printRow(qPrintable(QStringLiteral("filing (%1 filings)").arg(count)), figures(ours.output, "filing"));
        load.sample();
        load.print();
        return 0;
    }

    const int runs = Bench::countedRuns(argc, argv, 6);
    const bool login = mode == "login";
    childArgs[1] = login ? QStringLiteral("--login-child") : QStringLiteral("--search-child");
    // The search's baseline: the same columns of the records that hold the
    // word in one of the texts the store looks in, newest first.
    const SearchQuery query = SearchQuery::fromInputs({}, {}, {}, SearchedKeyword, {}, SearchScope::Keyword);
    QStringList fields, tests;
    for (const QString &f : query.fieldsToRead()) {
        if (f != ExamField::ItemIndex && f != ExamField::ParentIndex)
            fields << QLatin1Char('"') + f + QLatin1Char('"');
    }
    for (const FieldTerm &t : query.storeFilter()) {
        for (const QString &f : QStringList{t.field} + t.orFields)
            tests << QStringLiteral("strpos(\"%1\", '%2') > 0").arg(f, t.value.toString());
    }
    const QString sql = login ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY; SELECT version, last_key FROM qcws_state; "
                                               "SELECT rec, parent, \"图片索引\", \"项目名称\" FROM qcws_exams ORDER BY rec; COMMIT;")
                              : QStringLiteral("SELECT rec, parent, %1 FROM qcws_exams WHERE %2 ORDER BY rec DESC;")
                                    .arg(fields.join(QStringLiteral(", ")), tests.isEmpty() ? QStringLiteral("true") : tests.join(QStringLiteral(" OR ")));
    QList<double> ourWall, ourProcess, shellWall;
    double rows = 0;
    for (int i = 0; i <= runs; ++i) {
        const Bench::Run ours = Bench::spawn(childArgs, true);
        const Bench::Run shell = Bench::spawn(psqlArgs(a) + QStringList{QStringLiteral("-c"), sql}, false);
        if (!ours.ok || !shell.ok) {
            std::fprintf(stderr, "run %d failed (ours %d, psql %d)\n", i, ours.ok, shell.ok);
            return 1;
        }
        load.sample();
        rows = Bench::figure(ours.output, login ? "rows" : "hits");
        if (i == 0)
            continue;
        ourWall << Bench::figure(ours.output, login ? "login_wall" : "search_wall");
        ourProcess << ours.wallMs;
        shellWall << shell.wallMs;
    }
    std::printf("%s %s: %.0f %s\n", login ? "login" : "keyword search", qPrintable(a.display()), rows, login ? "records" : "hits");
    Bench::printHeader(login ? "login to tree shown, department database" : "keyword search, department database", runs);
    Bench::printRow(login ? "ours: open + tree rows + tree model (wall)" : "ours: search to its end (wall)", ourWall);
    Bench::printRow("ours: whole process (wall)", ourProcess);
    Bench::printRow("psql: whole process, same rows (wall)", shellWall);
    Bench::printRatio("ratio ours / psql", ourWall, shellWall);
    Bench::printRatio("ratio whole process / psql", ourProcess, shellWall);
    load.print();
    return 0;
}
