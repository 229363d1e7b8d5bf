#pragma once

#include "ExamSchema.h"

#include <QDate>
#include <QList>
#include <QStringList>

class ExamStore;

// Which examinations go into the spreadsheet.
struct ExportSelection
{
    QDate first;        // the two date boxes, in either order
    QDate last;
    QString department; // "所有科" or empty: every department
    bool onePerson = false;
    QString name;       // 导出此人: the record page's name ...
    int sex = 0;        // ... and its sex, 1 for "男", 2 for "女", 0 matches nobody

    static const QString AllDepartments;
    // The sex box's text as a 性别 value.
    static int sexOf(const QString &text);

    bool matches(const ExamRecord &record) const;
    // The earlier and the later of the two days.
    QDate firstDay() const { return std::min(first, last); }
    QDate lastDay() const { return std::max(first, last); }
};

// The spreadsheet's columns: titles and the texts of one examination.
namespace ExportSheet {
QStringList titles();
QStringList cells(const ExamRecord &record);
} // namespace ExportSheet

// Gathers the selected examinations, oldest first, in short steps (the
// window stays responsive between them) and writes them as an .xls file:
// one sheet "sheet1", titles in row 0, every cell text in one wrapped 10-pt
// format, default font 宋体 10 pt.
class SpreadsheetExport
{
public:
    // Data rows a sheet holds below its title row.
    static constexpr int MaxRows = 65535;

    // maxRows: the most data rows the file may take (a sheet's limit unless
    // a smaller one is wanted).
    SpreadsheetExport(const ExamStore &store, const ExportSelection &selection, int maxRows = MaxRows);

    // Scans up to `records` more records; false once the scan is over.
    bool step(int records = 2000);
    bool atEnd() const { return m_next > m_last || tooManyRows(); }
    // Records scanned so far and in all, for a progress display.
    int scanned() const { return m_next - m_first; }
    int total() const { return m_last - m_first + 1; }

    int rowCount() const { return int(m_rows.size()); }
    const QStringList &row(int i) const { return m_rows.at(i); }
    // More examinations than a sheet can hold: nothing may be written.
    bool tooManyRows() const { return m_rows.size() > m_maxRows; }

    // Writes the file (atomically). False with a reason when there is
    // nothing to write, too much, or the file cannot be written.
    bool save(const QString &path, QString *error = nullptr) const;

private:
    const ExamStore &m_store;
    ExportSelection m_selection;
    int m_maxRows;
    int m_first = 1;
    int m_last = 0;
    int m_next = 1;
    QList<QStringList> m_rows;
};
