#pragma once

#include "DepartmentStore.h"
#include "RecordStore.h"
#include "TestPostgres.h"

#include <QTest>

#include <memory>

// The two examination stores the shared cases run against: a room's local
// file pair and a department's database on a PostgreSQL server of the
// test's own. One table of stores, not copies of the cases.
enum class StoreKind { Local, Department };

namespace StoreKinds {

inline StoreKind &current()
{
    static StoreKind kind = StoreKind::Local;
    return kind;
}

inline TestPostgres *server()
{
    static std::unique_ptr<TestPostgres> s;
    static bool tried = false;
    if (!tried) {
        tried = true;
        s = std::make_unique<TestPostgres>();
        QString error;
        if (!s->start(&error)) {
            qWarning("the test's PostgreSQL server did not start: %s", qPrintable(error));
            s.reset();
        }
    }
    return s.get();
}

// A fresh, empty, open store of the kind under test: the local pair as
// path (an .edb file), the department's store as a new database.
inline std::unique_ptr<ExamStore> fresh(const QString &path)
{
    if (current() == StoreKind::Local) {
        RecordStore::create(path);
        auto s = std::make_unique<RecordStore>();
        s->open(path);
        return s;
    }
    auto s = std::make_unique<DepartmentStore>();
    TestPostgres *pg = server();
    if (pg)
        s->open(pg->address(pg->freshDatabase()));
    return s;
}

// Runs the test object against the local pair (every function), then
// against the department's store (the functions named, or those given on
// the command line).
inline int run(QObject *test, int argc, char **argv, const QStringList &shared)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    current() = StoreKind::Local;
    int rc = QTest::qExec(test, args);
    current() = StoreKind::Department;
    QStringList options, named;
    for (const QString &a : args.mid(1))
        (a.startsWith(QLatin1Char('-')) ? options : named) << a;
    QStringList picks = named.isEmpty() ? shared : QStringList();
    for (const QString &n : std::as_const(named)) {
        if (shared.contains(n.section(QLatin1Char(':'), 0, 0)))
            picks << n;
    }
    if (picks.isEmpty())
        return rc;
    if (!server())
        return rc + 1;
    rc += QTest::qExec(test, QStringList{args.first()} + options + picks);
    return rc;
}

} // namespace StoreKinds

// QTEST_MAIN for a test whose named functions run against both stores.
#define QCWS_STORES_MAIN(Application, TestObject, ...)                                     \
    int main(int argc, char **argv)                                                        \
    {                                                                                      \
        Application app(argc, argv);                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                         \
        TestObject tc;                                                                     \
        return StoreKinds::run(&tc, argc, argv, QStringList{__VA_ARGS__});                 \
    }
