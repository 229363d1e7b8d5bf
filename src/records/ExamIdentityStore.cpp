/*
 * Keeps one identity row per record in the main file's table, keyed by the record's id, together
 * with a trigger that deletes the row when its record is deleted. find looks up a record number
 * through the store's recordId. When the table exists but the trigger does not, find restores the
 * trigger before reading. assign creates the table and trigger if needed and writes the row in a
 * single transaction. obtain combines the two, giving a record a new uid the first time it is
 * asked for.
 */
#include "ExamIdentityStore.h"

#include "RecordStore.h"

#include <QUuid>

using Sqlite::Statement;

namespace {

const QString CodeTable = QStringLiteral("exam_identity");
// This must name the records' table itself, since the trigger is attached to it and restoreTrigger
// compares ids against it.
const QString Records = QStringLiteral("记录");

} // namespace

ExamIdentityStore::ExamIdentityStore(RecordStore &store)
    : m_store(store)
{
}

QString ExamIdentityStore::newUid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool ExamIdentityStore::ensureTable() const
{
    Sqlite::Connection &db = m_store.connection();
    // The trigger is dropped with the records' table when an upgrade
    // rebuilds it, so it is made again whenever it is missing.
    return db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS main.%1(id INTEGER PRIMARY KEY, uid TEXT NOT NULL UNIQUE, "
                                  "study TEXT NOT NULL, accession TEXT NOT NULL, patient_id TEXT NOT NULL, "
                                  "patient_name TEXT NOT NULL, birth TEXT NOT NULL)")
                       .arg(Sqlite::quoteIdentifier(CodeTable)))
        && db.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS main.exam_identity_gone AFTER DELETE ON %1 "
                                  "BEGIN DELETE FROM %2 WHERE id = OLD.id; END")
                       .arg(Sqlite::quoteIdentifier(Records), Sqlite::quoteIdentifier(CodeTable)));
}

// It returns true without writing on a read-only or damaged store, so find still reads the
// identities that are there.
bool ExamIdentityStore::restoreTrigger() const
{
    // The upgrade rebuilt the records' table and so dropped the trigger:
    // identities of records deleted since then go first, then the trigger
    // is made again. A file that cannot be written has had no deletes.
    if (m_store.isReadOnly() || m_store.isDamaged())
        return true;
    Sqlite::Connection &db = m_store.connection();
    Sqlite::Transaction tx(db);
    // Identities whose records are gone are deleted before ensureTable makes the trigger again,
    // all in one transaction.
    return tx.isActive()
        && db.exec(QStringLiteral("DELETE FROM main.%1 WHERE id NOT IN (SELECT id FROM main.%2)")
                       .arg(Sqlite::quoteIdentifier(CodeTable), Sqlite::quoteIdentifier(Records)))
        && ensureTable() && tx.commit();
}

std::optional<ExamIdentity> ExamIdentityStore::find(int number) const
{
    if (!m_store.isOpen())
        return std::nullopt;
    const qint64 id = m_store.recordId(number);
    // A record number that recordId does not map to a positive id has no identity.
    if (id <= 0)
        return std::nullopt;
    Sqlite::Connection &db = m_store.connection();
    Statement exists(db, QStringLiteral("SELECT count(*) FROM main.sqlite_master WHERE (type = 'table' AND name = ?) "
                                        "OR (type = 'trigger' AND name = 'exam_identity_gone')"));
    exists.bindText(1, CodeTable);
    // The count is 2 when both the table and the trigger stand and 0 when neither does. A count of
    // 1 means one of the two is missing, and find calls restoreTrigger before reading.
    const int found = exists.step() ? int(exists.columnInt(0)) : 0;
    exists.reset();
    if (found == 0)
        return std::nullopt;
    if (found == 1 && !restoreTrigger())
        return std::nullopt;
    Statement st(db, QStringLiteral("SELECT uid, study, accession, patient_id, patient_name, birth FROM main.%1 WHERE id = ?")
                         .arg(Sqlite::quoteIdentifier(CodeTable)));
    st.bindInt(1, id);
    if (!st.step())
        return std::nullopt;
    ExamIdentity identity;
    identity.uid = st.columnText(0);
    identity.studyInstanceUid = st.columnText(1);
    identity.accessionNumber = st.columnText(2);
    identity.patientId = st.columnText(3);
    identity.patientName = st.columnText(4);
    // An empty birth text gives an invalid QDate, matching how assign stores an invalid date.
    identity.birthDate = QDate::fromString(st.columnText(5), Qt::ISODate);
    return identity;
}

bool ExamIdentityStore::assign(int number, ExamIdentity identity, QString *error)
{
    auto failed = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!m_store.isOpen())
        return failed(QStringLiteral("检查数据库未打开"));
    if (m_store.isReadOnly() || m_store.isDamaged())
        return failed(QStringLiteral("检查数据库只能读取"));
    const qint64 id = m_store.recordId(number);
    if (id <= 0)
        return failed(QStringLiteral("找不到这条检查记录"));
    if (identity.uid.isEmpty())
        identity.uid = newUid();
    Sqlite::Connection &db = m_store.connection();
    Sqlite::Transaction tx(db);
    // The table is created inside the same transaction as the insert, so neither is kept without
    // the other.
    if (!tx.isActive() || !ensureTable())
        return failed(db.lastError());
    // The id is the primary key, so the row replaces any earlier identity of the same record.
    // Because uid is UNIQUE, the replace also deletes any other record's row that holds the same
    // uid.
    Statement st(db, QStringLiteral("INSERT OR REPLACE INTO main.%1(id, uid, study, accession, patient_id, patient_name, birth) "
                                    "VALUES(?, ?, ?, ?, ?, ?, ?)")
                         .arg(Sqlite::quoteIdentifier(CodeTable)));
    st.bindInt(1, id);
    st.bindText(2, identity.uid);
    st.bindText(3, identity.studyInstanceUid);
    st.bindText(4, identity.accessionNumber);
    st.bindText(5, identity.patientId);
    st.bindText(6, identity.patientName);
    st.bindText(7, identity.birthDate.isValid() ? identity.birthDate.toString(Qt::ISODate) : QString());
    if (!st.run() || !tx.commit())
        return failed(db.lastError());
    return true;
}

std::optional<ExamIdentity> ExamIdentityStore::obtain(int number)
{
    if (std::optional<ExamIdentity> known = find(number))
        return known;
    ExamIdentity identity;
    // The uid is set here rather than left for assign, so the identity returned carries the uid
    // that was stored.
    identity.uid = newUid();
    if (!assign(number, identity))
        return std::nullopt;
    return identity;
}
