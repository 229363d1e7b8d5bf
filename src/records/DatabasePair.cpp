/*
 * Manages the main file and companion file of a database as files. It creates a pair, checks file
 * headers and journals before a pair is opened, swaps a finished pair into place, recovers from a
 * swap that was cut short, and ties the two files together with a shared identity and stamp.
 * create and copy both build the new pair under temporary names and hand it to replace, which
 * first runs recoverReplacement. check and installStamp read and keep the identity rows that
 * createIdentity writes.
 */
#include "DatabasePair.h"

#include "LocalSchema.h"
#include "TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>
#include <QUuid>
#include <QtEndian>

using Sqlite::quoteIdentifier;
using Sqlite::Statement;
using Sqlite::Transaction;
using namespace LocalSchema;

namespace DatabasePair {

QString companionPath(const QString &path)
{
    const QFileInfo info(path);
    // For "data/a.edb" this gives "a.edt" in the directory "data". A name with no "edb" in it gets
    // ".edt" appended, so "a.db" becomes "a.db.edt".
    const QString name = TextCodec::replaceAllNoCase(info.fileName(), QStringLiteral("edb"), QStringLiteral("edt"));
    const QString dir = info.path();
    if (name == info.fileName())
        return path + QStringLiteral(".edt");
    // A bare name such as "a.edb" has the path "."; the result stays a bare "a.edt" unless the
    // caller wrote "./".
    return dir == QStringLiteral(".") && !path.startsWith(QStringLiteral("./")) ? name : dir + QLatin1Char('/') + name;
}

bool create(const QString &path, const QList<FieldDef> &fields)
{
    // Built under temporary names and renamed into place, companion first, so
    // a half-created database never stands under the chosen name.
    const QString absPath = QFileInfo(path).absoluteFilePath();
    const QString tmpMain = absPath + QStringLiteral(".creating");
    const QString tmpEdt = companionPath(absPath) + QStringLiteral(".creating");
    // Temporaries left by an earlier creation are removed, so SQLite starts from empty files.
    QFile::remove(tmpMain);
    QFile::remove(tmpEdt);
    bool ok = false;
    {
        Sqlite::Connection db;
        if (db.open(tmpMain, true)) {
            Statement at(db, QStringLiteral("ATTACH DATABASE ? AS edt"));
            at.bindText(1, tmpEdt);
            ok = at.run();
            if (ok) {
                Transaction tx(db);
                for (const QString &sql : schemaStatements(fields, QStringLiteral("main"), QStringLiteral("edt")))
                    ok = ok && db.exec(sql);
                ok = ok && insertFieldRows(db, fields, QStringLiteral("main"));
                ok = ok && createIdentity(db, QStringLiteral("main"), QStringLiteral("edt"));
                ok = ok && tx.commit();
            }
        }
    }
    if (ok) {
        ok = replace(tmpMain, tmpEdt, absPath);
    }
    if (!ok) {
        QFile::remove(tmpMain);
        QFile::remove(tmpEdt);
    }
    return ok;
}

bool hasJournal(const QString &path, const QString &edt)
{
    for (const QString &p : {path, edt}) {
        if (QFileInfo(p + QStringLiteral("-journal")).size() > 0)
            return true;
    }
    const QFileInfo info(path);
    return !info.dir().entryList({info.fileName() + QStringLiteral("-mj*")}, QDir::Files | QDir::Hidden).isEmpty();
}

bool looksComplete(const QString &path, bool checkLength)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = f.read(100);
    // The first 100 bytes are the SQLite header, and it starts with the 16-byte format string.
    if (header.size() < 100 || !header.startsWith(QByteArray("SQLite format 3\0", 16)))
        return false;
    const auto *h = reinterpret_cast<const uchar *>(header.constData());
    qint64 pageSize = qFromBigEndian<quint16>(h + 16);
    // The header stores a 65536-byte page as 1. A size passes only if it is a power of two of at
    // least 512: 4096 & 4095 is 0.
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return false;
    // The file format's write and read versions: any other value makes SQLite
    // open the file read-only or not at all, and only damage writes one.
    if (h[18] < 1 || h[18] > 2 || h[19] < 1 || h[19] > 2)
        return false;
    if (!checkLength)
        return true;
    const quint32 changeCounter = qFromBigEndian<quint32>(h + 24);
    const quint32 pageCount = qFromBigEndian<quint32>(h + 28);
    const quint32 validFor = qFromBigEndian<quint32>(h + 92);
    if (f.size() % pageSize != 0)
        return false;
    // The header's page count counts only when its valid-for number equals the change counter.
    // With 4096-byte pages and a count of 10, a file shorter than 40960 bytes is refused.
    if (validFor == changeCounter && pageCount > 0 && f.size() < pageSize * qint64(pageCount))
        return false;
    return true;
}

