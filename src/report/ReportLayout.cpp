#include "ReportLayout.h"

#include "ReportTextWrapper.h"
#include "TextCodec.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace {

const QString DefaultTitle = QStringLiteral("XX医院超声影像报告单");

// What a text row of the page shows.
enum class Item {
    NameLabel, SexLabel, AgeLabel, AddressCaption, DepartmentLabel,
    FindingsLabel, ConclusionLabel, NotesLabel, DateLabel, ReferrerLabel, ExaminerLabel,
    Name, Sex, Age, Address, Department,
    Findings, Conclusion,
    Date, Referrer, Examiner,
    Footnote, ReviewLine,
    Notes,
};

// The address caption decides the columns right of it: a two-character
// caption (地址, 门诊号 is three) leaves the columns at their first x, a
// three-character one moves them right. Any other caption length leaves the
// address value and the department out.
enum class AddressColumns { TwoCharacters, ThreeCharacters, Neither };

// How a text that is wider than its column is brought inside it.
enum class Fit {
    None,     // fixed texts that always fit
    Shrink,   // a particulars value: smaller, a point at a time, then cut with "…"
    Condense, // a wrapped line: drawn narrower, at its size
};

// A text row: x for a two- and a three-character address caption, y on 16K
// and on A4 (the export has one y), size in points, weight, the wrapping
// width in bytes for the texts written line by line (0: one line), and the
// right edge of its column for both captions (the end of the rule under a
// value, clear of the next label; the end of the rules for the texts).
struct TextRow
{
    Item item;
    int x;
    int xThree;
    int y;
    int yA4;
    int size;
    bool bold;
    int wrap = 0;
    int right = 0;
    int rightThree = 0;
    Fit fit = Fit::None;
};

// A rule from x1 to x2 at y; `addressDependent` rules are drawn only for a
// caption of two or three characters.
struct RuleRow
{
    int x1;
    int x1Three;
    int x2;
    int x2Three;
    int y;
    int yA4;
    bool addressDependent;
};

struct TitleRule
{
    int centre;       // x = centre − L × step ÷ 4
    int largeStep;
    int smallStep;
    int largeSize;
    int smallSize;
    int y;
    int yA4;
};
constexpr int TitleLargeMaxBytes = 26;

struct MarkRule
{
    int right;        // x = right − L × step
    int step;
    int size;
    int y;
    int yA4;
};

struct BoxRow
{
    int x;
    int y;
    int yA4;
    int width;
    int height;
};

// ---- The printed page, 0.01 mm ----------------------------------------------

// The right edge of the page's content: the end of the rules of the
// particulars row. Wrapped texts end there.
constexpr int PrintRight = 16630;
// The title is centred on 8350: the page's content runs from 0 to 16700. A
// long title is kept inside it, and so is the department, the last value of
// its row, which has no label after it ("消化内科" beside a three-character
// caption ends at 16648, a little past its rule). The mark may reach towards
// the paper's edge, 5 mm short of it.
constexpr int PrintContentRight = 2 * 8350;
constexpr int PrintTitleRight = PrintContentRight;
constexpr int PaperRightMargin = 500;

constexpr TitleRule PrintTitle{8350, 850, 660, 24, 19, 180, 0};
constexpr MarkRule PrintMark{16630, 270, 16, 180, 0};

