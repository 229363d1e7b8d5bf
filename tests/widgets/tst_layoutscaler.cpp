// The scaler that stretches a designed layout over a larger client area:
// rectangles at a table of client sizes, neighbours that stay edge to edge,
// tab pages at their fixed origin, re-placed controls and the fixed layout.

#include "LayoutScaler.h"

#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

namespace {

const QSize Design(1266, 822);
const QPoint PageOrigin(2, 24);

// A window of the designed size: a tab control, on its page two labels side
// by side, a canvas and a group box with a button, placed as the tables do
// (children of a page in the tab control's coordinates less the page origin).
struct Layout
{
    QWidget root;
    LayoutScaler scaler{&root, Design, PageOrigin};
    QTabWidget *tabs = new QTabWidget(&root);
    QWidget *page = new QWidget;
    QLabel *left = new QLabel(QStringLiteral("超声所见："), page);
    QLabel *right = new QLabel(page);
    QWidget *canvas = new QWidget(page);
    QGroupBox *group = new QGroupBox(page);
    QWidget *button = new QWidget(group);

    Layout()
    {
        tabs->addTab(page, QStringLiteral("诊断"));
        scaler.place(tabs, QRect(4, 4, 1258, 814));
        scaler.place(left, QRect(10, 90, 300, 20).translated(-PageOrigin));
        scaler.place(right, QRect(310, 90, 317, 20).translated(-PageOrigin));
        scaler.place(canvas, QRect(650, 42, 592, 231).translated(-PageOrigin));
        scaler.place(group, QRect(1114, 310, 128, 180).translated(-PageOrigin));
        scaler.place(button, QRect(14, 24, 100, 28));
        root.resize(Design);
        root.show();
    }
};

} // namespace

class TestLayoutScaler : public QObject
{
    Q_OBJECT
private slots:
    void scalesToTheClientArea_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QRect>("tabs");
        QTest::addColumn<QRect>("canvas");
        QTest::addColumn<QRect>("group");
        QTest::addColumn<QRect>("button");
        QTest::newRow("designed") << Design << QRect(4, 4, 1258, 814) << QRect(648, 18, 592, 231)
                                  << QRect(1112, 286, 128, 180) << QRect(14, 24, 100, 28);
        QTest::newRow("1904 x 1000") << QSize(1904, 1000) << QRect(6, 5, 1892, 990) << QRect(976, 27, 890, 281)
                                     << QRect(1673, 353, 193, 219) << QRect(21, 29, 151, 34);
        QTest::newRow("1600 x 900") << QSize(1600, 900) << QRect(5, 4, 1590, 892) << QRect(820, 22, 748, 253)
                                    << QRect(1406, 316, 162, 197) << QRect(18, 26, 126, 31);
        QTest::newRow("double") << QSize(2532, 1644) << QRect(8, 8, 2516, 1628) << QRect(1298, 60, 1184, 462)
                                << QRect(2226, 596, 256, 360) << QRect(28, 48, 200, 56);
    }
    void scalesToTheClientArea()
    {
        QFETCH(QSize, client);
        Layout l;
        const QFont font = l.left->font();
        l.root.resize(client);
        QTEST(l.tabs->geometry(), "tabs");
        QTEST(l.canvas->geometry(), "canvas");
        QTEST(l.group->geometry(), "group");
        QTEST(l.button->geometry(), "button");
        // Designed neighbours still touch; the text keeps its size.
        QCOMPARE(l.left->geometry().right() + 1, l.right->geometry().left());
        QCOMPARE(l.left->y(), l.right->y());
        QCOMPARE(l.left->font(), font);
        // The designed rectangles are what they were.
        QCOMPARE(l.scaler.designRect(l.canvas), QRect(648, 18, 592, 231));
        // And back at the designed size, every control is where it was designed.
        l.root.resize(Design);
        QCOMPARE(l.canvas->geometry(), QRect(648, 18, 592, 231));
        QCOMPARE(l.button->geometry(), QRect(14, 24, 100, 28));
    }

    void placesAndMapsInDesignedCoordinates()
    {
        Layout l;
        l.root.resize(1904, 1000);
        // A control moved on purpose at run time is re-expressed in the
        // design, so the next resize keeps the move.
        l.scaler.place(l.left, QRect(8, 66, 320, 20));
        QCOMPARE(l.left->geometry(), QRect(13, 85, 481, 25));
        l.root.resize(Design);
        QCOMPARE(l.left->geometry(), QRect(8, 66, 320, 20));
        l.root.resize(1904, 1000);

        // Mouse positions come back as designed positions.
        QCOMPARE(l.scaler.toDesign(l.right, QPoint(l.right->width() - 1, 0)).x(), 316);
        QCOMPARE(l.scaler.toDesign(l.right, QPoint(0, 0)), QPoint(0, 0));
        QCOMPARE(l.scaler.toDesignTravel(QPoint(150, -122)), QPoint(100, -100));
        QCOMPARE(l.scaler.mapRect(l.group, QRect(14, 24, 100, 28)), l.button->geometry());

        // A forgotten control keeps what its owner gives it.
        l.scaler.forget(l.canvas);
        l.canvas->setGeometry(0, 0, 50, 40);
        l.root.resize(1700, 950);
        QCOMPARE(l.canvas->geometry(), QRect(0, 0, 50, 40));
        QVERIFY(l.scaler.designRect(l.canvas).isNull());
    }

    void disabledKeepsTheDesign()
    {
        Layout l;
        l.scaler.setEnabled(false);
        l.root.resize(1904, 1000);
        QCOMPARE(l.canvas->geometry(), QRect(648, 18, 592, 231));
        QCOMPARE(l.scaler.toDesignTravel(QPoint(150, 0)), QPoint(150, 0));
        QCOMPARE(l.scaler.toDesign(l.right, QPoint(200, 3)), QPoint(200, 3));
    }
};

QTEST_MAIN(TestLayoutScaler)
#include "tst_layoutscaler.moc"
