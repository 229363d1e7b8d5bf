#pragma once

#include "ExamSchema.h"
#include "Sqlite.h"

#include <QList>

// Older layouts of the local pair brought to the current one: files from
// before the order keys, and databases with the old field names (科别,
// 住址) or without 地址标识.
namespace SchemaUpgrade {

enum class KeyedLayout { Already, Moved, Failed };
// Files written before the order keys store positions and renumber every
// later record on a delete. Their positions become keys as they are (the
// record numbers), the parents' positions their parents' keys; one
// transaction, so a file is either wholly before or wholly after.
KeyedLayout moveToKeyedLayout(Sqlite::Connection &db, const QList<FieldDef> &fields);

// Old field names, or no 地址标识 field.
bool needsUpgrade(const QList<FieldDef> &fields);
// Whether the records must be rebuilt under the full schema (renaming is not enough).
bool needsRebuild(const QList<FieldDef> &fields);
// Every record into the sort database attached as "sm" / "se" under the
// full schema, fields matched by name (missing ones keep their blank value),
// then the open pair's tables replaced by the sort database's. Part of the
// caller's transaction.
bool rebuild(Sqlite::Connection &db, const QList<FieldDef> &fields);

} // namespace SchemaUpgrade
