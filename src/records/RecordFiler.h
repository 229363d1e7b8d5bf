#pragma once

#include "ExamForm.h"

class ExamStore;

// What a filing appended, so that the tree view can follow without a rebuild.
struct FilingOutcome
{
    bool ok = false;
    int newYearIndex = -1;    // the year node appended, or -1
    QString yearName;
    int yearIndex = -1;       // the year the examination went under
    int newMonthIndex = -1;   // the month node appended, or -1
    QString monthName;
    int parentIndex = -1;     // the month the examination went under
    int examIndex = -1;
    QString examName;
    int examIcon = 0;
    QString error;            // why the filing failed, in words for the user
};

namespace RecordFiler {

// Files the form as one examination under the last year and month nodes,
// appending new nodes at the end when the date's year or month is not the
// last one. The nodes and the examination are one transaction.
FilingOutcome file(ExamStore &store, const ExamForm &form);

// The report picture as filed: a complete JPEG file image at quality 75.
QByteArray encodePicture(const QImage &picture);

// Why the last write to the store failed, in words for the user.
QString failureReason(const ExamStore &store);

int sexCode(const QString &sexText);
int ageUnitCode(const QString &caption);
int addressKindCode(const QString &caption);

} // namespace RecordFiler
