#pragma once

#include "RecordStore.h"

#include <QString>

// Checks the pre-order invariants of an examination database; returns an
// empty text when they hold, else what is wrong.
inline QString treeInvariantViolation(const RecordStore &store)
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
