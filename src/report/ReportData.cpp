#include "ReportData.h"

namespace {
const QString kBuiltIn = QStringLiteral("默认");
const QString kCustom = QStringLiteral("自选");
const QString kHidden = QStringLiteral("不显");
} // namespace

LogoKind logoKindFromName(const QString &name)
{
    if (name == kCustom)
        return LogoKind::Custom;
    if (name == kHidden)
        return LogoKind::Hidden;
    return LogoKind::BuiltIn;
}

QString logoKindName(LogoKind kind)
{
    switch (kind) {
    case LogoKind::Custom:
        return kCustom;
    case LogoKind::Hidden:
        return kHidden;
    case LogoKind::BuiltIn:
        break;
    }
    return kBuiltIn;
}
