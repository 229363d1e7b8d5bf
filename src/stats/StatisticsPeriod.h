#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The date range of the statistics and how its examinations are grouped
// over time.
namespace StatisticsPeriod {

enum class Preset { ThisMonth, LastMonth, ThisYear, Range };
// "本月", "上月", "本年", "自定义" in Preset order.
const QStringList &presetNames();
// The first and last day of a preset seen on `today`; Range gives today twice.
std::pair<QDate, QDate> range(Preset preset, const QDate &today);

enum class Grouping { Day, Week, Month };
// "按日", "按周", "按月" in Grouping order.
const QStringList &groupingNames();
// Days for a range of a month or so, weeks up to half a year, else months.
Grouping naturalGrouping(const QDate &first, const QDate &last);

// The groups of first..last (first <= last): how many, the group of a day
// (-1 outside), and each group's label. A week runs Monday to Sunday, so
// the first and last week may be cut by the range.
int groupCount(Grouping g, const QDate &first, const QDate &last);
int groupOf(Grouping g, const QDate &first, const QDate &last, const QDate &day);
QString groupLabel(Grouping g, const QDate &first, int group);

// The same range a year earlier (29 February becomes 28 February).
std::pair<QDate, QDate> yearEarlier(const QDate &first, const QDate &last);

} // namespace StatisticsPeriod
