#include "ReportRenderer.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>

namespace ReportRenderer {

namespace {

const QStringList kPreferredFaces = {
    QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
    QStringLiteral("Noto Serif CJK SC"), QStringLiteral("SimSun"), QStringLiteral("Droid Sans Fallback"),
};

qreal unitsPerPoint(ReportUnits units)
{
    return units == ReportUnits::HundredthMillimetre ? 2540.0 / 72.0 : 96.0 / 72.0;
}

int fontPixelSize(ReportUnits units, int pointSize)
{
    return qRound(pointSize * unitsPerPoint(units));
}

} // namespace

QString fontFamily()
{
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families();
        for (const QString &face : kPreferredFaces) {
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

qreal textHeight(ReportUnits units, int pointSize)
{
    return fontPixelSize(units, pointSize);
}

ReportMetrics metrics(ReportUnits units, qreal devicePixel, qreal pageHeight)
{
    ReportMetrics m;
    m.textHeight = [units](int pointSize, bool) { return textHeight(units, pointSize); };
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
            const qreal baseline = text->topLeft.y() + kCellAscent * f.pixelSize();
            painter.drawText(QPointF(text->topLeft.x(), baseline), text->text);
        } else if (const auto *line = std::get_if<ReportLineElement>(&element.item)) {
            // A one-pixel rule on the picture stays one crisp pixel row.
            painter.setRenderHint(QPainter::Antialiasing, !pixels);
            painter.setPen(QPen(Qt::black, line->penWidth, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(line->from, line->to);
        } else if (const auto *picture = std::get_if<ReportPictureElement>(&element.item)) {
            painter.drawImage(picture->box, picture->image);
        }
    }
    painter.restore();
}

QImage renderExportImage(const ReportData &data)
{
    QImage image(ReportLayout::kExportSize, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780); // 96 dpi
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    const ReportDrawing drawing = ReportLayout::exportPage(data, metrics(ReportUnits::Pixel, 1, 0));
    QPainter painter(&image);
    drawPage(painter, drawing, 0);
    painter.end();
    return image;
}

} // namespace ReportRenderer
