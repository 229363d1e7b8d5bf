/*
 * Checks ReportLayout's placement without painting anything: printPage and exportPage turn
 * ReportData and a ReportMetrics into a ReportDrawing of text, rule and picture elements, each
 * tagged with a page, and the tests compare exact coordinates. fixedMetrics fixes every line at
 * 500 units high, so vertical positions and page breaks can be checked by hand. byteMetrics makes
 * widths proportional to TextCodec byte length, so shrinking, cutting and condensing can be worked
 * out. Printed coordinates are hundredths of a millimetre, so logo offsets of 300 move a printed
 * box 300; exported ones are pixels. printOverruns, overrunText and linesLeftOut cover text that
 * outgrows its space.
 */
#include "ReportLayout.h"
#include "TextCodec.h"

#include <QTest>

namespace {

// Fixed metrics: a line of text 500 units high, device pixels of 2 units.
ReportMetrics fixedMetrics()
{
    ReportMetrics m;
    m.textHeight = [](int, bool) { return 500.0; };
    // With two units per device pixel, lines land 500 + 2 × 2 = 504 apart.
    m.devicePixel = 2;
    // In lineWritingAndOverflow the first 32 findings lines fit: the last ends at 9750 + 31 × 504
    // + 500 = 25874, while a 33rd would end at 26378, past 26100.
    m.pageHeight = 26100;
    return m;
}

// A face that keeps the byte widths: one em per Chinese character, half an
// em per letter or digit, the em of the renderer at each size.
ReportMetrics byteMetrics(bool exported)
{
    // Exported sizes are whole pixels at 96 per inch: 10 points is round(13.33) = 13, and 9 points
    // is 12. Printed sizes are hundredths of a millimetre, 2540/72 ≈ 35.28 per point, so 13 points
    // is about 458.6.
    auto em = [exported](int size) { return exported ? qreal(qRound(size * 96.0 / 72.0)) : size * 2540.0 / 72.0; };
    ReportMetrics m;
    m.textHeight = [em](int size, bool) { return em(size); };
    // For example, "张三" is 4 bytes, or 2 ems: about 917 units at 13 printed points.
    m.textWidth = [em](const QString &text, int size, bool) { return TextCodec::byteLength(text) * em(size) / 2; };
    // A printed device pixel is one dot of a 1200-per-inch device in hundredths of a millimetre;
    // an exported one is a single pixel. Only the printed metrics set a page height.
    m.devicePixel = exported ? 1 : 2540.0 / 1200.0;
    m.pageHeight = exported ? 0 : 26100;
    return m;
}

// Every field is filled, with a blank in the name and an ideographic space in the department; the
// layout is expected to drop both ("张三", "消化内科").
ReportData layoutSample()
{
    ReportData d;
    d.title = QStringLiteral("晴川市第一人民医院超声报告");
    d.name = QStringLiteral("张 三");
    d.sex = QStringLiteral("男");
    d.age = QStringLiteral("45");
    d.ageUnit = QStringLiteral("岁");
    d.addressCaption = QStringLiteral("床号");
    d.address = QStringLiteral("12");
    d.department = QStringLiteral("消化\u3000内科");
    d.referringDoctor = QStringLiteral("李医生");
    d.examiningDoctor = QStringLiteral("王医生");
    d.date = QDate(2024, 3, 5);
    d.findings = QStringLiteral("肝脏大小形态正常。");
    QImage logo(10, 10, QImage::Format_RGB32);
    logo.fill(Qt::black);
    d.logoImage = logo;
    return d;
}

// Both paths use fixedMetrics; exportPage lays out the picture and printPage the paper.
ReportDrawing draw(const ReportData &d, bool exported)
{
    return exported ? ReportLayout::exportPage(d, fixedMetrics()) : ReportLayout::printPage(d, fixedMetrics());
}

// Exact-text matches on one page, in drawing order; page defaults to 0, so text continued on a
// later page is found only by passing its number.
QList<ReportTextElement> textsOf(const ReportDrawing &drawing, const QString &text, int page = 0)
{
    QList<ReportTextElement> found;
    for (const ReportElement &e : drawing.elements) {
        if (const auto *t = std::get_if<ReportTextElement>(&e.item); t && t->text == text && e.page == page)
            found << *t;
    }
    return found;
}

// All rules in drawing order, so comparing the lists checks the order as well as the positions.
QList<QLineF> linesOf(const ReportDrawing &drawing)
{
    QList<QLineF> lines;
    for (const ReportElement &e : drawing.elements) {
        if (const auto *l = std::get_if<ReportLineElement>(&e.item))
            lines << QLineF(l->from, l->to);
    }
    return lines;
}

// Picture boxes in drawing order; in every expectation the report picture comes before the logo.
QList<QRectF> picturesOf(const ReportDrawing &drawing)
{
    QList<QRectF> boxes;
    for (const ReportElement &e : drawing.elements) {
        if (const auto *p = std::get_if<ReportPictureElement>(&e.item))
            boxes << p->box;
    }
    return boxes;
}

} // namespace

