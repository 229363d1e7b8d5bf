/*
 * Queries a modality worklist server and turns its answers into WorklistItems. queryWorklist
 * builds C-FIND keys for ultrasound steps of this station on one day, with an optional name
 * prefix. It sends them over an association made by DicomAssociation and feeds each pending answer
 * to itemFrom, which converts the dataset to UTF-8 and notes every problem. The items come back
 * sorted by scheduled time, or a message in place of them on failure.
 */
#include "WorklistClient.h"

#include "DicomAssociation.h"
#include "DicomText.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/scu.h>
#include <dcmtk/dcmdata/dctk.h>
#include <dcmtk/dcmdata/dcspchrs.h>

#include <QStringDecoder>

#include <algorithm>

namespace {

QString text(DcmItem &item, const DcmTagKey &tag)
{
    OFString value;
    // findAndGetOFStringArray returns all values of a multi-valued element joined by backslashes.
    if (item.findAndGetOFStringArray(tag, value).bad())
        return {};
    // Some archives convert ISO 2022 answers to UTF-8 and leave the
    // designations in: they are no part of the text.
    return withoutIso2022Escapes(QString::fromUtf8(value.c_str(), int(value.length()))).trimmed();
}

// A control character or a byte sequence the decoder could not read.
bool hasUnreadableCharacters(const QString &value)
{
    // For example, a leftover ESC (0x1B) or a U+FFFD from a failed decode counts as unreadable.
    return std::any_of(value.begin(), value.end(), [](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar::ReplacementCharacter;
    });
}

QDate dicomDate(const QString &value)
{
    // Only the first eight characters are parsed; anything shorter or malformed gives an invalid
    // date.
    return QDate::fromString(value.left(8), QStringLiteral("yyyyMMdd"));
}

QTime dicomTime(const QString &value)
{
    // The fraction after the dot is dropped. Four or five digits are padded to six, so "0930"
    // becomes 09:30:00. Fewer than four digits gives an invalid time.
    const QString digits = value.section(QLatin1Char('.'), 0, 0);
    if (digits.size() >= 4) {
        const QTime t = QTime::fromString(digits.left(6).leftJustified(6, QLatin1Char('0')), QStringLiteral("HHmmss"));
        if (t.isValid())
            return t;
    }
    return {};
}

WorklistItem itemFrom(DcmDataset &answer)
{
    WorklistItem item;
    QString charsetProblem;
    // On failure the names and free texts are left empty, because their bytes could not be read as
    // text. The patient is still listed under a placeholder name.
    const bool converted = convertDatasetToUtf8(answer, &charsetProblem);
    if (converted) {
        item.name = personNameText(text(answer, DCM_PatientName));
        // Whatever is left that is no character (a stray escape, bytes that
        // are not of the declared set) is never shown as a name.
        if (hasUnreadableCharacters(item.name)) {
            item.problems << QStringLiteral("姓名含有不属于所声明字符集的内容，姓名无法识别");
            item.name = QStringLiteral("（姓名无法识别）");
        }
        for (QString *other : {&item.referringPhysician, &item.department, &item.procedure}) {
            if (hasUnreadableCharacters(*other))
                other->clear();
        }
        item.referringPhysician = personNameText(text(answer, DCM_ReferringPhysicianName));
        item.department = text(answer, DCM_RequestingService);
        item.procedure = text(answer, DCM_RequestedProcedureDescription);
    } else {
        item.problems << charsetProblem;
        item.name = QStringLiteral("（姓名无法识别）");
    }
    // Anything but M or F, including an empty value, leaves sex empty and adds a problem.
    const QString sex = text(answer, DCM_PatientSex).toUpper();
    if (sex == QLatin1String("M"))
        item.sex = QStringLiteral("男");
    else if (sex == QLatin1String("F"))
        item.sex = QStringLiteral("女");
    else
        item.problems << QStringLiteral("性别未知");
    const QString birth = text(answer, DCM_PatientBirthDate);
    item.birthDate = dicomDate(birth);
    // A missing date and a malformed one are reported apart; both leave birthDate invalid.
    if (birth.isEmpty())
        item.problems << QStringLiteral("出生日期缺失，年龄未填");
    else if (!item.birthDate.isValid())
        item.problems << QStringLiteral("出生日期格式不正确（%1），年龄未填").arg(birth);
    item.patientId = text(answer, DCM_PatientID);
    item.admissionId = text(answer, DCM_AdmissionID);
    item.accessionNumber = text(answer, DCM_AccessionNumber);
    item.studyInstanceUid = text(answer, DCM_StudyInstanceUID);

    DcmItem *step = nullptr;
    // Only the first scheduled step is read.
    if (answer.findAndGetSequenceItem(DCM_ScheduledProcedureStepSequence, step, 0).good() && step) {
        const QDate date = dicomDate(text(*step, DCM_ScheduledProcedureStepStartDate));
        const QTime time = dicomTime(text(*step, DCM_ScheduledProcedureStepStartTime));
        if (date.isValid())
            item.scheduled = QDateTime(date, time.isValid() ? time : QTime(0, 0));
        // The step description fills the procedure only when no requested procedure was given and
        // the text was converted.
        if (item.procedure.isEmpty() && converted)
            item.procedure = text(*step, DCM_ScheduledProcedureStepDescription);
    }
    return item;
}

void addEmpty(DcmItem &item, const DcmTagKey &tag)
{
    item.insertEmptyElement(tag);
}

} // namespace

