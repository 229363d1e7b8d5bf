/*
 * Wraps the SQLite C library in owning objects. Connection holds the database handle, Statement
 * holds one prepared statement tied to a connection, and Transaction is a named savepoint that is
 * rolled back unless committed. Every execution through exec(), step() or run() is bracketed by
 * writeStarts and writeEnds, which bump a shared WriteActivity counter so that a reader without
 * locks can tell the file moved. Failures are kept on the connection by noteFailure() and passed
 * to the observer unless they are busy or locked. The free functions at the end sort extended
 * result codes into kinds of failure.
 */
#include "Sqlite.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>

namespace Sqlite {

Connection::~Connection()
{
    close();
}

bool Connection::open(const QString &path, bool create)
{
    close();
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    const QByteArray name = QFile::encodeName(path);
    // sqlite3_open_v2 can return a handle even when it fails; close() releases it and resets m_db.
    const int rc = sqlite3_open_v2(name.constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        close();
        return false;
    }
    // Extended codes let isDamage() tell a read error such as SQLITE_IOERR_READ apart from other
    // I/O errors.
    sqlite3_extended_result_codes(m_db, 1);
    // A locked file is retried for up to 200 ms before a statement reports busy.
    sqlite3_busy_timeout(m_db, 200);
    return true;
}

bool Connection::openUnlocked(const QString &path)
{
    close();
    // immutable: no locks, no journal, no change detection. The file stays
    // open through the unix VFS, which keeps this process's locks on it
    // when this connection closes.
    const QString uri = QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/"))
        + QStringLiteral("?mode=ro&immutable=1");
    const QByteArray name = uri.toUtf8();
    if (sqlite3_open_v2(name.constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        close();
        return false;
    }
    sqlite3_extended_result_codes(m_db, 1);
    return true;
}

int Connection::lastSystemError() const
{
    return m_db ? sqlite3_system_errno(m_db) : 0;
}

bool Connection::isReadOnly(const QString &schema) const
{
    return m_db && sqlite3_db_readonly(m_db, schema.toUtf8().constData()) == 1;
}

void Connection::interrupt()
{
    if (m_db)
        sqlite3_interrupt(m_db);
}

void Connection::failed(int code)
{
    // The primary code sits in the low byte of an extended code; busy and locked failures never
    // reach the observer.
    if (m_observer && (code & 0xff) != SQLITE_BUSY && (code & 0xff) != SQLITE_LOCKED)
        m_observer(code, lastError());
}

void Connection::writeStarts(bool writing)
{
    // A write starts with a modifying statement or with any statement run while a transaction is
    // open. A second start while m_writing is set is ignored, so each write moves the sequence
    // once from even to odd.
    if (!m_activity || m_writing || !(writing || !sqlite3_get_autocommit(m_db)))
        return;
    m_writing = true;
    m_activity->sequence.fetch_add(1, std::memory_order_acq_rel);
}

void Connection::writeEnds()
{
    // A transaction left open keeps the files in motion until it ends.
    if (!m_writing || !sqlite3_get_autocommit(m_db))
        return;
    // The matching bump takes the sequence from odd back to even.
    m_writing = false;
    m_activity->sequence.fetch_add(1, std::memory_order_acq_rel);
}

void Connection::close()
{
    if (m_db) {
        // sqlite3_close_v2 defers the real close until statements still prepared on the handle are
        // finalized.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

bool Connection::exec(const QString &sql)
{
    if (!m_db)
        return false;
    const QByteArray utf8 = sql.toUtf8();
    // exec() counts as a write whatever its SQL. After a SAVEPOINT, autocommit is off, so
    // writeEnds keeps the write open.
    writeStarts(true);
    const int rc = sqlite3_exec(m_db, utf8.constData(), nullptr, nullptr, nullptr);
    writeEnds();
    if (rc == SQLITE_OK)
        return true;
    noteFailure();
    return false;
}

void Connection::noteFailure()
{
    if (!m_db)
        return;
    // Code and message are taken right away, before another call on the connection replaces them.
    m_failureCode = sqlite3_extended_errcode(m_db);
    m_failureMessage = QString::fromUtf8(sqlite3_errmsg(m_db));
    failed(m_failureCode);
}

QString Connection::lastError() const
{
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("not open");
}

int Connection::lastErrorCode() const
{
    return m_db ? sqlite3_errcode(m_db) : SQLITE_MISUSE;
}

long long Connection::lastInsertRowId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

int Connection::changes() const
{
    return m_db ? sqlite3_changes(m_db) : 0;
}

Statement::Statement(Connection &db, const QString &sql)
    : m_db(db)
{
    if (!db.handle())
        return;
    const QByteArray utf8 = sql.toUtf8();
    // The explicit byte length spares SQLite the scan for a terminator.
    if (sqlite3_prepare_v2(db.handle(), utf8.constData(), int(utf8.size()), &m_stmt, nullptr) != SQLITE_OK) {
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        db.noteFailure();
    }
}

Statement::~Statement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

Statement &Statement::bind(int index, const QVariant &value)
{
    // An invalid or null QVariant binds SQL NULL.
    if (!value.isValid() || value.isNull())
        return bindNull(index);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        // Integers and bools bind as 64-bit integers. Every other type, doubles among them, binds
        // as its toString() text.
        return bindInt(index, value.toLongLong());
    case QMetaType::QByteArray:
        return bindBlob(index, value.toByteArray());
    default:
        return bindText(index, value.toString());
    }
}

Statement &Statement::bindNull(int index)
{
    // A failed bind, such as an index out of range, marks the statement failed; step() and run()
    // then refuse until reset().
    if (m_stmt && sqlite3_bind_null(m_stmt, index) != SQLITE_OK)
        m_failed = true;
    return *this;
}

Statement &Statement::bindInt(int index, long long value)
{
    if (m_stmt && sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK)
        m_failed = true;
    return *this;
}

Statement &Statement::bindText(int index, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed on
    // return.
    if (m_stmt && sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        m_failed = true;
    return *this;
}

Statement &Statement::bindBlob(int index, const QByteArray &value)
{
    if (m_stmt && sqlite3_bind_blob(m_stmt, index, value.constData(), int(value.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        m_failed = true;
    return *this;
}

bool Statement::step()
{
    if (!m_stmt || m_failed)
        return false;
    m_db.writeStarts(!sqlite3_stmt_readonly(m_stmt));
    const int rc = sqlite3_step(m_stmt);
    m_db.writeEnds();
    if (rc == SQLITE_ROW)
        return true;
    // SQLITE_DONE is the normal end; any other code is an error noted on the connection.
    if (rc != SQLITE_DONE) {
        m_failed = true;
        m_db.noteFailure();
    }
    return false;
}

bool Statement::run()
{
    if (!m_stmt || m_failed)
        return false;
    m_db.writeStarts(!sqlite3_stmt_readonly(m_stmt));
    int rc;
    // Result rows are stepped over and discarded.
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
    }
    m_db.writeEnds();
    if (rc != SQLITE_DONE) {
        m_failed = true;
        m_db.noteFailure();
    }
    return rc == SQLITE_DONE;
}

void Statement::reset()
{
    if (m_stmt) {
        // Rewinds the statement and sets every parameter back to NULL, so each reuse must bind
        // again.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    m_failed = false;
}

int Statement::columnCount() const
{
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

bool Statement::isNull(int col) const
{
    // Without a statement, every column reads as NULL.
    return !m_stmt || sqlite3_column_type(m_stmt, col) == SQLITE_NULL;
}

long long Statement::columnInt(int col) const
{
    return m_stmt ? sqlite3_column_int64(m_stmt, col) : 0;
}

QString Statement::columnText(int col) const
{
    if (!m_stmt)
        return {};
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, col)) : QString();
}

QByteArrayView Statement::columnUtf8(int col) const
{
    if (!m_stmt)
        return {};
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
    return text ? QByteArrayView(text, sqlite3_column_bytes(m_stmt, col)) : QByteArrayView();
}

QByteArray Statement::columnBlob(int col) const
{
    if (!m_stmt)
        return {};
    const void *data = sqlite3_column_blob(m_stmt, col);
    return data ? QByteArray(static_cast<const char *>(data), sqlite3_column_bytes(m_stmt, col)) : QByteArray();
}

Transaction::Transaction(Connection &db)
    : m_db(db)
{
    // Outside a transaction the savepoint begins one; inside, it nests. If this exec fails,
    // m_active stays false, commit() returns false and the destructor does nothing.
    m_active = m_db.exec(QStringLiteral("SAVEPOINT qcws"));
}

Transaction::~Transaction()
{
    if (m_active)
        rollBack();
}

void Transaction::rollBack()
{
    // A failing rollback would note its own failure over the one that caused it, so the earlier
    // code and message are saved here and put back below.
    const int code = m_db.m_failureCode;
    const QString message = m_db.m_failureMessage;
    // After some failures (a full disk among them) SQLite has already rolled
    // the whole transaction back and the savepoint is gone.
    m_db.exec(QStringLiteral("ROLLBACK TO qcws; RELEASE qcws"));
    // Counted even when the savepoint had already vanished.
    m_db.noteRollback();
    m_db.m_failureCode = code;
    m_db.m_failureMessage = message;
}

bool Transaction::commit()
{
    if (!m_active)
        return false;
    // Cleared first, so a failing RELEASE leads to exactly one rollback here and none in the
    // destructor.
    m_active = false;
    if (m_db.exec(QStringLiteral("RELEASE qcws")))
        return true;
    rollBack();
    return false;
}

QString quoteIdentifier(const QString &name)
{
    QString q = name;
    // Embedded quotes are doubled: a"b becomes "a""b".
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

bool isDamage(int code)
{
    // Corruption and not-a-database are matched on the primary code; the two read errors are
    // matched as exact extended codes.
    return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB || code == SQLITE_IOERR_READ
        || code == SQLITE_IOERR_SHORT_READ;
}

bool isDiskFull(int code, int systemError)
{
    // ENOSPC or EDQUOT count as a full disk even when SQLite reports some other code.
    return (code & 0xff) == SQLITE_FULL || systemError == ENOSPC || systemError == EDQUOT;
}

bool isWriteRefused(int code)
{
    return (code & 0xff) == SQLITE_READONLY;
}

bool isBusy(int code)
{
    return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

} // namespace Sqlite
