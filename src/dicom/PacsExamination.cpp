/*
 * Makes new DICOM UIDs, the set of identities for one examination's objects, and the DICOM age
 * string built from the form's fields.
 */
#include "PacsExamination.h"

#include <QUuid>

QString newDicomUid()
{
    const QByteArray bytes = QUuid::createUuid().toRfc4122();
    // The 128-bit number in decimal: repeated division of a big-endian
    // byte string by ten.
    QByteArray number = bytes;
    // Each pass divides the whole number by ten and prepends the remainder as the next higher
    // digit; the loop ends when the quotient is zero, so no leading zeros appear. E.g. bytes 01 00
    // (256) give 6, then 5, then 2, so "256".
    QString digits;
    bool nonZero = true;
    while (nonZero) {
        int remainder = 0;
        nonZero = false;
        for (char &byte : number) {
            const int value = remainder * 256 + uchar(byte);
            byte = char(value / 10);
            remainder = value % 10;
            nonZero = nonZero || byte != 0;
        }
        // A 128-bit value has at most 39 digits, so the UID is at most 44 characters with its
        // "2.25." root.
        digits.prepend(QChar(u'0' + remainder));
    }
    return QStringLiteral("2.25.") + digits;
}

PacsIdentities newPacsIdentities(const QString &studyInstanceUid)
{
    PacsIdentities ids;
    // A study UID from the worklist is kept so the objects join that study; every series and
    // instance UID is new.
    ids.studyInstanceUid = studyInstanceUid.isEmpty() ? newDicomUid() : studyInstanceUid;
    ids.documentSeriesUid = newDicomUid();
    ids.documentInstanceUid = newDicomUid();
    ids.imageSeriesUid = newDicomUid();
    ids.imageInstanceUid = newDicomUid();
    return ids;
}

QString dicomAge(const QString &age, const QString &unit)
{
    bool ok = false;
    const int value = age.trimmed().toInt(&ok);
    // Non-numeric, negative or four-digit ages give an empty string, because the value holds only
    // three digits.
    if (!ok || value < 0 || value > 999)
        return {};
    QChar letter;
    if (unit == QStringLiteral("岁"))
        letter = u'Y';
    else if (unit == QStringLiteral("月"))
        letter = u'M';
    else if (unit == QStringLiteral("天"))
        letter = u'D';
    else
        return {};
    // Pads to three digits: 45 with 岁 gives "045Y", and 3 with 月 gives "003M".
    return QStringLiteral("%1%2").arg(value, 3, 10, QLatin1Char('0')).arg(letter);
}
