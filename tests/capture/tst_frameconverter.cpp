/*
 * Checks that FrameConverter::toImage turns 4 × 2 frames of packed RGB and of YUV formats into
 * RGB32 images of one expected colour. frameOf maps a new frame for writing and hands each row of
 * each plane to a fill function, which spreads one pixel's bytes in the layout the row's format
 * requires. Two opposite corners are then compared with a tolerance of 2 per channel, allowing for
 * rounding in the YUV conversion.
 */
#include "FrameConverter.h"

#include <QTest>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <cstring>

namespace {

// A 4 × 2 frame of the given format whose bytes come from fill(plane, row, bytes).
QVideoFrame frameOf(QVideoFrameFormat::PixelFormat format, const std::function<void(int, int, uchar *)> &fill)
{
    QVideoFrame f(QVideoFrameFormat(QSize(4, 2), format));
    // A frame that cannot be mapped comes back invalid, which the test's QVERIFY on isValid
    // catches.
    if (!f.map(QVideoFrame::WriteOnly))
        return {};
    for (int plane = 0; plane < f.planeCount(); ++plane) {
        // Plane 0 has both rows; any further plane is the half-height chroma of a 4:2:0 format and
        // has one row.
        const int rows = plane == 0 ? 2 : 1;
        for (int row = 0; row < rows; ++row)
            fill(plane, row, f.bits(plane) + row * f.bytesPerLine(plane));
    }
    f.unmap();
    return f;
}

} // namespace

class TestFrameConverter : public QObject
{
    Q_OBJECT

private slots:
    // Each row: a format, its bytes for a frame of one colour, and that colour.
    void convertsOnTheProcessor_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QByteArray>("pixel"); // bytes of one pixel (packed) or Y, U, V (planar)
        QTest::addColumn<QColor>("colour");
        using F = QVideoFrameFormat;
        QTest::newRow("BGRA") << int(F::Format_BGRA8888) << QByteArray("\x30\x60\x90\xff", 4) << QColor(0x90, 0x60, 0x30);
        QTest::newRow("BGRX") << int(F::Format_BGRX8888) << QByteArray("\x30\x60\x90\x00", 4) << QColor(0x90, 0x60, 0x30);
        QTest::newRow("RGBA") << int(F::Format_RGBA8888) << QByteArray("\x90\x60\x30\xff", 4) << QColor(0x90, 0x60, 0x30);
        QTest::newRow("ARGB") << int(F::Format_ARGB8888) << QByteArray("\xff\x90\x60\x30", 4) << QColor(0x90, 0x60, 0x30);
        QTest::newRow("XBGR") << int(F::Format_XBGR8888) << QByteArray("\x00\x30\x60\x90", 4) << QColor(0x90, 0x60, 0x30);
        // Y 81, U 90, V 240 is pure red in limited-range BT.601.
        const QByteArray red("\x51\x5a\xf0", 3);
        for (int f : {F::Format_YUYV, F::Format_UYVY, F::Format_NV12, F::Format_NV21, F::Format_YUV420P, F::Format_YV12})
            QTest::newRow(qPrintable(F::pixelFormatToString(F::PixelFormat(f)))) << f << red << QColor(255, 0, 0);
        // Y 235 with neutral chroma is white, Y 16 black.
        QTest::newRow("YUYV white") << int(F::Format_YUYV) << QByteArray("\xeb\x80\x80", 3) << QColor(255, 255, 255);
        QTest::newRow("NV12 black") << int(F::Format_NV12) << QByteArray("\x10\x80\x80", 3) << QColor(0, 0, 0);
    }
    void convertsOnTheProcessor()
    {
        QFETCH(int, format);
        QFETCH(QByteArray, pixel);
        QFETCH(QColor, colour);
        using F = QVideoFrameFormat;
        const auto fmt = F::PixelFormat(format);
        const auto *p = reinterpret_cast<const uchar *>(pixel.constData());
        const QVideoFrame frame = frameOf(fmt, [&](int plane, int, uchar *line) {
            if (fmt == F::Format_YUYV || fmt == F::Format_UYVY) {
                // Two pixels in four bytes: Y U Y V, or U Y V Y.
                const uchar yuyv[4] = {p[0], p[1], p[0], p[2]}, uyvy[4] = {p[1], p[0], p[2], p[0]};
                for (int i = 0; i < 8; ++i)
                    line[i] = fmt == F::Format_YUYV ? yuyv[i % 4] : uyvy[i % 4];
                return;
            }
            for (int x = 0; x < 4; ++x) {
                switch (fmt) {
                case F::Format_NV12:
                case F::Format_NV21:
                    // The chroma plane interleaves two values per pixel pair: NV12 puts U at even
                    // offsets and V at odd, NV21 the reverse, so four bytes cover the row's two
                    // pairs.
                    line[x] = plane == 0 ? p[0] : (x % 2 == 0) == (fmt == F::Format_NV12) ? p[1] : p[2];
                    break;
                case F::Format_YUV420P:
                case F::Format_YV12:
                    // Chroma planes are half width, two bytes for four pixels; YUV420P has U in
                    // plane 1 and V in plane 2, YV12 the reverse.
                    if (x < 2 || plane == 0)
                        line[x] = plane == 0 ? p[0] : (plane == 1) == (fmt == F::Format_YUV420P) ? p[1] : p[2];
                    break;
                default:
                    // Packed formats copy the four given bytes to each of the four pixels.
                    std::memcpy(line + 4 * x, p, 4);
                }
            }
        });
        QVERIFY(frame.isValid());
        const QImage image = FrameConverter::toImage(frame);
        QCOMPARE(image.size(), QSize(4, 2));
        QCOMPARE(image.format(), QImage::Format_RGB32);
        // The first and last pixels cover both rows and both chroma pairs of the frame.
        for (const QPoint at : {QPoint(0, 0), QPoint(3, 1)}) {
            const QColor c = image.pixelColor(at);
            QVERIFY2(qAbs(c.red() - colour.red()) <= 2 && qAbs(c.green() - colour.green()) <= 2 && qAbs(c.blue() - colour.blue()) <= 2,
                     qPrintable(QStringLiteral("got %1 at (%2, %3)").arg(c.name()).arg(at.x()).arg(at.y())));
        }
    }
};

// Runs with a core application only; the conversion needs no GUI.
QTEST_GUILESS_MAIN(TestFrameConverter)
#include "tst_frameconverter.moc"
