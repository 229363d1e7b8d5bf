/*
 * Turns stored examination values into display text: times in Chinese date units, sex and age-unit
 * codes into captions, and dates into sortable integer keys.
 */
#include "ExamText.h"

namespace ExamText {

QString time(const QDateTime &t)
{
    if (!t.isValid())
        return {};
    const QDate d = t.date();
    const QTime c = t.time();
    QString out = QString::number(d.year()) + QStringLiteral("年") + QString::number(d.month()) + QStringLiteral("月")
        + QString::number(d.day()) + QStringLiteral("日");
    // Hour and minute are always written out once a smaller unit is non-zero: 9:30:00 gives
    // "9时30分", 0:00:05 gives "0时0分5秒".
    if (c.second() != 0)
        out += QString::number(c.hour()) + QStringLiteral("时") + QString::number(c.minute()) + QStringLiteral("分")
            + QString::number(c.second()) + QStringLiteral("秒");
    else if (c.minute() != 0)
        out += QString::number(c.hour()) + QStringLiteral("时") + QString::number(c.minute()) + QStringLiteral("分");
    else if (c.hour() != 0)
        out += QString::number(c.hour()) + QStringLiteral("时");
    return out;
}

QString sex(int sex)
{
    return sex == 1 ? QStringLiteral("男") : sex == 2 ? QStringLiteral("女") : QString();
}

QString ageUnit(int unit)
{
    switch (unit) {
    case 0: return QStringLiteral("岁");
    case 1: return QStringLiteral("月");
    case 2: return QStringLiteral("天");
    default: return {};
    }
}

int dateKey(const QDate &date)
{
    // Example: 2024-03-07 gives 20240307, so comparing keys compares dates in calendar order.
    return date.isValid() ? date.year() * 10000 + date.month() * 100 + date.day() : 0;
}

} // namespace ExamText
