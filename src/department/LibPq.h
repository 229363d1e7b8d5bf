#pragma once

#include <libpq-fe.h>

#include <QString>

// libpq, the PostgreSQL client library, opened the first time a department
// database is connected to rather than when the program starts: with its
// TLS, Kerberos and LDAP libraries it was fifteen libraries loaded and bound
// at every start of a room that files locally. Only Postgres.cpp uses it.
struct LibPq
{
    decltype(&::PQconnectdb) PQconnectdb = nullptr;
    decltype(&::PQstatus) PQstatus = nullptr;
    decltype(&::PQerrorMessage) PQerrorMessage = nullptr;
    decltype(&::PQconnectionNeedsPassword) PQconnectionNeedsPassword = nullptr;
    decltype(&::PQfinish) PQfinish = nullptr;
    decltype(&::PQreset) PQreset = nullptr;
    decltype(&::PQexec) PQexec = nullptr;
    decltype(&::PQexecParams) PQexecParams = nullptr;
    decltype(&::PQresultStatus) PQresultStatus = nullptr;
    decltype(&::PQresultErrorField) PQresultErrorField = nullptr;
    decltype(&::PQresultErrorMessage) PQresultErrorMessage = nullptr;
    decltype(&::PQntuples) PQntuples = nullptr;
    decltype(&::PQnfields) PQnfields = nullptr;
    decltype(&::PQgetisnull) PQgetisnull = nullptr;
    decltype(&::PQgetvalue) PQgetvalue = nullptr;
    decltype(&::PQgetlength) PQgetlength = nullptr;
    decltype(&::PQunescapeBytea) PQunescapeBytea = nullptr;
    decltype(&::PQfreemem) PQfreemem = nullptr;
    decltype(&::PQclear) PQclear = nullptr;
    decltype(&::PQsocket) PQsocket = nullptr;
    decltype(&::PQnotifies) PQnotifies = nullptr;
    decltype(&::PQconsumeInput) PQconsumeInput = nullptr;
    decltype(&::PQbackendPID) PQbackendPID = nullptr;
    decltype(&::PQgetCancel) PQgetCancel = nullptr;
    decltype(&::PQfreeCancel) PQfreeCancel = nullptr;
    decltype(&::PQcancel) PQcancel = nullptr;

    // The library with every function found, or null (with why in *error)
    // when it cannot be opened; opened once.
    static const LibPq *load(QString *error = nullptr);
};

// The loaded library; only for code that holds a connection or a result,
// which exist only once load() has succeeded.
const LibPq &pq();