constexpr TextRow PrintTexts[] = {
    {Item::NameLabel, 0, 0, 1880, 1880, 16, true},
    {Item::SexLabel, 4000, 4000, 1880, 1880, 16, true},
    {Item::AgeLabel, 6500, 6500, 1880, 1880, 16, true},
    {Item::AddressCaption, 9000, 9000, 1880, 1880, 16, true},
    {Item::DepartmentLabel, 13000, 13564, 1880, 1880, 16, true},
    {Item::FindingsLabel, 0, 0, 9150, 9150, 16, false},
    {Item::ConclusionLabel, 0, 0, 16900, 17400, 16, false},
    {Item::NotesLabel, 0, 0, 20410, 20910, 16, false},
    {Item::DateLabel, 0, 0, 22860, 23860, 16, false},
    {Item::ReferrerLabel, 5500, 5500, 22860, 23860, 16, false},
    {Item::ExaminerLabel, 11000, 11000, 22860, 23860, 16, false},
    {Item::Name, 1250, 1250, 1880, 1880, 13, false, 0, 3900, 3900, Fit::Shrink},
    {Item::Sex, 5250, 5250, 1880, 1880, 13, false, 0, 6400, 6400, Fit::Shrink},
    {Item::Age, 7750, 7750, 1880, 1880, 13, false, 0, 8900, 8900, Fit::Shrink},
    {Item::Address, 10250, 10814, 1880, 1880, 13, false, 0, 12900, 13464, Fit::Shrink},
    {Item::Department, 14250, 14814, 1880, 1880, 13, false, 0, PrintContentRight, PrintContentRight, Fit::Shrink},
    {Item::Findings, 0, 0, 9750, 9750, 13, false, 74, PrintRight, PrintRight, Fit::Condense},
    {Item::Conclusion, 0, 0, 17500, 18000, 13, false, 74, PrintRight, PrintRight, Fit::Condense},
    {Item::Date, 2300, 2300, 22860, 23860, 13, false, 0, 5400, 5400, Fit::Shrink},
    {Item::Referrer, 7800, 7800, 22860, 23860, 13, false, 0, 10900, 10900, Fit::Shrink},
    {Item::Examiner, 13300, 13300, 22860, 23860, 13, false, 0, 16600, 16600, Fit::Shrink},
    {Item::Footnote, 1500, 1500, 23680, 24680, 12, false},
    {Item::ReviewLine, 12100, 12100, 23680, 24680, 12, false},
    {Item::Notes, 0, 0, 21010, 21510, 10, false, 97, PrintRight, PrintRight, Fit::Condense},
};

constexpr int PrintPen = 20;
constexpr RuleRow PrintRules[] = {
    {1050, 1050, 3900, 3900, 2430, 2430, false},       // name
    {5050, 5050, 6400, 6400, 2430, 2430, false},       // sex
    {7550, 7550, 8900, 8900, 2430, 2430, false},       // age
    {10100, 10664, 12900, 13464, 2430, 2430, true},    // address value
    {14100, 14664, 16630, 16630, 2430, 2430, true},    // department
    {2100, 2100, 5400, 5400, 23410, 24410, false},     // examination date
    {7600, 7600, 10900, 10900, 23410, 24410, false},   // referring doctor
    {13100, 13100, 16600, 16600, 23410, 24410, false}, // examining doctor
};

constexpr BoxRow PrintPicture{30, 2590, 2590, 16614, 6476};
constexpr BoxRow PrintLogo{0, -200, -300, 1500, 1500};

// Nominal page and margins of the two papers.
constexpr ReportPageSetup PageSixteenmo{QSize(19700, 27100), 1700, 1000};
constexpr ReportPageSetup PageA4{QSize(21000, 29700), 1800, 2100};

// ---- The exported picture, pixels ---------------------------------------------

// Texts end where the margin on the right mirrors the 48 pixels on the left.
constexpr int ExportLeft = 48;
constexpr int ExportRight = 570 - 48;

// Laid out from (48, 35), the place of the printed page's printable corner;
// the rows hold the resulting canvas coordinates.
constexpr TitleRule ExportTitle{285, 24, 19, 19, 16, 40, 40};

constexpr TextRow ExportTexts[] = {
    {Item::NameLabel, 48, 48, 88, 88, 11, true},
    {Item::SexLabel, 162, 162, 88, 88, 11, true},
    {Item::AgeLabel, 233, 233, 88, 88, 11, true},
    {Item::AddressCaption, 304, 304, 88, 88, 11, true},
    {Item::DepartmentLabel, 417, 431, 88, 88, 11, true},
    {Item::FindingsLabel, 48, 48, 295, 295, 11, false},
    {Item::ConclusionLabel, 48, 48, 515, 515, 11, false},
    {Item::NotesLabel, 48, 48, 615, 615, 11, false},
    {Item::DateLabel, 48, 48, 695, 695, 11, false},
    {Item::ReferrerLabel, 204, 204, 695, 695, 11, false},
    {Item::ExaminerLabel, 361, 361, 695, 695, 11, false},
    {Item::Name, 83, 83, 89, 89, 10, false, 0, 159, 159, Fit::Shrink},
    {Item::Sex, 198, 198, 89, 89, 10, false, 0, 230, 230, Fit::Shrink},
    {Item::Age, 269, 269, 89, 89, 10, false, 0, 301, 301, Fit::Shrink},
    {Item::Address, 340, 356, 89, 89, 10, false, 0, 414, 429, Fit::Shrink},
    {Item::Department, 454, 470, 89, 89, 10, false, 0, 520, 520, Fit::Shrink},
    {Item::Findings, 48, 48, 313, 313, 10, false, 72, ExportRight, ExportRight, Fit::Condense},
    {Item::Conclusion, 48, 48, 533, 533, 10, false, 72, ExportRight, ExportRight, Fit::Condense},
    {Item::Date, 114, 114, 696, 696, 10, false, 0, 201, 201, Fit::Shrink},
    {Item::Referrer, 271, 271, 696, 696, 10, false, 0, 358, 358, Fit::Shrink},
    {Item::Examiner, 427, 427, 696, 696, 10, false, 0, 520, 520, Fit::Shrink},
    {Item::Footnote, 91, 91, 718, 718, 9, false},
    {Item::Notes, 48, 48, 633, 633, 8, false, 86, ExportRight, ExportRight, Fit::Condense},
};

