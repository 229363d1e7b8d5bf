#include "ReportPrinter.h"

#include "ReportLayout.h"
#include "ReportPdf.h"
#include "ReportRenderer.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QPageSize>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QThreadPool>

namespace {

QThreadPool &printWorker()
{
    static QThreadPool pool;
    static const bool once = [] {
        pool.setMaxThreadCount(1);
        return true;
    }();
    Q_UNUSED(once);
    return pool;
}

QMutex &jobLock()
{
    static QMutex mutex;
    return mutex;
}

} // namespace

namespace {

// The printer of a job: the default one, or the PDF file the environment
// names. False when there is no printer.
bool choosePrinter(QPrinter &printer)
{
    const QString pdf = qEnvironmentVariable(ReportPrinter::PdfVariable);
    if (!pdf.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    }
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return false;
    printer.setPrinterName(info.printerName());
    return true;
}

// The layout's origin is the left and top margin; right and bottom keep
// what the printer needs. A printer that cannot print as near the edge as
// the margins ask moves the page inward by the difference.
void setUpPage(QPrinter &printer, ReportPaper paper)
{
    printer.setPageSize(ReportPdf::pageSize(paper));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(false);
    const ReportPageSetup setup = ReportLayout::pageSetup(paper);
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Millimeter);
    const QMarginsF minimum = layout.minimumMargins();
    const QMarginsF margins(qMax(setup.leftMargin / 100.0, minimum.left()),
                            qMax(setup.topMargin / 100.0, minimum.top()), minimum.right(), minimum.bottom());
    printer.setPageMargins(margins, QPageLayout::Millimeter);
}

// The page for a printer that is set up.
ReportPrinter::Page pageFor(const QPrinter &printer, const ReportData &data)
{
    ReportPrinter::Page page;
    const qreal dpi = printer.resolution();
    const QPageLayout layout = printer.pageLayout();
    const QRectF paint = layout.paintRect(QPageLayout::Millimeter);
    page.metrics = ReportRenderer::metrics(ReportUnits::HundredthMillimetre, 2540.0 / dpi, paint.height() * 100.0);
    page.drawing = ReportLayout::printPage(data, page.metrics);
    page.paper = layout.fullRect(QPageLayout::Millimeter).size() * 100.0;
    page.origin = paint.topLeft() * 100.0;
    page.result = ReportPrinter::Result::Printed;
    return page;
}

} // namespace

ReportPrinter::Page ReportPrinter::layOut(const ReportData &data)
{
    QPrinter printer(QPrinter::HighResolution);
    const bool found = choosePrinter(printer);
    if (!found) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString());
    }
    setUpPage(printer, data.paper);
    Page page = pageFor(printer, data);
    if (!found)
        page.result = Result::NoPrinter;
    return page;
}

ReportPrinter::Result ReportPrinter::print(const ReportData &data)
{
    QMutexLocker lock(&jobLock());

    QPrinter printer(QPrinter::HighResolution);
    if (!choosePrinter(printer))
        return Result::NoPrinter;
    setUpPage(printer, data.paper);

    QPainter painter;
    if (!painter.begin(&printer))
        return Result::Failed;
    const qreal dpi = printer.resolution();
    const ReportDrawing drawing = pageFor(printer, data).drawing;
    for (int page = 0; page < drawing.pageCount; ++page) {
        if (page > 0 && !printer.newPage())
            return Result::Failed;
        painter.save();
        painter.scale(dpi / 2540.0, dpi / 2540.0);
        ReportRenderer::drawPage(painter, drawing, page);
        painter.restore();
    }
    return painter.end() ? Result::Printed : Result::Failed;
}

void ReportPrinter::start(const ReportData &data, QObject *receiver, std::function<void(Result)> done)
{
    // The receiver belongs to the widget thread and may be destroyed while
    // the job runs: the worker never looks at it. The result is posted to the
    // application object, and the guard is read there, on the widget thread,
    // where no receiver can be destroyed in between.
    QObject *app = QCoreApplication::instance();
    if (!app || !done)
        return void(printWorker().start([data] { print(data); }));
    auto report = [guard = QPointer<QObject>(receiver), done = std::move(done)](Result result) mutable {
        if (guard)
            done(result);
    };
    // The application object outlives every job: waitForJobs runs before it goes.
    printWorker().start([data, app, report = std::move(report)]() mutable {
        const Result result = print(data);
        QMetaObject::invokeMethod(app, [report = std::move(report), result]() mutable { report(result); },
                                  Qt::QueuedConnection);
    });
}

void ReportPrinter::waitForJobs()
{
    printWorker().waitForDone();
}

QString ReportPrinter::message(Result result)
{
    switch (result) {
    case Result::Printed:
        return {};
    case Result::NoPrinter:
        return QStringLiteral("没有可用的打印机，报告没有打印。请先安装打印机并设为默认打印机。");
    case Result::Failed:
        return QStringLiteral("打印机没有接受打印任务，报告没有打印。");
    }
    return {};
}
