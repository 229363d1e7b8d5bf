#pragma once

#include "ExamForm.h"
#include "ExamSchema.h"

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
    // The examination was filed before with the same room identity (a
    // resend): nothing was written, and the positions above are not set.
    bool alreadyFiled = false;
    // Kept in the room's outbox while the department's server cannot be
    // reached; it goes when the server answers. Nothing is in the tree's
    // store yet.
    bool queued = false;
    // The room identity the examination was filed (or queued) with.
    QString roomUid;
};

namespace RecordFiler {

// Files the form as one examination under the last year and month nodes,
// appending new nodes at the end when the date's year or month is not the
// last one. The nodes and the examination are one transaction.
FilingOutcome file(ExamStore &store, const ExamForm &form);

// The form as the examination record it files (no positions yet), with a
// new room identity.
ExamRecord examinationOf(const ExamForm &form);
// Files a prepared examination under the year and month of its 时间, as
// file() does; one that the store already holds by its room identity is
// not filed again (alreadyFiled), so a resend files it exactly once.
FilingOutcome fileExamination(ExamStore &store, const ExamRecord &examination);

// The report picture as filed: a complete JPEG file image at quality 75.
QByteArray encodePicture(const QImage &picture);

// Why the last write to the store failed, in words for the user.
QString failureReason(const ExamStore &store);

int sexCode(const QString &sexText);
int ageUnitCode(const QString &caption);
int addressKindCode(const QString &caption);

} // namespace RecordFiler
