#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// A thin RAII bridge to the SQLite C API: the rest of the code base never
// touches sqlite3 directly.
namespace Sqlite {

class Statement;

// Tells a reader that takes no lock whether the files changed under it: odd
// while a write (a writing statement or an open transaction) is under way,
// and bumped at every start and end of one. Only the connection's own
// thread writes it.
struct WriteActivity
{
    std::atomic<quint64> sequence{0};
};

class Connection
{
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Opens an existing file (create = false) or creates it (create = true).
    bool open(const QString &path, bool create);
    // Opens an existing file for reading only, taking no lock and never
    // touching a journal: for a reader beside a connection that holds the
    // file, which must itself tell when the content moved (WriteActivity).
    bool openUnlocked(const QString &path);
    void close();
    bool isOpen() const { return m_db != nullptr; }

    // Runs one or more statements without results; false on any error.
    bool exec(const QString &sql);
    QString lastError() const;
    int lastErrorCode() const;
    // The last statement that failed on this connection (code and message),
    // kept when the rollback that follows it succeeds; 0 when none failed.
    int lastFailureCode() const { return m_failureCode; }
    QString lastFailureMessage() const { return m_failureMessage; }
    void noteFailure();
    // The operating system's error number of the last failed file access.
    int lastSystemError() const;
    // Whether the named schema ("main", an attached alias) can only be read.
    bool isReadOnly(const QString &schema) const;
    // Stops a running statement from another thread.
    void interrupt();

    // Called with the extended result code and message of every statement
    // that fails with an error (not for a busy lock).
    void setErrorObserver(std::function<void(int, const QString &)> observer) { m_observer = std::move(observer); }
    void setWriteActivity(std::shared_ptr<WriteActivity> activity) { m_activity = std::move(activity); }
    long long lastInsertRowId() const;
    int changes() const;

    sqlite3 *handle() const { return m_db; }

    // How many transactions were rolled back on this connection: a cache of
    // what the database holds notices by it that a write it followed was undone.
    quint64 rollbacks() const { return m_rollbacks; }
    void noteRollback() { ++m_rollbacks; }

private:
    friend class Transaction;
    friend class Statement;
    void failed(int code);
    void writeStarts(bool writing);
    void writeEnds();

    sqlite3 *m_db = nullptr;
    quint64 m_rollbacks = 0;
    int m_failureCode = 0;
    QString m_failureMessage;
    std::function<void(int, const QString &)> m_observer;
    std::shared_ptr<WriteActivity> m_activity;
    bool m_writing = false;
};

class Statement
{
public:
    Statement(Connection &db, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool isValid() const { return m_stmt != nullptr; }

    Statement &bind(int index, const QVariant &value);
    Statement &bindNull(int index);
    Statement &bindInt(int index, long long value);
    Statement &bindText(int index, const QString &value);
    Statement &bindBlob(int index, const QByteArray &value);

    // Steps once: true while a row is available. False at the end and on an
    // error: failed() tells them apart.
    bool step();
    bool failed() const { return m_failed || !m_stmt; }
    // Steps to completion: true when the statement finished without error.
    bool run();
    void reset();

    int columnCount() const;
    bool isNull(int col) const;
    long long columnInt(int col) const;
    QString columnText(int col) const;
    // The column's UTF-8 bytes without a copy; valid until the next step.
    QByteArrayView columnUtf8(int col) const;
    QByteArray columnBlob(int col) const;

private:
    Connection &m_db;
    sqlite3_stmt *m_stmt = nullptr;
    bool m_failed = false;
};

// A savepoint: the outermost one is the transaction, inner ones nest in it.
// Rolled back on destruction unless committed.
class Transaction
{
public:
    explicit Transaction(Connection &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool isActive() const { return m_active; }
    bool commit();

private:
    // Undoes the savepoint; the failure that caused it stays the one noted.
    void rollBack();

    Connection &m_db;
    bool m_active = false;
};

QString quoteIdentifier(const QString &name);

// Kinds of failure by extended result code (and the system's error number).
bool isDamage(int code);
bool isDiskFull(int code, int systemError);
bool isBusy(int code);
bool isWriteRefused(int code);

} // namespace Sqlite
