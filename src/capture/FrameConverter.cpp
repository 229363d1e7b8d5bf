#include "FrameConverter.h"

#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <algorithm>

namespace FrameConverter {

namespace {

inline uchar clamp(int v)
{
    return uchar(std::clamp(v, 0, 255));
}

// ITU-R BT.601, limited range, as video devices send it; integer arithmetic.
inline QRgb yuv(int y, int u, int v)
{
    const int c = 298 * (y - 16);
    const int d = u - 128;
    const int e = v - 128;
    return qRgb(clamp((c + 409 * e + 128) >> 8), clamp((c - 100 * d - 208 * e + 128) >> 8), clamp((c + 516 * d + 128) >> 8));
}

// Two pixels in four bytes: Y0 U Y1 V (YUYV) or U Y0 V Y1 (UYVY).
QImage packed422(const QVideoFrame &f, bool yFirst)
{
    const int w = f.width(), h = f.height();
    QImage out(w, h, QImage::Format_RGB32);
    for (int row = 0; row < h; ++row) {
        const uchar *src = f.bits(0) + row * f.bytesPerLine(0);
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(row));
        for (int x = 0; x + 1 < w; x += 2, src += 4) {
            const int y0 = yFirst ? src[0] : src[1], y1 = yFirst ? src[2] : src[3];
            const int u = yFirst ? src[1] : src[0], v = yFirst ? src[3] : src[2];
            dst[x] = yuv(y0, u, v);
            dst[x + 1] = yuv(y1, u, v);
        }
        if (w % 2)
            dst[w - 1] = yuv(yFirst ? src[0] : src[1], yFirst ? src[1] : src[0], yFirst ? src[3] : src[2]);
    }
    return out;
}

// Full-size Y plane; chroma at half resolution either interleaved in one
// plane (NV12: U V, NV21: V U) or in two planes (I420: U then V, YV12: V then U).
QImage planar420(const QVideoFrame &f, QVideoFrameFormat::PixelFormat format)
{
    const int w = f.width(), h = f.height();
    QImage out(w, h, QImage::Format_RGB32);
    const bool interleaved = format == QVideoFrameFormat::Format_NV12 || format == QVideoFrameFormat::Format_NV21;
    for (int row = 0; row < h; ++row) {
        const uchar *ys = f.bits(0) + row * f.bytesPerLine(0);
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(row));
        if (interleaved) {
            const uchar *uv = f.bits(1) + (row / 2) * f.bytesPerLine(1);
            const int ui = format == QVideoFrameFormat::Format_NV12 ? 0 : 1;
            for (int x = 0; x < w; ++x)
                dst[x] = yuv(ys[x], uv[(x / 2) * 2 + ui], uv[(x / 2) * 2 + 1 - ui]);
        } else {
            const int up = format == QVideoFrameFormat::Format_YUV420P ? 1 : 2;
            const uchar *us = f.bits(up) + (row / 2) * f.bytesPerLine(up);
            const uchar *vs = f.bits(3 - up) + (row / 2) * f.bytesPerLine(3 - up);
            for (int x = 0; x < w; ++x)
                dst[x] = yuv(ys[x], us[x / 2], vs[x / 2]);
        }
    }
    return out;
}

// Four bytes a pixel in the order given by the offsets of R, G and B.
QImage packed32(const QVideoFrame &f, int r, int g, int b)
{
    const int w = f.width(), h = f.height();
    QImage out(w, h, QImage::Format_RGB32);
    for (int row = 0; row < h; ++row) {
        const uchar *src = f.bits(0) + row * f.bytesPerLine(0);
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(row));
        for (int x = 0; x < w; ++x, src += 4)
            dst[x] = qRgb(src[r], src[g], src[b]);
    }
    return out;
}

QImage mapped(const QVideoFrame &f)
{
    const int w = f.width(), h = f.height();
    switch (f.pixelFormat()) {
    case QVideoFrameFormat::Format_BGRA8888:
    case QVideoFrameFormat::Format_BGRX8888:
    case QVideoFrameFormat::Format_BGRA8888_Premultiplied:
        // B G R A bytes are the 32-bit word QImage::Format_RGB32 holds on a little-endian machine.
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
            return QImage(f.bits(0), w, h, f.bytesPerLine(0), QImage::Format_RGB32).copy();
        return packed32(f, 2, 1, 0);
    case QVideoFrameFormat::Format_RGBA8888:
    case QVideoFrameFormat::Format_RGBX8888:
        return packed32(f, 0, 1, 2);
    case QVideoFrameFormat::Format_ARGB8888:
    case QVideoFrameFormat::Format_ARGB8888_Premultiplied:
    case QVideoFrameFormat::Format_XRGB8888:
        return packed32(f, 1, 2, 3);
    case QVideoFrameFormat::Format_ABGR8888:
    case QVideoFrameFormat::Format_XBGR8888:
        return packed32(f, 3, 2, 1);
    case QVideoFrameFormat::Format_YUYV:
        return packed422(f, true);
    case QVideoFrameFormat::Format_UYVY:
        return packed422(f, false);
    case QVideoFrameFormat::Format_NV12:
    case QVideoFrameFormat::Format_NV21:
    case QVideoFrameFormat::Format_YUV420P:
    case QVideoFrameFormat::Format_YV12:
        return planar420(f, f.pixelFormat());
    case QVideoFrameFormat::Format_Jpeg:
        return QImage::fromData(f.bits(0), f.mappedBytes(0)).convertToFormat(QImage::Format_RGB32);
    default:
        return {};
    }
}

} // namespace

QImage toImage(const QVideoFrame &frame)
{
    QVideoFrame f(frame);
    if (!f.isValid())
        return {};
    QImage image;
    if (f.map(QVideoFrame::ReadOnly)) {
        image = mapped(f);
        f.unmap();
    }
    if (image.isNull())
        image = frame.toImage().convertToFormat(QImage::Format_RGB32);
    return image;
}

} // namespace FrameConverter