class TestReportLayout : public QObject
{
    Q_OBJECT
private slots:
    void title_data()
    {
        QTest::addColumn<bool>("exported");
        QTest::addColumn<bool>("a4");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QPointF>("topLeft");
        QTest::addColumn<int>("size");
        const QString t26 = QStringLiteral("晴川市第一人民医院超声报告");  // 26 bytes
        const QString t27 = t26 + QStringLiteral("A");                     // 27 bytes
        // Printed titles are centred on 8350, half of 16700: at 24 points x = 8350 − bytes ×
        // 212.5, so 26 bytes start at 2825; past 26 bytes the size drops to 19 and x = 8350 − 27 ×
        // 165 = 3895.
        QTest::newRow("print 16K, 26 bytes") << false << false << t26 << QPointF(2825, 180) << 24;
        QTest::newRow("print 16K, 27 bytes") << false << false << t27 << QPointF(3895, 180) << 19;
        // A4 moves the title up from 180 to 0; x and size stay the same.
        QTest::newRow("print A4, 26 bytes") << false << true << t26 << QPointF(2825, 0) << 24;
        QTest::newRow("print A4, 27 bytes") << false << true << t27 << QPointF(3895, 0) << 19;
        // 8350 − 212.5 = 8137.5 is kept as 8137, so the x is truncated, not rounded.
        QTest::newRow("print, 1 byte truncates 8137.5") << false << false << QStringLiteral("A") << QPointF(8137, 180) << 24;
        // The picture uses smaller sizes, 19 and 16, with the same switch after 26 bytes.
        QTest::newRow("export, 26 bytes") << true << false << t26 << QPointF(129, 40) << 19;
        QTest::newRow("export, 27 bytes") << true << false << t27 << QPointF(156, 40) << 16;
    }
    void title()
    {
        QFETCH(bool, exported);
        QFETCH(bool, a4);
        QFETCH(QString, title);
        QFETCH(QPointF, topLeft);
        QFETCH(int, size);
        ReportData d = layoutSample();
        d.title = title;
        d.paper = a4 ? ReportPaper::A4 : ReportPaper::Sixteenmo;
        const ReportDrawing drawing = draw(d, exported);
        // The title must be the first element drawn, and bold.
        const auto &first = std::get<ReportTextElement>(drawing.elements.front().item);
        QCOMPARE(first.text, title);
        QCOMPARE(first.topLeft, topLeft);
        QCOMPARE(first.pointSize, size);
        QVERIFY(first.bold);
    }

    void emptyTitleIsTheDefault()
    {
        ReportData d = layoutSample();
        d.title.clear();
        const ReportDrawing drawing = draw(d, false);
        // An empty title is replaced by this default, drawn exactly once.
        const auto titles = textsOf(drawing, QStringLiteral("XX医院超声影像报告单"));
        QCOMPARE(titles.size(), 1);
        QCOMPARE(titles[0].topLeft, QPointF(4100, 180)); // 8350 − 20 × 850 ÷ 4
    }

