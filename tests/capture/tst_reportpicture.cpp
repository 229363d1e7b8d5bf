// The report picture: drops, the two-picture layouts, removals by double
// click, and how a picture is fitted into the composed and half canvases.

#include "PictureFitting.h"
#include "ReportPicture.h"

#include <QBuffer>
#include <QTest>

using Layout = ReportPicture::Layout;
using Side = ReportPicture::Side;
Q_DECLARE_METATYPE(ReportPicture::Layout)
Q_DECLARE_METATYPE(ReportPicture::Side)

namespace {
QByteArray bmp(QSize size, QColor colour)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "BMP");
    return bytes;
}
// Three stills of different shapes: wide PAL, 4:3 and upright.
const QByteArray A = bmp({720, 576}, Qt::red);
const QByteArray B = bmp({400, 300}, Qt::green);
const QByteArray C = bmp({300, 400}, Qt::blue);
const QRgb white = qRgb(255, 255, 255);

// The composed and half canvases of a 720 × 576 capture on the large layout.
ReportPicture picture()
{
    ReportPicture p;
    p.setCanvasSizes({1476, 576}, {735, 576});
    return p;
}
QRgb at(const ReportPicture &p, int x, int y)
{
    return p.composed().pixel(x, y);
}
} // namespace

class TestReportPicture : public QObject
{
    Q_OBJECT
private slots:
    void fit_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<QRect>("drawn");
        QTest::newRow("narrower: centred across") << QSize(720, 576) << QSize(1476, 576) << QRect(378, 0, 720, 576);
        QTest::newRow("wider: centred down") << QSize(400, 300) << QSize(735, 576) << QRect(0, 12, 735, 551);
        QTest::newRow("same ratio fills") << QSize(295, 231) << QSize(590, 462) << QRect(0, 0, 590, 462);
        QTest::newRow("odd margin truncates") << QSize(300, 400) << QSize(735, 576) << QRect(151, 0, 432, 576);
    }
    void fit()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, canvas);
        QFETCH(QRect, drawn);
        QImage img(picture, QImage::Format_RGB32);
        img.fill(Qt::black);
        const QImage out = fitPicture(img, canvas);
        QCOMPARE(out.size(), canvas);
        QCOMPARE(out.pixel(drawn.topLeft()), qRgb(0, 0, 0));
        QCOMPARE(out.pixel(drawn.bottomRight()), qRgb(0, 0, 0));
        if (drawn.left() > 0)
            QCOMPARE(out.pixel(drawn.left() - 1, drawn.center().y()), white);
        if (drawn.right() < canvas.width() - 1)
            QCOMPARE(out.pixel(drawn.right() + 1, drawn.center().y()), white);
        if (drawn.top() > 0)
            QCOMPARE(out.pixel(drawn.center().x(), drawn.top() - 1), white);
        if (drawn.bottom() < canvas.height() - 1)
            QCOMPARE(out.pixel(drawn.center().x(), drawn.bottom() + 1), white);
    }

    // Empty canvas, then the right half, then the left half: the newest
    // picture lands where it was dropped and the oldest is pushed out.
    void threeDrops()
    {
        ReportPicture p = picture();
        p.drop(A, false);
        QCOMPARE(p.layout(), Layout::Single);
        QCOMPARE(p.composed().size(), QSize(1476, 576));
        QCOMPARE(at(p, 378, 288), qRgb(255, 0, 0));
        QCOMPARE(at(p, 377, 288), white);
        QCOMPARE(at(p, 1097, 288), qRgb(255, 0, 0));
        QCOMPARE(at(p, 1098, 288), white);

        p.drop(B, true);
        QCOMPARE(p.layout(), Layout::EarlierLeft);
        QCOMPARE(p.earlier(), A);
        QCOMPARE(p.later(), B);
        QCOMPARE(at(p, 7, 288), qRgb(255, 0, 0));    // A in the left half, 7 px margin
        QCOMPARE(at(p, 6, 288), white);
        QCOMPARE(at(p, 742, 12), qRgb(0, 255, 0));   // B from composed width - half + 1, 12 px down
        QCOMPARE(at(p, 742, 11), white);
        QCOMPARE(at(p, 741, 288), white);            // the gap between the halves

        p.drop(C, false);
        QCOMPARE(p.layout(), Layout::LaterLeft);
        QCOMPARE(p.earlier(), B);
        QCOMPARE(p.later(), C);
        QCOMPARE(at(p, 151, 288), qRgb(0, 0, 255));
        QCOMPARE(at(p, 150, 288), white);
        QCOMPARE(at(p, 742, 12), qRgb(0, 255, 0));
        for (int x = 0; x < 1476; x += 7)
            QVERIFY(at(p, x, 288) != qRgb(255, 0, 0));
    }

    void doubleClickRemovals_data()
    {
        QTest::addColumn<bool>("secondOnRight");
        QTest::addColumn<Side>("side");
        QTest::addColumn<QByteArray>("left");   // the picture that stays
        // A then B on the right: A left, B right.
        QTest::newRow("left of A|B keeps B") << true << Side::Left << B;
        QTest::newRow("right of A|B keeps A") << true << Side::Right << A;
        // A then B on the left: B left, A right.
        QTest::newRow("left of B|A keeps A") << false << Side::Left << A;
        QTest::newRow("right of B|A keeps B") << false << Side::Right << B;
    }
    void doubleClickRemovals()
    {
        QFETCH(bool, secondOnRight);
        QFETCH(Side, side);
        QFETCH(QByteArray, left);
        ReportPicture p = picture();
        p.drop(A, false);
        p.drop(B, secondOnRight);
        p.removeOne(side);
        QCOMPARE(p.layout(), Layout::Single);
        QCOMPARE(p.later(), left);
        QVERIFY(p.earlier().isEmpty());
        // The one left is fitted to the whole composed canvas.
        const bool isA = left == A;
        QCOMPARE(at(p, isA ? 378 : 354, 288), isA ? qRgb(255, 0, 0) : qRgb(0, 255, 0));
        QCOMPARE(at(p, isA ? 377 : 353, 288), white);
        // A second double click takes it away too and shows nothing.
        p.removeOne(side == Side::Left ? Side::Right : Side::Left);
        QVERIFY(p.later().isEmpty());
        QVERIFY(p.composed().isNull());
    }

    void middleClickKeepsBothPicturesButClearsTheCanvas()
    {
        ReportPicture p = picture();
        p.drop(A, false);
        p.drop(B, true);
        p.removeOne(Side::Middle);
        QCOMPARE(p.earlier(), A);
        QCOMPARE(p.later(), B);
        QVERIFY(p.composed().isNull());
    }

    void notAPictureTakesPartButDrawsNothing()
    {
        ReportPicture p = picture();
        const QByteArray text("this is no picture");
        p.drop(text, false);
        QCOMPARE(p.later(), text);
        QCOMPARE(p.composed().size(), QSize(1476, 576));
        QCOMPARE(p.composed().pixel(738, 288), white);
        p.drop(B, true);
        QCOMPARE(p.earlier(), text);
        QCOMPARE(at(p, 367, 288), white);
        QCOMPARE(at(p, 1100, 288), qRgb(0, 255, 0));
    }

    void clearAndNewExamination()
    {
        ReportPicture p = picture();
        p.drop(A, false);
        p.drop(B, true);
        p.clearEarlier();
        QVERIFY(p.earlier().isEmpty());
        QCOMPARE(p.later(), B);
        // The kept picture pairs with the next drop; the cleared one is gone.
        p.drop(C, true);
        QCOMPARE(p.layout(), Layout::EarlierLeft);
        QCOMPARE(p.earlier(), B);
        QCOMPARE(p.later(), C);
        p.clear();
        QVERIFY(p.earlier().isEmpty() && p.later().isEmpty());
        QVERIFY(p.composed().isNull());
    }
};

QTEST_MAIN(TestReportPicture)
#include "tst_reportpicture.moc"
