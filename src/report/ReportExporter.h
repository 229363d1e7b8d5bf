#pragma once

#include "ReportData.h"

#include <QByteArray>
#include <QDate>
#include <QString>

// Saves the report as a JPEG picture in a dated folder under the desktop
// folder "导出报告".
namespace ReportExporter {

inline constexpr int JpegQuality = 100;

QString exportFolderName();   // 导出报告
QString readmeFileName();     // 说明.txt
QByteArray readmeBytes();     // its GBK content
QString datedFolderName(const QDate &date); // e.g. 24年3月5日

// The first "<name><n>.jpg" (or another extension; n = 1, 2, …) not yet taken in the dated folder
// of `date` under `desktopDir`/导出报告; creates the folders on the way and
// writes 说明.txt into a newly made 导出报告. Blanks are removed from the name.
QString targetPath(const QString &desktopDir, const QDate &date, const QString &name,
                   const QString &extension = QStringLiteral(".jpg"));

// Renders the 570 × 770 picture and writes it at JPEG quality 100 to
// targetPath(desktopDir, data.date, data.name). Returns the file written, or
// an empty string when the desktop could not take it. `linesLeftOut`, when
// given, receives the number of text lines the picture had no room for (the
// picture is written all the same).
QString exportReport(const ReportData &data, const QString &desktopDir, int *linesLeftOut = nullptr);

// What the hint line says when the picture could not show the whole report.
QString incompleteHint();

} // namespace ReportExporter
