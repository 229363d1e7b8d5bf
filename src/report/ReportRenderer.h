#pragma once

#include "ReportLayout.h"

#include <QFont>

class QPainter;

// Draws a report drawing with QPainter on any device: a QImage for the
// exported picture, a QPrinter (scaled to 0.01 mm) for the printed page.
namespace ReportRenderer {

// The one face of every report text. The page's widths count bytes (a
// letter or digit is half a Chinese character), so the face must keep that
// rule: the first installed face of the list whose letters and digits are
// exactly half as wide as a Chinese character — Noto Sans Mono CJK SC
// (fonts-noto-cjk), then the Ming face AR PL UMing (fonts-arphic-uming).
// Without one, a proportional CJK face, then the application's default; the
// layout's fitting still keeps every line inside its column.
QString fontFamily();
// Whether `family` is installed under that name and keeps the half-width rule.
bool keepsByteWidths(const QString &family);

// The font of a report text, sized in the drawing's units: a point is
// 2540 / 72 units on paper and 96 / 72 pixels (rounded, as a screen font) in
// the picture.
QFont font(ReportUnits units, int pointSize, bool bold);

// A text's cell is the ideographic em box (CellAscent in ReportLayout.h); a
// CJK face's own line gap (ascent 1.16 em) would push every text down onto
// its rule.
qreal textHeight(ReportUnits units, int pointSize);
qreal textWidth(ReportUnits units, const QString &text, int pointSize, bool bold);

// Metrics for the layout: `devicePixel` is one device pixel in drawing
// units, `pageHeight` the printable height (0 for the picture).
ReportMetrics metrics(ReportUnits units, qreal devicePixel, qreal pageHeight);

// Draws the elements of one page in their order; the painter's coordinates
// are the drawing's units.
void drawPage(QPainter &painter, const ReportDrawing &drawing, int page);

// The exported picture: 570 × 770, white, 96 dpi. `linesLeftOut`, when
// given, receives the number of text lines that had no room on it.
QImage renderExportImage(const ReportData &data, int *linesLeftOut = nullptr);

} // namespace ReportRenderer
