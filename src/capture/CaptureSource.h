#pragma once

#include <QCameraDevice>
#include <QCameraFormat>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QVideoFrame>
#include <QVideoSink>

#include <memory>
#include <optional>

class QCamera;
class QMediaCaptureSession;
class QTimer;

// Where the live video comes from. Every source hands its frames to a
// QVideoSink; whatever thread the sink is fed on, the frames reach the
// receiver's (widget) thread as images through frameArrived(), the newest
// one only, so a slow window never piles up frames.
class CaptureSource : public QObject
{
    Q_OBJECT
public:
    struct Format
    {
        QSize resolution;
        QString pixelFormat;
        int frameRate = 0;
        QString text() const;
    };

    explicit CaptureSource(QObject *parent = nullptr);
    ~CaptureSource() override;

    // True when video runs afterwards.
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    virtual QString description() const = 0;
    virtual QList<Format> formats() const = 0;
    virtual int currentFormat() const = 0;
    // Picks a format; a running source goes on in it.
    virtual void setFormat(int index) = 0;

    // The newest frame delivered to this thread; null before the first.
    // Converted to an image when asked for, so frames nobody looks at (the
    // preview hidden behind another page) cost no conversion.
    QImage latestFrame() const;
    // Waits, letting events run, until a frame arrived or the time is up.
    bool waitForFrame(int milliseconds);

signals:
    // A new frame is there: latestFrame() gives it.
    void frameArrived();
    // The device went away or failed while running; the source has stopped.
    void lost();

protected:
    // Made when a source first starts: making one loads the multimedia
    // backend, which the window need not wait for.
    QVideoSink *sink();
    void forgetFrames();

private:
    void deliver();

    std::unique_ptr<QVideoSink> m_sink;
    QMutex m_mutex;
    QVideoFrame m_pending;
    bool m_posted = false;
    QVideoFrame m_latestFrame;
    mutable QImage m_latest;
    mutable bool m_converted = true;
    quint64 m_delivered = 0;
};

// A moving test picture with a running clock, at a chosen resolution: for
// tests, demonstrations and machines without a capture card.
class SyntheticSource : public CaptureSource
{
    Q_OBJECT
public:
    explicit SyntheticSource(QSize resolution, QObject *parent = nullptr);
    ~SyntheticSource() override;

    bool start() override;
    void stop() override;
    bool isRunning() const override { return m_running; }
    QString description() const override;
    QList<Format> formats() const override;
    int currentFormat() const override;
    void setFormat(int index) override;

    QSize resolution() const { return m_resolution; }
    // Renders one frame now (the timer does this 25 times a second).
    void pushFrame();

private:
    QSize m_resolution;
    QImage m_background;
    QTimer *m_timer;
    bool m_running = false;
    int m_tick = 0;
};

// A video input of the machine through Qt Multimedia: a capture card or any
// V4L2 device. Without a device, or when it fails, start() says so.
class CameraSource : public CaptureSource
{
    Q_OBJECT
public:
    explicit CameraSource(const QCameraDevice &device, QObject *parent = nullptr);
    // The input whose id is wanted, else the first one, found when the
    // source is first used: asking for the machine's inputs starts the media
    // backend (GStreamer and its registry), which a window being built need
    // not wait for.
    explicit CameraSource(const QString &wantedId, QObject *parent = nullptr);
    ~CameraSource() override;

    bool start() override;
    void stop() override;
    bool isRunning() const override { return m_running; }
    QString description() const override { return device().description(); }
    QList<Format> formats() const override;
    int currentFormat() const override;
    void setFormat(int index) override;

    const QCameraDevice &device() const;

private:
    void teardown();
    void checkDevicePresent();
    void watchDevices();

    mutable std::optional<QCameraDevice> m_device;
    QString m_wantedId;
    bool m_watching = false;
    QCameraFormat m_format;
    std::unique_ptr<QMediaCaptureSession> m_session;
    QCamera *m_camera = nullptr;
    bool m_running = false;
};

// The sources the machine offers: each video input, then the test picture.
struct SourceChoice
{
    QString id;          // device id, or "synthetic:WxH"
    QString description;
};
QList<SourceChoice> availableSources();

// The source named by QCWS_VIDEO ("synthetic:720x576", "synthetic", or a
// device id), else the first video input ("driver 0"); with no input at all,
// a camera source that fails to start, as a machine without a card does.
std::unique_ptr<CaptureSource> createCaptureSource(const QString &choice = QString());
// The resolution in "synthetic:WxH"; 720 × 576 when none is given.
QSize syntheticResolution(const QString &choice);
