/*
 * Converts logo kinds to their stored names and back; any name other than the custom and hidden
 * ones reads as the built-in logo.
 */
#include "ReportData.h"

namespace {
const QString BuiltInName = QStringLiteral("默认");
const QString CustomName = QStringLiteral("自选");
const QString HiddenName = QStringLiteral("不显");
} // namespace

LogoKind logoKindFromName(const QString &name)
{
    if (name == CustomName)
        return LogoKind::Custom;
    if (name == HiddenName)
        return LogoKind::Hidden;
    return LogoKind::BuiltIn;
}

QString logoKindName(LogoKind kind)
{
    switch (kind) {
    case LogoKind::Custom:
        return CustomName;
    case LogoKind::Hidden:
        return HiddenName;
    case LogoKind::BuiltIn:
        // BuiltIn breaks out so that the return after the switch also covers values outside the
        // enum.
        break;
    }
    return BuiltInName;
}
