#pragma once

#include <QDate>
#include <QString>

#include <optional>

class RecordStore;

// Who a filed examination is to the hospital's systems: an identity of its
// own, made when it is filed, and what the worklist said of the patient
// and the requested study. Two examinations never share one, whatever
// their names and times.
struct ExamIdentity
{
    QString uid;              // the examination's own key, never reused
    QString studyInstanceUid; // the worklist's, else one made at filing
    QString accessionNumber;  // the worklist's, else empty
    QString patientId;        // the worklist's, else empty
    QString patientName;      // the whole name as the worklist gave it, else empty
    QDate birthDate;          // the worklist's, else invalid

    bool operator==(const ExamIdentity &) const = default;
};

// The identities of an examination database, in a table of its own in the
// .edb file keyed by the record's row id. A record's identity goes with it
// when the record is deleted (a trigger of the file), so a row id that is
// handed out again never inherits one; the upgrade keeps the row ids and so
// the identities (the trigger, dropped with the table, is made again the
// first time an identity is looked up).
class ExamIdentityStore
{
public:
    explicit ExamIdentityStore(RecordStore &store);

    // The identity of record `number`, when it has one.
    std::optional<ExamIdentity> find(int number) const;
    // Gives record `number` this identity (an empty uid gets a new one);
    // false when the database refuses the write.
    bool assign(int number, ExamIdentity identity, QString *error = nullptr);
    // The record's identity, given one first when it has none (records filed
    // before identities existed). std::nullopt when it cannot be stored.
    std::optional<ExamIdentity> obtain(int number);

    static QString newUid();

private:
    bool ensureTable() const;
    bool restoreTrigger() const;

    RecordStore &m_store;
};
