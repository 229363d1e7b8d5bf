/*
 * Prints sample reports through ReportPrinter into PDF files, by pointing the
 * ReportPrinter::PdfVariable environment variable at a file, and reads each one back with
 * pdftotext -bbox to check where every word landed, in 0.01 mm from the printable area's corner.
 * readBack parses pdftotext's bounding-box output into Word records, with the page setup's margins
 * taken off. normalised folds radical code points so that read text compares equal to the source
 * strings. cellOf turns a word's box into the layout's em cell. printed ties these together with
 * one numbered file per call. The slots also cover wrapping, page overflow, clipping at the right
 * edge, the background worker and the no-printer result.
 */
#include "ReportPrinter.h"
#include "ReportRenderer.h"
#include "ReportTextWrapper.h"

#include <QFontMetricsF>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

// A text expected on the page: its top-left corner in 0.01 mm from the
// printable area's corner, its size in points.
struct Expect
{
    QString text;
    double x;
    double y;
    // Checked against the em that cellOf measures, converted from points by 2540 / 72: a 16-point
    // label must come out near 564.4 units, within 5.
    int size;
};

// A word as pdftotext reads it back from the PDF.
struct Word
{
    // Zero-based page index: readBack stamps it with pages.count before incrementing it.
    int page;
    QString text;
    double xMin, yMin, xMax, yMax; // 0.01 mm from the printable corner
};

// Expected strings and read-back words both pass through here, so the two sides fold the same way.
// NFKC runs first, then each QChar is looked up in the table, and characters missing from the
// table are kept as they are.
QString normalised(const QString &text)
{
    // pdftotext gives some characters as Kangxi radicals (NFKC maps them)
    // or as simplified radicals of the supplement block (it does not).
    static const QHash<QChar, QChar> supplement = {
        {QChar(0x2EA0), u'民'}, {QChar(0x2EC5), u'见'}, {QChar(0x2EC6), u'角'}, {QChar(0x2EC9), u'贝'},
        {QChar(0x2ECB), u'车'}, {QChar(0x2ED3), u'长'}, {QChar(0x2ED4), u'门'}, {QChar(0x2EDA), u'页'},
        {QChar(0x2EDB), u'风'}, {QChar(0x2EDC), u'飞'}, {QChar(0x2EE2), u'马'}, {QChar(0x2EE5), u'鱼'},
        {QChar(0x2EE6), u'鸟'}, {QChar(0x2EE7), u'卤'}, {QChar(0x2EE8), u'麦'}, {QChar(0x2EE9), u'黄'},
        {QChar(0x2EEA), u'黾'}, {QChar(0x2EEC), u'齐'}, {QChar(0x2EEE), u'齿'}, {QChar(0x2EF0), u'龙'},
    };
    QString out = text.normalized(QString::NormalizationForm_KC);
    for (QChar &c : out)
        c = supplement.value(c, c);
    return out;
}