constexpr int ExportPen = 1;
constexpr RuleRow ExportRules[] = {
    {78, 78, 159, 159, 104, 104, false},    // name
    {191, 191, 230, 230, 104, 104, false},  // sex
    {262, 262, 301, 301, 104, 104, false},  // age
    {335, 351, 414, 431, 104, 104, true},   // address value
    {449, 465, 520, 520, 104, 104, true},   // department
    {108, 108, 201, 201, 711, 711, false},  // examination date
    {264, 264, 358, 358, 711, 711, false},  // referring doctor
    {420, 420, 520, 520, 711, 711, false},  // examining doctor
};

constexpr BoxRow ExportPicture{48, 109, 109, 472, 184};
constexpr BoxRow ExportLogo{48, 29, 29, 43, 43};
// The custom logo's offsets are kept in printed units; the picture scales
// them from the printed logo's 1500 units to its 43 pixels.
constexpr int PrintLogoSide = 1500;

// ---- Building ------------------------------------------------------------------

AddressColumns addressColumns(const QString &caption)
{
    switch (TextCodec::byteLength(caption)) {
    case 4:
        return AddressColumns::TwoCharacters;
    case 6:
        return AddressColumns::ThreeCharacters;
    default:
        return AddressColumns::Neither;
    }
}

QString labelText(Item item)
{
    switch (item) {
    case Item::NameLabel: return QStringLiteral("姓名");
    case Item::SexLabel: return QStringLiteral("性别");
    case Item::AgeLabel: return QStringLiteral("年龄");
    case Item::DepartmentLabel: return QStringLiteral("科室");
    case Item::FindingsLabel: return QStringLiteral("超声所见：");
    case Item::ConclusionLabel: return QStringLiteral("超声提示：");
    case Item::NotesLabel: return QStringLiteral("备注：");
    case Item::DateLabel: return QStringLiteral("检查日期");
    case Item::ReferrerLabel: return QStringLiteral("送检医师");
    case Item::ExaminerLabel: return QStringLiteral("检查医师");
    case Item::Footnote: return QStringLiteral("(仅供疾病诊断参考，不作证明用）");
    case Item::ReviewLine: return QStringLiteral("审核：");
    default: return {};
    }
}

