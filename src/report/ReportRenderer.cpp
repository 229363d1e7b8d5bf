/*
 * Chooses the report's font and turns ReportLayout drawings into painted output. fontFamily picks
 * a face once per run: one whose Latin characters are half a Chinese character wide, else a
 * proportional CJK face, else the application font. font, textHeight and textWidth size that face
 * in the drawing's units, and metrics wraps them for the layout. drawPage paints one page's
 * elements in order, and renderExportImage lays out and paints the fixed-size exported picture.
 */
#include "ReportRenderer.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

namespace ReportRenderer {

namespace {

// Faces whose letters and digits are half a Chinese character wide, best
// first; then proportional CJK faces, used only when none of those exists.
const QStringList ByteWidthFaces = {
    QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL UKai CN"),
    QStringLiteral("WenQuanYi Zen Hei Mono"), QStringLiteral("NSimSun"), QStringLiteral("SimSun"),
};
const QStringList ProportionalFaces = {
    QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"), QStringLiteral("Noto Serif CJK SC"),
    QStringLiteral("Droid Sans Fallback"),
};

// 0.01 mm per point is 2540/72 ≈ 35.28; pixels per point at 96 dpi is 96/72 ≈ 1.33.
qreal unitsPerPoint(ReportUnits units)
{
    return units == ReportUnits::HundredthMillimetre ? 2540.0 / 72.0 : 96.0 / 72.0;
}

// Rounded to whole units: 10 pt gives 353 on paper and 13 pixels on the picture.
int fontPixelSize(ReportUnits units, int pointSize)
{
    return qRound(pointSize * unitsPerPoint(units));
}

} // namespace

// Measures at 1000 pixels, unhinted, so advances are large and unrounded; true only when every
// listed character advances half of 汉 within qFuzzyCompare's tolerance.
bool keepsByteWidths(const QString &family)
{
    QFont f(family);
    f.setPixelSize(1000);
    f.setHintingPreference(QFont::PreferNoHinting);
    // The font database gives a substitute for a missing family: ask for
    // the face actually chosen.
    if (QFontInfo(f).family().compare(family, Qt::CaseInsensitive) != 0)
        return false;
    const QFontMetricsF m(f);
    const qreal wide = m.horizontalAdvance(QStringLiteral("汉"));
    // A zero advance leaves nothing to compare the half widths against.
    if (wide <= 0)
        return false;
    for (const QChar c : QStringLiteral("0123456789mMwWiIlX.,:;/()<>=+-%")) {
        if (!qFuzzyCompare(m.horizontalAdvance(c) * 2, wide))
            return false;
    }
    return true;
}

QString fontFamily()
{
    // Chosen on the first call and kept for the rest of the run; fonts installed later are not
    // seen.
    static const QString family = [] {
        for (const QString &face : ByteWidthFaces) {
            if (keepsByteWidths(face))
                return face;
        }
        const QStringList installed = QFontDatabase::families();
        for (const QString &face : ProportionalFaces) {
            if (installed.contains(face))
                return face;
        }
        return QGuiApplication::font().family();
    }();
    return family;
}

QFont font(ReportUnits units, int pointSize, bool bold)
{
    QFont f(fontFamily());
    f.setPixelSize(fontPixelSize(units, pointSize));
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    // Glyphs keep their outline sizes at every scale, so positions measured
    // on paper agree with the layout.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// The line height is the em itself, one cell as CellAscent describes, and bold does not change it.
qreal textHeight(ReportUnits units, int pointSize)
{
    return fontPixelSize(units, pointSize);
}

qreal textWidth(ReportUnits units, const QString &text, int pointSize, bool bold)
{
    return QFontMetricsF(font(units, pointSize, bold)).horizontalAdvance(text);
}

ReportMetrics metrics(ReportUnits units, qreal devicePixel, qreal pageHeight)
{
    ReportMetrics m;
    m.textHeight = [units](int pointSize, bool) { return textHeight(units, pointSize); };
    m.textWidth = [units](const QString &text, int pointSize, bool bold) {
        return textWidth(units, text, pointSize, bold);
    };
    m.devicePixel = devicePixel;
    m.pageHeight = pageHeight;
    return m;
}

void drawPage(QPainter &painter, const ReportDrawing &drawing, int page)
{
    const bool pixels = drawing.units == ReportUnits::Pixel;
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const ReportElement &element : drawing.elements) {
        if (element.page != page)
            continue;
        if (const auto *text = std::get_if<ReportTextElement>(&element.item)) {
            const QFont f = font(drawing.units, text->pointSize, text->bold);
            painter.setFont(f);
            painter.setPen(Qt::black);
            // Elements store the cell's top; the baseline lies 0.88 em lower, e.g. a 10 pt font on
            // paper (353 units) puts it 310.64 units below.
            const qreal baseline = text->topLeft.y() + CellAscent * f.pixelSize();
            // Translating to the baseline start before scaling narrows the text toward its left
            // edge, so its x position stays put.
            if (text->horizontalScale < 1) {
                painter.save();
                painter.translate(text->topLeft.x(), baseline);
                painter.scale(text->horizontalScale, 1);
                painter.drawText(QPointF(0, 0), text->text);
                painter.restore();
            } else {
                painter.drawText(QPointF(text->topLeft.x(), baseline), text->text);
            }
        } else if (const auto *line = std::get_if<ReportLineElement>(&element.item)) {
            // A one-pixel rule on the picture stays one crisp pixel row.
            painter.setRenderHint(QPainter::Antialiasing, !pixels);
            // FlatCap ends each line exactly at its end points instead of extending it by half the
            // pen width.
            painter.setPen(QPen(Qt::black, line->penWidth, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(line->from, line->to);
        } else if (const auto *picture = std::get_if<ReportPictureElement>(&element.item)) {
            painter.drawImage(picture->box, picture->image);
        }
    }
    painter.restore();
}

QImage renderExportImage(const ReportData &data, int *linesLeftOut)
{
    QImage image(ReportLayout::ExportSize, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780); // 96 dpi
    image.setDotsPerMeterY(3780);
    // Only black is painted later, so the background must be filled first.
    image.fill(Qt::white);
    // Page height 0 means no page breaks: every element lands on page 0, and whatever does not fit
    // is counted in linesLeftOut.
    const ReportDrawing drawing = ReportLayout::exportPage(data, metrics(ReportUnits::Pixel, 1, 0));
    // Callers that do not need the count may pass null.
    if (linesLeftOut)
        *linesLeftOut = drawing.linesLeftOut;
    QPainter painter(&image);
    drawPage(painter, drawing, 0);
    // Painting is ended before the image is returned, so every element is in it.
    painter.end();
    return image;
}

} // namespace ReportRenderer