    void addressColumns_data()
    {
        QTest::addColumn<bool>("exported");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<qreal>("departmentLabelX");
        QTest::addColumn<qreal>("addressX");
        QTest::addColumn<qreal>("departmentX");
        QTest::addColumn<QList<QLineF>>("rules");
        // Five rules on the particulars row (y 2430) and three on the date row (y 23410). 住院号 is
        // two bytes longer than 床号, so everything after the caption moves 564 right: address 10250
        // → 10814, 科室 13000 → 13564, and the same for their rules.
        QTest::newRow("print 住院号") << false << QStringLiteral("住院号") << 13564.0 << 10814.0 << 14814.0
            << QList<QLineF>{{1050, 2430, 3900, 2430}, {5050, 2430, 6400, 2430}, {7550, 2430, 8900, 2430},
                             {10664, 2430, 13464, 2430}, {14664, 2430, 16630, 2430},
                             {2100, 23410, 5400, 23410}, {7600, 23410, 10900, 23410}, {13100, 23410, 16600, 23410}};
        QTest::newRow("print 床号") << false << QStringLiteral("床号") << 13000.0 << 10250.0 << 14250.0
            << QList<QLineF>{{1050, 2430, 3900, 2430}, {5050, 2430, 6400, 2430}, {7550, 2430, 8900, 2430},
                             {10100, 2430, 12900, 2430}, {14100, 2430, 16630, 2430},
                             {2100, 23410, 5400, 23410}, {7600, 23410, 10900, 23410}, {13100, 23410, 16600, 23410}};
        // Without a caption neither the address value nor the department value is drawn, their two
        // rules go, and 科室 stays at 13000.
        QTest::newRow("print, no caption") << false << QString() << 13000.0 << -1.0 << -1.0
            << QList<QLineF>{{1050, 2430, 3900, 2430}, {5050, 2430, 6400, 2430}, {7550, 2430, 8900, 2430},
                             {2100, 23410, 5400, 23410}, {7600, 23410, 10900, 23410}, {13100, 23410, 16600, 23410}};
        // In the picture the same rows are at y 104 and 711; 门诊号 instead of 地址 moves 科室 14 pixels
        // right and the address and department columns 16.
        QTest::newRow("export 门诊号") << true << QStringLiteral("门诊号") << 431.0 << 356.0 << 470.0
            << QList<QLineF>{{78, 104, 159, 104}, {191, 104, 230, 104}, {262, 104, 301, 104},
                             {351, 104, 431, 104}, {465, 104, 520, 104},
                             {108, 711, 201, 711}, {264, 711, 358, 711}, {420, 711, 520, 711}};
        QTest::newRow("export 地址") << true << QStringLiteral("地址") << 417.0 << 340.0 << 454.0
            << QList<QLineF>{{78, 104, 159, 104}, {191, 104, 230, 104}, {262, 104, 301, 104},
                             {335, 104, 414, 104}, {449, 104, 520, 104},
                             {108, 711, 201, 711}, {264, 711, 358, 711}, {420, 711, 520, 711}};
    }
    void addressColumns()
    {
        QFETCH(bool, exported);
        QFETCH(QString, caption);
        QFETCH(qreal, departmentLabelX);
        QFETCH(qreal, addressX);
        QFETCH(qreal, departmentX);
        QFETCH(QList<QLineF>, rules);
        ReportData d = layoutSample();
        d.addressCaption = caption;
        const ReportDrawing drawing = draw(d, exported);
        QCOMPARE(textsOf(drawing, QStringLiteral("科室")).value(0).topLeft.x(), departmentLabelX);
        const auto address = textsOf(drawing, QStringLiteral("12"));
        const auto department = textsOf(drawing, QStringLiteral("消化内科"));
        // -1 marks a value that was not drawn.
        QCOMPARE(address.isEmpty() ? -1.0 : address[0].topLeft.x(), addressX);
        QCOMPARE(department.isEmpty() ? -1.0 : department[0].topLeft.x(), departmentX);
        QCOMPARE(linesOf(drawing), rules);
    }

    void markAndReviewLine_data()
    {
        QTest::addColumn<bool>("exported");
        QTest::addColumn<bool>("a4");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<bool>("review");
        QTest::addColumn<QList<QPointF>>("markAt");
        QTest::addColumn<QList<QPointF>>("reviewAt");
        // The mark sits at x 15550 and moves up 180 on A4, like the title; the review line sits
        // 1000 lower on A4.
        QTest::newRow("16K mark, review on") << false << false << QStringLiteral("互认") << true
                                              << QList<QPointF>{{15550, 180}} << QList<QPointF>{{12100, 23680}};
        QTest::newRow("A4 mark, review on") << false << true << QStringLiteral("互认") << true
                                             << QList<QPointF>{{15550, 0}} << QList<QPointF>{{12100, 24680}};
        QTest::newRow("16K empty mark, review off") << false << false << QString() << false
                                                     << QList<QPointF>{} << QList<QPointF>{};
        // The picture leaves out both, even when they are asked for.
        QTest::newRow("export never shows them") << true << false << QStringLiteral("互认") << true
                                                  << QList<QPointF>{} << QList<QPointF>{};
    }
    void markAndReviewLine()
    {
        QFETCH(bool, exported);
        QFETCH(bool, a4);
        QFETCH(QString, mark);
        QFETCH(bool, review);
        QFETCH(QList<QPointF>, markAt);
        QFETCH(QList<QPointF>, reviewAt);
        ReportData d = layoutSample();
        d.paper = a4 ? ReportPaper::A4 : ReportPaper::Sixteenmo;
        d.mark = mark;
        d.reviewLine = review;
        const ReportDrawing drawing = draw(d, exported);
        QList<QPointF> marks, reviews;
        for (const auto &t : textsOf(drawing, QStringLiteral("互认")))
            marks << t.topLeft;
        for (const auto &t : textsOf(drawing, QStringLiteral("审核：")))
            reviews << t.topLeft;
        QCOMPARE(marks, markAt);
        QCOMPARE(reviews, reviewAt);
        if (!markAt.isEmpty()) {
            // The mark is drawn at 16 points, bold.
            QCOMPARE(textsOf(drawing, mark)[0].pointSize, 16);
            QVERIFY(textsOf(drawing, mark)[0].bold);
        }
    }

