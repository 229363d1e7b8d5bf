// A canvas is white at the size it had when it was cleared, whether or not
// anyone looked at it before the widget was resized; a picture drawn on it
// fills that size, and clearing makes it white again.

#include "CanvasWidget.h"

#include <QTest>

class TestCanvasWidget : public QObject
{
    Q_OBJECT

private slots:
    void whiteAtTheSizeItWasClearedAt()
    {
        const auto allWhite = [](const QImage &image) {
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixel(x, y) != qRgb(255, 255, 255))
                        return false;
            return true;
        };
        CanvasWidget canvas;
        canvas.resize(40, 30);
        canvas.clear();
        canvas.resize(80, 60); // the widget's size alone does not change the picture's
        QCOMPARE(canvas.image().size(), QSize(40, 30));
        QVERIFY(allWhite(canvas.image()));

        canvas.setImageSize(QSize(20, 10));
        QImage red(5, 5, QImage::Format_RGB32);
        red.fill(Qt::red);
        canvas.setImage(red);
        QCOMPARE(canvas.image().size(), QSize(20, 10));
        QCOMPARE(canvas.image().pixel(10, 5), qRgb(255, 0, 0));

        canvas.clear();
        QCOMPARE(canvas.image().size(), QSize(20, 10));
        QVERIFY(allWhite(canvas.image()));
        canvas.setImage(QImage()); // a null picture clears
        QVERIFY(allWhite(canvas.image()));
    }
};

QTEST_MAIN(TestCanvasWidget)
#include "tst_canvaswidget.moc"
