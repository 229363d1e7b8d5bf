#pragma once

#include "ReportData.h"

#include <QImage>
#include <QString>

namespace ReportLogo {

// The workstation's own logo, built into the program.
QImage builtIn();

// The picture a logo kind shows: the built-in logo, the custom picture file
// (whatever its real format, BMP, JPEG or GIF), or none.
QImage forKind(LogoKind kind, const QString &customFile);

} // namespace ReportLogo
