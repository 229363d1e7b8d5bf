/*
 * Loads the numbered SQL migrations compiled in as resources and brings a database's schema up to
 * the newest of them. migrations() reads them once in file-name order, keeping only names of four
 * digits, an underscore and .sql; currentVersion is the last one's number. bringUpToDate reads the
 * version recorded in qcws_migrations and reports Newer, Current or Older, or, when asked to
 * apply, runs every newer migration in one transaction under an advisory lock, checking the
 * version again once the lock is held.
 */
#include "DepartmentSchema.h"

#include "Postgres.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

// The migrations are compiled into this static library; its resources are
// registered by hand, as a linker keeps no unreferenced object.
static void registerMigrations()
{
    Q_INIT_RESOURCE(migrations);
}

namespace DepartmentSchema {

const QList<Migration> &migrations()
{
    // Built on the first call only; as a function-local static its initialisation runs once even
    // when threads call at the same time.
    static const QList<Migration> all = [] {
        registerMigrations();
        QList<Migration> out;
        const QDir dir(QStringLiteral(":/department/migrations"));
        static const QRegularExpression numbered(QStringLiteral("^(\\d{4})_.*\\.sql$"));
        // QDir::Name sorts by name, so zero-padded numbers keep 0002 before 0010; a file without
        // the four-digit prefix, or one that cannot be opened, is skipped.
        for (const QString &name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
            const QRegularExpressionMatch m = numbered.match(name);
            QFile f(dir.filePath(name));
            if (!m.hasMatch() || !f.open(QIODevice::ReadOnly))
                continue;
            out.append(Migration{m.captured(1).toInt(), name, QString::fromUtf8(f.readAll())});
        }
        return out;
    }();
    return all;
}

int currentVersion()
{
    return migrations().isEmpty() ? 0 : migrations().last().version;
}

namespace {

int databaseVersion(Postgres::Connection &db, bool *ok)
{
    // to_regclass gives NULL for a missing table, so a database without qcws_migrations reads as
    // version 0 and not as a failure.
    const Postgres::Result exists = db.exec(QStringLiteral("SELECT to_regclass('qcws_migrations') IS NOT NULL"));
    *ok = exists.ok();
    if (!exists.ok() || exists.integer(0, 0) == 0)
        return 0;
    const Postgres::Result v = db.exec(QStringLiteral("SELECT coalesce(max(version), 0) FROM qcws_migrations"));
    *ok = v.ok();
    return int(v.integer(0, 0));
}

} // namespace

Check bringUpToDate(Postgres::Connection &db, bool apply)
{
    Check c;
    bool ok = false;
    c.databaseVersion = databaseVersion(db, &ok);
    if (!ok) {
        c.state = db.lastFailure() == Postgres::Failure::NoRights ? State::NoRights : State::Failed;
        c.message = db.lastMessage();
        return c;
    }
    if (c.databaseVersion > currentVersion()) {
        c.state = State::Newer;
        return c;
    }
    // pendingFile is the first migration newer than the database; none means the database is
    // current.
    for (const Migration &m : migrations()) {
        if (m.version > c.databaseVersion) {
            c.pendingFile = m.fileName;
            break;
        }
    }
    if (c.pendingFile.isEmpty()) {
        c.state = State::Current;
        return c;
    }
    if (!apply) {
        c.state = State::Older;
        return c;
    }
    // All missing migrations or none; two rooms starting at once take turns.
    bool applied = db.run(QStringLiteral("BEGIN")) && db.run(QStringLiteral("SELECT pg_advisory_xact_lock(7413, 1)"));
    // Checked again under the lock: a version another room moved since the first check makes
    // applied false and leads to the rollback path below.
    applied = applied && databaseVersion(db, &ok) == c.databaseVersion && ok;
    // Each migration records itself in qcws_migrations.
    for (const Migration &m : migrations()) {
        // After one script fails, the later migrations are not run.
        if (applied && m.version > c.databaseVersion)
            applied = db.runScript(m.sql);
    }
    applied = applied && db.run(QStringLiteral("COMMIT"));
    if (!applied) {
        // The failure and its message are kept before the rollback, so the report names what
        // stopped the migrations.
        const Postgres::Failure why = db.lastFailure();
        c.message = db.lastMessage();
        db.runScript(QStringLiteral("ROLLBACK"));
        // Another room may have brought it up to date meanwhile.
        const int now = databaseVersion(db, &ok);
        // A failed attempt still counts as Applied when the version now equals the newest
        // migration.
        if (ok && now == currentVersion()) {
            c.state = State::Applied;
            c.databaseVersion = now;
            return c;
        }
        c.state = why == Postgres::Failure::NoRights ? State::NoRights : State::Failed;
        return c;
    }
    c.state = State::Applied;
    c.databaseVersion = currentVersion();
    return c;
}

} // namespace DepartmentSchema
