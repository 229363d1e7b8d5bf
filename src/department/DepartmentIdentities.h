#pragma once

#include "ExamIdentities.h"

class DepartmentStore;

// The identities of a department's examinations, in the table
// qcws_exam_identities keyed by the record's id: a record's identity goes
// with it when any room deletes it (ON DELETE CASCADE), and ids are never
// given twice, so a new examination never inherits one. Every room sees
// the identity another room gave.
class DepartmentIdentities : public ExamIdentities
{
public:
    explicit DepartmentIdentities(DepartmentStore &store);

    std::optional<ExamIdentity> find(int number) const override;
    bool assign(int number, ExamIdentity identity, QString *error = nullptr) override;

private:
    DepartmentStore &m_store;
};
