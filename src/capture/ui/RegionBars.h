#pragma once

#include "CaptureGeometry.h"

#include <QList>
#include <QObject>
#include <QPoint>

#include <functional>

class CaptureSession;
class Controls;
class QLabel;
class QPushButton;
class UserPrompt;

// The four blue bars that frame the capture region over the video area:
// "采集区域" shows them, "确认设置" hides them; dragging a bar moves that
// edge of the region and, on release, stores it.
class RegionBars : public QObject
{
    Q_OBJECT
public:
    RegionBars(Controls &controls, CaptureSession &session, UserPrompt &prompt, QObject *parent = nullptr);

    // Whether the video runs: the region is set on the live picture only.
    std::function<bool()> videoRunning;

signals:
    void hint(const QString &text);
    // A drag ended and the session holds the new region.
    void regionCommitted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    void toggle();
    bool barEvent(QLabel *bar, QEvent *event);

    Controls &m_c;
    CaptureSession &m_session;
    UserPrompt &m_prompt;
    QLabel *m_area;
    QPushButton *m_button;
    QList<QLabel *> m_bars;   // left, top, right, bottom
    RegionBarDrag m_drag;
    QPoint m_press;
};
