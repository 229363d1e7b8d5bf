#include "ReportLogo.h"

#include <QImageReader>

namespace ReportLogo {

QImage builtIn()
{
    return QImage(QStringLiteral(":/report/logo.jpg"));
}

QImage forKind(LogoKind kind, const QString &customFile)
{
    switch (kind) {
    case LogoKind::BuiltIn:
        return builtIn();
    case LogoKind::Custom: {
        // The file keeps the name 标志图片.bmp whatever it holds: let the
        // reader look at the content, not the suffix.
        QImageReader reader(customFile);
        reader.setDecideFormatFromContent(true);
        return reader.read();
    }
    case LogoKind::Hidden:
        break;
    }
    return {};
}

} // namespace ReportLogo
