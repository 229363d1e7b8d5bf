#pragma once

#include "ExamSchema.h"
#include "Sqlite.h"

#include <QVariant>

// A field's value in and out of a column of the local pair: blank values as
// the type's default, times in the stored text form, empty pictures as NULL.
namespace RecordColumns {

QVariant read(const Sqlite::Statement &st, int col, FieldType type);
void bind(Sqlite::Statement &st, int index, const FieldDef &def, const QVariant &value);

// Sets one field of a record from a column, without a QVariant in between:
// a scan of many records reads its few fields this way.
using Setter = void (*)(ExamRecord &, const Sqlite::Statement &, int);
// nullptr for a name that is not one of the examination fields.
Setter setterFor(const QString &field);

} // namespace RecordColumns
