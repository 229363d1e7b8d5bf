#pragma once

#include <QImage>
#include <QSize>

// A picture drawn into a white canvas with its aspect ratio kept, centred
// along the axis it does not fill. A null picture leaves the canvas white.
QImage fitPicture(const QImage &picture, QSize canvas);