QString withoutIso2022Escapes(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value.at(i) != QChar(0x1B)) {
            out += value.at(i);
            continue;
        }
        // ESC, intermediate bytes 0x20..0x2F, one final byte 0x30..0x7E.
        qsizetype j = i + 1;
        // For example, ESC $ ) A is ESC, intermediates 0x24 and 0x29, and final 0x41, so all four
        // characters are dropped.
        while (j < value.size() && value.at(j).unicode() >= 0x20 && value.at(j).unicode() <= 0x2F)
            ++j;
        if (j < value.size() && value.at(j).unicode() >= 0x30 && value.at(j).unicode() <= 0x7E)
            i = j;
        else
            out += value.at(i); // not an escape sequence: left for the check that follows
    }
    return out;
}

WorklistAnswer queryWorklist(const DicomSettings &settings, const WorklistQuery &query, int timeoutSeconds)
{
    WorklistAnswer answer;
    // No association is attempted with incomplete settings.
    if (!settings.worklist.usable()) {
        answer.message = QStringLiteral("工作列表服务器未启用或设置不完整，请在“设置”页填写。");
        return answer;
    }
    auto scu = DicomAssociation::makeScu(settings.stationAeTitle, settings.worklist,
                                         {QString::fromLatin1(UID_FINDModalityWorklistInformationModel)},
                                         timeoutSeconds);
    DicomResult opened = DicomAssociation::open(*scu, settings.worklist);
    if (!opened.ok) {
        answer.message = opened.message;
        return answer;
    }

    DcmDataset keys;
    // Declaring UTF-8 lets the name prefix carry any characters.
    keys.putAndInsertString(DCM_SpecificCharacterSet, "ISO_IR 192");
    const QString prefix = query.namePrefix.trimmed();
    // A prefix P becomes P*, matching names that start with it. An empty value matches every name.
    keys.putAndInsertString(DCM_PatientName, prefix.isEmpty() ? "" : (prefix + QLatin1Char('*')).toUtf8().constData());
    // Empty keys ask the server to return these attributes in each answer.
    for (const DcmTagKey &tag : {DCM_PatientID, DCM_PatientBirthDate, DCM_PatientSex, DCM_AccessionNumber,
                                 DCM_StudyInstanceUID, DCM_ReferringPhysicianName, DCM_RequestingService,
                                 DCM_RequestedProcedureDescription, DCM_AdmissionID})
        addEmpty(keys, tag);
    DcmItem *step = nullptr;
    // The step keys limit the match to modality US, this station's AE title and the chosen day,
    // which defaults to today.
    keys.findOrCreateSequenceItem(DCM_ScheduledProcedureStepSequence, step, 0);
    step->putAndInsertString(DCM_Modality, "US");
    step->putAndInsertString(DCM_ScheduledStationAETitle, settings.stationAeTitle.trimmed().toLatin1().constData());
    const QDate day = query.date.isValid() ? query.date : QDate::currentDate();
    step->putAndInsertString(DCM_ScheduledProcedureStepStartDate, day.toString(QStringLiteral("yyyyMMdd")).toLatin1().constData());
    addEmpty(*step, DCM_ScheduledProcedureStepStartTime);
    addEmpty(*step, DCM_ScheduledProcedureStepDescription);

    const T_ASC_PresentationContextID id = scu->findAnyPresentationContextID(UID_FINDModalityWorklistInformationModel, "");
    OFList<QRResponse *> responses;
    const OFCondition cond = scu->sendFINDRequest(id, &keys, &responses);
    bool failed = cond.bad();
    int failureStatus = 0;
    for (QRResponse *response : responses) {
        // Pending statuses 0xFF00 and 0xFF01 carry the matches. The final success status 0 carries
        // none. Any other status marks the query failed and keeps the last such status.
        if (response->m_status == 0xFF00 || response->m_status == 0xFF01) {
            if (response->m_dataset)
                answer.items << itemFrom(*response->m_dataset);
        } else if (response->m_status != 0) {
            failed = true;
            failureStatus = response->m_status;
        }
        // Each response is deleted as it is read.
        delete response;
    }
    // The association is released after a completed exchange and aborted after a broken one.
    if (cond.good())
        scu->releaseAssociation();
    else
        scu->abortAssociation();
    if (failed) {
        answer.message = cond.bad()
            ? QStringLiteral("工作列表查询中断：%1").arg(DicomAssociation::describe(cond))
            : QStringLiteral("工作列表服务器拒绝查询（状态 0x%1）").arg(failureStatus, 4, 16, QLatin1Char('0'));
        return answer;
    }
    // Items with equal scheduled times keep the server's order.
    std::stable_sort(answer.items.begin(), answer.items.end(),
                     [](const WorklistItem &a, const WorklistItem &b) { return a.scheduled < b.scheduled; });
    // ok is set only when neither the exchange nor any answer failed.
    answer.ok = true;
    return answer;
}