    void logo_data()
    {
        QTest::addColumn<bool>("exported");
        QTest::addColumn<bool>("a4");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<int>>("offsets"); // tbhy, tbzy, tbzk, tbzg
        QTest::addColumn<QList<QRectF>>("boxes");
        // The report picture box is the same in every row; only the logo box after it changes.
        const QRectF picture(30, 2590, 16614, 6476);
        const QRectF exportPicture(48, 109, 472, 184);
        const QList<int> zero{0, 0, 0, 0};
        // Built-in ignores the offsets: with 500 for each it still lies at 0, -200, 1500 × 1500,
        // as a custom logo with no offsets does.
        QTest::newRow("16K built-in") << false << false << int(LogoKind::BuiltIn) << QList<int>{500, 500, 500, 500}
                                      << QList<QRectF>{picture, {0, -200, 1500, 1500}};
        // A4 raises the logo by 100, to -300.
        QTest::newRow("A4 built-in") << false << true << int(LogoKind::BuiltIn) << zero
                                     << QList<QRectF>{picture, {0, -300, 1500, 1500}};
        QTest::newRow("16K custom, no offsets") << false << false << int(LogoKind::Custom) << zero
                                                << QList<QRectF>{picture, {0, -200, 1500, 1500}};
        QTest::newRow("A4 custom, no offsets") << false << true << int(LogoKind::Custom) << zero
                                               << QList<QRectF>{picture, {0, -300, 1500, 1500}};
        // Custom offsets add directly to the box: x 0 + 300, y -200 − 100, width 1500 + 200,
        // height 1500 + 100.
        QTest::newRow("16K custom moved 1 mm up, 3 mm right, larger")
            << false << false << int(LogoKind::Custom) << QList<int>{300, -100, 200, 100}
            << QList<QRectF>{picture, {300, -300, 1700, 1600}};
        // Hidden draws no logo, only the picture.
        QTest::newRow("hidden") << false << false << int(LogoKind::Hidden) << zero << QList<QRectF>{picture};
        // The exported built-in logo stays at 48, 29, 43 × 43 despite tbhy 300; a custom one moves
        // 9 pixels, to 57.
        QTest::newRow("export built-in") << true << false << int(LogoKind::BuiltIn) << QList<int>{300, 0, 0, 0}
                                         << QList<QRectF>{exportPicture, {48, 29, 43, 43}};
        QTest::newRow("export custom tbhy 300") << true << false << int(LogoKind::Custom) << QList<int>{300, 0, 0, 0}
                                                << QList<QRectF>{exportPicture, {57, 29, 43, 43}};
        // Offsets are rounded to pixels: -100 moves x and y back 3 (45, 26), 1500 adds 43 to the
        // width (86), and 50 adds 1 to the height (44).
        QTest::newRow("export custom rounding") << true << false << int(LogoKind::Custom)
                                                << QList<int>{-100, -100, 1500, 50}
                                                << QList<QRectF>{exportPicture, {45, 26, 86, 44}};
        QTest::newRow("export hidden") << true << false << int(LogoKind::Hidden) << zero
                                       << QList<QRectF>{exportPicture};
    }
    void logo()
    {
        QFETCH(bool, exported);
        QFETCH(bool, a4);
        QFETCH(int, kind);
        QFETCH(QList<int>, offsets);
        QFETCH(QList<QRectF>, boxes);
        ReportData d = layoutSample();
        d.paper = a4 ? ReportPaper::A4 : ReportPaper::Sixteenmo;
        // A picture is always set, so the first box exists in every row.
        d.picture = QImage(4, 4, QImage::Format_RGB32);
        d.logo = {LogoKind(kind), offsets[0], offsets[1], offsets[2], offsets[3]};
        const ReportDrawing drawing = draw(d, exported);
        QCOMPARE(picturesOf(drawing), boxes);
        // The logo lies over everything else.
        if (boxes.size() == 2)
            QVERIFY(std::holds_alternative<ReportPictureElement>(drawing.elements.back().item));
    }

