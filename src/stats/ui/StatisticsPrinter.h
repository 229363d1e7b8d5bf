#pragma once

#include "DepartmentStatistics.h"

#include <QImage>
#include <QList>
#include <QString>

// Prints the 统计 page on A4 on the default printer without a dialog (into
// the PDF file QCWS_PRINT_TO_PDF names, when it names one): a heading,
// then each section's chart and its tables, page after page. It works on a
// plain snapshot, so it may run on any thread.
namespace StatisticsPrinter {

struct Section
{
    QString title;
    QImage chart;  // null for a section without one
    QList<StatisticsTable> tables;
};

struct Document
{
    QString heading;
    QString subheading;
    QList<Section> sections;
};

enum class Result { Printed, NoPrinter, Failed };

Result print(const Document &document);
// Pages the document takes (the same layout as print), for tests.
int pageCount(const Document &document);

} // namespace StatisticsPrinter
