#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>

struct pg_cancel;
struct pg_conn;
struct pg_result;

// A thin bridge to libpq, the PostgreSQL client library: the rest of the
// code base never touches it directly.
namespace Postgres {

// Where a department's database is and who connects. The password is not
// part of it: libpq reads it from the user's password file (~/.pgpass).
struct Address
{
    // A server name, an address, or a socket folder; or several of them
    // separated by commas (a primary and its standbys), each of which may
    // carry a port of its own ("db2:5433").
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString sslMode = QStringLiteral("prefer");
    QString sslRootCert;      // the CA file that vouches for the server
    int connectTimeout = 5;   // seconds

    bool isComplete() const { return !host.isEmpty() && !database.isEmpty() && !user.isEmpty() && port > 0; }
    // The servers of host, each with its port.
    QList<std::pair<QString, int>> servers() const;
    // The libpq connection string, each value quoted.
    QString connectionString() const;
    // What a person reads: user@server:port/database.
    QString display() const;
};

// Why a connection or a statement failed, as far as the program acts on it.
enum class Failure {
    None,
    Unreachable,     // no server answers at the address
    Refused,         // the server turns the connection away (no entry for this room, SSL demanded)
    WrongPassword,   // the password is missing or wrong
    NoRights,        // the role may not do what was asked
    NoDatabase,      // the database does not exist
    Lost,            // the connection broke
    Conflict,        // a concurrent write got in the way (serialization, deadlock, unique key)
    Other,
};

class Result
{
public:
    Result() = default;
    explicit Result(pg_result *result);
    Result(Result &&) noexcept;
    Result &operator=(Result &&) noexcept;
    ~Result();

    bool ok() const;
    int rows() const;
    int columns() const;
    bool isNull(int row, int col) const;
    QString text(int row, int col) const;
    qint64 integer(int row, int col) const;
    // A bytea column in the text format, decoded.
    QByteArray bytes(int row, int col) const;
    QString sqlState() const;
    QString message() const;

private:
    pg_result *m_result = nullptr;
};

struct Notification
{
    QString channel;
    QString payload;
    int pid = 0;
};

// Asks the server to stop the statement a connection is running, from any
// thread: made by the connection's own thread before the statement.
class Canceller
{
public:
    explicit Canceller(pg_cancel *cancel);
    ~Canceller();
    Canceller(const Canceller &) = delete;
    Canceller &operator=(const Canceller &) = delete;
    bool cancel();

private:
    pg_cancel *m_cancel;
};

class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool open(const Address &address);
    void close();
    bool isOpen() const;
    // The connection broke (server gone, network down).
    bool isBroken() const;
    // Tries to connect again to the same address after a break.
    bool reset();

    // One statement with its parameters ($1, $2 ...): texts and numbers as
    // text, byte arrays as binary, invalid or null variants as NULL.
    Result exec(const QString &sql, const QList<QVariant> &params = {});
    // Runs statements without results; false on any error.
    bool run(const QString &sql, const QList<QVariant> &params = {});
    // Several statements without parameters, in one round trip.
    bool runScript(const QString &sql);

    // The last failure, kept across the rollback that follows it.
    struct FailureNote
    {
        Failure failure = Failure::None;
        QString message;
        QString sqlState;
    };
    FailureNote failureNote() const { return {m_failure, m_message, m_sqlState}; }
    void restoreFailure(const FailureNote &note)
    {
        m_failure = note.failure;
        m_message = note.message;
        m_sqlState = note.sqlState;
    }

    Failure lastFailure() const { return m_failure; }
    QString lastMessage() const { return m_message; }
    QString lastSqlState() const { return m_sqlState; }

    // Called once when the connection breaks (libpq closes its socket
    // then): a watcher of the socket stops watching it.
    void setBrokenHandler(std::function<void()> handler) { m_brokenHandler = std::move(handler); }

    // The socket to watch for notifications; -1 when closed.
    int socket() const;
    // Reads what the server sent and hands out the notifications received,
    // those that came in with the answers to statements too.
    QList<Notification> takeNotifications();
    // Notifications came in with an answer: the socket will not tell of them.
    bool hasQueuedNotifications() const { return !m_queued.isEmpty(); }
    int backendPid() const;
    // Stops this connection's statement from another thread; null when closed.
    std::shared_ptr<Canceller> canceller() const;

private:
    void noteResult(const Result &r);
    void noteConnectFailure();
    void drainNotifications();
    void noteBreak();

    pg_conn *m_conn = nullptr;
    Failure m_failure = Failure::None;
    QString m_message;
    QString m_sqlState;
    QList<Notification> m_queued;
    std::function<void()> m_brokenHandler;
    bool m_breakNoted = false;
};

QString quoteIdentifier(const QString &name);
// Failure kind of an SQLSTATE (and the message for the connection phase).
Failure classify(const QString &sqlState, const QString &message);

} // namespace Postgres