// pdftotext -bbox writes its output as XHTML, so word text arrives entity-escaped. &amp; is
// replaced last, so a literal "&lt;" printed on the page (read as "&amp;lt;") becomes "&lt;" and
// not "<".
QString unescaped(QString text)
{
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

// pageSize holds the size of the last page parsed, since readBack overwrites it for each page;
// words holds the words of all pages in reading order.
struct PdfPages
{
    int count = 0;
    QSizeF pageSize; // points
    QList<Word> words;
};

// Parses pdftotext's bounding-box HTML rather than its plain text, so that every word keeps its
// page and its box.
PdfPages readBack(const QString &pdf, ReportPaper paper)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // If pdftotext is missing or hangs, the output is empty or partial. Empty output leaves count
    // at 0, which the callers' page-count checks then reject.
    process.waitForFinished(30000);
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    const ReportPageSetup setup = ReportLayout::pageSetup(paper);
    // One point is 25.4 / 72 mm, so 2540 / 72 units; for example, 72 points gives 2540 units,
    // which is 25.4 mm.
    auto units = [](const QString &points) { return points.toDouble() * 2540.0 / 72.0; };

    PdfPages pages;
    static const QRegularExpression pageRe(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\""));
    static const QRegularExpression wordRe(QStringLiteral(
        "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>"));
    // Chunk 0 is the header before the first page, so the loop starts at 1 and adds the split
    // marker back to each page.
    const QStringList chunks = html.split(QStringLiteral("<page "));
    for (int i = 1; i < chunks.size(); ++i) {
        const QString chunk = QStringLiteral("<page ") + chunks[i];
        const auto page = pageRe.match(chunk);
        pages.pageSize = QSizeF(page.captured(1).toDouble(), page.captured(2).toDouble());
        for (auto it = wordRe.globalMatch(chunk); it.hasNext();) {
            const auto m = it.next();
            // Coordinates have the left and top margins of the page setup for this paper taken
            // off, which puts them in the same frame as Expect's positions.
            pages.words << Word{pages.count, normalised(unescaped(m.captured(5))),
                                units(m.captured(1)) - setup.leftMargin, units(m.captured(2)) - setup.topMargin,
                                units(m.captured(3)) - setup.leftMargin, units(m.captured(4)) - setup.topMargin};
        }
        // Incremented only after the page's words are stamped, which keeps the page numbers
        // zero-based.
        ++pages.count;
    }
    return pages;
}

// pdftotext's word box runs from the face's ascent above the baseline to its
// descent below; the layout's cell is the ideographic em box (top 0.88 em
// above the baseline). Returns the cell's top and the em size.
std::pair<double, double> cellOf(const Word &w)
{
    // Metrics are taken at a pixel size of 1000 for precision, then scaled down to fractions of an
    // em.
    QFont face(ReportRenderer::fontFamily());
    face.setPixelSize(1000);
    const QFontMetricsF fm(face);
    const double ascent = fm.ascent() / 1000.0;
    const double descent = fm.descent() / 1000.0;
    // The box height spans ascent plus descent. As a worked case, a face with ascent 1.0 and
    // descent 0.25 and a box 564 units tall gives an em of 451.2, a baseline 451.2 below yMin, and
    // a cell top 397.1 above that baseline.
    const double em = (w.yMax - w.yMin) / (ascent + descent);
    const double baseline = w.yMin + ascent * em;
    return {baseline - 0.88 * em, em};
}

// Within 0.25 mm.
constexpr double Tolerance = 25;

// The baseline report that every slot starts from; positions then overrides paper, title, mark,
// caption and the review line.
ReportData printSample()
{
    ReportData d;
    d.title = QStringLiteral("晴川市第一人民医院超声报告"); // 26 bytes
    d.mark = QStringLiteral("互认标识");
    d.name = QStringLiteral("张 三");
    d.sex = QStringLiteral("男");
    d.age = QStringLiteral("45");
    d.ageUnit = QStringLiteral("岁");
    d.addressCaption = QStringLiteral("住院号");
    d.address = QStringLiteral("20240305");
    d.department = QStringLiteral("消化内科");
    d.referringDoctor = QStringLiteral("李医生");
    d.examiningDoctor = QStringLiteral("王医生");
    d.date = QDate(2024, 3, 5);
    d.findings = QStringLiteral(
        "肝脏大小形态正常，包膜光滑，实质回声均匀，肝内血管走行清晰，门静脉内径10mm。胆囊大小正常，"
        "壁毛糙，腔内见一大小约12mmX9mm的强回声光团，后伴声影，随体位改变而移动。胰腺、脾脏未见明显异常"
        "（胰管不扩张）。双肾大小形态正常，集合系统未见分离。");
    // The conclusion's lines are separated by CRLF, the same break that
    // findingsBreakWhereTheWrapperSays splits the wrapper's output on.
    d.conclusion = QStringLiteral("1、胆囊结石\r\n2、胆囊炎");
    d.notes = QStringLiteral("请结合临床及其他检查。");
    QImage picture(472, 184, QImage::Format_RGB32);
    picture.fill(QColor(60, 60, 60));
    d.picture = picture;
    QImage logo(64, 64, QImage::Format_RGB32);
    logo.fill(QColor(30, 90, 170));
    d.logoImage = logo;
    return d;
}

} // namespace

