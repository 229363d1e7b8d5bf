#pragma once

#include "ReportData.h"
#include "ReportLayout.h"

#include <QPointF>
#include <QSizeF>

#include <QString>

#include <functional>

class QObject;

// Prints the report page on the default printer without a dialog, on the
// nominal page of the report's paper, in units of 0.01 mm from the printable
// area's corner. When the environment variable QCWS_PRINT_TO_PDF names a
// file, the page goes into that PDF file instead.
class ReportPrinter
{
public:
    enum class Result { Printed, NoPrinter, Failed };

    static constexpr const char *PdfVariable = "QCWS_PRINT_TO_PDF";

    // The page as the printer will get it: the drawing laid out for that
    // printer's resolution and printable height, the paper's size and where
    // the printable area starts on it (0.01 mm). `result` is NoPrinter when
    // there is no printer to print on; the page is then laid out for a
    // printer that prints up to the paper's edge.
    struct Page
    {
        Result result = Result::Failed;
        ReportDrawing drawing;
        ReportMetrics metrics;
        QSizeF paper;
        QPointF origin;
    };
    static Page layOut(const ReportData &data);

    // Runs the whole job on the calling thread. Jobs never run at the same
    // time: a second one waits for the first.
    static Result print(const ReportData &data);

    // Runs the job on the print worker (one job after another) and calls
    // `done` on the application's (widget) thread when it has ended; nothing
    // is called when the receiver is gone by then. The snapshot is the job's
    // own copy.
    static void start(const ReportData &data, QObject *receiver, std::function<void(Result)> done);

    // Blocks until every started job has ended (before the program exits).
    static void waitForJobs();

    // What the hint line says about a job that did not print; empty for a
    // printed one.
    static QString message(Result result);
};
