/*
 * Runs a disposable PostgreSQL server for tests and hands out addresses to it. start() writes the
 * admin password file, runs initdb and then pg_ctl start, and only then records the admin password
 * in a pgpass file that libpq of the whole process uses. The stop and start methods reuse the same
 * data folder, port and socket folder, so addresses taken earlier stay valid across restarts. A
 * second object can become a standby of a running one and share its passwords. Every server
 * program goes through run(), which switches to nobody under root.
 */
#pragma once

#include "Postgres.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <unistd.h>

// A PostgreSQL 15 server of the test's own: initdb into a temporary folder
// (UTF-8, C.UTF-8 locale, SCRAM passwords), pg_ctl start with the Unix
// socket in that folder and no TCP at all, stopped when the object goes.
// The server refuses to run as root: under root it runs as nobody.
class TestPostgres
{
public:
    static constexpr const char *Bin = "/usr/lib/postgresql/15/bin/";
    static constexpr const char *Admin = "qcws_admin";
    static constexpr const char *AdminPassword = "admin-secret";

    ~TestPostgres() { stop(); }

    bool start(QString *error)
    {
        if (!m_dir.isValid()) {
            *error = QStringLiteral("no temporary folder");
            return false;
        }
        m_data = m_dir.filePath(QStringLiteral("data"));
        // Picks a port from 20000 to 49999. With TCP off it only names the Unix socket file in the
        // temporary folder, so two servers in different folders do not clash even on the same
        // number.
        m_port = 20000 + int(QRandomGenerator::global()->bounded(30000));
        const QString pwfile = m_dir.filePath(QStringLiteral("pw"));
        QFile pw(pwfile);
        // initdb reads the admin password from this file; it is written without a newline.
        if (!pw.open(QIODevice::WriteOnly) || pw.write(AdminPassword) < 0)
            return fail(error, QStringLiteral("cannot write the password file"));
        pw.close();
        // Under root the whole folder is handed to nobody first, because initdb and the server run
        // as nobody (see run) and must be able to write into it.
        if (::geteuid() == 0 && !runAsRoot({QStringLiteral("chown"), QStringLiteral("-R"), QStringLiteral("nobody:nogroup"), m_dir.path()}, error))
            return false;
        // Both local and host logins need a SCRAM password, so every connection has to find one,
        // which is why setPassword fills the pgpass file.
        if (!run(QStringLiteral("initdb"),
                 {QStringLiteral("-D"), m_data, QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"),
                  QStringLiteral("-U"), QString::fromLatin1(Admin), QStringLiteral("--pwfile=") + pwfile,
                  QStringLiteral("--auth-local=scram-sha-256"), QStringLiteral("--auth-host=scram-sha-256")},
                 error))
            return false;
        // The socket goes into the temporary folder, listen_addresses='' turns TCP off, and
        // fsync=off trades crash safety of the test server for speed.
        const QString options = QStringLiteral("-k %1 -p %2 -c listen_addresses='' -c fsync=off -c max_connections=60")
                                    .arg(m_dir.path())
                                    .arg(m_port);
        // -w makes pg_ctl wait until the server accepts connections, so admin() can be used right
        // after start() returns.
        if (!run(QStringLiteral("pg_ctl"),
                 {QStringLiteral("-D"), m_data, QStringLiteral("-o"), options, QStringLiteral("-l"), m_dir.filePath(QStringLiteral("log")),
                  QStringLiteral("-w"), QStringLiteral("start")},
                 error))
            return false;
        // Set only after a successful start, so stop() and the destructor do nothing when start
        // failed partway.
        m_running = true;
        // Every connection of this process finds its passwords here.
        m_passFile = m_dir.filePath(QStringLiteral("pgpass"));
        // Needs m_passFile assigned on the previous line; before that, setPassword would write to
        // an empty path.
        setPassword(QString::fromLatin1(Admin), QString::fromLatin1(AdminPassword));
        return true;
    }

