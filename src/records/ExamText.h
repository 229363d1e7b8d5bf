#pragma once

#include <QDateTime>
#include <QString>

// Texts of stored fields as the search and the spreadsheet show them.
namespace ExamText {

// 时间 as year 年 month 月 day 日 without leading zeros, then 时 分 秒 down
// to the last unit that is not zero ("2024年3月7日9时30分"); nothing more at
// midnight. Empty for a blank time.
QString time(const QDateTime &t);
// 性别: "男" for 1, "女" for 2, otherwise empty.
QString sex(int sex);
// 年龄单位: "岁", "月" or "天" for 0, 1, 2, otherwise empty.
QString ageUnit(int unit);

// Whole days: year × 10000 + month × 100 + day; 0 for an invalid date.
int dateKey(const QDate &date);

} // namespace ExamText
