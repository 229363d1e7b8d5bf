/*
 * Turns a worklist item into the values the examination form shows. ageOnDay picks years, months
 * or days, personNameText joins a person name's components, and cutToBytes trims a text to a byte
 * limit. formValuesFor uses these to fill and cut each field, and gathers in notes what the user
 * should check, starting with the item's own problems.
 */
#include "WorklistItem.h"

#include "TextCodec.h"

bool ageOnDay(const QDate &birth, const QDate &day, int *value, QString *unit)
{
    // A birth after the day gives no age; a birth on the day itself gives 0 天.
    if (!birth.isValid() || !day.isValid() || birth > day)
        return false;
    int years = day.year() - birth.year();
    // Example: born 2023-05-20, on 2024-05-19 the years drop from 1 to 0, and the months count 12
    // then drop to 11, so 11 月.
    if (day.month() < birth.month() || (day.month() == birth.month() && day.day() < birth.day()))
        --years;
    if (years >= 1) {
        *value = years;
        *unit = QStringLiteral("岁");
        return true;
    }
    int months = (day.year() - birth.year()) * 12 + day.month() - birth.month();
    // Example: born 2024-05-20, on 2024-06-10 the months drop from 1 to 0, and daysTo gives 21 天.
    if (day.day() < birth.day())
        --months;
    if (months >= 1) {
        *value = months;
        *unit = QStringLiteral("月");
        return true;
    }
    *value = int(birth.daysTo(day));
    *unit = QStringLiteral("天");
    return true;
}

QString personNameText(const QString &value)
{
    // Only the first two groups are read, and a blank second group falls back to the first:
    // "Zhang^San=张^三" gives "张三", and "Zhang^San" gives "Zhang San".
    const QStringList groups = value.split(QLatin1Char('='));
    QString chosen = groups.value(0);
    if (groups.size() > 1 && !groups.at(1).trimmed().isEmpty())
        chosen = groups.at(1);
    QStringList parts;
    for (const QString &part : chosen.split(QLatin1Char('^'))) {
        if (!part.trimmed().isEmpty())
            parts << part.trimmed();
    }
    // A space joins the components only when every character is ASCII.
    bool ascii = true;
    for (const QString &part : parts) {
        for (QChar c : part)
            ascii = ascii && c.unicode() < 0x80;
    }
    return parts.join(ascii ? QStringLiteral(" ") : QString());
}

QString cutToBytes(const QString &text, int maxBytes)
{
    QString out;
    int used = 0;
    for (int i = 0; i < text.size(); ++i) {
        // A surrogate pair is measured and kept as one character; a lone high surrogate at the end
        // counts alone.
        const int step = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, step);
        const int bytes = TextCodec::byteLength(character);
        // Cutting stops at the first character that does not fit, so no later, shorter character
        // is added; a maxBytes of 0 gives an empty text.
        if (used + bytes > maxBytes)
            break;
        out += character;
        used += bytes;
        i += step - 1;
    }
    return out;
}

WorklistFormValues formValuesFor(const WorklistItem &item, const QDate &today)
{
    WorklistFormValues v;
    v.notes = item.problems;
    // The form's fields hold what the examination database keeps.
    v.name = cutToBytes(item.name, 30);
    if (v.name != item.name)
        v.notes << QStringLiteral("姓名过长，诊断页只保留“%1”（发送到PACS的仍是全名）").arg(v.name);
    v.sexText = item.sex;
    int age = 0;
    QString unit;
    if (ageOnDay(item.birthDate, today, &age, &unit)) {
        v.age = QString::number(age);
        v.ageUnit = unit;
    } else if (item.birthDate.isValid()) {
        v.notes << QStringLiteral("出生日期晚于检查日期，年龄未填");
    } else {
        // When the item's problems already mention the birth date, no second note is added.
        bool told = false;
        for (const QString &problem : item.problems)
            told = told || problem.startsWith(QStringLiteral("出生日期"));
        if (!told)
            v.notes << QStringLiteral("出生日期缺失，年龄未填");
    }
    // The admission number wins over the patient ID. With neither, caption and address stay empty,
    // and fillForm leaves the form's address as it was.
    if (!item.admissionId.isEmpty()) {
        v.addressCaption = QStringLiteral("住院号");
        v.address = cutToBytes(item.admissionId, 40);
    } else if (!item.patientId.isEmpty()) {
        v.addressCaption = QStringLiteral("门诊号");
        v.address = cutToBytes(item.patientId, 40);
    }
    v.department = cutToBytes(item.department, 30);
    if (v.department != item.department)
        v.notes << QStringLiteral("送检科室过长，已截短为“%1”").arg(v.department);
    v.referringDoctor = cutToBytes(item.referringPhysician, 30);
    if (v.referringDoctor != item.referringPhysician)
        v.notes << QStringLiteral("送检医师姓名过长，已截短为“%1”").arg(v.referringDoctor);
    return v;
}
