/*
 * Characters are substituted one for one, so the output is as long as the input.
 */
#include "SafeFileName.h"

QString safeFileName(const QString &name)
{
    QString out = name;
    for (QChar &c : out) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('_');
    }
    // Only a name that is exactly a dot or two dots changes here; "a..b" stays as it is.
    if (out == QStringLiteral(".") || out == QStringLiteral(".."))
        return QStringLiteral("_");
    return out;
}
