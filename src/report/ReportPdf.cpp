/*
 * Turns report data into PDF bytes and saves them to disk. render opens a QPdfWriter on an
 * in-memory buffer with the paper size and margins from ReportLayout::pageSetup. It asks
 * ReportLayout::printPage for a drawing measured in 0.01 mm and paints each page of it through
 * ReportRenderer::drawPage. The drawn texts and their fonts are gathered on the way and passed to
 * PdfTextLayer to mend the finished file. exportReport saves those bytes at the path
 * ReportExporter::targetPath gives.
 */
#include "ReportPdf.h"

#include "ReportExporter.h"
#include "PdfTextLayer.h"
#include "ReportLayout.h"
#include "ReportRenderer.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace ReportPdf {

QPageSize pageSize(ReportPaper paper)
{
    if (paper == ReportPaper::A4)
        return QPageSize(QPageSize::A4);
    // Any other paper gets a custom size built from pageSetup's 0.01 mm dimensions, divided by 100
    // to get millimetres.
    const QSize page = ReportLayout::pageSetup(paper).page;
    return QPageSize(QSizeF(page.width() / 100.0, page.height() / 100.0), QPageSize::Millimeter,
                     QStringLiteral("16K 197 x 271 mm"), QPageSize::ExactMatch);
}

QByteArray render(const ReportData &data)
{
    QString drawnText;
    QList<QFont> faces;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
        writer.setResolution(1200);
        writer.setTitle(QStringLiteral("超声检查报告"));
        writer.setCreator(QStringLiteral("晴川超声工作站"));
        writer.setPageSize(pageSize(data.paper));
        const ReportPageSetup setup = ReportLayout::pageSetup(data.paper);
        writer.setPageMargins(QMarginsF(setup.leftMargin / 100.0, setup.topMargin / 100.0, 0, 0), QPageLayout::Millimeter);

        QPainter painter;
        if (!painter.begin(&writer))
            return {};
        const qreal dpi = writer.resolution();
        // The paint rect's height in millimetres times 100 gives the printable height in the
        // layout's 0.01 mm units, where printPage breaks pages.
        const qreal pageHeight = writer.pageLayout().paintRect(QPageLayout::Millimeter).height() * 100.0;
        // At 1200 dpi one device dot is 2540/1200 ≈ 2.12 hundredths of a millimetre.
        const ReportDrawing drawing = ReportLayout::printPage(
            data, ReportRenderer::metrics(ReportUnits::HundredthMillimetre, 2540.0 / dpi, pageHeight));
        // Every distinct font drawn is recorded once, alongside all drawn text, for the text-layer
        // mending below.
        for (const ReportElement &element : drawing.elements) {
            if (const auto *text = std::get_if<ReportTextElement>(&element.item)) {
                drawnText += text->text;
                const QFont face = ReportRenderer::font(drawing.units, text->pointSize, text->bold);
                if (!faces.contains(face))
                    faces << face;
            }
        }
        for (int page = 0; page < drawing.pageCount; ++page) {
            // Each failure returns an empty array, which exportReport treats as nothing written.
            if (page > 0 && !writer.newPage())
                return {};
            painter.save();
            // Maps layout units onto device dots: 1200/2540 ≈ 0.47 dots per 0.01 mm.
            painter.scale(dpi / 2540.0, dpi / 2540.0);
            ReportRenderer::drawPage(painter, drawing, page);
            painter.restore();
        }
        if (!painter.end())
            return {};
    }
    // What the archive and a reader search is the text layer: it reads the
    // characters the report holds, not the radicals that share their glyphs.
    return PdfTextLayer::mendToUnicode(buffer.data(), PdfTextLayer::radicalReadings(faces, drawnText));
}

QString exportReport(const ReportData &data, const QString &desktopDir)
{
    const QByteArray pdf = render(data);
    if (pdf.isEmpty())
        return {};
    const QString target = ReportExporter::targetPath(desktopDir, data.date, data.name, QStringLiteral(".pdf"));
    QSaveFile file(target);
    // QSaveFile replaces the target only on commit, so a failed write leaves no partial file
    // there.
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit())
        return {};
    return target;
}

} // namespace ReportPdf
