#pragma once

#include "ExamStatistics.h"
#include "StatisticsPeriod.h"

#include <QList>
#include <QString>
#include <QStringList>

struct NamedCount
{
    QString name;
    int count = 0;
    bool operator==(const NamedCount &) const = default;
};

// One table of the statistics page as it is shown, exported and printed.
struct StatisticsTable
{
    QString title;      // also the sheet name of the spreadsheet
    QStringList header;
    QList<QStringList> rows;
};

// The department's numbers for one range: what the 统计 page shows. Built
// from the raw counts of the record store on the worker thread; a plain
// value the widget thread only displays.
struct DepartmentStatistics
{
    ExamStatisticsQuery query;  // first <= last
    // The rooms that filed in the range (of the department asked for), in
    // name order; empty where the store keeps no rooms.
    QStringList rooms;
    StatisticsPeriod::Grouping grouping = StatisticsPeriod::Grouping::Day;

    int examinations = 0;
    int lastYearExaminations = 0;
    // Examinations per group of days, this range and the same range a year earlier.
    QStringList groupLabels;
    QList<int> perGroup;
    QList<int> lastYearPerGroup;

    // Largest first, ties by name; an empty name is shown as "（未填）".
    QList<NamedCount> examiningDoctors;
    QList<NamedCount> departments;
    struct Referral
    {
        QString department;
        QString doctor;
        int count = 0;
        bool operator==(const Referral &) const = default;
    };
    QList<Referral> referringDoctors;

    // Conclusions: an examination is normal when each of its lines says
    // "未见明显异常" or "未见异常", abnormal when any line says something
    // else, not stated when the conclusion is empty.
    int normal = 0;
    int abnormal = 0;
    int notStated = 0;
    struct PartRow
    {
        QString name;
        int examinations = 0;  // examinations whose conclusion names it
        int abnormal = 0;      // ... in a line that is not normal
        bool operator==(const PartRow &) const = default;
    };
    QList<PartRow> bodyParts;  // in the order of OrganBodyParts::parts(), those named at all
    QList<PartRow> organs;     // largest first
    QList<NamedCount> topConclusions;  // normalised lines, largest first

    // Age groups (ageGroupNames()) by sex: 男, 女, and 不详 for any other.
    QList<int> male;
    QList<int> female;
    QList<int> sexUnknown;

    static const QStringList &ageGroupNames();
    // The group of an age as filed; the last group (不详) when it is no number.
    static int ageGroupOf(int ageUnit, const QString &age);

    // Every table in the order of the page.
    QList<StatisticsTable> tables() const;
};

namespace DepartmentStatisticsBuilder {

// How many normalised conclusion lines the top list keeps.
constexpr int TopConclusions = 50;

DepartmentStatistics build(const ExamStatisticsQuery &query, StatisticsPeriod::Grouping grouping,
                           const ExamStatisticsCounts &counts, const ExamStatisticsCounts &lastYear);

} // namespace DepartmentStatisticsBuilder
