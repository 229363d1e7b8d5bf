#pragma once

#include "RecordStore.h"
#include "Sqlite.h"

#include <QString>

// Checks the pre-order invariants of an examination database; returns an
// empty text when they hold, else what is wrong.
inline QString treeInvariantViolation(const ExamStore &store)
{
    const QList<TreeRow> rows = store.treeRows();
    QList<int> depth(rows.size(), 0);
    for (int i = 0; i < rows.size(); ++i) {
        const TreeRow &r = rows[i];
        if (r.itemIndex != i)
            return QStringLiteral("record %1 has 项目索引 %2").arg(i + 1).arg(r.itemIndex);
        if (r.parentIndex >= i || r.parentIndex < -1)
            return QStringLiteral("record %1 has parent %2").arg(i + 1).arg(r.parentIndex);
        depth[i] = r.parentIndex < 0 ? 0 : depth[r.parentIndex] + 1;
        // Pre-order: the parent is the nearest earlier record one level up.
        if (r.parentIndex >= 0) {
            for (int j = i - 1; j > r.parentIndex; --j) {
                if (depth[j] < depth[i])
                    return QStringLiteral("record %1 is cut off from its parent by %2").arg(i + 1).arg(j + 1);
            }
            if (rows[r.parentIndex].imageIndex < 4)
                return QStringLiteral("record %1 has an examination as parent").arg(i + 1);
        }
    }
    return {};
}

// Every record has its companion row, and every companion row belongs to a
// record or waits for its erasure (never both).
inline QString companionViolation(RecordStore &store)
{
    Sqlite::Statement st(store.connection(), QStringLiteral(
        "SELECT (SELECT count(*) FROM main.记录 m WHERE NOT EXISTS (SELECT 1 FROM edt.记录 e WHERE e.id = m.id)), "
        "(SELECT count(*) FROM edt.记录 e WHERE NOT EXISTS (SELECT 1 FROM main.记录 m WHERE m.id = e.id) "
        "AND NOT EXISTS (SELECT 1 FROM edt.待擦除 x WHERE x.id = e.id)), "
        "(SELECT count(*) FROM edt.待擦除 x WHERE EXISTS (SELECT 1 FROM main.记录 m WHERE m.id = x.id))"));
    if (!st.step())
        return QStringLiteral("the pairing could not be read");
    if (st.columnInt(0))
        return QStringLiteral("%1 records without companion row").arg(st.columnInt(0));
    if (st.columnInt(1))
        return QStringLiteral("%1 companion rows of no record, not listed for erasure").arg(st.columnInt(1));
    if (st.columnInt(2))
        return QStringLiteral("%1 live records listed for erasure").arg(st.columnInt(2));
    return {};
}
