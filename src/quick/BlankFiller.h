#pragma once

#include "MeasurementTable.h"

#include <QList>
#include <QString>

// Finds the measurement blanks of a findings text ("双顶径mm", "心率次/分",
// "RI，", "相当于孕周天") and says what to write into each of them. A blank
// is an entry's label followed, with nothing but "约", "为" or "达" between,
// by the text's unit; a label without a unit (an index) is a blank where no
// number follows it.
namespace BlankFiller {

// One value ready for the text: the table row it fills, the number as the
// text writes it and where it belongs.
struct Value
{
    const MeasurementConcept *entry = nullptr;
    QString number;
    int fetus = 0;       // fills the fetus-th blank of its label; 0 fills every one
    QString laterality;  // "右" / "左": only where the clause names that side
    int source = -1;     // the caller's index of the measurement
};

// Remove `length` characters at `position` of the original text and insert
// `text` there.
struct Replacement
{
    int position = 0;
    int length = 0;
    QString text;
    int source = -1;
};

// The replacements for every blank that has a value, in ascending order and
// never overlapping; blanks without a value are left alone.
QList<Replacement> plan(const QString &text, const QList<Value> &values);

// The text with the replacements made; `inserted` receives where each
// inserted number now stands (start, length).
QString apply(const QString &text, const QList<Replacement> &replacements,
              QList<QPair<int, int>> *inserted = nullptr);

} // namespace BlankFiller