void recoverReplacement(const QString &path, bool temporaries)
{
    const QString edt = companionPath(path);
    // The files of both names are cleaned only when temporaries is set; otherwise the loop ends at
    // once.
    for (const QString &p : {path, edt}) {
        if (!temporaries)
            break;
        QFile::remove(p + QStringLiteral(".creating"));
        QFile::remove(p + QStringLiteral(".copying"));
    }
    const QString journal = QStringLiteral("-journal");
    const QString aside = QStringLiteral(".replaced");
    // The main file comes last, so the main file's ".replaced" copy stays until the rest are back,
    // and a later call still finds it.
    const QStringList files = {edt + journal, edt, path + journal, path};
    // A main file that is missing while its ".replaced" copy exists means that replace moved the
    // old pair aside but never renamed the new main file in.
    const bool cutShort = !QFileInfo::exists(path) && QFileInfo::exists(path + aside);
    for (const QString &p : files) {
        if (!QFileInfo::exists(p + aside))
            continue;
        if (cutShort) {
            QFile::remove(p);
            QFile::rename(p + aside, p);
        } else {
            QFile::remove(p + aside);
        }
    }
}

bool replace(const QString &newMain, const QString &newEdt, const QString &path)
{
    // What an interrupted replacement left is settled before this one starts
    // (the new pair stands under temporary names beside it).
    recoverReplacement(path, false);
    const QString edt = companionPath(path);
    const QString journal = QStringLiteral("-journal");
    const QString aside = QStringLiteral(".replaced");
    QStringList movedAside;
    bool ok = true;
    // The main file is moved aside first. From here until the new main file is renamed in,
    // recoverReplacement sees the state as cut short.
    for (const QString &p : {path, path + journal, edt, edt + journal}) {
        if (!QFileInfo::exists(p))
            continue;
        QFile::remove(p + aside);
        if (!QFile::rename(p, p + aside)) {
            ok = false;
            break;
        }
        movedAside << p;
    }
    // The companion is renamed in before the main file, so a main file in place means the whole
    // new pair is there.
    ok = ok && QFile::rename(newEdt, edt) && QFile::rename(newMain, path);
    if (!ok) {
        // A temporary that no longer exists was already renamed into place, so the file under the
        // final name is new and is removed before the old one returns.
        if (!QFileInfo::exists(newEdt))
            QFile::remove(edt);
        if (!QFileInfo::exists(newMain))
            QFile::remove(path);
        for (const QString &p : std::as_const(movedAside)) {
            QFile::remove(p);
            QFile::rename(p + aside, p);
        }
        return false;
    }
    for (const QString &p : std::as_const(movedAside))
        QFile::remove(p + aside);
    return true;
}

void removeOrphanSuperJournals(const QString &path, const QString &edt)
{
    const QFileInfo info(path);
    const QStringList ours = {path + QStringLiteral("-journal"), edt + QStringLiteral("-journal")};
    const QDir dir = info.dir();
    // Super-journals are matched by the "-mj" prefix after the main file's name, hidden files
    // included. Files over 64 KiB are skipped unread.
    for (const QString &name : dir.entryList({info.fileName() + QStringLiteral("-mj*")}, QDir::Files | QDir::Hidden)) {
        const QString super = dir.filePath(name);
        QFile f(super);
        if (!f.open(QIODevice::ReadOnly) || f.size() > 65536)
            continue;
        bool orphan = true;
        // The file holds NUL-separated journal names. It is kept only while some named journal
        // exists that is not one of this pair's own two.
        for (const QByteArray &child : f.readAll().split('\0')) {
            const QString journal = QFile::decodeName(child);
            if (!child.isEmpty() && !ours.contains(journal) && QFileInfo::exists(journal))
                orphan = false;
        }
        f.close();
        if (orphan)
            QFile::remove(super);
    }
}

QString uriFor(const QString &path)
{
    // The path is percent-encoded except for "/": "/d/my exam.edb" gives
    // "file:/d/my%20exam.edb?mode=rw". In SQLite's URI form, mode=rw opens for writing and does
    // not create a file that is missing.
    return QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/"))
        + QStringLiteral("?mode=rw");
}

bool attach(Sqlite::Connection &db, const QString &path, const QString &alias)
{
    Statement st(db, QStringLiteral("ATTACH DATABASE ? AS ") + alias);
    st.bindText(1, uriFor(path));
    return st.run();
}