// A multi-line text from a text box may come with LF line ends; the wrapper
// and the line writing work on CR LF.
QString withCrLf(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

QString itemText(Item item, const ReportData &d)
{
    using TextCodec::removeAllSpaces;
    switch (item) {
    case Item::AddressCaption: return d.addressCaption;
    case Item::Name: return removeAllSpaces(d.name);
    case Item::Sex: return removeAllSpaces(d.sex);
    case Item::Age: {
        const QString age = removeAllSpaces(d.age);
        return age.isEmpty() ? QString() : age + d.ageUnit;
    }
    case Item::Address: return removeAllSpaces(d.address);
    case Item::Department: return removeAllSpaces(d.department);
    case Item::Findings: return withCrLf(d.findings);
    case Item::Conclusion: return withCrLf(d.conclusion);
    case Item::Notes: return withCrLf(d.notes);
    case Item::Date: return ReportLayout::dateText(d.date);
    case Item::Referrer: return d.referringDoctor;
    case Item::Examiner: return d.examiningDoctor;
    default: return labelText(item);
    }
}

class Builder
{
public:
    Builder(ReportDrawing &drawing, const ReportMetrics &metrics, bool a4)
        : m_drawing(drawing), m_metrics(metrics), m_a4(a4)
    {
    }

    void text(qreal x, qreal y, const QString &text, int size, bool bold, int page = 0, qreal scale = 1)
    {
        if (!text.isEmpty())
            m_drawing.elements.push_back({page, ReportTextElement{QPointF(x, y), text, size, bold, scale}});
    }

    // A title too long for the space between `left` and `right` starts at
    // `left` and is drawn narrower; any other keeps the centred x.
    void title(const TitleRule &rule, const QString &title, qreal left, qreal right)
    {
        const int length = TextCodec::byteLength(title);
        const bool large = length <= TitleLargeMaxBytes;
        const int step = large ? rule.largeStep : rule.smallStep;
        const int size = large ? rule.largeSize : rule.smallSize;
        qreal x = std::trunc(rule.centre - qreal(length) * step / 4.0);
        qreal scale = 1;
        const qreal w = width(title, size, true);
        if (w > 0 && (x < left || x + w > right)) {
            if (w > right - left) {
                x = left;
                scale = (right - left) / w;
            } else {
                x = std::clamp(x, left, right - w);
            }
        }
        text(x, m_a4 ? rule.yA4 : rule.y, title, size, true, 0, scale);
    }

    void mark(const MarkRule &rule, const QString &mark, qreal right)
    {
        const int length = TextCodec::byteLength(mark);
        qreal x = rule.right - length * rule.step;
        qreal scale = 1;
        const qreal w = width(mark, rule.size, true);
        if (w > 0 && x + w > right) {
            x = qMax<qreal>(x, 0);
            scale = qMin<qreal>(1, (right - x) / w);
        }
        text(x, m_a4 ? rule.yA4 : rule.y, mark, rule.size, true, 0, scale);
    }

    void textRows(std::span<const TextRow> rows, const ReportData &d)
    {
        const AddressColumns columns = addressColumns(d.addressCaption);
        for (const TextRow &row : rows) {
            if (row.item == Item::ReviewLine && !d.reviewLine)
                continue;
            if ((row.item == Item::Address || row.item == Item::Department)
                && columns == AddressColumns::Neither)
                continue;
            const bool three = columns == AddressColumns::ThreeCharacters;
            const int x = three ? row.xThree : row.x;
            const int y = m_a4 ? row.yA4 : row.y;
            const int right = three ? row.rightThree : row.right;
            const QString content = itemText(row.item, d);
            if (row.wrap > 0)
                writeLines(x, y, wrapReportText(content, row.wrap), row.size, row.bold,
                           row.fit == Fit::Condense ? right : 0);
            else if (row.fit == Fit::Shrink)
                value(x, y, content, row.size, row.bold, right);
            else
                text(x, y, content, row.size, row.bold);
        }
    }

    // A particulars value ends before `right`, where the next label or the
    // end of its rule is: a point smaller at a time down to the smallest
    // size, its baseline kept on the row's, and at that size cut with "…".
    void value(qreal x, qreal y, const QString &content, int size, bool bold, qreal right)
    {
        if (content.isEmpty())
            return;
        const qreal room = right - x;
        int s = size;
        QString shown = content;
        if (m_metrics.textWidth) {
            while (s > ReportLayout::SmallestValueSize && width(shown, s, bold) > room)
                --s;
            if (width(shown, s, bold) > room)
                shown = elided(content, s, bold, room);
        }
        const qreal shift = height(size, bold) - height(s, bold);
        text(x, y + CellAscent * shift, shown, s, bold);
    }

    // Line writing: each line one text height plus two device pixels below
    // the previous one. A line that would pass the bottom of the printable
    // area starts a fresh page at its top. Every text starts on the first
    // page, where its label and the rest of the page are; only its overflow
    // goes on, each text's on pages of its own. On a page of fixed size
    // (pageLimit) a line that would pass its bottom is left out and counted.
    // A line wider than its column (a face that cannot keep the byte widths,
    // or a size whose width in bytes passes the rules' end) is drawn narrower
    // to end at `right`.
    void writeLines(qreal x, qreal y, const QString &wrapped, int size, bool bold, qreal right)
    {
        if (wrapped.isEmpty())
            return;
        const qreal lineHeight = height(size, bold);
        const qreal advance = lineHeight + 2 * m_metrics.devicePixel;
        int page = 0;
        bool first = true;
        for (const QString &line : wrapped.split(QStringLiteral("\r\n"))) {
            if (!first)
                y += advance;
            first = false;
            if (m_metrics.pageHeight > 0 && y + lineHeight > m_metrics.pageHeight && y > 0) {
                page = page == 0 ? m_drawing.pageCount : page + 1;
                m_drawing.pageCount = page + 1;
                y = 0;
            }
            if (m_pageLimit > 0 && y + lineHeight > m_pageLimit) {
                if (!line.isEmpty())
                    ++m_drawing.linesLeftOut;
                continue;
            }
            qreal scale = 1;
            if (right > x) {
                const qreal w = width(line, size, bold);
                if (w > right - x)
                    scale = (right - x) / w;
            }
            text(x, y, line, size, bold, page, scale);
        }
    }

    // The bottom of a one-page canvas; 0 where pages continue.
    void setPageLimit(qreal limit) { m_pageLimit = limit; }

    void rules(std::span<const RuleRow> rows, int pen, const ReportData &d)
    {
        const AddressColumns columns = addressColumns(d.addressCaption);
        for (const RuleRow &row : rows) {
            if (row.addressDependent && columns == AddressColumns::Neither)
                continue;
            const bool three = columns == AddressColumns::ThreeCharacters;
            const int y = m_a4 ? row.yA4 : row.y;
            m_drawing.elements.push_back(
                {0, ReportLineElement{QPointF(three ? row.x1Three : row.x1, y),
                                      QPointF(three ? row.x2Three : row.x2, y), qreal(pen)}});
        }
    }

    void picture(const QRectF &box, const QImage &image)
    {
        if (!image.isNull())
            m_drawing.elements.push_back({0, ReportPictureElement{box, image}});
    }

    QRectF box(const BoxRow &row) const
    {
        return QRectF(row.x, m_a4 ? row.yA4 : row.y, row.width, row.height);
    }

private:
    qreal width(const QString &t, int size, bool bold) const
    {
        return m_metrics.textWidth ? m_metrics.textWidth(t, size, bold) : 0;
    }

    qreal height(int size, bool bold) const
    {
        return m_metrics.textHeight ? m_metrics.textHeight(size, bold) : 0;
    }

    // The longest front of `content` that, followed by "…", fits `room`.
    QString elided(const QString &content, int size, bool bold, qreal room) const
    {
        QString front = content;
        while (!front.isEmpty()) {
            front.chop(front.size() >= 2 && front.back().isLowSurrogate() ? 2 : 1);
            const QString candidate = front + ReportLayout::Ellipsis;
            if (width(candidate, size, bold) <= room)
                return candidate;
        }
        return QString(ReportLayout::Ellipsis);
    }

    ReportDrawing &m_drawing;
    const ReportMetrics &m_metrics;
    bool m_a4;
    qreal m_pageLimit = 0;
};

int scaledToExport(int printUnits)
{
    return int(std::lround(double(printUnits) * ExportLogo.width / PrintLogoSide));
}

} // namespace

