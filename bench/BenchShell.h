#pragma once

// The sqlite3 shell's side of a comparison: the same statements the store
// runs, on whichever layout the file has.

#include "RecordStore.h"
#include "Sqlite.h"

#include <QStringList>

namespace Bench {

inline QStringList recordColumns(const QString &path)
{
    Sqlite::Connection db;
    QStringList cols;
    if (!db.open(path, false))
        return cols;
    Sqlite::Statement st(db, QStringLiteral("SELECT name FROM pragma_table_info('记录')"));
    while (st.step())
        cols << st.columnText(0);
    return cols;
}

inline QString quoted(const QString &text)
{
    QString q = text;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// Attach the companion, run the store's integrity check, read the tree
// columns in record order.
inline QString shellLoginSql(const QString &path)
{
    const QStringList cols = recordColumns(path);
    if (cols.isEmpty())
        return {};
    const QString tree = cols.contains(QStringLiteral("parent")) ? QStringLiteral("rec, parent, 图片索引, 项目名称")
                                                                  : QStringLiteral("项目索引, 父项索引, 图片索引, 项目名称");
    return QStringLiteral("ATTACH %1 AS edt; PRAGMA main.quick_check(1); SELECT %2 FROM 记录 ORDER BY rec;")
        .arg(quoted(RecordStore::companionPath(path)), tree);
}

} // namespace Bench
