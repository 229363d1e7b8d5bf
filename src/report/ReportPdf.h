#pragma once

#include "ReportData.h"

#include <QByteArray>
#include <QPageSize>

// The report page as a PDF/A-1b document: the same drawing as the printed
// page, on the same paper and margins, every font embedded, so that an
// archive keeps a file that reads the same in twenty years.
namespace ReportPdf {

// The paper as the printer and the PDF know it. 16K (开) is 197 × 271 mm
// here, not Qt's Prc16K (146 × 215 mm).
QPageSize pageSize(ReportPaper paper);

QByteArray render(const ReportData &data);

// Writes the PDF beside the exported pictures, as "<name><n>.pdf" in the
// dated folder under the desktop folder "导出报告"; returns the file written,
// or an empty string when the desktop could not take it.
QString exportReport(const ReportData &data, const QString &desktopDir);

} // namespace ReportPdf