    void stop()
    {
        // Safe to call twice: the destructor calls it again after an explicit stop.
        if (!m_running)
            return;
        QString ignored;
        // The fast mode ends client sessions and then checkpoints; failure text is discarded, and
        // the object counts as stopped either way.
        run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), m_data, QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")},
            &ignored);
        m_running = false;
    }

    // Stops the server while clients hold connections, and starts it again.
    bool restart(bool startAgain, QString *error)
    {
        // Without startAgain this is just stop() and returns true.
        stop();
        if (!startAgain)
            return true;
        const QString options = QStringLiteral("-k %1 -p %2 -c listen_addresses='' -c fsync=off -c max_connections=60")
                                    .arg(m_dir.path())
                                    .arg(m_port);
        // m_running follows the start's result, so a failed start leaves nothing for the
        // destructor to stop.
        m_running = run(QStringLiteral("pg_ctl"),
                        {QStringLiteral("-D"), m_data, QStringLiteral("-o"), options, QStringLiteral("-l"), m_dir.filePath(QStringLiteral("log")),
                         QStringLiteral("-w"), QStringLiteral("start")},
                        error);
        return m_running;
    }

    // The server killed as a power cut would (pg_ctl -m immediate): no
    // checkpoint, clients cut off; startAgain() recovers it from its log.
    bool stopImmediately(QString *error)
    {
        // Already stopped counts as success.
        if (!m_running)
            return true;
        // Cleared before the command runs, so even if pg_ctl fails the object no longer tries to
        // stop the server.
        m_running = false;
        return run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), m_data, QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")},
                   error);
    }
    bool startAgain(QString *error)
    {
        // Unlike start(), does not run initdb or touch passwords: it restarts on the existing data
        // folder, and the server replays its write-ahead log after an immediate stop.
        m_running = run(QStringLiteral("pg_ctl"),
                        {QStringLiteral("-D"), m_data, QStringLiteral("-o"), serverOptions(), QStringLiteral("-l"),
                         m_dir.filePath(QStringLiteral("log")), QStringLiteral("-w"), QStringLiteral("start")},
                        error);
        return m_running;
    }

    // This server as a streaming standby of primary: a base backup of it
    // (pg_basebackup -R) started on a socket folder and port of its own.
    bool startAsStandbyOf(const TestPostgres &primary, QString *error)
    {
        if (!m_dir.isValid())
            return fail(error, QStringLiteral("no temporary folder"));
        m_data = m_dir.filePath(QStringLiteral("data"));
        // The port falls from primary+1 to primary+1000; the standby has its own temporary folder,
        // hence its own socket folder.
        m_port = primary.m_port + 1 + int(QRandomGenerator::global()->bounded(1000));
        if (::geteuid() == 0 && !runAsRoot({QStringLiteral("chown"), QStringLiteral("-R"), QStringLiteral("nobody:nogroup"), m_dir.path()}, error))
            return false;
        // The password is passed in the child's environment, as pg_basebackup connects to the
        // primary's socket as admin. -R writes the standby settings into the copied data folder,
        // and -X stream copies the log written during the backup.
        if (!run(QStringLiteral("pg_basebackup"),
                 {QStringLiteral("-h"), primary.socketDir(), QStringLiteral("-p"), QString::number(primary.port()), QStringLiteral("-U"),
                  QString::fromLatin1(Admin), QStringLiteral("-D"), m_data, QStringLiteral("-R"), QStringLiteral("-X"), QStringLiteral("stream")},
                 error, {{QStringLiteral("PGPASSWORD"), QString::fromLatin1(AdminPassword)}}))
            return false;
        // Starts on the copied data folder; the -R settings make it come up as a standby.
        if (!startAgain(error))
            return false;
        // Points at the primary's pgpass file and copies its entries, so a later setPassword on
        // either object rewrites the same file; the standby's copy of the entries then no longer
        // tracks the primary's.
        m_passFile = primary.m_passFile;
        m_passwords = primary.m_passwords;
        return true;
    }
    // A standby made the primary (pg_ctl promote), waiting until it takes writes.
    bool promote(QString *error)
    {
        return run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), m_data, QStringLiteral("-w"), QStringLiteral("promote")}, error);
    }

    // host is the socket folder's path, which libpq takes as a Unix socket directory; SSL is off
    // because the server has no TCP.
    Postgres::Address address(const QString &database, const QString &user = QString::fromLatin1(Admin)) const
    {
        Postgres::Address a;
        a.host = m_dir.path();
        a.port = m_port;
        a.database = database;
        a.user = user;
        a.sslMode = QStringLiteral("disable");
        return a;
    }

    // Records a password where libpq of this process looks for it.
    void setPassword(const QString &user, const QString &password)
    {
        // Each call appends a wildcard line (any host, port and database) and rewrites the whole
        // file. Owner-only permissions matter because libpq ignores a pgpass file that others can
        // read.
        m_passwords.append(QStringLiteral("*:*:*:%1:%2\n").arg(user, password));
        QFile f(m_passFile);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            f.write(m_passwords.toUtf8());
            f.close();
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        // Process-wide: every later connection in this process, from any object, uses this file.
        qputenv("PGPASSFILE", QFile::encodeName(m_passFile));
    }

    // Runs statements as the administrator in a database.
    bool admin(const QString &sql, const QString &database = QStringLiteral("postgres"))
    {
        Postgres::Connection c;
        // False when either the connection or any statement of the script fails.
        return c.open(address(database)) && c.runScript(sql);
    }

    // A new empty database for one case.
    QString freshDatabase()
    {
        // Names run t1, t2, ... per object, so two objects on one server could collide. An empty
        // name means CREATE DATABASE failed; the name goes into the SQL unquoted, which its
        // letter-and-digit form allows.
        const QString name = QStringLiteral("t%1").arg(++m_databases);
        return admin(QStringLiteral("CREATE DATABASE %1").arg(name)) ? name : QString();
    }

    QString socketDir() const { return m_dir.path(); }
    int port() const { return m_port; }

