#include "ConditionSql.h"

#include "LocalSchema.h"
#include "OrderKeys.h"

using Sqlite::quoteIdentifier;
using namespace LocalSchema;

namespace ConditionSql {

QString where(const Condition &condition, const QList<FieldDef> &fields, const OrderKeys &keys, QList<QVariant> *binds)
{
    QStringList parts;
    for (const FieldTerm &term : condition) {
        const auto def = std::find_if(fields.begin(), fields.end(), [&](const FieldDef &f) { return f.name == term.field; });
        if (def == fields.end())
            return QStringLiteral("0"); // an unknown field matches nothing
        QString col = (def->inCompanion() ? QStringLiteral("e.") : QStringLiteral("m.")) + quoteIdentifier(term.field);
        QVariant v = term.value;
        if (def->type == FieldType::DateTime)
            v = v.toDateTime().toString(kDateFormat);
        if (isPositionField(term.field)) {
            // Conditions on positions are conditions on the keys.
            if (term.op == FieldTerm::Op::StartsWith || term.op == FieldTerm::Op::Contains)
                return QStringLiteral("0");
            const bool parent = term.field == ExamField::ParentIndex;
            col = parent ? QStringLiteral("m.parent") : QStringLiteral("m.rec");
            v = keys.onKeyScale(v.toLongLong(), parent);
        }
        switch (term.op) {
        case FieldTerm::Op::Eq: parts << col + QStringLiteral(" = ?"); break;
        case FieldTerm::Op::Ne: parts << col + QStringLiteral(" <> ?"); break;
        case FieldTerm::Op::Lt: parts << col + QStringLiteral(" < ?"); break;
        case FieldTerm::Op::Le: parts << col + QStringLiteral(" <= ?"); break;
        case FieldTerm::Op::Gt: parts << col + QStringLiteral(" > ?"); break;
        case FieldTerm::Op::Ge: parts << col + QStringLiteral(" >= ?"); break;
        case FieldTerm::Op::StartsWith:
            parts << QStringLiteral("substr(%1, 1, length(?)) = ?").arg(col);
            binds->append(v);
            break;
        case FieldTerm::Op::Contains:
            // UTF-8 never matches inside a character: a hit is whole characters.
            parts << QStringLiteral("instr(%1, ?) > 0").arg(col);
            break;
        }
        binds->append(v);
    }
    return parts.isEmpty() ? QStringLiteral("1") : parts.join(QStringLiteral(" AND "));
}

bool needsCompanion(const Condition &condition, const QList<FieldDef> &fields)
{
    for (const FieldDef &f : fields) {
        if (!f.inCompanion())
            continue;
        for (const FieldTerm &t : condition) {
            if (t.field == f.name)
                return true;
        }
    }
    return false;
}

} // namespace ConditionSql
