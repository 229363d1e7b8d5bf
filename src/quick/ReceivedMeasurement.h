#pragma once

#include <QList>
#include <QString>

// One numeric measurement the ultrasound machine sent in a structured
// report, as it came: its concept, value and unit, and the qualifiers that
// say which value of a series it is and to whom it belongs.
struct ReceivedMeasurement
{
    enum class Derivation { None, Mean, Maximum, Minimum, Last, Other };

    QString scheme;      // coding scheme designator: LN, DCM, SRT, SCT, ...
    QString code;        // code value
    QString meaning;     // code meaning, as the machine wrote it
    double value = 0;
    QString unit;        // UCUM code ("mm", "cm/s", "/min", "d", "1", ...)
    Derivation derivation = Derivation::None;
    // The machine's selection status marks this one as the value to report.
    bool chosen = false;
    QString laterality;  // "右", "左" or empty
    int fetus = 0;       // 1, 2, ... in a report on twins; 0 when no fetus is named

    bool operator==(const ReceivedMeasurement &) const = default;
};

using ReceivedMeasurements = QList<ReceivedMeasurement>;
