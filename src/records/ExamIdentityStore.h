#pragma once

#include "ExamIdentities.h"

class RecordStore;

// The identities of an examination database, in a table of its own in the
// .edb file keyed by the record's row id. A record's identity goes with it
// when the record is deleted (a trigger of the file), so a row id that is
// handed out again never inherits one; the upgrade keeps the row ids and so
// the identities (the trigger, dropped with the table, is made again the
// first time an identity is looked up).
class ExamIdentityStore : public ExamIdentities
{
public:
    explicit ExamIdentityStore(RecordStore &store);

    std::optional<ExamIdentity> find(int number) const override;
    bool assign(int number, ExamIdentity identity, QString *error = nullptr) override;

private:
    bool ensureTable() const;
    bool restoreTrigger() const;

    RecordStore &m_store;
};