bool createIdentity(Sqlite::Connection &db, const QString &mainSchema, const QString &edtSchema)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The shift keeps the random 64 bits non-negative as a qint64.
    const qint64 stamp = qint64(QRandomGenerator::system()->generate64() >> 1);
    // The same id and stamp go into the main file's table and the companion's table, so check can
    // join them.
    for (const auto &[schema, table] : {std::pair{mainSchema, Pair}, std::pair{edtSchema, EdtPair}}) {
        if (!db.exec(QStringLiteral("CREATE TABLE %1.%2(id TEXT NOT NULL, stamp INTEGER NOT NULL)").arg(schema, quoteIdentifier(table))))
            return false;
        Statement st(db, QStringLiteral("INSERT INTO %1.%2(id, stamp) VALUES(?, ?)").arg(schema, quoteIdentifier(table)));
        st.bindText(1, id).bindInt(2, stamp);
        if (!st.run())
            return false;
    }
    return true;
}

Verdict check(Sqlite::Connection &db)
{
    const bool inMain = tableExists(db, QStringLiteral("main"), Pair);
    const bool inEdt = tableExists(db, QStringLiteral("edt"), EdtPair);
    if (inMain && inEdt) {
        Statement st(db, QStringLiteral("SELECT (SELECT count(*) FROM main.%1) = 1 AND (SELECT count(*) FROM edt.%2) = 1 "
                                        "AND EXISTS (SELECT 1 FROM main.%1 m JOIN edt.%2 e ON e.id = m.id AND e.stamp = m.stamp)")
                             .arg(quoteIdentifier(Pair), quoteIdentifier(EdtPair)));
        // Paired needs exactly one row in each table and matching id and stamp. A statement that
        // fails gives Unreadable; a false result gives Mismatched.
        if (st.step() && st.columnInt(0) == 1)
            return Verdict::Paired;
        return st.failed() ? Verdict::Unreadable : Verdict::Mismatched;
    }
    if (inMain || inEdt)
        return Verdict::Mismatched;
    // A database from before the pairs were tied: its two files must at
    // least hold the same records before they are given their identity.
    Statement st(db, QStringLiteral("SELECT (SELECT count(*) FROM main.%1) = (SELECT count(*) FROM edt.%1) "
                                    "AND (SELECT ifnull(max(id), 0) FROM main.%1) = (SELECT ifnull(max(id), 0) FROM edt.%1) "
                                    "AND (SELECT ifnull(min(id), 0) FROM main.%1) = (SELECT ifnull(min(id), 0) FROM edt.%1)")
                         .arg(quoteIdentifier(Records)));
    if (!st.step() || st.columnInt(0) != 1)
        return st.failed() ? Verdict::Unreadable : Verdict::Mismatched;
    return Verdict::Untied;
}

bool installStamp(Sqlite::Connection &db, bool erasureList)
{
    // Temporary triggers live with this connection only; they follow every
    // insert, update and delete of the companion's records, however it is
    // written, and keep the stamps of both files equal.
    const QString body = QStringLiteral("BEGIN UPDATE %1 SET stamp = random(); UPDATE %2 SET stamp = (SELECT stamp FROM %1); END")
                             .arg(quoteIdentifier(Pair), quoteIdentifier(EdtPair));
    // With the erasure list, deleting a row that is already listed leaves the stamp alone. The
    // trigger on inserts into the list renews the stamp instead.
    const QString notErased = erasureList ? QStringLiteral("WHEN NOT EXISTS (SELECT 1 FROM %1 WHERE id = OLD.id) ").arg(quoteIdentifier(Erased))
                                          : QString();
    for (const QString &event : {QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE")}) {
        // IF NOT EXISTS makes a repeated call on the same connection keep the triggers it already
        // has.
        if (!db.exec(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS pair_%1 AFTER %1 ON edt.%2 %3%4")
                         .arg(event, quoteIdentifier(Records), event == QStringLiteral("DELETE") ? notErased : QString(), body)))
            return false;
    }
    return !erasureList
        || db.exec(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS pair_erase AFTER INSERT ON edt.%1 %2").arg(quoteIdentifier(Erased), body));
}

bool copy(Sqlite::Connection &db, const QString &path)
{
    const QString absPath = QFileInfo(path).absoluteFilePath();
    const QString tmpMain = absPath + QStringLiteral(".copying");
    const QString tmpEdt = companionPath(absPath) + QStringLiteral(".copying");
    QFile::remove(tmpMain);
    QFile::remove(tmpEdt);
    // Both statements are prepared before either runs. VACUUM INTO writes each schema to its own
    // temporary file, which replace then puts in place.
    Statement a(db, QStringLiteral("VACUUM main INTO ?"));
    a.bindText(1, tmpMain);
    Statement b(db, QStringLiteral("VACUUM edt INTO ?"));
    b.bindText(1, tmpEdt);
    bool ok = a.run() && b.run();
    if (ok) {
        ok = replace(tmpMain, tmpEdt, absPath);
    }
    if (!ok) {
        QFile::remove(tmpMain);
        QFile::remove(tmpEdt);
    }
    return ok;
}

} // namespace DatabasePair