    void particulars()
    {
        ReportData d = layoutSample();
        // On paper the name and the age follow their labels on row 1880, the date and the
        // examining doctor on row 22860; the disclaimer is 12 points.
        const ReportDrawing print = draw(d, false);
        QCOMPARE(textsOf(print, QStringLiteral("张三")).value(0).topLeft, QPointF(1250, 1880));
        QCOMPARE(textsOf(print, QStringLiteral("45岁")).value(0).topLeft, QPointF(7750, 1880));
        QCOMPARE(textsOf(print, QStringLiteral("2024年3月5日")).value(0).topLeft, QPointF(2300, 22860));
        QCOMPARE(textsOf(print, QStringLiteral("王医生")).value(0).topLeft, QPointF(13300, 22860));
        QCOMPARE(textsOf(print, QStringLiteral("(仅供疾病诊断参考，不作证明用）")).value(0).pointSize, 12);
        // The picture places the same values in pixels.
        const ReportDrawing exported = draw(d, true);
        QCOMPARE(textsOf(exported, QStringLiteral("张三")).value(0).topLeft, QPointF(83, 89));
        QCOMPARE(textsOf(exported, QStringLiteral("2024年3月5日")).value(0).topLeft, QPointF(114, 696));
        QCOMPARE(textsOf(exported, QStringLiteral("(仅供疾病诊断参考，不作证明用）")).value(0).topLeft, QPointF(91, 718));
        // An empty age drops the unit too, so no lone 岁 is drawn.
        d.age.clear();
        QVERIFY(textsOf(draw(d, false), QStringLiteral("岁")).isEmpty());
    }

    // Lines one text height plus two device pixels apart; past the bottom of
    // the printable area the findings go on at the top of a second page,
    // while the conclusion starts on the first page where its label is.
    void lineWritingAndOverflow()
    {
        ReportData d = layoutSample();
        QStringList lines;
        for (int i = 0; i < 34; ++i)
            lines << QStringLiteral("第%1行").arg(i);
        d.findings = lines.join(QStringLiteral("\n")); // a text box's LF line ends
        d.conclusion = QStringLiteral("胆囊结石");
        const ReportDrawing drawing = draw(d, false);
        // The 34 lines run onto a second page.
        QCOMPARE(drawing.pageCount, 2);
        QCOMPARE(textsOf(drawing, QStringLiteral("第0行")).value(0).topLeft, QPointF(0, 9750));
        QCOMPARE(textsOf(drawing, QStringLiteral("第1行")).value(0).topLeft, QPointF(0, 10254));
        QCOMPARE(textsOf(drawing, QStringLiteral("第31行")).value(0).topLeft, QPointF(0, 9750 + 31 * 504));
        QVERIFY(textsOf(drawing, QStringLiteral("第32行")).isEmpty());
        // Lines continued on page 1 restart at 0 and keep the 504 step.
        QCOMPARE(textsOf(drawing, QStringLiteral("第32行"), 1).value(0).topLeft, QPointF(0, 0));
        QCOMPARE(textsOf(drawing, QStringLiteral("第33行"), 1).value(0).topLeft, QPointF(0, 504));
        // The conclusion stays at 17500 on page 0, although the findings run past it and onto page
        // 1.
        QCOMPARE(textsOf(drawing, QStringLiteral("胆囊结石")).value(0).topLeft, QPointF(0, 17500));

        d.paper = ReportPaper::A4;
        const ReportDrawing a4 = draw(d, false);
        // A4 starts the conclusion 500 lower, at 18000.
        QCOMPARE(textsOf(a4, QStringLiteral("胆囊结石")).value(0).topLeft, QPointF(0, 18000));
        // The picture never breaks into pages.
        QCOMPARE(ReportLayout::exportPage(d, fixedMetrics()).pageCount, 1);
    }
    // A text that outgrows its box is found before printing: the label it
    // would be printed over, the paper it would run past (fixed lines 500
    // high, 504 apart).
    void overrunsAreFound_data()
    {
        QTest::addColumn<int>("findings");
        QTest::addColumn<int>("conclusion");
        QTest::addColumn<int>("notes");
        QTest::addColumn<bool>("a4");
        QTest::addColumn<QStringList>("expected");
        // With fixed lines from 9750, 14 findings lines fit above 超声提示： on 16K, and on A4, where
        // that label is lower, 15 do.
        QTest::newRow("all fit") << 14 << 5 << 3 << false << QStringList();
        QTest::newRow("findings over 超声提示：") << 15 << 0 << 0 << false << QStringList{"超声所见|超声提示：|0"};
        QTest::newRow("the same findings fit on A4") << 15 << 0 << 0 << true << QStringList();
        QTest::newRow("findings over 超声提示： on A4") << 16 << 0 << 0 << true << QStringList{"超声所见|超声提示：|0"};
        // 33 lines is one more than lineWritingAndOverflow puts on the first page, so running past
        // the paper is reported as well.
        QTest::newRow("findings past the paper") << 33 << 0 << 0 << false << QStringList{"超声所见|超声提示：|1"};
        QTest::newRow("conclusion over 备注：") << 0 << 6 << 0 << false << QStringList{"超声提示|备注：|0"};
        QTest::newRow("notes over 检查日期, conclusion fits") << 0 << 5 << 4 << false << QStringList{"备注|检查日期|0"};
        QTest::newRow("two boxes") << 15 << 0 << 4 << false << QStringList{"超声所见|超声提示：|0", "备注|检查日期|0"};
        // The three blank lines after 14 do not push the findings over the label; 14 lines alone
        // fit.
        QTest::newRow("trailing empty lines do not count") << -14 << 0 << 0 << false << QStringList();
    }