// Registers the type so that QTest::addColumn can hold a QList<Expect> column.
Q_DECLARE_METATYPE(QList<Expect>)

class TestReportPrint : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Numbers the PDF files, so that each printed() call writes a fresh file and never reads back
    // an earlier one.
    int m_serial = 0;

    // The environment variable is set only around the print() call and unset right after, so later
    // tests do not inherit it. Any result other than Printed gives an empty PdfPages with count 0.
    PdfPages printed(const ReportData &data)
    {
        const QString pdf = m_dir.filePath(QStringLiteral("page%1.pdf").arg(++m_serial));
        qputenv(ReportPrinter::PdfVariable, pdf.toLocal8Bit());
        const ReportPrinter::Result result = ReportPrinter::print(data);
        qunsetenv(ReportPrinter::PdfVariable);
        if (result != ReportPrinter::Result::Printed)
            return {};
        return readBack(pdf, data.paper);
    }

private slots:
    // Stops the whole run at once if the temporary directory or pdftotext is unavailable, because
    // every slot depends on both.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(), "poppler-utils");
    }

    // Four rows, two per paper: a 26-byte title with a mark, the three-character caption and the
    // review line, and a 27-byte title with none of them.
    void positions_data()
    {
        QTest::addColumn<bool>("a4");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("review");
        QTest::addColumn<QList<Expect>>("expected");
        QTest::addColumn<QStringList>("absent");

        const QString t26 = QStringLiteral("晴川市第一人民医院超声报告");
        const QString t27 = QStringLiteral("晴川市第一人民医院超声报告B");
        // On A4, d moves the date row and the line below it 1000 units (10 mm) lower. The value of
        // shift, 564, matches one 16-point em (16 × 2540 / 72 ≈ 564.4); it moves the address value
        // and the department by that much when the caption has three characters.
        auto common = [](bool a4, bool three) {
            const double d = a4 ? 1000 : 0;
            const double shift = three ? 564 : 0;
            return QList<Expect>{
                {QStringLiteral("姓名"), 0, 1880, 16}, {QStringLiteral("性别"), 4000, 1880, 16},
                {QStringLiteral("年龄"), 6500, 1880, 16}, {QStringLiteral("科室"), 13000 + shift, 1880, 16},
                {QStringLiteral("张三"), 1250, 1880, 13}, {QStringLiteral("男"), 5250, 1880, 13},
                {QStringLiteral("45岁"), 7750, 1880, 13}, {QStringLiteral("20240305"), 10250 + shift, 1880, 13},
                {QStringLiteral("消化内科"), 14250 + shift, 1880, 13},
                {QStringLiteral("超声所见："), 0, 9150, 16},
                {QStringLiteral("超声提示："), 0, a4 ? 17400.0 : 16900.0, 16},
                {QStringLiteral("1、胆囊结石"), 0, a4 ? 18000.0 : 17500.0, 13},
                {QStringLiteral("备注："), 0, 20410.0 + (a4 ? 500 : 0), 16},
                {QStringLiteral("请结合临床及其他检查。"), 0, 21010.0 + (a4 ? 500 : 0), 10},
                {QStringLiteral("检查日期"), 0, 22860 + d, 16}, {QStringLiteral("送检医师"), 5500, 22860 + d, 16},
                {QStringLiteral("检查医师"), 11000, 22860 + d, 16},
                {QStringLiteral("2024年3月5日"), 2300, 22860 + d, 13}, {QStringLiteral("李医生"), 7800, 22860 + d, 13},
                {QStringLiteral("王医生"), 13300, 22860 + d, 13},
                {QStringLiteral("(仅供疾病诊断参考，不作证明用）"), 1500, 23680 + d, 12},
            };
        };
        for (const bool a4 : {false, true}) {
            const char *paper = a4 ? "A4" : "16K";
            // The title's expected top is 180 units on 16K and 0 on A4.
            const double top = a4 ? 0 : 180;
            // The mark's expected start is 16630 − 8 × 270 = 14470: eight units of 270 that end at
            // 16630, the x that nothingPassesItsRightEdge treats as the rules' end.
            QTest::addRow("%s, 26-byte title, mark, 住院号, review on", paper)
                << a4 << t26 << QStringLiteral("互认标识") << QStringLiteral("住院号") << true
                << common(a4, true) + QList<Expect>{{t26, 2825, top, 24},
                                                    {QStringLiteral("互认标识"), 16630 - 8 * 270, top, 16},
                                                    {QStringLiteral("住院号"), 9000, 1880, 16},
                                                    {QStringLiteral("审核："), 12100, 23680.0 + (a4 ? 1000 : 0), 12}}
                << QStringList{};
            // The 27-byte title is expected at 19 points rather than 24, starting at 3895 rather
            // than 2825. The absent list makes sure the mark and the review caption are not
            // printed.
            QTest::addRow("%s, 27-byte title, no mark, 床号, review off", paper)
                << a4 << t27 << QString() << QStringLiteral("床号") << false
                << common(a4, false) + QList<Expect>{{t27, 3895, top, 19}, {QStringLiteral("床号"), 9000, 1880, 16}}
                << QStringList{QStringLiteral("互认标识"), QStringLiteral("审核：")};
        }
    }
    void positions()
    {
        QFETCH(bool, a4);
        QFETCH(QString, title);
        QFETCH(QString, mark);
        QFETCH(QString, caption);
        QFETCH(bool, review);
        QFETCH(QList<Expect>, expected);
        QFETCH(QStringList, absent);

        ReportData d = printSample();
        d.paper = a4 ? ReportPaper::A4 : ReportPaper::Sixteenmo;
        d.title = title;
        d.mark = mark;
        d.addressCaption = caption;
        d.reviewLine = review;
        const PdfPages pages = printed(d);
        // A single page is expected; an empty PdfPages from a failed print also stops the test
        // here.
        QCOMPARE(pages.count, 1);
        // The nominal page: 197 × 271 mm or A4, within a point.
        const QSizeF mm = pages.pageSize * 25.4 / 72.0;
        // A tolerance of 0.4 mm is about 1.13 points (0.4 × 72 / 25.4).
        QVERIFY2(qAbs(mm.width() - (a4 ? 210 : 197)) < 0.4 && qAbs(mm.height() - (a4 ? 297 : 271)) < 0.4,
                 qPrintable(QStringLiteral("%1 x %2").arg(mm.width()).arg(mm.height())));

        for (const Expect &e : expected) {
            const QString want = normalised(e.text);
            // Only the first word whose folded text is equal to the expected text is measured, so
            // a text that repeats is checked at its first occurrence.
            const auto it = std::find_if(pages.words.cbegin(), pages.words.cend(),
                                         [&](const Word &w) { return w.text == want; });
            QVERIFY2(it != pages.words.cend(), qPrintable(e.text));
            const auto [top, em] = cellOf(*it);
            const QString where = QStringLiteral("%1 at (%2, %3) em %4").arg(e.text).arg(it->xMin).arg(top).arg(em);
            QVERIFY2(qAbs(it->xMin - e.x) < Tolerance, qPrintable(where));
            QVERIFY2(qAbs(top - e.y) < Tolerance, qPrintable(where));
            // The em is compared against the size in points converted to units, e.g. 13 points
            // gives 458.6.
            QVERIFY2(qAbs(em - e.size * 2540.0 / 72.0) < 5, qPrintable(where));
        }
        // Absence is tested with contains, so the text fails the check even when it appears only
        // as part of a longer word.
        for (const QString &text : absent) {
            const QString gone = normalised(text);
            QVERIFY2(std::none_of(pages.words.cbegin(), pages.words.cend(),
                                  [&](const Word &w) { return w.text.contains(gone); }),
                     qPrintable(text));
        }
    }

    // The findings stand on the page line by line as the wrapper breaks
    // them, each line one text height plus two device pixels lower.
    void findingsBreakWhereTheWrapperSays()
    {
        const ReportData d = printSample();
        const PdfPages pages = printed(d);
        // Wraps the findings with the same function the renderer is expected to use, then splits
        // the result on CRLF to get the expected lines.
        const QStringList expected = wrapReportText(d.findings, 74).split(QStringLiteral("\r\n"));
        QCOMPARE(expected.size(), 4);

        QMap<int, QList<Word>> rows; // by the line's top, 0.1 mm
        for (const Word &w : pages.words) {
            // The window between 9300 and 16000 takes the findings body: it starts below the
            // "超声所见" caption at 9150 and ends above the conclusion caption. Keys are tops rounded
            // to 0.1 mm, and QMap iterates them from top to bottom.
            if (w.yMin > 9300 && w.yMin < 16000 && !w.text.startsWith(normalised(QStringLiteral("超声所见"))))
                rows[qRound(w.yMin / 10)] << w;
        }
        QCOMPARE(rows.size(), expected.size());
        // One 13-point line is 458.61 units, plus two device pixels of 2540 / 1200 each (4.23),
        // which gives a pitch of 462.84.
        const double pitch = 13 * 2540.0 / 72.0 + 2 * 2540.0 / 1200.0;
        int i = 0;
        for (auto row : std::as_const(rows)) {
            std::sort(row.begin(), row.end(), [](const Word &a, const Word &b) { return a.xMin < b.xMin; });
            QString text;
            for (const Word &w : row)
                text += w.text;
            // Qt's PDF writer leaves a few digit glyphs out of the text map
            // (they print, but pdftotext cannot name them): compare without
            // digits.
            static const QRegularExpression digits(QStringLiteral("[0-9]"));
            QCOMPARE(QString(text).remove(digits), normalised(expected[i]).remove(digits));
            // A line that opens with a digit skips the left-edge check, because the first digit
            // may be missing from the text layer and the first word read would then start further
            // right.
            if (!expected[i].front().isDigit())
                QVERIFY(qAbs(row.first().xMin) < Tolerance);
            // Line i's cell top is expected at 9750 + i × pitch; for the third line (i = 2) that
            // is about 10675.7.
            QVERIFY(qAbs(cellOf(row.first()).first - (9750 + i * pitch)) < Tolerance);
            ++i;
        }
    }

    // Lines that pass the bottom of the printable area go on at the top of
    // a second page.
    void longFindingsRunOntoASecondPage()
    {
        ReportData d = printSample();
        QStringList lines;
        for (int i = 1; i <= 45; ++i)
            lines << QStringLiteral("第%1行所见").arg(i);
        // Forty-five one-line findings joined by CRLF, each line ending in "行所见" so that it can be
        // picked out of the read-back words.
        d.findings = lines.join(QStringLiteral("\r\n"));
        const PdfPages pages = printed(d);
        QCOMPARE(pages.count, 2);
        QList<Word> first, second;
        for (const Word &w : pages.words) {
            if (w.text.endsWith(normalised(QStringLiteral("行所见"))))
                (w.page == 0 ? first : second) << w;
        }
        QCOMPARE(first.size() + second.size(), 45);
        QVERIFY(!second.isEmpty());
        // The second page must open with the line number that follows the first page's last line,
        // so no line is lost or repeated at the break.
        QCOMPARE(second.first().text, QStringLiteral("第%1行所见").arg(first.size() + 1));
        QVERIFY(qAbs(cellOf(second.first()).first) < Tolerance);
        // The last line of the first page still ends inside it; the next
        // would not have.
        const double pageBottom = 27100 - 1000;
        const double em = 13 * 2540.0 / 72.0;
        const double pitch = em + 2 * 2540.0 / 1200.0;
        const double lastTop = cellOf(first.last()).first;
        // The last line on page one ends inside the printable area, and one more pitch would have
        // pushed the following line past the bottom; together these pin the break to exactly the
        // first line that no longer fits.
        QVERIFY(lastTop + em <= pageBottom + Tolerance);
        QVERIFY(lastTop + pitch + em > pageBottom - Tolerance);
        // Everything else stays on the first page.
        QVERIFY(std::none_of(second.cbegin(), second.cend(), [](const Word &w) { return w.text == QStringLiteral("姓名"); }));
    }

    void faceKeepsByteWidths()
    {
        // The family the renderer prints with must pass the check, and a family that does not
        // exist must fail it.
        QVERIFY2(ReportRenderer::keepsByteWidths(ReportRenderer::fontFamily()), qPrintable(ReportRenderer::fontFamily()));
        QVERIFY(!ReportRenderer::keepsByteWidths(QStringLiteral("No Such Face At All")));
    }

    // Texts full of measurements, letters, digits and both kinds of bracket,
    // values longer than their fields: read back from the PDF, no line ends
    // past the end of the rules and no value reaches the next label; every
    // character of the findings is on the page.
    void nothingPassesItsRightEdge_data()
    {
        // 地址 has two characters and 住院号 three, which switches the three-character offsets used
        // further down.
        QTest::addColumn<bool>("a4");
        QTest::addColumn<QString>("caption");
        for (const bool a4 : {false, true}) {
            QTest::addRow("%s, 地址", a4 ? "A4" : "16K") << a4 << QStringLiteral("地址");
            QTest::addRow("%s, 住院号", a4 ? "A4" : "16K") << a4 << QStringLiteral("住院号");
        }
    }
    void nothingPassesItsRightEdge()
    {
        QFETCH(bool, a4);
        QFETCH(QString, caption);
        ReportData d = printSample();
        d.paper = a4 ? ReportPaper::A4 : ReportPaper::Sixteenmo;
        d.name = QStringLiteral("欧阳娜娜丽莎");
        d.addressCaption = caption;
        d.address = QStringLiteral("住院部三楼十二病区三十六床");
        d.department = QStringLiteral("心血管内科一病区");
        d.referringDoctor = QStringLiteral("司马长风主任医师");
        d.examiningDoctor = QStringLiteral("诸葛明远副主任医师");
        d.date = QDate(2026, 12, 13);
        d.findings = QStringLiteral(
            "甲状腺：右侧叶45mmX18mmX16mm，左侧叶43mmX17mmX15mm，峡部厚3mm，右侧叶中部见一大小约12mmX9mm的圆形低回声结节，"
            "边界清，内部回声均匀（TI-RADS 3类），CDFI：结节周边见环状血流信号，RI 0.62，PSV 23cm/s。左侧叶未见明显异常，"
            "颈部未见肿大淋巴结（双侧颈部Ⅱ、Ⅲ区）。胆囊大小约65mmX25mm，壁厚约3mm，毛糙，囊内见数个强回声光团，最大约8mmX6mm，"
            "后伴声影，随体位改变而移动（考虑结石）。");
        d.conclusion = QStringLiteral("1、甲状腺右侧叶实性结节（TI-RADS 3类）\r\n2、胆囊多发结石（最大约8mmX6mm）伴胆囊炎（考虑慢性）。");
        d.notes = QStringLiteral("建议3-6个月后复查甲状腺超声（必要时行细针穿刺活检FNA），胆囊结石请至肝胆外科就诊；"
                                 "如有腹痛、发热、黄疸等不适，请及时就诊。本报告仅供临床参考（不作证明用）。");
        const PdfPages pages = printed(d);
        QCOMPARE(pages.count, 1);
        const double dy = a4 ? 1000 : 0;
        // A tolerance of 10 units, i.e. 0.1 mm, is used for the right edges.
        constexpr double tol = 10; // 0.1 mm

        // The wrapped texts end at the rules' end.
        QString findingsRead;
        QList<Word> texts;
        for (const Word &w : pages.words) {
            // This takes everything between the findings caption and the date row, which moves
            // 1000 lower on A4. No word there may end past 16630.
            if (w.yMin > 9300 && w.yMin < 22500 + dy) {
                texts << w;
                QVERIFY2(w.xMax <= 16630 + tol, qPrintable(QStringLiteral("%1 ends at %2").arg(w.text).arg(w.xMax)));
            }
        }
        // Tops rounded to 0.5 mm bands group the words of one line, and words within a band are
        // ordered by x, which gives reading order.
        std::sort(texts.begin(), texts.end(), [](const Word &a, const Word &b) {
            return qRound(a.yMin / 50) != qRound(b.yMin / 50) ? a.yMin < b.yMin : a.xMin < b.xMin;
        });
        for (const Word &w : texts) {
            // Words above 16700 (16700 + 500 on A4) belong to the findings; the conclusion and the
            // notes lie below that.
            if (w.yMin < 16700 + dy / 2)
                findingsRead += w.text;
        }
        // Every character of the findings is there (Qt's PDF writer may not
        // name some digit glyphs, and blanks separate words).
        static const QRegularExpression digitsAndBlanks(QStringLiteral("[0-9 ]"));
        const QString findings = normalised(d.findings).remove(digitsAndBlanks);
        // The caption is removed, and digits and blanks are stripped from both sides before the
        // comparison, because some digit glyphs go unnamed in the text layer and pdftotext breaks
        // words at blanks.
        QCOMPARE(findingsRead.remove(normalised(QStringLiteral("超声所见："))).remove(digitsAndBlanks), findings);

        // The particulars row and the date row: each value ends before the
        // next label and at the end of its rule.
        const bool three = caption.size() == 3;
        // Each pair gives a label row's top and its rule's y; words from 400 units above the top
        // to 400 below the rule count as part of that row.
        const QList<std::pair<double, double>> rows = {{1880, 2430}, {22860 + dy, 23410 + dy}};
        for (const auto &[top, rule] : rows) {
            QList<Word> row;
            for (const Word &w : pages.words) {
                if (w.yMin > top - 400 && w.yMax < rule + 400)
                    row << w;
            }
            std::sort(row.begin(), row.end(), [](const Word &a, const Word &b) { return a.xMin < b.xMin; });
            QString seen;
            for (const Word &w : row)
                seen += QStringLiteral("%1 [%2 %3] ").arg(w.text).arg(w.xMin).arg(w.xMax);
            QVERIFY2(row.size() >= 6, qPrintable(seen));
            // Sorted by x, each word must end before the next one starts, so no value overlaps the
            // label that follows it.
            for (int i = 1; i < row.size(); ++i) {
                QVERIFY2(row[i - 1].xMax < row[i].xMin,
                         qPrintable(QStringLiteral("%1 (to %2) reaches %3 (from %4)")
                                        .arg(row[i - 1].text).arg(row[i - 1].xMax).arg(row[i].text).arg(row[i].xMin)));
            }
            // Values end at their rules: name, sex, age, address, department;
            // date, referring and examining doctor.
            const QList<std::pair<double, double>> fields = top < 5000
                ? QList<std::pair<double, double>>{{1250, 3900}, {5250, 6400}, {7750, 8900},
                                                   {three ? 10814.0 : 10250.0, three ? 13464.0 : 12900.0},
                                                   {three ? 14814.0 : 14250.0, 16700}}
                : QList<std::pair<double, double>>{{2300, 5400}, {7800, 10900}, {13300, 16600}};
            for (const auto &[x, end] : fields) {
                // A field's word is the one that starts within 60 units (0.6 mm) of the field's x.
                const auto it = std::find_if(row.cbegin(), row.cend(), [x](const Word &w) { return qAbs(w.xMin - x) < 60; });
                QVERIFY2(it != row.cend(), qPrintable(QString::number(x)));
                QVERIFY2(it->xMax <= end + tol, qPrintable(QStringLiteral("%1 ends at %2").arg(it->text).arg(it->xMax)));
            }
        }
        // The two-digit date is whole, a point smaller; a value that could
        // not fit at 7 points is cut with "…".
        const auto date = std::find_if(pages.words.cbegin(), pages.words.cend(), [](const Word &w) {
            return w.text.startsWith(QStringLiteral("2026"));
        });
        QVERIFY(date != pages.words.cend());
        QCOMPARE(date->text, QStringLiteral("2026年12月13日"));
        // The date's em must match 12 points (about 423.3 units) within 5 units.
        QVERIFY(qAbs(cellOf(*date).second - 12 * 2540.0 / 72.0) < 5);
        QString all;
        for (const Word &w : pages.words)
            all += w.text + u' ';
        // The address does not fit its field, so it must end in an ellipsis. The ellipsis is
        // compared after folding, because NFKC turns U+2026 into three full stops and the
        // read-back words are folded the same way.
        QVERIFY2(std::any_of(pages.words.cbegin(), pages.words.cend(), [](const Word &w) {
            return w.text.startsWith(QStringLiteral("住院部")) && w.text.endsWith(normalised(QStringLiteral("…")));
        }), qPrintable(all));
    }

    void workerReportsBack()
    {
        // Both jobs write to the same path; afterwards the file must hold a single page.
        const QString pdf = m_dir.filePath(QStringLiteral("worker.pdf"));
        qputenv(ReportPrinter::PdfVariable, pdf.toLocal8Bit());
        QObject receiver;
        QList<ReportPrinter::Result> results;
        ReportPrinter::start(printSample(), &receiver, [&](ReportPrinter::Result r) { results << r; });
        ReportPrinter::start(printSample(), &receiver, [&](ReportPrinter::Result r) { results << r; });
        // QTRY_COMPARE_WITH_TIMEOUT runs the event loop for up to 30 s, which is where the results
        // are delivered.
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 2, 30000);
        qunsetenv(ReportPrinter::PdfVariable);
        QCOMPARE(results, (QList<ReportPrinter::Result>{ReportPrinter::Result::Printed, ReportPrinter::Result::Printed}));
        QCOMPARE(readBack(pdf, ReportPaper::Sixteenmo).count, 1);
    }

    // The result comes back on the widget thread, and a receiver destroyed
    // after the job ended but before the result is delivered hears nothing.
    void resultArrivesOnTheWidgetThread()
    {
        // Both jobs write to one file, set in the environment before either job starts.
        qputenv(ReportPrinter::PdfVariable, m_dir.filePath(QStringLiteral("guard.pdf")).toLocal8Bit());
        auto *gone = new QObject;
        QObject kept;
        bool goneCalled = false;
        QThread *keptThread = nullptr;
        ReportPrinter::start(printSample(), gone, [&](ReportPrinter::Result) { goneCalled = true; });
        ReportPrinter::start(printSample(), &kept, [&](ReportPrinter::Result) { keptThread = QThread::currentThread(); });
        // Waits for both jobs to finish first, so that deleting the receiver falls after the job
        // has ended and before its result is delivered.
        ReportPrinter::waitForJobs();
        delete gone;
        // The kept receiver's callback runs only while this macro spins the event loop.
        QTRY_VERIFY_WITH_TIMEOUT(keptThread != nullptr, 30000);
        qunsetenv(ReportPrinter::PdfVariable);
        // The result must arrive on the application's main thread, the thread that owns the
        // receiver.
        QCOMPARE(keptThread, QCoreApplication::instance()->thread());
        QVERIFY(!goneCalled);
    }

    void noPrinterIsReported()
    {
        // Runs only when the machine has no default printer; the PDF redirect is removed so that
        // print() takes the real printer path.
        if (!QPrinterInfo::defaultPrinter().isNull())
            QSKIP("a default printer exists here");
        qunsetenv(ReportPrinter::PdfVariable);
        const ReportPrinter::Result result = ReportPrinter::print(printSample());
        QCOMPARE(result, ReportPrinter::Result::NoPrinter);
        // A failure result must come with a message to show, and Printed must come with none.
        QVERIFY(!ReportPrinter::message(result).isEmpty());
        QVERIFY(ReportPrinter::message(ReportPrinter::Result::Printed).isEmpty());
    }
};

// QTEST_MAIN builds the application object the printer, fonts and event loop need, then runs every
// slot in order.
QTEST_MAIN(TestReportPrint)
#include "tst_reportprint.moc"
