#pragma once

#include "ReceivedObject.h"

#include <QString>

// The examination being written, as far as a received object can be matched
// to it.
struct OpenExamination
{
    QString patientId;        // filled by the worklist
    QString accessionNumber;  // filled by the worklist
    QString name;             // as the form shows it
};

namespace ExamMatch {

// Whether the object belongs to the open examination: by the Accession
// Number when both carry one, else by the Patient ID when both carry one,
// else by the name (blanks and name separators aside). An examination with
// nothing to match by takes nothing by itself.
bool matches(const ReceivedObject &object, const OpenExamination &exam);

} // namespace ExamMatch
