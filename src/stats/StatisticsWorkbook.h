#pragma once

#include "DepartmentStatistics.h"

#include <QString>

// The statistics' tables as one .xls workbook: a sheet per table, its
// header in row 0, in the fonts of the spreadsheet export.
namespace StatisticsWorkbook {

// A first sheet "概况" names the range, the department and the totals.
bool write(const DepartmentStatistics &statistics, const QString &path, QString *error = nullptr);

} // namespace StatisticsWorkbook
