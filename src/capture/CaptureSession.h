#pragma once

#include "CaptureGeometry.h"

#include <QDateTime>
#include <QImage>
#include <QSize>

class Workstation;

// How a still is taken: from the device's own frame, or from a screen copy
// of the video area.
enum class CaptureMode { Card, Window };

// The capture settings and canvases of one main window: the mode and region
// (written to the profile the moment they change), the frame canvas size and
// the sizes derived from it, and the making of a still.
class CaptureSession
{
public:
    CaptureSession(Workstation &workstation, QSize reportCanvas);

    CaptureMode mode() const { return m_mode; }
    void setMode(CaptureMode mode);

    const CaptureRegion &region() const { return m_region; }
    void setRegion(const CaptureRegion &region) { m_region = region; }
    // Writes the named region keys and derives the sizes again.
    void commitRegion(const QStringList &keys);

    QSize frameCanvas() const { return m_frameCanvas; }
    void setFrameCanvas(QSize size);
    const DerivedSizes &sizes() const { return m_sizes; }

    // The region cut out of a frame at the frame canvas's resolution.
    QImage cut(const QImage &frame) const;
    // Cuts the frame, saves the still in the picture folder under the time's
    // name; the file's path, empty when nothing could be written.
    QString takeStill(const QImage &frame, const QDateTime &time) const;
    // Saves a picture that arrives whole (the machine's own still) in the
    // picture folder under the time's name, as a still from the video is.
    QString saveStill(const QImage &still, const QDateTime &time) const;

private:
    Workstation &m_ws;
    QSize m_reportCanvas;
    CaptureMode m_mode = CaptureMode::Card;
    CaptureRegion m_region;
    QSize m_frameCanvas{CaptureRegion::AreaWidth, CaptureRegion::AreaHeight};
    DerivedSizes m_sizes;
};
