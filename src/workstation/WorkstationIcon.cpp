#include "WorkstationIcon.h"

#include "AtomicFile.h"

#include <QBuffer>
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

bool writePng(const QString &path, int size)
{
    const QImage image = render(size);
    if (image.isNull())
        return false;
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
