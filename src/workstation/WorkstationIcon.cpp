#include "WorkstationIcon.h"

#include "AtomicFile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImageReader>

namespace WorkstationIcon {

QString svgPath()
{
    return QStringLiteral(":/icon/qcws.svg");
}

QImage render(int size)
{
    QImageReader reader(svgPath());
    reader.setScaledSize(QSize(size, size));
    return reader.read();
}

namespace {

// Kept in the PNG's text: what the picture was drawn from. A file that says
// so was drawn from this program's picture at this size, and is kept without
// drawing the SVG again (which would load the SVG reader at every start).
const QString DrawnFromKey = QStringLiteral("qcws-drawn-from");

QString drawnFrom(int size)
{
    QFile svg(svgPath());
    if (!svg.open(QIODevice::ReadOnly))
        return {};
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(QCryptographicHash::hash(svg.readAll(), QCryptographicHash::Sha1).toHex())).arg(size);
}

} // namespace

bool writePng(const QString &path, int size)
{
    const QString stamp = drawnFrom(size);
    if (!stamp.isEmpty() && QImageReader(path, "png").text(DrawnFromKey) == stamp)
        return true;
    QImage image = render(size);
    if (image.isNull())
        return false;
    image.setText(DrawnFromKey, stamp);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return false;
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == png)
        return true;
    return AtomicFile::write(path, png);
}

} // namespace WorkstationIcon
