/*
 * Brings an open local database to the current layout. moveToKeyedLayout turns the old position
 * columns into parent keys inside its own transaction, and needsUpgrade and needsRebuild judge the
 * field list. rebuild copies every record into the attached sort database under the full schema,
 * then replaces this database's tables with those copies.
 */
#include "SchemaUpgrade.h"

#include "LocalSchema.h"

using Sqlite::quoteIdentifier;
using Sqlite::Statement;
using Sqlite::Transaction;
using namespace LocalSchema;

namespace SchemaUpgrade {

KeyedLayout moveToKeyedLayout(Sqlite::Connection &db, const QList<FieldDef> &fields)
{
    // Reads the column names of the main records table to tell which layout the file has.
    Statement cols(db, QStringLiteral("SELECT name FROM pragma_table_info(?, 'main')"));
    cols.bindText(1, Records);
    QStringList names;
    while (cols.step())
        names << cols.columnText(0);
    if (names.contains(ParentKey))
        return KeyedLayout::Already;
    // Without both old position columns the file is in no layout this code knows.
    if (!names.contains(ExamField::ItemIndex) || !names.contains(ExamField::ParentIndex))
        return KeyedLayout::Failed;
    const QString t = quoteIdentifier(Records);
    const QString idx = quoteIdentifier(ExamField::ItemIndex);
    const QString par = quoteIdentifier(ExamField::ParentIndex);
    Transaction tx(db);
    // The new parent column is filled with rec of the row whose item index equals this row's
    // parent index, or 0 when none matches; rows with a parent index below 0 keep the default 0.
    // The old indexes and columns are dropped only after that copy.
    bool ok = db.exec(QStringLiteral("ALTER TABLE main.%1 ADD COLUMN parent INTEGER NOT NULL DEFAULT 0").arg(t))
        && db.exec(QStringLiteral("UPDATE main.%1 SET parent = ifnull((SELECT p.rec FROM main.%1 p WHERE p.%2 = main.%1.%3), 0) "
                                  "WHERE %3 >= 0")
                       .arg(t, idx, par))
        && db.exec(QStringLiteral("DROP INDEX IF EXISTS main.idx_item_index; DROP INDEX IF EXISTS main.idx_parent_index"))
        && db.exec(QStringLiteral("ALTER TABLE main.%1 DROP COLUMN %2; ALTER TABLE main.%1 DROP COLUMN %3").arg(t, idx, par));
    for (const QString &sql : indexStatements(fields, QStringLiteral("main")))
        ok = ok && db.exec(sql);
    // The commit is tried only when every statement succeeded.
    return ok && tx.commit() ? KeyedLayout::Moved : KeyedLayout::Failed;
}

namespace {

bool has(const QList<FieldDef> &fields, const QString &name)
{
    return std::any_of(fields.begin(), fields.end(), [&](const FieldDef &f) { return f.name == name; });
}

} // namespace

bool needsUpgrade(const QList<FieldDef> &fields)
{
    // Either old field name, or a missing AddressKind field, calls for an upgrade; only the
    // missing field also calls for a rebuild.
    return has(fields, QStringLiteral("科别")) || has(fields, QStringLiteral("住址")) || !has(fields, ExamField::AddressKind);
}

bool needsRebuild(const QList<FieldDef> &fields)
{
    return !has(fields, ExamField::AddressKind);
}

bool rebuild(Sqlite::Connection &db, const QList<FieldDef> &fields)
{
    const QString t = quoteIdentifier(Records);
    QStringList smCols{QStringLiteral("id"), QStringLiteral("rec"), QStringLiteral("parent")};
    QStringList smSrc{QStringLiteral("m.id"), QStringLiteral("m.rec"), QStringLiteral("m.parent")};
    QStringList seCols{QStringLiteral("id")}, seSrc{QStringLiteral("m.id")};
    // For each field of the full schema, the old field of that name is read from the table it
    // lived in (e. for the companion, m. for main) and written to the table the new schema puts it
    // in; fields the old file lacks and position fields are left out, with id, rec and parent
    // already listed.
    for (const FieldDef &f : examFields()) {
        const auto src = std::find_if(fields.begin(), fields.end(), [&](const FieldDef &d) { return d.name == f.name; });
        if (src == fields.end() || isPositionField(f.name))
            continue;
        const QString from = (src->inCompanion() ? QStringLiteral("e.") : QStringLiteral("m.")) + quoteIdentifier(f.name);
        (f.inCompanion() ? seCols : smCols) << quoteIdentifier(f.name);
        (f.inCompanion() ? seSrc : smSrc) << from;
    }
    // The LEFT JOIN keeps records that have no companion row; their companion fields come out
    // null.
    bool ok = db.exec(QStringLiteral("INSERT INTO sm.%1(%2) SELECT %3 FROM main.%1 m LEFT JOIN edt.%1 e ON e.id = m.id")
                          .arg(t, smCols.join(QStringLiteral(", ")), smSrc.join(QStringLiteral(", "))))
        && db.exec(QStringLiteral("INSERT INTO se.%1(%2) SELECT %3 FROM main.%1 m LEFT JOIN edt.%1 e ON e.id = m.id")
                       .arg(t, seCols.join(QStringLiteral(", ")), seSrc.join(QStringLiteral(", "))));
    // ... then this file's tables replaced by the sort database's.
    ok = ok && db.exec(QStringLiteral("DROP TABLE main.%1; DROP TABLE edt.%1; DROP TABLE main.%2").arg(t, quoteIdentifier(Fields)));
    // The main and companion tables are created again under the full schema before the rows come
    // back from sm and se.
    for (const QString &sql : schemaStatements(examFields(), QStringLiteral("main"), QStringLiteral("edt")))
        ok = ok && db.exec(sql);
    // The rebuilt companion holds only the rows of live records.
    ok = ok && insertFieldRows(db, examFields(), QStringLiteral("main"))
        && db.exec(QStringLiteral("INSERT INTO main.%1 SELECT * FROM sm.%1; INSERT INTO edt.%1 SELECT * FROM se.%1; "
                                  "DELETE FROM edt.%2").arg(t, quoteIdentifier(Erased)));
    return ok;
}

} // namespace SchemaUpgrade
