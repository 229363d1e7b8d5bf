/*
 * Opens the PostgreSQL client library on first use and binds each function LibPq holds. load()
 * returns that table, or null with the reason. pq() hands the table to code that can only run
 * after load() has succeeded.
 */
#include "LibPq.h"

#include "LazyLibrary.h"

#include <optional>

namespace {

struct Loaded
{
    std::optional<LibPq> functions;
    QString error;
};

const Loaded &loaded()
{
    // The function-local static runs this lambda once, on the first call. Its result lasts for the
    // program's life, so a failed open is never retried and every later call reports the same
    // error.
    static const Loaded result = [] {
        Loaded r;
        static LazyLibrary library(QStringLiteral("pq"), 5);
        if (!library.open()) {
            r.error = QStringLiteral("无法打开 PostgreSQL 客户端库 %1：%2").arg(library.fileName(), library.error());
            return r;
        }
        LibPq f;
// Each use fills f's member of that name from the library's symbol with the same spelling;
// complete() afterwards tells whether every one was found.
#define QCWS_BIND(name) library.bind(f.name, #name)
        QCWS_BIND(PQconnectdb);
        QCWS_BIND(PQstatus);
        QCWS_BIND(PQerrorMessage);
        QCWS_BIND(PQconnectionNeedsPassword);
        QCWS_BIND(PQfinish);
        QCWS_BIND(PQreset);
        QCWS_BIND(PQexec);
        QCWS_BIND(PQexecParams);
        QCWS_BIND(PQresultStatus);
        QCWS_BIND(PQresultErrorField);
        QCWS_BIND(PQresultErrorMessage);
        QCWS_BIND(PQntuples);
        QCWS_BIND(PQnfields);
        QCWS_BIND(PQgetisnull);
        QCWS_BIND(PQgetvalue);
        QCWS_BIND(PQgetlength);
        QCWS_BIND(PQunescapeBytea);
        QCWS_BIND(PQfreemem);
        QCWS_BIND(PQclear);
        QCWS_BIND(PQsocket);
        QCWS_BIND(PQnotifies);
        QCWS_BIND(PQconsumeInput);
        QCWS_BIND(PQbackendPID);
        QCWS_BIND(PQgetCancel);
        QCWS_BIND(PQfreeCancel);
        QCWS_BIND(PQcancel);
#undef QCWS_BIND
        // Only a complete table is kept. If any function is missing, functions stays empty and
        // load() returns null rather than a table with null members.
        if (library.complete())
            r.functions = f;
        else
            r.error = QStringLiteral("PostgreSQL 客户端库 %1 缺少 %2").arg(library.fileName(), library.missing());
        return r;
    }();
    return result;
}

} // namespace

const LibPq *LibPq::load(QString *error)
{
    const Loaded &l = loaded();
    if (!l.functions && error)
        *error = l.error;
    return l.functions ? &*l.functions : nullptr;
}

const LibPq &pq()
{
    // Dereferences without a check; this relies on the precondition that load() has already
    // returned a table.
    return *loaded().functions;
}