private:
    bool fail(QString *error, const QString &text)
    {
        *error = text;
        return false;
    }

    bool runAsRoot(const QStringList &command, QString *error)
    {
        QProcess p;
        // Starts the command directly, not through runuser, and waits at most 60 seconds.
        p.start(command.first(), command.mid(1));
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return fail(error, command.join(QLatin1Char(' ')) + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAllStandardError()));
        return true;
    }

    QString serverOptions() const
    {
        return QStringLiteral("-k %1 -p %2 -c listen_addresses='' -c fsync=off -c max_connections=60").arg(m_dir.path()).arg(m_port);
    }

    // Merged channels put stdout and stderr together into the error text. The working folder is
    // the temporary folder, and extra variables are added to a copy of the process's own
    // environment.
    bool run(const QString &program, const QStringList &args, QString *error, const QList<std::pair<QString, QString>> &env = {})
    {
        QProcess p;
        if (!env.isEmpty()) {
            QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
            for (const auto &[k, v] : env)
                e.insert(k, v);
            p.setProcessEnvironment(e);
        }
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setWorkingDirectory(m_dir.path());
        const QString path = QString::fromLatin1(Bin) + program;
        // Under root, runuser runs the program as nobody; the earlier chown lets it write the data
        // folder.
        if (::geteuid() == 0)
            p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"), path} + args);
        else
            p.start(path, args);
        // A timeout, a crash or any nonzero exit code all fail, with the program's output as the
        // error.
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return fail(error, program + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll()));
        return true;
    }

    // Declared first among the members, so it is destroyed last: the destructor's stop() runs
    // while the data folder still exists, and the folder is removed only after the server has
    // stopped.
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/qcws-pg-XXXXXX")};
    QString m_data;
    QString m_passFile;
    QString m_passwords;
    int m_port = 0;
    int m_databases = 0;
    bool m_running = false;
};
