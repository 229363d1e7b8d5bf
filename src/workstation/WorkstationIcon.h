#pragma once

#include <QImage>
#include <QString>

// The workstation's own icon, drawn as an SVG picture carried in the program:
// the window icon, and a PNG beside the working files for the desktop
// launcher, whose Icon line needs a file.
namespace WorkstationIcon {

// Resource path of the SVG picture.
QString svgPath();
// The icon drawn at size x size pixels (null when the SVG reader is missing).
QImage render(int size);
// Writes the icon as a PNG of size x size pixels when the file is missing or
// holds another picture; false when it cannot be written.
bool writePng(const QString &path, int size = 256);

} // namespace WorkstationIcon
