#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// One scheduled procedure step from the hospital's worklist, its texts
// already converted from the answer's character set.
struct WorklistItem
{
    QDateTime scheduled;      // date, and time when given
    QString name;             // as the form shows it
    QString sex;              // "男", "女" or empty
    QDate birthDate;          // invalid when absent or malformed
    QString patientId;
    QString admissionId;
    QString accessionNumber;
    QString studyInstanceUid;
    QString department;       // requesting service
    QString referringPhysician;
    QString procedure;
    // What could not be read, in words for the user ("出生日期缺失" ...).
    QStringList problems;
};

// The worklist's request: the station's own procedures of one day, and
// optionally only names that begin with a text.
struct WorklistQuery
{
    QDate date;
    QString namePrefix;
};

struct WorklistAnswer
{
    bool ok = false;
    QString message;
    QList<WorklistItem> items;
};

// What a double click on a worklist line writes into the examination form.
struct WorklistFormValues
{
    QString name;
    QString sexText;
    QString age;
    QString ageUnit;          // "岁", "月" or "天"; empty when no age
    QString addressCaption;   // "住院号" or "门诊号"; empty when no number
    QString address;
    QString department;
    QString referringDoctor;
    QStringList notes;        // what was not filled and why
};

// The age a form shows for a birth date on a day: whole years from one year
// on, whole months under a year, days under a month.
bool ageOnDay(const QDate &birth, const QDate &day, int *value, QString *unit);

WorklistFormValues formValuesFor(const WorklistItem &item, const QDate &today);

// A person name value (components split by "^", groups by "=") as one text:
// the ideographic group when there is one, the alphabetic group otherwise.
QString personNameText(const QString &value);

// Cuts a text to at most `maxBytes` GBK bytes on a character boundary.
QString cutToBytes(const QString &text, int maxBytes);
