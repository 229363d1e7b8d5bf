#include "StatisticsPrinter.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

using namespace Qt::StringLiterals;

namespace StatisticsPrinter {

namespace {

// The same variable the report's printing obeys.
constexpr const char *PdfVariable = "QCWS_PRINT_TO_PDF";

// Lays the document out on pages of `page` (device units, `mm` per
// millimetre); draws when a painter is given, else only counts the pages.
int layOut(const Document &doc, QPainter *p, QPrinter *printer, const QRectF &page, qreal mm)
{
    int pages = 1;
    qreal y = page.top();
    auto newPage = [&] {
        if (printer)
            printer->newPage();
        ++pages;
        y = page.top();
    };
    auto font = [&](qreal points, bool bold) {
        // The Ming face: a PDF in a Noto CJK face gives 工, 月, 至 ... back
        // as Kangxi radicals (its cmap maps those to the same glyphs), and
        // the printed statistics are also saved as PDF files and searched.
        QFont f(u"AR PL UMing CN"_s);
        f.setPixelSize(std::max(1, qRound(points * 25.4 / 72.0 * mm)));
        f.setBold(bold);
        return f;
    };
    auto text = [&](const QString &t, const QFont &f, Qt::Alignment align = Qt::AlignLeft) {
        const qreal h = QFontMetricsF(f).height();
        if (y + h > page.bottom())
            newPage();
        if (p) {
            p->setFont(f);
            p->drawText(QRectF(page.left(), y, page.width(), h), align | Qt::AlignVCenter, t);
        }
        y += h;
    };

    text(doc.heading, font(16, true), Qt::AlignHCenter);
    text(doc.subheading, font(10, false), Qt::AlignHCenter);
    y += 4 * mm;
    const QFont cell = font(9, false), bold = font(9, true), title = font(12, true);
    const qreal rowHeight = QFontMetricsF(cell).height() * 1.25;
    for (const Section &s : doc.sections) {
        if (y + 30 * mm > page.bottom())
            newPage();
        text(s.title, title);
        if (!s.chart.isNull()) {
            const qreal w = page.width();
            const qreal h = std::min(w * s.chart.height() / s.chart.width(), 90 * mm);
            if (y + h > page.bottom())
                newPage();
            if (p)
                p->drawImage(QRectF(page.left(), y, h * s.chart.width() / s.chart.height(), h), s.chart);
            y += h + 3 * mm;
        }
        for (const StatisticsTable &t : s.tables) {
            const int columns = std::max<int>(1, t.header.size());
            // The first column holds names and texts: it takes what the others leave.
            const qreal narrow = std::min(page.width() / columns, 28 * mm);
            const qreal wide = page.width() - narrow * (columns - 1);
            auto row = [&](const QStringList &cells, const QFont &f) {
                if (y + rowHeight > page.bottom())
                    newPage();
                if (p) {
                    p->setFont(f);
                    qreal x = page.left();
                    for (int c = 0; c < columns; ++c) {
                        const qreal cw = c == 0 ? wide : narrow;
                        const QRectF r(x, y, cw, rowHeight);
                        p->drawRect(r);
                        const QString shown = QFontMetricsF(f).elidedText(cells.value(c), Qt::ElideRight, cw - 2 * mm);
                        p->drawText(r.adjusted(mm, 0, -mm, 0), (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, shown);
                        x += cw;
                    }
                }
                y += rowHeight;
            };
            text(t.title, bold);
            row(t.header, bold);
            for (const QStringList &r : t.rows)
                row(r, cell);
            y += 3 * mm;
        }
        y += 3 * mm;
    }
    return pages;
}

void setUp(QPrinter &printer)
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(false);
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
}

} // namespace

Result print(const Document &document)
{
    QPrinter printer(QPrinter::HighResolution);
    const QString pdf = qEnvironmentVariable(PdfVariable);
    if (!pdf.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    } else {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            return Result::NoPrinter;
        printer.setPrinterName(info.printerName());
    }
    setUp(printer);
    QPainter painter;
    if (!painter.begin(&printer))
        return Result::Failed;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF page(QPointF(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    layOut(document, &painter, &printer, page, printer.resolution() / 25.4);
    return painter.end() ? Result::Printed : Result::Failed;
}

int pageCount(const Document &document)
{
    // A4 less the margins, at 10 units per millimetre.
    const qreal mm = 10;
    return layOut(document, nullptr, nullptr, QRectF(0, 0, 180 * mm, 267 * mm), mm);
}

} // namespace StatisticsPrinter
