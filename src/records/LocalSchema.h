#pragma once

#include "ExamSchema.h"
#include "Sqlite.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The tables of the local file pair: their names, the columns a field list
// makes, and the field list read back from the file.
namespace LocalSchema {

extern const QString Records;
extern const QString Fields;
// One row in each file: the identity of the pair, given at creation, and a
// stamp that every change of the companion's records renews in both files.
// Equal rows tell that the two files were written together.
// The companion's table has a name of its own: a trigger's statements name
// tables without their file.
extern const QString Pair;
extern const QString EdtPair;
extern const QString DateFormat;
// Companion rows of deleted records, waiting to be erased. A delete takes
// the records out of the main file at once and lists their companion rows
// here; erasing the pictures (zeroing every page they held) follows in short
// steps, so a month's delete does not hold the window while megabytes of
// pictures are overwritten.
extern const QString Erased;
// 项目索引 and 父项索引 are positions, derived from these two columns: the
// record's order key and its parent's order key (0 for a year node).
extern const QString KeyColumn;
extern const QString ParentKey;

bool isPositionField(const QString &name);
QString typeName(FieldType t);
std::optional<FieldType> typeFromName(const QString &name);

// The indexes of the records table: filing, the tree and the date searches
// look records up by these.
QStringList indexStatements(const QList<FieldDef> &fields, const QString &schema);
// DDL of both tables for a field list, for the schema names given.
QStringList schemaStatements(const QList<FieldDef> &fields, const QString &mainSchema, const QString &edtSchema);
bool insertFieldRows(Sqlite::Connection &db, const QList<FieldDef> &fields, const QString &schema);
bool tableExists(Sqlite::Connection &db, const QString &schema, const QString &table);
// The field list the file declares, checked against the columns its tables
// really have; empty when the file is not one of our databases.
QList<FieldDef> loadFields(Sqlite::Connection &db);

} // namespace LocalSchema
