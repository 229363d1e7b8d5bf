#pragma once

#include "ReceivedMeasurement.h"

#include <QDateTime>
#include <QImage>
#include <QString>

// What the workstation needs to know of an object the ultrasound machine
// stored here: whose it is, what kind, and how many frames it has.
struct ReceivedObject
{
    enum class Kind { Image, Report };

    QString path;
    Kind kind = Kind::Image;
    QString sopClassUid;
    QString sopInstanceUid;
    QString studyInstanceUid;
    QString patientName;     // converted from the object's character set; empty when it could not be
    QString patientId;
    QString accessionNumber;
    QDateTime time;          // the content's date and time, else the study's
    int frames = 0;          // 0 for a report
};

namespace ReceivedObjectReader {

// Reads the header of a spooled object; false with a reason when it is no
// object the workstation takes.
bool read(const QString &path, ReceivedObject *object, QString *error);

// One frame (from 0) as the machine meant it to be seen: monochrome through
// the object's first window (else its full range), colour as RGB, palette
// and YBR converted, JPEG and RLE decoded. A null image with a reason when
// it cannot be drawn. `maxSide` > 0 scales the frame down to fit.
QImage frame(const QString &path, int index, QString *error, int maxSide = 0);

// The numeric content items of a structured report with their concept,
// value, unit, derivation, selection, laterality and fetus.
ReceivedMeasurements measurements(const QString &path, QString *error);

} // namespace ReceivedObjectReader