    void overrunsAreFound()
    {
        QFETCH(int, findings);
        QFETCH(int, conclusion);
        QFETCH(int, notes);
        QFETCH(bool, a4);
        QFETCH(QStringList, expected);
        auto lines = [](int n) {
            QStringList out;
            for (int i = 0; i < qAbs(n); ++i)
                out << QStringLiteral("第%1行").arg(i);
            // A negative count: that many lines, then blank ones.
            if (n < 0)
                out << QString() << QString() << QString();
            return out.join(QLatin1Char('\n'));
        };
        ReportData d = layoutSample();
        d.paper = a4 ? ReportPaper::A4 : ReportPaper::Sixteenmo;
        d.findings = lines(findings);
        d.conclusion = lines(conclusion);
        d.notes = lines(notes);
        QStringList found;
        // Each overrun is flattened to box|label|pastPaper; the order must match too, findings
        // before notes.
        for (const ReportOverrun &o : ReportLayout::printOverruns(d, fixedMetrics()))
            found << o.box + QLatin1Char('|') + o.overLabel + QLatin1Char('|') + QString::number(o.pastPaper);
        QCOMPARE(found, expected);
    }

    void overrunIsToldInWords()
    {
        QCOMPARE(ReportLayout::overrunText({QStringLiteral("超声所见"), QStringLiteral("超声提示："), false}),
                 QStringLiteral("“超声所见”的文字过长，打印时会压住“超声提示：”。"));
        QCOMPARE(ReportLayout::overrunText({QStringLiteral("备注"), QStringLiteral("检查日期"), true}),
                 QStringLiteral("“备注”的文字过长，打印时会压住“检查日期”，并超出纸张，续印到下一页。"));
        // An empty overLabel drops the clause about the label, leaving only the paper.
        QCOMPARE(ReportLayout::overrunText({QStringLiteral("备注"), QString(), true}),
                 QStringLiteral("“备注”的文字过长，打印时会超出纸张，续印到下一页。"));
    }

