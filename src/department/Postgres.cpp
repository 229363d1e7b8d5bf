/*
 * Wraps libpq behind Qt types. Address turns its comma-separated host list into paired host and
 * port lists for a libpq connection string. Connection opens through the LibPq loader and runs
 * parameterised statements or scripts. After each call it records a Failure kind with its message
 * and SQLSTATE, queues any notifications that arrived, and calls the broken handler once per
 * break. Result and Canceller each own one libpq object and free it in their destructors. classify
 * maps an SQLSTATE, or a connection-phase message, to the Failure kinds the program acts on.
 */
#include "Postgres.h"

#include "LibPq.h"

#include <QDateTime>

namespace Postgres {

namespace {

// Backslashes are doubled before quotes are escaped; in the other order the backslash added before
// a quote would be doubled too. Example: O'Brien becomes 'O\'Brien'.
QString quoteValue(const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    v.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

} // namespace

// Examples with port 5432: "db1,db2:5433" gives (db1,5432),(db2,5433); "[::1]:5433" gives
// (::1,5433); "fe80::1" keeps its own colons, falls to the else branch and gives (fe80::1,5432).
// Blank entries are skipped.
QList<std::pair<QString, int>> Address::servers() const
{
    QList<std::pair<QString, int>> out;
    for (const QString &entry : host.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString e = entry.trimmed();
        if (e.isEmpty())
            continue;
        // "name:port" gives that server its own port; an IPv6 address has
        // colons of its own and takes its port only in brackets.
        const qsizetype colon = e.lastIndexOf(QLatin1Char(':'));
        bool numeric = false;
        // A colon at index 0 is not a port separator, and a tail that is not a number leaves
        // numeric false, so the entry keeps the default port.
        const int own = colon > 0 ? e.mid(colon + 1).toInt(&numeric) : 0;
        const QString name = colon > 0 ? e.left(colon) : e;
        if (numeric && own > 0 && (!name.contains(QLatin1Char(':')) || (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']'))))) {
            QString bare = name;
            if (bare.startsWith(QLatin1Char('[')))
                bare = bare.mid(1, bare.size() - 2);
            out.append({bare, own});
        } else {
            out.append({e, port});
        }
    }
    return out;
}

// Hosts and ports are built in the same loop so that libpq, which pairs the two lists by position,
// matches each server with its own port.
QString Address::connectionString() const
{
    QStringList hosts, ports;
    for (const auto &[name, p] : servers()) {
        hosts << name;
        ports << QString::number(p);
    }
    QStringList parts;
    parts << QStringLiteral("host=") + quoteValue(hosts.join(QLatin1Char(','))) << QStringLiteral("port=") + quoteValue(ports.join(QLatin1Char(',')))
          << QStringLiteral("dbname=") + quoteValue(database) << QStringLiteral("user=") + quoteValue(user)
          << QStringLiteral("connect_timeout=") + QString::number(connectTimeout)
          << QStringLiteral("application_name='qcws'") << QStringLiteral("client_encoding='UTF8'");
    // With a primary and its standby listed, the one that accepts writes;
    // a standby alone is no place to file examinations either.
    parts << QStringLiteral("target_session_attrs=read-write");
    // A network that goes down without a word (a cable, a switch) breaks
    // the connection within half a minute instead of leaving a statement
    // waiting for the system's TCP timeout.
    parts << QStringLiteral("keepalives_idle=10 keepalives_interval=5 keepalives_count=3 tcp_user_timeout=20000");
    if (!sslMode.isEmpty())
        parts << QStringLiteral("sslmode=") + quoteValue(sslMode);
    if (!sslRootCert.isEmpty())
        parts << QStringLiteral("sslrootcert=") + quoteValue(sslRootCert);
    return parts.join(QLatin1Char(' '));
}

QString Address::display() const
{
    // Shows host as typed, so a list with per-server ports prints with the default port field
    // after it.
    return QStringLiteral("%1@%2:%3/%4").arg(user, host).arg(port).arg(database);
}

Result::Result(pg_result *result)
    : m_result(result)
{
}

// The moved-from Result is left null so its destructor does not clear the same pg_result a second
// time.
Result::Result(Result &&other) noexcept
    : m_result(other.m_result)
{
    other.m_result = nullptr;
}

Result &Result::operator=(Result &&other) noexcept
{
    // The self-move guard keeps the result from being cleared and then adopted.
    if (this != &other) {
        if (m_result)
            pq().PQclear(m_result);
        m_result = other.m_result;
        other.m_result = nullptr;
    }
    return *this;
}

