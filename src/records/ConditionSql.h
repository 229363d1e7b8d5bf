#pragma once

#include "ExamStore.h"

class OrderKeys;

// A condition on the fields turned into the WHERE clause of a statement on
// the local pair: "m." names the main file's records, "e." the companion's.
// Conditions on positions become conditions on the order keys.
namespace ConditionSql {

// The clause, with its values appended to binds in the order of their marks.
// A term on a field the database does not have matches nothing.
QString where(const Condition &condition, const QList<FieldDef> &fields, const OrderKeys &keys, QList<QVariant> *binds);
// Whether a term of the condition reads a field of the companion.
bool needsCompanion(const Condition &condition, const QList<FieldDef> &fields);

} // namespace ConditionSql