    // A value longer than its field is written a point smaller at a time,
    // its baseline kept, down to 7 points, and cut with "…" beyond that; it
    // never reaches the end of its rule or the next label.
    void valuesStayInTheirFields_data()
    {
        QTest::addColumn<bool>("exported");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("field"); // 0 name, 1 address, 2 department, 3 date
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("size");
        QTest::addColumn<qreal>("right");
        const QString ward = QStringLiteral("住院部三楼十二病区三十六床");
        const QString dept = QStringLiteral("心血管内科一病区");
        // Worked with byteMetrics: the name starts at 1250 and its rule ends at 3900; "张三" is 2
        // ems and fits at 13 points.
        QTest::newRow("print: short name unchanged") << false << QStringLiteral("地址") << 0 << QStringLiteral("张三")
                                                    << QStringLiteral("张三") << 13 << 3900.0;
        // 12 bytes at 13 points are 6 ems, about 2752, ending near 4002, past 3900; at 12 points 6
        // × 423.3 ≈ 2540 ends near 3790.
        QTest::newRow("print: six-character name one point smaller")
            << false << QStringLiteral("地址") << 0 << QStringLiteral("欧阳娜娜丽莎") << QStringLiteral("欧阳娜娜丽莎") << 12 << 3900.0;
        // 2026年12月13日 is 14 bytes, 7 ems: from 2300 it would end near 5510 at 13 points, past
        // 5400; at 12 points it ends near 5263.
        QTest::newRow("print: two-digit month and day one point smaller")
            << false << QStringLiteral("地址") << 3 << QStringLiteral("2026-12-13") << QStringLiteral("2026年12月13日") << 12 << 5400.0;
        // The one-digit date is 12 bytes and ends near 5052, so it keeps 13 points.
        QTest::newRow("print: one-digit month and day unchanged")
            << false << QStringLiteral("地址") << 3 << QStringLiteral("2024-03-05") << QStringLiteral("2024年3月5日") << 13 << 5400.0;
        QTest::newRow("print: long address cut at 7 points")
            << false << QStringLiteral("地址") << 1 << ward << QStringLiteral("住院部三楼十二病区…") << 7 << 12900.0;
        // Beside 住院号 the columns sit 564 further right, leaving the department less room, so the
        // same eight characters are cut where beside 床号 they fit at 8 points.
        QTest::newRow("print: eight-character department beside 住院号")
            << false << QStringLiteral("住院号") << 2 << dept << QStringLiteral("心血管内科一…") << 7 << 16700.0;
        QTest::newRow("print: eight-character department beside 床号")
            << false << QStringLiteral("床号") << 2 << dept << dept << 8 << 16700.0;
        QTest::newRow("print: four-character department beside 住院号 unchanged")
            << false << QStringLiteral("住院号") << 2 << QStringLiteral("消化内科") << QStringLiteral("消化内科") << 13 << 16700.0;
        // In pixels the date starts at 114: 7 ems of 13 end at 205, past 201; at 9 points the em
        // is 12 and it ends at 198.
        QTest::newRow("export: two-digit month and day one point smaller")
            << true << QStringLiteral("地址") << 3 << QStringLiteral("2026-12-13") << QStringLiteral("2026年12月13日") << 9 << 201.0;
        QTest::newRow("export: long address cut at 7 points")
            << true << QStringLiteral("地址") << 1 << ward << QStringLiteral("住院部三楼十二…") << 7 << 414.0;
        // The longer caption moves the address column right, and the value must end by 429.
        QTest::newRow("export: three-character caption keeps clear of 科室")
            << true << QStringLiteral("门诊号") << 1 << QStringLiteral("MZ-2026-1213-00017") << QStringLiteral("MZ-2026-1213-0…") << 7 << 429.0;
    }
    void valuesStayInTheirFields()
    {
        QFETCH(bool, exported);
        QFETCH(QString, caption);
        QFETCH(int, field);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QFETCH(int, size);
        QFETCH(qreal, right);
        ReportData d = layoutSample();
        d.addressCaption = caption;
        switch (field) {
        case 0: d.name = value; break;
        case 1: d.address = value; break;
        case 2: d.department = value; break;
        default: d.date = QDate::fromString(value, Qt::ISODate); break;
        }
        const ReportMetrics m = byteMetrics(exported);
        const ReportDrawing drawing = exported ? ReportLayout::exportPage(d, m) : ReportLayout::printPage(d, m);
        const auto found = textsOf(drawing, shown);
        QCOMPARE(found.size(), 1);
        const ReportTextElement &t = found[0];
        QCOMPARE(t.pointSize, size);
        // Shrinking never condenses: horizontalScale stays 1.
        QCOMPARE(t.horizontalScale, 1.0);
        QVERIFY2(t.topLeft.x() + m.textWidth(t.text, t.pointSize, false) <= right + 1e-6,
                 qPrintable(QString::number(t.topLeft.x() + m.textWidth(t.text, t.pointSize, false))));
        // The baseline stays on the row: a smaller value sits lower.
        const qreal rowTop = exported ? (field == 3 ? 696 : 89) : (field == 3 ? 22860 : 1880);
        // The base size is 13 printed and 10 exported, so a smaller size moves the top down by
        // CellAscent times the difference in height.
        QCOMPARE(t.topLeft.y() + CellAscent * m.textHeight(size, false),
                 rowTop + CellAscent * m.textHeight(exported ? 10 : 13, false));
        // One character more would not have fitted.
        if (shown.endsWith(ReportLayout::Ellipsis)) {
            // value.left(shown.size()) is the shown characters plus the next one, since the
            // ellipsis takes up one of shown's characters.
            const QString longer = value.left(shown.size()) + ReportLayout::Ellipsis;
            QVERIFY(t.topLeft.x() + m.textWidth(longer, 7, false) > right);
        }
    }

