#pragma once

// Shared by the department benchmarks' children: a room logged in to the
// department's database, and the keyword search timed to its end.

#include "BenchRun.h"
#include "DepartmentStore.h"
#include "RecordSearchRun.h"
#include "RecordTreeModel.h"

#include <QEventLoop>

#include <cstdio>

namespace Bench {

// The store open and the record tree built, as a room's login leaves them.
struct DepartmentRoom
{
    DepartmentStore store;
    RecordTreeModel model;

    bool logIn(const Postgres::Address &address)
    {
        if (!store.open(address))
            return false;
        model.build(store);
        return true;
    }
};

// The search for a keyword in every field of the 关键字 scope, newest
// first, from its start to its last hit. Prints search_wall, search_cpu and
// hits; non-zero when it does not start.
inline int timedKeywordSearch(ExamStore &store, const QString &keyword)
{
    const double wall = nowMs();
    const double cpu = processCpuMs();
    RecordSearchRun run(store);
    int hits = 0;
    QObject::connect(&run, &RecordSearchRun::found, [&](const QList<SearchHit> &h) { hits += h.size(); });
    QEventLoop loop;
    QObject::connect(&run, &RecordSearchRun::finished, &loop, &QEventLoop::quit);
    if (run.start(SearchQuery::fromInputs({}, {}, {}, keyword, {}, SearchScope::Keyword)) != RecordSearchRun::Start::Started)
        return 1;
    loop.exec();
    std::printf("search_wall=%.3f\nsearch_cpu=%.3f\nhits=%d\n", nowMs() - wall, processCpuMs() - cpu, hits);
    return 0;
}

} // namespace Bench