namespace ReportLayout {

ReportPageSetup pageSetup(ReportPaper paper)
{
    return paper == ReportPaper::A4 ? PageA4 : PageSixteenmo;
}

QString titleText(const ReportData &data)
{
    return data.title.isEmpty() ? DefaultTitle : data.title;
}

QString dateText(const QDate &date)
{
    if (!date.isValid())
        return {};
    return QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
}

ReportDrawing printPage(const ReportData &data, const ReportMetrics &metrics)
{
    ReportDrawing drawing;
    drawing.units = ReportUnits::HundredthMillimetre;
    const bool a4 = data.paper == ReportPaper::A4;
    Builder b(drawing, metrics, a4);
    const ReportPageSetup setup = pageSetup(data.paper);
    b.title(PrintTitle, titleText(data), 0, PrintTitleRight);
    b.mark(PrintMark, data.mark, setup.page.width() - setup.leftMargin - PaperRightMargin);
    b.textRows(PrintTexts, data);
    b.rules(PrintRules, PrintPen, data);
    b.picture(b.box(PrintPicture), data.picture);
    switch (data.logo.kind) {
    case LogoKind::BuiltIn:
        b.picture(b.box(PrintLogo), data.logoImage);
        break;
    case LogoKind::Custom: {
        const QRectF fixed = b.box(PrintLogo);
        b.picture(QRectF(fixed.x() + data.logo.offsetX, fixed.y() + data.logo.offsetY,
                         fixed.width() + data.logo.extraWidth, fixed.height() + data.logo.extraHeight),
                  data.logoImage);
        break;
    }
    case LogoKind::Hidden:
        break;
    }
    return drawing;
}

std::vector<ReportOverrun> printOverruns(const ReportData &data, const ReportMetrics &metrics)
{
    struct Box
    {
        Item text;
        Item label;       // the label below the box
        const char *name;
    };
    static constexpr Box boxes[] = {
        {Item::Findings, Item::ConclusionLabel, "超声所见"},
        {Item::Conclusion, Item::NotesLabel, "超声提示"},
        {Item::Notes, Item::DateLabel, "备注"},
    };
    auto row = [](Item item) {
        return *std::find_if(std::begin(PrintTexts), std::end(PrintTexts),
                             [item](const TextRow &r) { return r.item == item; });
    };
    const bool a4 = data.paper == ReportPaper::A4;
    std::vector<ReportOverrun> out;
    for (const Box &box : boxes) {
        const TextRow text = row(box.text);
        const QStringList lines = wrapReportText(itemText(box.text, data), text.wrap).split(QStringLiteral("\r\n"));
        int last = int(lines.size()) - 1;
        while (last >= 0 && lines[last].isEmpty())
            --last;
        if (last < 0)
            continue;
        // The lines as the page writes them (see Builder::writeLines).
        const qreal lineHeight = metrics.textHeight ? metrics.textHeight(text.size, text.bold) : 0;
        const qreal advance = lineHeight + 2 * metrics.devicePixel;
        qreal y = a4 ? text.yA4 : text.y;
        qreal bottom = y + lineHeight;
        bool pastPaper = false;
        for (int i = 1; i <= last; ++i) {
            y += advance;
            if (metrics.pageHeight > 0 && y + lineHeight > metrics.pageHeight) {
                pastPaper = true;
                break;
            }
            bottom = y + lineHeight;
        }
        const TextRow label = row(box.label);
        const bool overLabel = bottom > (a4 ? label.yA4 : label.y);
        if (overLabel || pastPaper)
            out.push_back({QString::fromUtf8(box.name), overLabel ? labelText(box.label) : QString(), pastPaper});
    }
    return out;
}

QString overrunText(const ReportOverrun &o)
{
    QString text = QStringLiteral("“%1”的文字过长，打印时会").arg(o.box);
    if (!o.overLabel.isEmpty())
        text += QStringLiteral("压住“%1”").arg(o.overLabel);
    if (o.pastPaper)
        text += (o.overLabel.isEmpty() ? QString() : QStringLiteral("，并")) + QStringLiteral("超出纸张，续印到下一页");
    return text + QStringLiteral("。");
}

ReportDrawing exportPage(const ReportData &data, const ReportMetrics &metrics)
{
    ReportDrawing drawing;
    drawing.units = ReportUnits::Pixel;
    ReportMetrics onePage = metrics;
    onePage.pageHeight = 0; // one canvas: lines past its bottom are left out and counted
    Builder b(drawing, onePage, false);
    b.setPageLimit(ExportSize.height());
    b.title(ExportTitle, titleText(data), ExportLeft, ExportRight);
    b.textRows(ExportTexts, data);
    b.rules(ExportRules, ExportPen, data);
    b.picture(b.box(ExportPicture), data.picture);
    switch (data.logo.kind) {
    case LogoKind::BuiltIn:
        b.picture(b.box(ExportLogo), data.logoImage);
        break;
    case LogoKind::Custom: {
        const QRectF fixed = b.box(ExportLogo);
        b.picture(QRectF(fixed.x() + scaledToExport(data.logo.offsetX),
                         fixed.y() + scaledToExport(data.logo.offsetY),
                         fixed.width() + scaledToExport(data.logo.extraWidth),
                         fixed.height() + scaledToExport(data.logo.extraHeight)),
                  data.logoImage);
        break;
    }
    case LogoKind::Hidden:
        break;
    }
    return drawing;
}

} // namespace ReportLayout
