/*
 * Builds and reads back the table layout of the local file pair. schemaStatements() gives the DDL:
 * in the main schema, a field list table and a records table with id, order key, parent key and
 * the main fields; in the companion schema, a records table with the companion fields and a table
 * of erased rows; then the indexes. insertFieldRows() then writes the field list, numbered from 1.
 * loadFields() reads that list back in order and returns it only if every field, and the order-key
 * column, is a real column of its table.
 */
#include "LocalSchema.h"

#include <algorithm>

using Sqlite::quoteIdentifier;
using Sqlite::Statement;

namespace LocalSchema {

const QString Records = QStringLiteral("记录");
const QString Fields = QStringLiteral("字段");
const QString Pair = QStringLiteral("配对");
const QString EdtPair = QStringLiteral("附属配对");
const QString DateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString Erased = QStringLiteral("待擦除");
const QString KeyColumn = QStringLiteral("rec");
const QString ParentKey = QStringLiteral("parent");

bool isPositionField(const QString &name)
{
    // Position fields are derived from the order keys and are never given columns by
    // schemaStatements().
    return name == ExamField::ItemIndex || name == ExamField::ParentIndex;
}

QString typeName(FieldType t)
{
    switch (t) {
    case FieldType::Integer: return QStringLiteral("INTEGER");
    case FieldType::Logical: return QStringLiteral("LOGICAL");
    case FieldType::DateTime: return QStringLiteral("DATETIME");
    case FieldType::Text: return QStringLiteral("TEXT");
    case FieldType::Memo: return QStringLiteral("MEMO");
    case FieldType::Bytes: return QStringLiteral("BYTES");
    }
    // Reached only for a value outside the enum.
    return QStringLiteral("TEXT");
}

std::optional<FieldType> typeFromName(const QString &name)
{
    // Looks a name up by comparing it with the name of every type. An unknown name gives nullopt,
    // which makes loadFields() reject the file.
    for (FieldType t : {FieldType::Integer, FieldType::Logical, FieldType::DateTime, FieldType::Text,
                        FieldType::Memo, FieldType::Bytes}) {
        if (typeName(t) == name)
            return t;
    }
    return std::nullopt;
}

namespace {

// Column declaration; blank values are the type's default so that conditions
// on blank fields behave like conditions on 0, false or empty text.
QString columnDecl(const FieldDef &f)
{
    QString decl = quoteIdentifier(f.name) + QLatin1Char(' ');
    switch (f.type) {
    case FieldType::Integer:
    case FieldType::Logical:
        return decl + QStringLiteral("INTEGER NOT NULL DEFAULT 0");
    case FieldType::Text:
    case FieldType::Memo:
        return decl + QStringLiteral("TEXT NOT NULL DEFAULT ''");
    case FieldType::DateTime:
        // Times and pictures are nullable with no default: bind() stores a blank time or an empty
        // picture as NULL.
        return decl + QStringLiteral("TEXT");
    case FieldType::Bytes:
        return decl + QStringLiteral("BLOB");
    }
    return decl;
}

} // namespace

// The tree index holds every column the login reads, so the login reads the
// index alone, not the whole table.
QStringList indexStatements(const QList<FieldDef> &fields, const QString &schema)
{
    const QString t = quoteIdentifier(Records);
    QStringList sql;
    // Serves reading a node's children in key order.
    sql << QStringLiteral("CREATE INDEX IF NOT EXISTS %1.idx_parent ON %2(parent, rec)").arg(schema, t);
    bool treeFields = true;
    for (const QString &name : {ExamField::ImageIndex, ExamField::ItemName}) {
        // The tree index is made only when both tree fields are in the list, because it names both
        // columns.
        treeFields = treeFields && std::any_of(fields.begin(), fields.end(), [&](const FieldDef &f) { return f.name == name; });
    }
    if (treeFields)
        sql << QStringLiteral("CREATE INDEX IF NOT EXISTS %1.idx_tree ON %2(rec, parent, %3, %4)")
                   .arg(schema, t, quoteIdentifier(ExamField::ImageIndex), quoteIdentifier(ExamField::ItemName));
    const QList<std::pair<QString, QString>> indexed = {
        {ExamField::ItemNumber, QStringLiteral("idx_item_number")},
        {ExamField::Time, QStringLiteral("idx_time")},
    };
    for (const auto &[field, index] : indexed) {
        for (const FieldDef &f : fields) {
            // Made only for a field stored in the main file; an index on the main table cannot
            // name a companion column.
            if (f.name == field && !f.inCompanion())
                sql << QStringLiteral("CREATE INDEX IF NOT EXISTS %1.%2 ON %3(%4)").arg(schema, index, t, quoteIdentifier(field));
        }
    }
    return sql;
}

QStringList schemaStatements(const QList<FieldDef> &fields, const QString &mainSchema, const QString &edtSchema)
{
    // rec is the unique order key; parent 0 marks a year node.
    QStringList mainCols{QStringLiteral("id INTEGER PRIMARY KEY"), QStringLiteral("rec INTEGER NOT NULL UNIQUE"),
                         QStringLiteral("parent INTEGER NOT NULL DEFAULT 0")};
    QStringList edtCols{QStringLiteral("id INTEGER PRIMARY KEY")};
    for (const FieldDef &f : fields) {
        // Each field goes to the table of the file that inCompanion() chooses.
        if (!isPositionField(f.name))
            (f.inCompanion() ? edtCols : mainCols).append(columnDecl(f));
    }
    QStringList sql;
    sql << QStringLiteral("CREATE TABLE %1.%2(pos INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, type TEXT NOT NULL, length INTEGER NOT NULL)")
               .arg(mainSchema, quoteIdentifier(Fields));
    // These CREATE TABLE statements have no IF NOT EXISTS and fail on a file that already has the
    // tables, so they suit only a new pair; the erased table uses IF NOT EXISTS.
    sql << QStringLiteral("CREATE TABLE %1.%2(%3)").arg(mainSchema, quoteIdentifier(Records), mainCols.join(QStringLiteral(", ")));
    sql << QStringLiteral("CREATE TABLE %1.%2(%3)").arg(edtSchema, quoteIdentifier(Records), edtCols.join(QStringLiteral(", ")));
    sql << QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%2(id INTEGER PRIMARY KEY)").arg(edtSchema, quoteIdentifier(Erased));
    // Indexes come last, after the table they name exists.
    return sql + indexStatements(fields, mainSchema);
}

bool insertFieldRows(Sqlite::Connection &db, const QList<FieldDef> &fields, const QString &schema)
{
    // One prepared statement is reset and rebound for each field. Positions start at 1, so
    // loadFields() reading ORDER BY pos returns the list in its original order.
    Statement st(db, QStringLiteral("INSERT INTO %1.%2(pos, name, type, length) VALUES(?, ?, ?, ?)").arg(schema, quoteIdentifier(Fields)));
    for (int i = 0; i < fields.size(); ++i) {
        st.reset();
        st.bindInt(1, i + 1).bindText(2, fields[i].name).bindText(3, typeName(fields[i].type)).bindInt(4, fields[i].length);
        // Returns at the first failed row; rows inserted before it stay.
        if (!st.run())
            return false;
    }
    return true;
}

bool tableExists(Sqlite::Connection &db, const QString &schema, const QString &table)
{
    // The schema name is put into the SQL text; only the table name is bound.
    Statement st(db, QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type = 'table' AND name = ?").arg(schema));
    st.bindText(1, table);
    return st.step();
}

QList<FieldDef> loadFields(Sqlite::Connection &db)
{
    QList<FieldDef> fields;
    Statement st(db, QStringLiteral("SELECT name, type, length FROM main.%1 ORDER BY pos").arg(quoteIdentifier(Fields)));
    // A file without the field list table fails to prepare, so the result is empty.
    if (!st.isValid())
        return {};
    while (st.step()) {
        const auto type = typeFromName(st.columnText(1));
        // One unknown type name rejects the whole list.
        if (!type)
            return {};
        fields.append(FieldDef{st.columnText(0), *type, int(st.columnInt(2))});
    }
    // Every listed field must really be a column of its table.
    for (const QString &schema : {QStringLiteral("main"), QStringLiteral("edt")}) {
        // Both the table and the schema are bound; a table missing from that schema yields no
        // rows, and the list is rejected.
        Statement cols(db, QStringLiteral("SELECT name FROM pragma_table_info(?, ?)"));
        cols.bindText(1, Records).bindText(2, schema);
        QStringList names;
        while (cols.step())
            names << cols.columnText(0);
        if (names.isEmpty())
            return {};
        for (const FieldDef &f : std::as_const(fields)) {
            // Positions are columns only in the layout of before the order keys.
            const bool column = !isPositionField(f.name) || !names.contains(ParentKey);
            if (column && (f.inCompanion() == (schema == QStringLiteral("edt"))) && !names.contains(f.name))
                return {};
        }
        // Without the order-key column, positions cannot be derived, so the file is rejected.
        if (schema == QStringLiteral("main") && !names.contains(KeyColumn))
            return {};
    }
    return fields;
}

} // namespace LocalSchema
