#pragma once

#include <QImage>

class QVideoFrame;

// Turns a video frame into a QImage (RGB32) on the CPU. Qt's own conversion
// starts a graphics context for every format, which on a machine without a
// graphics card loads a software OpenGL renderer (a third of a second at
// start and about 100 MB), and reads each frame back from it. The formats
// that capture cards and V4L2 devices deliver are converted here directly;
// any other falls back to Qt's conversion.
namespace FrameConverter {

QImage toImage(const QVideoFrame &frame);

} // namespace FrameConverter
