#pragma once

#include "ReportLayout.h"

#include <QFont>

class QPainter;

// Draws a report drawing with QPainter on any device: a QImage for the
// exported picture, a QPrinter (scaled to 0.01 mm) for the printed page.
namespace ReportRenderer {

// The one face of every report text: a CJK face where one is installed, the
// application's default otherwise.
QString fontFamily();

// The font of a report text, sized in the drawing's units: a point is
// 2540 / 72 units on paper and 96 / 72 pixels (rounded, as a screen font) in
// the picture.
QFont font(ReportUnits units, int pointSize, bool bold);

// A text's cell is the ideographic em box of its font: one em high, the
// baseline 0.88 em below its top. The page's fixed positions are made for
// such a cell (the label and its value sit just above the rule under them);
// a CJK face's own line gap (ascent 1.16 em) would push every text down onto
// its rule.
inline constexpr qreal kCellAscent = 0.88;
qreal textHeight(ReportUnits units, int pointSize);

// Metrics for the layout: `devicePixel` is one device pixel in drawing
// units, `pageHeight` the printable height (0 for the picture).
ReportMetrics metrics(ReportUnits units, qreal devicePixel, qreal pageHeight);

// Draws the elements of one page in their order; the painter's coordinates
// are the drawing's units.
void drawPage(QPainter &painter, const ReportDrawing &drawing, int page);

// The exported picture: 570 × 770, white, 96 dpi.
QImage renderExportImage(const ReportData &data);

} // namespace ReportRenderer
