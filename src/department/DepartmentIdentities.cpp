/*
 * Reads and writes an examination's identity in qcws_exam_identities, reaching the row through the
 * store's key for a record number and the exam's id. find gives nothing when the store is closed,
 * the number has no key, or no single row matches. assign writes in one store transaction, filling
 * a missing uid first, and reports why it failed through the optional error string.
 */
#include "DepartmentIdentities.h"

#include "DepartmentStore.h"

namespace {

// A text parameter never NULL: the columns hold '' for "none".
QVariant text(const QString &s)
{
    return s.isNull() ? QString(QLatin1String("")) : s;
}

} // namespace

DepartmentIdentities::DepartmentIdentities(DepartmentStore &store)
    : m_store(store)
{
}

std::optional<ExamIdentity> DepartmentIdentities::find(int number) const
{
    if (!m_store.isOpen())
        return std::nullopt;
    // keyOf gives a negative key for a number that has no record.
    const qint64 key = m_store.keyOf(number);
    if (key < 0)
        return std::nullopt;
    const Postgres::Result r = m_store.m_db.exec(
        QStringLiteral("SELECT i.uid, i.study, i.accession, i.patient_id, i.patient_name, to_char(i.birth, 'YYYY-MM-DD') "
                       "FROM qcws_exam_identities i JOIN qcws_exams e ON e.id = i.exam_id WHERE e.rec = $1"),
        {key});
    // No row here means the record exists but has no identity yet.
    if (!r.ok() || r.rows() != 1)
        return std::nullopt;
    ExamIdentity identity;
    identity.uid = r.text(0, 0);
    identity.studyInstanceUid = r.text(0, 1);
    identity.accessionNumber = r.text(0, 2);
    identity.patientId = r.text(0, 3);
    identity.patientName = r.text(0, 4);
    // birth is NULL when no date was given; birthDate then stays a default, invalid QDate.
    if (!r.isNull(0, 5))
        identity.birthDate = QDate::fromString(r.text(0, 5), Qt::ISODate);
    return identity;
}

bool DepartmentIdentities::assign(int number, ExamIdentity identity, QString *error)
{
    auto failed = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!m_store.isOpen())
        return failed(QStringLiteral("检查数据库未打开"));
    // The record as the caller numbered it, before the write follows what
    // other rooms did meanwhile.
    const qint64 key = m_store.keyOf(number);
    if (key < 0)
        return failed(QStringLiteral("找不到这条检查记录"));
    // An identity without a uid gets a fresh one; a given uid is kept and replaces any earlier one
    // on update.
    if (identity.uid.isEmpty())
        identity.uid = newUid();
    StoreTransaction tx(m_store);
    if (!tx.isActive())
        return failed(m_store.failureReason());
    // INSERT ... SELECT inserts nothing when no exam has rec = $1, so RETURNING 1 then yields zero
    // rows; an existing identity is replaced column by column. An invalid birth date binds as an
    // empty QVariant, leaving birth NULL.
    const Postgres::Result r = m_store.m_db.exec(
        QStringLiteral("INSERT INTO qcws_exam_identities (exam_id, uid, study, accession, patient_id, patient_name, birth) "
                       "SELECT id, $2, $3, $4, $5, $6, $7::date FROM qcws_exams WHERE rec = $1 "
                       "ON CONFLICT (exam_id) DO UPDATE SET uid = excluded.uid, study = excluded.study, accession = excluded.accession, "
                       "patient_id = excluded.patient_id, patient_name = excluded.patient_name, birth = excluded.birth RETURNING 1"),
        {key, identity.uid, text(identity.studyInstanceUid), text(identity.accessionNumber), text(identity.patientId), text(identity.patientName),
         identity.birthDate.isValid() ? QVariant(identity.birthDate.toString(Qt::ISODate)) : QVariant()});
    if (!r.ok())
        return failed(m_store.failureReason());
    // Deleted in another room since it was chosen.
    if (r.rows() != 1)
        return failed(QStringLiteral("找不到这条检查记录"));
    // Only after the commit do other rooms see the new identity.
    if (!tx.commit())
        return failed(m_store.failureReason());
    return true;
}
