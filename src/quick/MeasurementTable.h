#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The concepts a machine's structured report may carry, each with the blank
// of the template texts it fills: "双顶径mm" is the label "双顶径" followed by
// the text's unit "mm", into which the value is written ("双顶径45.2mm").
// The codes are those of the DICOM content mapping resource (LOINC for the
// obstetric and vascular quantities, SNOMED / SRT for the rest), with the
// SRT and SCT spellings of one entry side by side.
struct MeasurementConcept
{
    struct Code
    {
        const char *scheme;
        const char *value;
    };
    QList<Code> codes;
    QString meaning;       // the standard's code meaning, for the reader of the table
    QString label;         // the text before the blank's unit: "双顶径"
    QString textUnit;      // "mm", "cm/s", "次/分", "" for a ratio, or "孕周天"
    int decimals = 1;      // at most this many decimals in the text
    // When not empty, a blank counts only in a clause that names one of
    // these (so "内径mm" of the bile duct never takes a vessel's diameter).
    QStringList context;
};

namespace MeasurementTable {

const QList<MeasurementConcept> &concepts();
// Every entry row whose codes hold (scheme, value); empty for an unknown code.
QList<const MeasurementConcept *> find(const QString &scheme, const QString &value);

// The value in the text's unit, or nothing when the report's UCUM unit
// cannot be turned into it (cm → mm, m/s → cm/s, d / wk → days, ...).
std::optional<double> toTextUnit(double value, const QString &ucum, const QString &textUnit);

// The number as the text writes it: at most `decimals` decimals, no
// trailing zeros; a gestational age in days as "孕12周3天".
QString format(double textValue, const MeasurementConcept &entry);

} // namespace MeasurementTable
