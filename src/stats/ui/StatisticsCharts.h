#pragma once

#include "DepartmentStatistics.h"

class QChart;

// The charts of the 统计 page, built from the statistics: bars with
// Chinese labels in the workstation's colours. The caller owns the chart.
namespace StatisticsCharts {

// Examinations per group, this range and the same range a year earlier.
QChart *workload(const DepartmentStatistics &s);
// The largest counts of a list (at most `limit` bars).
QChart *counts(const QString &title, const QList<NamedCount> &counts, int limit = 15);
// Examinations and abnormal ones per body part.
QChart *bodyParts(const DepartmentStatistics &s);
// Normal, abnormal and unstated conclusions as a pie.
QChart *verdicts(const DepartmentStatistics &s);
// Age groups, bars stacked by sex.
QChart *agesAndSexes(const DepartmentStatistics &s);

} // namespace StatisticsCharts
