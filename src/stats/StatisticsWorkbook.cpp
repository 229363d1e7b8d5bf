/*
 * Writes the statistics as an .xls workbook. A summary sheet holds four label and value rows. Then
 * each table gets a sheet, with its header in row 0 and its rows below. Every cell is wrapped text
 * in a 10-point font. The function returns what save returns.
 */
#include "StatisticsWorkbook.h"

#include "XlsWriter.h"

using namespace Qt::StringLiterals;

namespace StatisticsWorkbook {

bool write(const DepartmentStatistics &s, const QString &path, QString *error)
{
    XlsWriter book;
    book.setDefaultFont(u"宋体"_s, 10);
    XlsFont *font = book.addFont();
    font->setSize(10);
    XlsFormat *format = book.addFormat();
    format->setWrap(true);
    format->setFont(font);

    XlsSheet *summary = book.addSheet(u"概况"_s);
    const QString dateFormat = u"yyyy年M月d日"_s;
    const QList<QStringList> facts = {
        {u"统计范围"_s, s.query.first.toString(dateFormat) + u"至"_s + s.query.last.toString(dateFormat)},
        {u"送检科室"_s, s.query.department.isEmpty() ? u"所有科"_s : s.query.department},
        {u"检查数"_s, QString::number(s.examinations)},
        {u"去年同期"_s, QString::number(s.lastYearExaminations)},
    };
    for (int r = 0; r < facts.size(); ++r) {
        for (int c = 0; c < facts[r].size(); ++c)
            summary->writeStr(r, c, facts[r][c], format);
    }
    for (const StatisticsTable &t : s.tables()) {
        XlsSheet *sheet = book.addSheet(t.title);
        // A sheet the writer refuses leaves only that table out; the remaining tables are still
        // written.
        if (!sheet)
            continue;
        for (int c = 0; c < t.header.size(); ++c)
            sheet->writeStr(0, c, t.header[c], format);
        // Rows past the writer's row limit, less the header row, are dropped rather than written.
        for (int r = 0; r < t.rows.size() && r + 1 < XlsWriter::MaxRows; ++r) {
            for (int c = 0; c < t.rows[r].size(); ++c)
                sheet->writeStr(r + 1, c, t.rows[r][c], format);
        }
    }
    return book.save(path, error);
}

} // namespace StatisticsWorkbook
