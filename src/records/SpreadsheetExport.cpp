/*
 * Selects stored examinations for a date range and writes them out as spreadsheet rows.
 * ExportSelection::matches filters each record by whole days, by department and, when asked, by
 * one person. ExportSheet supplies the thirteen column titles and the thirteen cells of one
 * record. SpreadsheetExport limits the scan, at construction, to the store's span of examinations
 * in the range. step() then reads that span in batches and keeps matching rows until the row limit
 * is passed. save() refuses an empty or overflowing result and otherwise writes the titles and
 * rows to a single sheet.
 */
#include "SpreadsheetExport.h"

#include "ExamText.h"
#include "ExamStore.h"
#include "TextCodec.h"
#include "XlsWriter.h"

const QString ExportSelection::AllDepartments = QStringLiteral("所有科");

int ExportSelection::sexOf(const QString &text)
{
    // Any other text, an empty box among them, gives 0, and matches() rejects every record for a
    // one-person export with sex 0.
    return text == QStringLiteral("男") ? 1 : text == QStringLiteral("女") ? 2 : 0;
}

bool ExportSelection::matches(const ExamRecord &r) const
{
    if (!r.isExamination())
        return false;
    // Whole days, both ends included, whatever the time of day.
    const int key = ExamText::dateKey(r.time.date());
    // A date key of 0 is rejected outright, before the range test.
    if (key == 0 || key < ExamText::dateKey(firstDay()) || key > ExamText::dateKey(lastDay()))
        return false;
    // Only the box's text has its spaces removed before the comparison; the record's department is
    // compared as stored.
    if (!department.isEmpty() && department != AllDepartments && r.department != TextCodec::removeAllSpaces(department))
        return false;
    if (onePerson && (r.name != name || sex == 0 || r.sex != sex))
        return false;
    return true;
}

namespace ExportSheet {

QStringList titles()
{
    return {QStringLiteral("日期"), QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("年龄"),
            QStringLiteral("地址"), QStringLiteral("住院号"), QStringLiteral("门诊号"), QStringLiteral("床号"),
            QStringLiteral("部位"), QStringLiteral("诊断"), QStringLiteral("送检科室"), QStringLiteral("送检医师"),
            QStringLiteral("检查医师")};
}

QStringList cells(const ExamRecord &r)
{
    QStringList out;
    out << ExamText::time(r.time) << r.name;
    out << (r.sex == 1 ? QStringLiteral("男") : r.sex == 2 ? QStringLiteral("女") : QStringLiteral("未知"));
    // The unit text is appended to the age with nothing between them, so both land in one cell.
    out << r.age + ExamText::ageUnit(r.ageUnit);
    // The address under the caption it was filed with.
    for (int kind = 0; kind <= 4; ++kind)
        out << (r.addressKind == kind ? r.address : QString());
    // A spreadsheet cell breaks lines at LF; the report texts use CR LF.
    QString conclusion = r.conclusion;
    // CR LF pairs are replaced first so that each becomes one LF, and a lone CR left over becomes
    // LF too: "a\r\nb\rc" turns into "a\nb\nc".
    conclusion.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    conclusion.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    out << conclusion << r.department << r.referringDoctor << r.examiningDoctor;
    return out;
}

} // namespace ExportSheet

SpreadsheetExport::SpreadsheetExport(const ExamStore &store, const ExportSelection &selection, int maxRows)
    : m_store(store)
    , m_selection(selection)
    , m_maxRows(std::clamp(maxRows, 0, MaxRows))
{
    // Only the stretch of records between the first and the last
    // examination of the range is read.
    const auto [a, b] = store.isOpen() ? store.examinationSpan(selection.firstDay(), selection.lastDay()) : std::pair<int, int>{0, 0};
    // A non-positive span start (nothing in the range, or the store closed) leaves m_first 1 and
    // m_last 0, so atEnd() holds at once and total() is 0.
    m_first = a > 0 ? a : 1;
    m_last = a > 0 ? b : 0;
    m_next = m_first;
}

bool SpreadsheetExport::step(int records)
{
    if (atEnd())
        return false;
    using namespace ExamField;
    static const QStringList fields = {ImageIndex, Time, Name, Sex, AgeUnit, Age, AddressKind, Address,
                                       Conclusion, Department, ReferringDoctor, ExaminingDoctor};
    // With m_next 1, records 2000 and m_last 4500, this batch reads records 1 to 2000; a request
    // below 1 still reads one record, and the final batch is cut at m_last.
    const int last = std::min(m_last, m_next + std::max(1, records) - 1);
    for (const ExamRecord &r : m_store.records(m_next, last, fields)) {
        if (m_selection.matches(r))
            m_rows << ExportSheet::cells(r);
        // One row over the limit is enough for save() to refuse, so gathering stops there.
        if (tooManyRows())
            break;
    }
    // After an early break the rest of the batch is skipped, and atEnd() is already true through
    // tooManyRows().
    m_next = last + 1;
    return !atEnd();
}

bool SpreadsheetExport::save(const QString &path, QString *error) const
{
    if (m_rows.isEmpty() || tooManyRows()) {
        if (error)
            *error = m_rows.isEmpty() ? QStringLiteral("nothing to export") : QStringLiteral("too many rows");
        return false;
    }
    XlsWriter book;
    book.setDefaultFont(QStringLiteral("宋体"), 10);
    book.addSheet(QStringLiteral("sheet1"));
    XlsSheet *sheet = book.sheetByName(QStringLiteral("sheet1"));
    XlsFont *font = book.addFont();
    font->setSize(10);
    XlsFormat *format = book.addFormat();
    format->setWrap(true);
    format->setFont(font);
    const QStringList titles = ExportSheet::titles();
    for (int c = 0; c < titles.size(); ++c)
        sheet->writeStr(0, c, titles[c], format);
    // Data row r goes to sheet row r + 1, below the titles, in the same wrapped format.
    for (int r = 0; r < m_rows.size(); ++r) {
        for (int c = 0; c < m_rows[r].size(); ++c)
            sheet->writeStr(r + 1, c, m_rows[r][c], format);
    }
    return book.save(path, error);
}