Result::~Result()
{
    if (m_result)
        pq().PQclear(m_result);
}

bool Result::ok() const
{
    // A null result counts as a failure; it comes from exec without a connection or from libpq
    // returning none.
    if (!m_result)
        return false;
    const ExecStatusType s = pq().PQresultStatus(m_result);
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

int Result::rows() const
{
    return m_result ? pq().PQntuples(m_result) : 0;
}

int Result::columns() const
{
    return m_result ? pq().PQnfields(m_result) : 0;
}

bool Result::isNull(int row, int col) const
{
    // Out-of-range rows and columns count as NULL, so text, integer and bytes give empty or zero
    // values instead of reading past the result.
    return !m_result || row < 0 || row >= pq().PQntuples(m_result) || col < 0 || col >= pq().PQnfields(m_result)
        || pq().PQgetisnull(m_result, row, col);
}

QString Result::text(int row, int col) const
{
    if (isNull(row, col))
        return {};
    return QString::fromUtf8(pq().PQgetvalue(m_result, row, col), pq().PQgetlength(m_result, row, col));
}

qint64 Result::integer(int row, int col) const
{
    if (isNull(row, col))
        return 0;
    const char *v = pq().PQgetvalue(m_result, row, col);
    // Booleans arrive in text form as 't' or 'f'. Any other text that does not parse as a number
    // gives 0 through toLongLong.
    if (v[0] == 't')
        return 1;
    if (v[0] == 'f')
        return 0;
    return QByteArray::fromRawData(v, pq().PQgetlength(m_result, row, col)).toLongLong();
}

QByteArray Result::bytes(int row, int col) const
{
    if (isNull(row, col))
        return {};
    const char *v = pq().PQgetvalue(m_result, row, col);
    const int n = pq().PQgetlength(m_result, row, col);
    // The hex form "\x..." of bytea, the server's default output.
    if (n >= 2 && v[0] == '\\' && v[1] == 'x')
        return QByteArray::fromHex(QByteArray::fromRawData(v + 2, n - 2));
    // Anything that is not hex goes through libpq's unescaping of the older escape format, and its
    // buffer is freed after the copy.
    size_t length = 0;
    unsigned char *raw = pq().PQunescapeBytea(reinterpret_cast<const unsigned char *>(v), &length);
    if (!raw)
        return {};
    QByteArray out(reinterpret_cast<const char *>(raw), qsizetype(length));
    pq().PQfreemem(raw);
    return out;
}

QString Result::sqlState() const
{
    return m_result ? QString::fromLatin1(pq().PQresultErrorField(m_result, PG_DIAG_SQLSTATE)) : QString();
}

QString Result::message() const
{
    return m_result ? QString::fromUtf8(pq().PQresultErrorMessage(m_result)).trimmed() : QString();
}

Connection::Connection() = default;

Connection::~Connection()
{
    close();
}

bool Connection::open(const Address &address)
{
    // Closing first drops any earlier connection together with its queued notifications.
    close();
    QString missing;
    // A client library that cannot be loaded is reported as Other, with the loader's own text as
    // the message.
    if (!LibPq::load(&missing)) {
        m_failure = Failure::Other;
        m_message = missing;
        m_sqlState.clear();
        return false;
    }
    m_conn = pq().PQconnectdb(address.connectionString().toUtf8().constData());
    if (!m_conn || pq().PQstatus(m_conn) != CONNECTION_OK) {
        noteConnectFailure();
        // PQconnectdb hands back a pg_conn even when it fails, and close frees it after the
        // message has been read from it.
        close();
        return false;
    }
    m_failure = Failure::None;
    m_message.clear();
    m_sqlState.clear();
    m_breakNoted = false;
    return true;
}

void Connection::noteBreak()
{
    // m_breakNoted limits the handler to one call per break; open and reset clear it so the next
    // break is reported again.
    if (m_breakNoted || !isBroken() || !m_conn)
        return;
    m_breakNoted = true;
    if (m_brokenHandler)
        m_brokenHandler();
}

void Connection::noteConnectFailure()
{
    // A null connection means libpq could not even allocate one.
    m_message = m_conn ? QString::fromUtf8(pq().PQerrorMessage(m_conn)).trimmed() : QStringLiteral("out of memory");
    m_sqlState.clear();
    m_failure = classify(QString(), m_message);
    // libpq says why a password was refused only in its message; the
    // connection still asked for one when none was given.
    if (m_conn && pq().PQconnectionNeedsPassword(m_conn))
        m_failure = Failure::WrongPassword;
}

void Connection::close()
{
    if (m_conn)
        pq().PQfinish(m_conn);
    m_conn = nullptr;
    m_queued.clear();
}

bool Connection::isOpen() const
{
    return m_conn != nullptr;
}

bool Connection::isBroken() const
{
    return !m_conn || pq().PQstatus(m_conn) == CONNECTION_BAD;
}

bool Connection::reset()
{
    if (!m_conn)
        return false;
    // PQreset reconnects with the parameters of the original open. On failure the reason goes
    // through the same path as a failed open.
    pq().PQreset(m_conn);
    if (pq().PQstatus(m_conn) != CONNECTION_OK) {
        noteConnectFailure();
        return false;
    }
    m_failure = Failure::None;
    m_breakNoted = false;
    return true;
}

Result Connection::exec(const QString &sql, const QList<QVariant> &params)
{
    if (!m_conn) {
        m_failure = Failure::Lost;
        m_message = QStringLiteral("not connected");
        return Result();
    }
    // values owns the bytes that pointers refer to until PQexecParams returns, and reserve keeps
    // it from growing during the loop.
    QList<QByteArray> values;
    values.reserve(params.size());
    std::vector<const char *> pointers;
    std::vector<int> lengths;
    std::vector<int> formats;
    for (const QVariant &p : params) {
        if (!p.isValid() || p.isNull()) {
            values.append(QByteArray());
            // A null pointer is how libpq receives SQL NULL; the zero length and text format are
            // placeholders.
            pointers.push_back(nullptr);
            lengths.push_back(0);
            formats.push_back(0);
            continue;
        }
        switch (p.typeId()) {
        case QMetaType::QByteArray:
            values.append(p.toByteArray());
            // Byte arrays go in binary format, so their exact length counts and embedded zero
            // bytes pass through.
            formats.push_back(1);
            break;
        case QMetaType::Bool:
            values.append(p.toBool() ? QByteArray("1") : QByteArray("0"));
            formats.push_back(0);
            break;
        case QMetaType::QDateTime:
            // The time is sent without zone or milliseconds, for the server to read in its own
            // way.
            values.append(p.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8());
            formats.push_back(0);
            break;
        default:
            values.append(p.toString().toUtf8());
            formats.push_back(0);
            break;
        }
        pointers.push_back(values.last().constData());
        lengths.push_back(int(values.last().size()));
    }
    // Passing null parameter types lets the server infer each one. The final 0 asks for text
    // results, which is why bytes decodes the text form of bytea.
    Result r(pq().PQexecParams(m_conn, sql.toUtf8().constData(), int(params.size()), nullptr, pointers.data(), lengths.data(),
                          formats.data(), 0));
    noteResult(r);
    return r;
}

bool Connection::run(const QString &sql, const QList<QVariant> &params)
{
    return exec(sql, params).ok();
}

bool Connection::runScript(const QString &sql)
{
    if (!m_conn) {
        m_failure = Failure::Lost;
        m_message = QStringLiteral("not connected");
        return false;
    }
    // PQexec takes several semicolon-separated statements; the result returned is that of the last
    // one.
    Result r(pq().PQexec(m_conn, sql.toUtf8().constData()));
    noteResult(r);
    return r.ok();
}

void Connection::noteResult(const Result &r)
{
    // A notification that came in with the answer waits in libpq, and the
    // socket, read empty, no longer says so: it is kept for the next take.
    drainNotifications();
    // The break is checked before classifying, so any failure on a dead connection is reported as
    // Lost whatever its SQLSTATE says.
    noteBreak();
    if (r.ok()) {
        m_failure = Failure::None;
        return;
    }
    m_sqlState = r.sqlState();
    m_message = r.message();
    // Some failures carry no text in the result, and the connection's message then stands in.
    if (m_message.isEmpty() && m_conn)
        m_message = QString::fromUtf8(pq().PQerrorMessage(m_conn)).trimmed();
    m_failure = isBroken() ? Failure::Lost : classify(m_sqlState, m_message);
}

int Connection::socket() const
{
    return m_conn ? pq().PQsocket(m_conn) : -1;
}

void Connection::drainNotifications()
{
    if (!m_conn)
        return;
    // Each notification is copied into Qt strings and freed, until libpq has none left.
    while (PGnotify *n = pq().PQnotifies(m_conn)) {
        m_queued.append(Notification{QString::fromUtf8(n->relname), QString::fromUtf8(n->extra), n->be_pid});
        pq().PQfreemem(n);
    }
}

QList<Notification> Connection::takeNotifications()
{
    if (m_conn) {
        // Reads what is waiting on the socket so that PQnotifies sees notifications that arrived
        // between statements.
        pq().PQconsumeInput(m_conn);
        drainNotifications();
        noteBreak();
    }
    QList<Notification> out;
    // The swap hands out the queue and leaves it empty for the next call.
    out.swap(m_queued);
    return out;
}

int Connection::backendPid() const
{
    return m_conn ? pq().PQbackendPID(m_conn) : 0;
}

Canceller::Canceller(pg_cancel *cancel)
    : m_cancel(cancel)
{
}

Canceller::~Canceller()
{
    if (m_cancel)
        pq().PQfreeCancel(m_cancel);
}

bool Canceller::cancel()
{
    // libpq writes its reason into this buffer, which is then dropped; true means the cancel
    // request was sent.
    char error[256];
    return m_cancel && pq().PQcancel(m_cancel, error, int(sizeof error)) != 0;
}

std::shared_ptr<Canceller> Connection::canceller() const
{
    if (!m_conn)
        return nullptr;
    // PQgetCancel gives null when it cannot build a request, and that also yields a null
    // canceller.
    pg_cancel *c = pq().PQgetCancel(m_conn);
    return c ? std::make_shared<Canceller>(c) : nullptr;
}

QString quoteIdentifier(const QString &name)
{
    QString q = name;
    // Embedded double quotes are doubled: my"tab becomes "my""tab".
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

Failure classify(const QString &sqlState, const QString &message)
{
    // Order matters here: any message that mentions "password" is WrongPassword before the
    // database, refusal and reachability checks are tried.
    if (sqlState.isEmpty()) {
        // The connection phase: libpq's messages are all there is.
        if (message.contains(QLatin1String("password authentication failed"))
            || message.contains(QLatin1String("no password supplied"))
            || message.contains(QLatin1String("password")))
            return Failure::WrongPassword;
        if (message.contains(QLatin1String("does not exist")) && message.contains(QLatin1String("database")))
            return Failure::NoDatabase;
        if (message.contains(QLatin1String("pg_hba.conf")) || message.contains(QLatin1String("SSL"))
            || message.contains(QLatin1String("role")) || message.contains(QLatin1String("permission denied")))
            return Failure::Refused;
        // A server starting, stopping, recovering, or a standby that does
        // not take writes: none to write to at the address for now.
        if (message.contains(QLatin1String("Connection refused")) || message.contains(QLatin1String("could not connect"))
            || message.contains(QLatin1String("server closed the connection")) || message.contains(QLatin1String("starting up"))
            || message.contains(QLatin1String("shutting down")) || message.contains(QLatin1String("recovery mode"))
            || message.contains(QLatin1String("read-only")) || message.contains(QLatin1String("hot standby"))
            || message.contains(QLatin1String("could not translate host name")) || message.contains(QLatin1String("timeout"))
            || message.contains(QLatin1String("No such file or directory")))
            return Failure::Unreachable;
        return Failure::Other;
    }
    // The exact 28P01 code is checked before the wider 28 class, which would otherwise report a
    // wrong password as Refused.
    if (sqlState == QLatin1String("28P01"))
        return Failure::WrongPassword;
    if (sqlState.startsWith(QLatin1String("28")))
        return Failure::Refused;
    if (sqlState == QLatin1String("3D000"))
        return Failure::NoDatabase;
    if (sqlState == QLatin1String("42501"))
        return Failure::NoRights;
    // 25006: a write reached a server that has become read-only (a standby).
    if (sqlState.startsWith(QLatin1String("08")) || sqlState.startsWith(QLatin1String("57P")) || sqlState == QLatin1String("25006"))
        return Failure::Lost;
    // Serialization failure, deadlock and unique violation are grouped together: another writer
    // got in the way.
    if (sqlState == QLatin1String("40001") || sqlState == QLatin1String("40P01") || sqlState == QLatin1String("23505"))
        return Failure::Conflict;
    return Failure::Other;
}

} // namespace Postgres
