/*
 * Builds the WHERE clause for a Condition: one predicate per term, joined with AND, and a term
 * with extra fields becomes its fields' predicates ORed in parentheses. termSql writes one term on
 * one field with ? marks and appends the matching values to binds as it goes, so the order of the
 * calls fixes the order of the values. needsCompanion tells whether any term names a companion
 * field, that is, whether "e." columns appear.
 */
#include "ConditionSql.h"

#include "LocalSchema.h"
#include "OrderKeys.h"

using Sqlite::quoteIdentifier;
using namespace LocalSchema;

namespace ConditionSql {

namespace {

// Gives "0", which is false, without appending a value, for a field missing from fields and for
// StartsWith or Contains on a position field.
QString termSql(const FieldTerm &term, const QString &field, const QList<FieldDef> &fields, const OrderKeys &keys, QList<QVariant> *binds)
{
    const auto def = std::find_if(fields.begin(), fields.end(), [&](const FieldDef &f) { return f.name == field; });
    if (def == fields.end())
        return QStringLiteral("0"); // an unknown field matches nothing
    QString col = (def->inCompanion() ? QStringLiteral("e.") : QStringLiteral("m.")) + quoteIdentifier(field);
    QVariant v = term.value;
    // Dates are compared as text in DateFormat, so the bound value takes the form the column
    // stores.
    if (def->type == FieldType::DateTime)
        v = v.toDateTime().toString(DateFormat);
    if (isPositionField(field)) {
        // Conditions on positions are conditions on the keys.
        if (term.op == FieldTerm::Op::StartsWith || term.op == FieldTerm::Op::Contains)
            return QStringLiteral("0");
        const bool parent = field == ExamField::ParentIndex;
        col = parent ? QStringLiteral("m.parent") : QStringLiteral("m.rec");
        // The position, read as a 64-bit integer, goes through keys.onKeyScale with parent, and
        // the result is what m.parent or m.rec is compared with.
        v = keys.onKeyScale(v.toLongLong(), parent);
    }
    QString sql;
    switch (term.op) {
    case FieldTerm::Op::Eq: sql = col + QStringLiteral(" = ?"); break;
    case FieldTerm::Op::Ne: sql = col + QStringLiteral(" <> ?"); break;
    case FieldTerm::Op::Lt: sql = col + QStringLiteral(" < ?"); break;
    case FieldTerm::Op::Le: sql = col + QStringLiteral(" <= ?"); break;
    case FieldTerm::Op::Gt: sql = col + QStringLiteral(" > ?"); break;
    case FieldTerm::Op::Ge: sql = col + QStringLiteral(" >= ?"); break;
    case FieldTerm::Op::StartsWith:
        // Two marks, so v is appended here for length(?) and again after the switch. For "Wan",
        // the first three characters of the column are compared with "Wan".
        sql = QStringLiteral("substr(%1, 1, length(?)) = ?").arg(col);
        binds->append(v);
        break;
    case FieldTerm::Op::Contains:
        // UTF-8 never matches inside a character: a hit is whole characters.
        sql = QStringLiteral("instr(%1, ?) > 0").arg(col);
        break;
    }
    binds->append(v);
    return sql;
}

} // namespace

QString where(const Condition &condition, const QList<FieldDef> &fields, const OrderKeys &keys, QList<QVariant> *binds)
{
    QStringList parts;
    for (const FieldTerm &term : condition) {
        if (term.orFields.isEmpty()) {
            parts << termSql(term, term.field, fields, keys, binds);
            continue;
        }
        QStringList any;
        for (const QString &field : QStringList{term.field} + term.orFields)
            any << termSql(term, field, fields, keys, binds);
        parts << QLatin1Char('(') + any.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    // An empty condition gives "1", which matches every record.
    return parts.isEmpty() ? QStringLiteral("1") : parts.join(QStringLiteral(" AND "));
}

bool needsCompanion(const Condition &condition, const QList<FieldDef> &fields)
{
    for (const FieldDef &f : fields) {
        if (!f.inCompanion())
            continue;
        for (const FieldTerm &t : condition) {
            if (t.field == f.name || t.orFields.contains(f.name))
                return true;
        }
    }
    return false;
}

} // namespace ConditionSql
