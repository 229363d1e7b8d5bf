/*
 * Works out the date ranges and day groupings of the statistics page. range() turns a preset into
 * its first and last days. groupOf() maps a day to a group index counted from the range's first
 * day, groupCount() is the last day's group plus one, and groupLabel() names a group.
 */
#include "StatisticsPeriod.h"

using namespace Qt::StringLiterals;

namespace StatisticsPeriod {

const QStringList &presetNames()
{
    static const QStringList names = {u"本月"_s, u"上月"_s, u"本年"_s, u"自定义"_s};
    return names;
}

std::pair<QDate, QDate> range(Preset preset, const QDate &today)
{
    const QDate monthStart(today.year(), today.month(), 1);
    switch (preset) {
    case Preset::ThisMonth:
        // With today 2024-02-10 this gives 2024-02-01 to 2024-02-29.
        return {monthStart, monthStart.addMonths(1).addDays(-1)};
    case Preset::LastMonth:
        return {monthStart.addMonths(-1), monthStart.addDays(-1)};
    case Preset::ThisYear:
        return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    case Preset::Range:
        break;
    }
    // The custom range has no preset days, so it falls back to today alone.
    return {today, today};
}

const QStringList &groupingNames()
{
    static const QStringList names = {u"按日"_s, u"按周"_s, u"按月"_s};
    return names;
}

Grouping naturalGrouping(const QDate &first, const QDate &last)
{
    // Counted inclusively and in either order: up to 62 days by day, 63 to 190 by week, more by
    // month.
    const qint64 days = std::abs(first.daysTo(last)) + 1;
    return days <= 62 ? Grouping::Day : days <= 190 ? Grouping::Week : Grouping::Month;
}

namespace {

QDate mondayOf(const QDate &d)
{
    return d.addDays(1 - d.dayOfWeek());
}

int monthIndex(const QDate &d)
{
    return d.year() * 12 + d.month() - 1;
}

} // namespace

int groupCount(Grouping g, const QDate &first, const QDate &last)
{
    if (!first.isValid() || !last.isValid() || last < first)
        return 0;
    return groupOf(g, first, last, last) + 1;
}

int groupOf(Grouping g, const QDate &first, const QDate &last, const QDate &day)
{
    if (!day.isValid() || day < first || day > last)
        return -1;
    switch (g) {
    case Grouping::Day:
        return int(first.daysTo(day));
    case Grouping::Week:
        // Weeks count from the Monday on or before first, so a range starting on a Wednesday has
        // that partial week as group 0 and the next Monday starts group 1.
        return int(mondayOf(first).daysTo(day) / 7);
    case Grouping::Month:
        return monthIndex(day) - monthIndex(first);
    }
    return -1;
}

QString groupLabel(Grouping g, const QDate &first, int group)
{
    switch (g) {
    case Grouping::Day: {
        const QDate d = first.addDays(group);
        return u"%1-%2"_s.arg(d.month()).arg(d.day());
    }
    case Grouping::Week: {
        const QDate monday = mondayOf(first).addDays(7 * group);
        // The label's Monday can fall before first, the first day of the range.
        return u"%1-%2起"_s.arg(monday.month()).arg(monday.day());
    }
    case Grouping::Month: {
        const QDate m = QDate(first.year(), first.month(), 1).addMonths(group);
        return u"%1年%2月"_s.arg(m.year()).arg(m.month());
    }
    }
    return {};
}

// Both ends move back one year, so grouping from the earlier first day lines its groups up with
// this range's.
std::pair<QDate, QDate> yearEarlier(const QDate &first, const QDate &last)
{
    return {first.addYears(-1), last.addYears(-1)};
}

} // namespace StatisticsPeriod
