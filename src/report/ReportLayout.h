#pragma once

#include "ReportData.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>

#include <functional>
#include <variant>
#include <vector>

// One description of the report page, drawn twice: on paper in units of
// 0.01 mm from the printable area's top-left corner, and as a 570 × 770
// picture in pixels.
enum class ReportUnits { HundredthMillimetre, Pixel };

struct ReportTextElement
{
    QPointF topLeft; // top-left corner of the text's cell
    QString text;
    int pointSize = 0;
    bool bold = false;
    // Below 1 the text is drawn narrower by this factor (its height and
    // weight unchanged) so that it ends inside its column.
    qreal horizontalScale = 1;
};

struct ReportLineElement
{
    QPointF from;
    QPointF to;
    qreal penWidth = 0;
};

struct ReportPictureElement
{
    QRectF box; // the picture is stretched into it
    QImage image;
};

struct ReportElement
{
    int page = 0;
    std::variant<ReportTextElement, ReportLineElement, ReportPictureElement> item;
};

// Elements in drawing order; later ones lie over earlier ones.
struct ReportDrawing
{
    ReportUnits units = ReportUnits::HundredthMillimetre;
    int pageCount = 1;
    std::vector<ReportElement> elements;
    // Lines of text that had no room on the page and were left out (the
    // exported picture has one page of fixed size).
    int linesLeftOut = 0;
};

// A text's cell is the ideographic em box of its font: one em high, the
// baseline 0.88 em below its top. The page's fixed positions are made for
// such a cell (the label and its value sit just above the rule under them).
inline constexpr qreal CellAscent = 0.88;

// What the layout needs to know of the fonts and the device: the height of a
// line of text at a point size, the advance of a text, one device pixel, and
// the height of the printable area (0: no page breaks). Without `textWidth`
// texts are placed as they come, unmeasured.
struct ReportMetrics
{
    std::function<qreal(int pointSize, bool bold)> textHeight;
    std::function<qreal(const QString &text, int pointSize, bool bold)> textWidth;
    qreal devicePixel = 1;
    qreal pageHeight = 0;
};

// The paper set-up of the printed page, in 0.01 mm.
struct ReportPageSetup
{
    QSize page;
    int leftMargin = 0;
    int topMargin = 0;
};

// A text of the printed page longer than its box: it runs over the label
// below it, or past the printable area onto a page of its own.
struct ReportOverrun
{
    QString box;        // "超声所见", "超声提示" or "备注"
    QString overLabel;  // the label it is printed over; empty when none
    bool pastPaper = false;
};

namespace ReportLayout {

// The canvas of the exported picture.
inline constexpr QSize ExportSize{570, 770};

ReportPageSetup pageSetup(ReportPaper paper);

// The printed page for data.paper (title, mark, particulars, texts, review
// line, lines, picture, logo). Lines of the wrapped texts that pass the
// bottom of the printable area continue at the top of a new page.
ReportDrawing printPage(const ReportData &data, const ReportMetrics &metrics);

// The exported picture: the same content in its own pixel layout, without
// the mark and the review line.
ReportDrawing exportPage(const ReportData &data, const ReportMetrics &metrics);

// The texts of the printed page that outgrow their boxes, in page order.
std::vector<ReportOverrun> printOverruns(const ReportData &data, const ReportMetrics &metrics);
// What the user is told about one: "“超声所见”的文字过长，打印时会压住“超声提示：”。"
QString overrunText(const ReportOverrun &overrun);

// Shared text rules.
QString titleText(const ReportData &data);
QString dateText(const QDate &date);

// A particulars value too long for its field is written smaller, a point at
// a time down to this size, and beyond that cut with "…". The filed record
// keeps the whole text; only the page shortens it.
inline constexpr int SmallestValueSize = 7;
inline const QChar Ellipsis = QChar(0x2026); // …

} // namespace ReportLayout
