/*
 * Decides whether a received object belongs to the open examination. It tries the identifiers from
 * strongest to weakest, compares each only when both sides carry it after trimming, and falls back
 * to a normalised name.
 */
#include "ExamMatch.h"

namespace ExamMatch {

namespace {

QString comparableName(const QString &name)
{
    QString out;
    for (QChar c : name) {
        if (c != QLatin1Char(' ') && c != QChar(0x3000) && c != QLatin1Char('^'))
            out += c;
    }
    // Drops ASCII spaces, the full-width space U+3000 and carets, then upper-cases: "Zhang^San"
    // and "ZHANG SAN" both become ZHANGSAN.
    return out.toUpper();
}

} // namespace

bool matches(const ReceivedObject &object, const OpenExamination &exam)
{
    const QString examAccession = exam.accessionNumber.trimmed();
    const QString objectAccession = object.accessionNumber.trimmed();
    // When both carry an accession number its comparison is final, so a different number rejects
    // the object even if the patient IDs agree.
    if (!examAccession.isEmpty() && !objectAccession.isEmpty())
        return examAccession == objectAccession;
    const QString examId = exam.patientId.trimmed();
    const QString objectId = object.patientId.trimmed();
    if (!examId.isEmpty() && !objectId.isEmpty())
        return examId == objectId;
    const QString examName = comparableName(exam.name);
    return !examName.isEmpty() && examName == comparableName(object.patientName);
}

} // namespace ExamMatch