    // A wrapped line wider than its column is drawn narrower, at its size,
    // to end at the end of the rules (paper) or the right margin (picture).
    void wrappedLinesEndInsideTheirColumn_data()
    {
        QTest::addColumn<bool>("exported");
        QTest::addColumn<bool>("a4");
        QTest::newRow("16K") << false << false;
        QTest::newRow("A4") << false << true;
        QTest::newRow("picture") << true << false;
    }
    void wrappedLinesEndInsideTheirColumn()
    {
        QFETCH(bool, exported);
        QFETCH(bool, a4);
        ReportData d = layoutSample();
        d.paper = a4 ? ReportPaper::A4 : ReportPaper::Sixteenmo;
        const QString line = QStringLiteral("甲状腺右侧叶mmXmmXmm，左侧叶mmXmmXmm，峡部厚mm，实质回声均匀，");
        d.findings = line.repeated(3);
        // The conclusion has a CR LF break and lines long enough to wrap.
        d.conclusion = QStringLiteral("1、甲状腺结节（TI-RADS 3类）\r\n2、") + line.repeated(2);
        d.notes = QStringLiteral("本报告仅供临床参考，") .repeated(12);
        const ReportMetrics m = byteMetrics(exported);
        const ReportDrawing drawing = exported ? ReportLayout::exportPage(d, m) : ReportLayout::printPage(d, m);
        const qreal right = exported ? 522 : 16630;
        int condensed = 0, texts = 0;
        for (const ReportElement &e : drawing.elements) {
            const auto *t = std::get_if<ReportTextElement>(&e.item);
            // Only body text is checked: texts above the findings (9750 printed, 313 exported) or
            // below 22000 or 690 are skipped.
            if (!t || t->topLeft.y() < (exported ? 313 : 9750) || t->topLeft.y() > (exported ? 690 : 22000))
                continue;
            ++texts;
            // The drawn width is the measured width times horizontalScale.
            const qreal end = t->topLeft.x() + m.textWidth(t->text, t->pointSize, t->bold) * t->horizontalScale;
            QVERIFY2(end <= right + 1e-6, qPrintable(t->text + QStringLiteral(" ends at ") + QString::number(end)));
            if (t->horizontalScale < 1) {
                ++condensed;
                // Condensing is slight and exact: the scale stays above 0.96 and the line ends
                // right at the column's end.
                QVERIFY(t->horizontalScale > 0.96);
                QVERIFY(qAbs(end - right) < 1e-6);
            }
        }
        // At least eight body lines are checked, so the loop cannot pass with nothing in it.
        QVERIFY(texts >= 8);
        // 74 bytes at 13 points are 37 ems, a little more than the rules
        // (and 97 bytes at 10 points); the picture's 72 and 86 bytes fit.
        if (exported)
            QCOMPARE(condensed, 0);
        else
            QVERIFY(condensed >= 3);
    }

    // A title longer than the page starts at its left edge, drawn narrower.
    void longTitleStaysOnThePage()
    {
        ReportData d = layoutSample();
        d.title = QStringLiteral("晴川市第一人民医院超声医学科彩色多普勒超声影像检查报告单");
        // Checked on both paths, with byteMetrics.
        for (const bool exported : {false, true}) {
            const ReportMetrics m = byteMetrics(exported);
            const ReportDrawing drawing = exported ? ReportLayout::exportPage(d, m) : ReportLayout::printPage(d, m);
            // The title, the first element, is bold, so its width is measured bold.
            const auto &t = std::get<ReportTextElement>(drawing.elements.front().item);
            QCOMPARE(t.text, d.title);
            QCOMPARE(t.topLeft.x(), exported ? 48.0 : 0.0);
            const qreal end = t.topLeft.x() + m.textWidth(t.text, t.pointSize, true) * t.horizontalScale;
            QVERIFY(qAbs(end - (exported ? 522.0 : 16700.0)) < 1e-6);
        }
    }

    // The picture has room for so many lines; the rest is counted, so that
    // the user can be told.
    void pictureCountsLinesWithoutRoom()
    {
        ReportData d = layoutSample();
        QStringList lines;
        for (int i = 0; i < 60; ++i)
            lines << QStringLiteral("第%1行").arg(i);
        d.findings = lines.join(QStringLiteral("\r\n"));
        const ReportDrawing exported = ReportLayout::exportPage(d, byteMetrics(true));
        // Lines 15 pixels apart from 313: the 30th ends at 313 + 29 × 15 + 13 = 761.
        QCOMPARE(exported.linesLeftOut, 30);
        QCOMPARE(textsOf(exported, QStringLiteral("第29行")).size(), 1);
        QVERIFY(textsOf(exported, QStringLiteral("第30行")).isEmpty());
        // The printed layout counts none, since printed text goes on to another page instead.
        QCOMPARE(ReportLayout::printPage(d, byteMetrics(false)).linesLeftOut, 0);
        // Twenty lines fit the picture entirely.
        d.findings = lines.mid(0, 20).join(QStringLiteral("\r\n"));
        QCOMPARE(ReportLayout::exportPage(d, byteMetrics(true)).linesLeftOut, 0);
    }
};

// A QCoreApplication main is enough here: the layout is computed without widgets.
QTEST_GUILESS_MAIN(TestReportLayout)
#include "tst_reportlayout.moc"
