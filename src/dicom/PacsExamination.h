#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QString>

// Everything the archive receives of one filed examination: a plain
// snapshot taken on the widget thread.
struct PacsExamination
{
    // The examination's own identity: the key of its jobs in the send queue.
    QString examUid;
    // What the examination's report says, in short: the same digest means
    // the same content, and so the same instances in the archive.
    QByteArray contentDigest;
    QString name;             // the whole name
    QString sex;              // "男", "女" or anything else (unknown)
    QString age;              // the form's age number
    QString ageUnit;          // "岁", "月" or "天"
    QDate birthDate;          // from the worklist, else invalid
    QString patientId;        // from the worklist, else the form's number
    QString accessionNumber;  // from the worklist, else empty
    QString studyInstanceUid; // from the worklist, else empty (a new one is made)
    QString referringPhysician;
    QString department;
    QDateTime examTime;       // the examination's filing time
    QByteArray reportPdf;     // the report page as PDF
    QImage picture;           // the filed report picture
};

// The identities of what is sent for one examination, made once when it is
// queued so that a resend after a restart carries the same instance UIDs.
struct PacsIdentities
{
    QString studyInstanceUid;
    QString documentSeriesUid;
    QString documentInstanceUid;
    QString imageSeriesUid;
    QString imageInstanceUid;
    // 1 for the first content sent of an examination, one more for each
    // changed report sent after it.
    int instanceNumber = 1;
};

// A new UID under the UUID-derived root "2.25" (ISO/IEC 9834-8), which
// needs no registration and never collides with another organisation's.
QString newDicomUid();

PacsIdentities newPacsIdentities(const QString &studyInstanceUid);

// The DICOM age string ("045Y", "003M", "012D") for the form's age, or empty.
QString dicomAge(const QString &age, const QString &unit);
