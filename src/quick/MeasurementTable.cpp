/*
 * Holds the static table of report concepts together with the conversions from a report's number
 * and UCUM unit to the text a template blank receives. find() maps a coded entry to its table
 * rows, toTextUnit() scales the value into the row's text unit, and format() renders the scaled
 * value with the row's decimals. All three are stateless apart from the table, which is built once
 * on first use and stays valid for the program's life.
 */
#include "MeasurementTable.h"

#include <QRegularExpression>

#include <cmath>

namespace MeasurementTable {

const QList<MeasurementConcept> &concepts()
{
    // One row per blank a entry fills; a entry that two wordings of the
    // texts use ("峰值流速", "Vmax") has a row for each.
    static const QList<MeasurementConcept> table = {
        // Fetal biometry, amniotic fluid, gestational age, heart rate.
        {{{"LN", "11820-8"}}, "Biparietal Diameter", "双顶径", "mm", 1, {}},
        {{{"LN", "11984-2"}}, "Head Circumference", "头围", "mm", 1, {}},
        {{{"LN", "11979-2"}}, "Abdominal Circumference", "腹围", "mm", 1, {}},
        {{{"LN", "11963-6"}}, "Femur Length", "股骨长", "mm", 1, {}},
        {{{"LN", "11966-9"}}, "Humerus length", "肱骨长", "mm", 1, {}},
        {{{"LN", "11957-8"}}, "Crown Rump Length", "顶臀长", "mm", 1, {}},
        {{{"LN", "11627-7"}}, "Amniotic Fluid Index", "羊水指数", "mm", 1, {}},
        {{{"LN", "11948-7"}}, "Fetal Heart Rate", "心率", "次/分", 0, {}},
        {{{"LN", "8867-4"}}, "Heart rate", "心率", "次/分", 0, {}},
        {{{"LN", "11888-5"}}, "Composite Ultrasound Age", "孕周", "孕周天", 0, {}},
        {{{"LN", "18185-9"}}, "Gestational Age", "孕周", "孕周天", 0, {}},
        // Gynaecology.
        {{{"LN", "12145-9"}}, "Endometrium Thickness", "内膜厚", "mm", 1, {}},
        // Vascular: velocities and indices; an index keeps two decimals,
        // where one would change the reading (RI 0.65 is not 0.7).
        {{{"LN", "11726-7"}}, "Peak Systolic Velocity", "峰值流速", "cm/s", 1, {}},
        {{{"LN", "11726-7"}}, "Peak Systolic Velocity", "Vmax", "cm/s", 1, {}},
        {{{"LN", "11653-3"}}, "End Diastolic Velocity", "舒张末期流速", "cm/s", 1, {}},
        {{{"LN", "12023-8"}}, "Resistivity Index", "RI", "", 2, {}},
        {{{"LN", "12008-9"}}, "Pulsatility Index", "PI", "", 2, {}},
        {{{"LN", "12144-2"}}, "Systolic to Diastolic Velocity Ratio", "S/D=", "", 2, {}},
        {{{"SRT", "G-0364"}}, "Vessel lumen diameter", "内径", "mm", 1,
         {QStringLiteral("动脉"), QStringLiteral("静脉"), QStringLiteral("血管")}},
    };
    // Callers keep pointers into this table (see find), so it must not be copied or rebuilt.
    return table;
}

QList<const MeasurementConcept *> find(const QString &scheme, const QString &value)
{
    QList<const MeasurementConcept *> rows;
    for (const MeasurementConcept &c : concepts()) {
        for (const MeasurementConcept::Code &code : c.codes) {
            // Only the incoming scheme and value are trimmed. The match is exact and
            // case-sensitive, so "ln" does not match "LN".
            if (scheme.trimmed() == QLatin1String(code.scheme) && value.trimmed() == QLatin1String(code.value)) {
                rows.append(&c);
                // The break adds each row at most once, even if it lists the code twice. For
                // example, ("LN", "11726-7") yields two rows, one labelled "峰值流速" and one labelled
                // "Vmax".
                break;
            }
        }
    }
    return rows;
}

std::optional<double> toTextUnit(double value, const QString &ucum, const QString &textUnit)
{
    // NaN and infinity are rejected here, before any unit is looked at.
    if (!std::isfinite(value))
        return std::nullopt;
    const QString u = ucum.trimmed();
    struct Factor
    {
        const char *ucum;
        double factor;
    };
    // Matches the trimmed report unit exactly against each factor. For example, 4.52 "cm" into
    // "mm" gives 45.2, 0.8 "m/s" into "cm/s" gives 80, 2 "/s" into "次/分" gives 120, and 12 "wk"
    // into days gives 84.
    auto scaled = [&](std::initializer_list<Factor> factors) -> std::optional<double> {
        for (const Factor &f : factors) {
            if (u == QLatin1String(f.ucum))
                return value * f.factor;
        }
        return std::nullopt;
    };
    if (textUnit == QLatin1String("mm"))
        return scaled({{"mm", 1}, {"cm", 10}, {"m", 1000}, {"um", 0.001}});
    if (textUnit == QLatin1String("cm/s"))
        return scaled({{"cm/s", 1}, {"m/s", 100}, {"mm/s", 0.1}});
    if (textUnit == QStringLiteral("次/分"))
        return scaled({{"/min", 1}, {"{H.B.}/min", 1}, {"{beats}/min", 1}, {"/s", 60}});
    if (textUnit == QStringLiteral("孕周天"))
        return scaled({{"d", 1}, {"wk", 7}});
    if (textUnit.isEmpty()) {
        // A ratio: UCUM's unity, alone or as an annotation ("{ratio}").
        static const QRegularExpression annotation(QStringLiteral("^\\{[^{}]*\\}$"));
        // Accepts only "1" or a single braced annotation. "%" or "{a}{b}" yields nothing, and the
        // row becomes UnknownUnit.
        if (u == QLatin1String("1") || annotation.match(u).hasMatch())
            return value;
        return std::nullopt;
    }
    // Any text unit outside the cases above cannot be reached, so nothing is returned.
    return std::nullopt;
}

QString format(double textValue, const MeasurementConcept &entry)
{
    if (entry.textUnit == QStringLiteral("孕周天")) {
        // The value is rounded to whole days first. For example, 87.4 becomes 87, which is 12
        // weeks and 3 days, giving "孕12周3天". Exactly 84 days gives "孕12周" with no day part.
        const long long days = std::llround(textValue);
        const long long weeks = days / 7;
        const long long rest = days % 7;
        return rest == 0 ? QStringLiteral("孕%1周").arg(weeks) : QStringLiteral("孕%1周%2天").arg(weeks).arg(rest);
    }
    QString text = QString::number(textValue, 'f', entry.decimals);
    // Zeros are stripped only after a decimal point. With 0 decimals, "100" stays as it is. With 2
    // decimals, 0.650 becomes "0.65", and with 1 decimal, 80.0 goes "80.0" → "80." → "80".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A small negative such as -0.04 with 1 decimal becomes "-0.0", strips to "-0", and is written
    // as "0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

} // namespace MeasurementTable
