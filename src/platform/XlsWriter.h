#pragma once

#include <QString>

#include <memory>
#include <vector>

class XlsFont;
class XlsFormat;
class XlsSheet;

// An Excel 97-2003 workbook (.xls: BIFF8 records in an OLE2 compound file)
// built in memory and written in one go. Only what the workstation's
// spreadsheet export needs: sheets, fonts by size, formats with wrapping and
// a font, text cells. Strings go into the shared string table.
class XlsWriter
{
public:
    // Rows a BIFF8 sheet can hold (row numbers are 16 bits) and the longest
    // text a cell can hold.
    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 256;
    static constexpr int MaxCellText = 32767;

    XlsWriter();
    ~XlsWriter();
    XlsWriter(const XlsWriter &) = delete;
    XlsWriter &operator=(const XlsWriter &) = delete;

    // The font of every cell without a format of its own, and the size that
    // fonts added later start with.
    void setDefaultFont(const QString &name, int points);
    QString defaultFontName() const { return m_fontName; }
    int defaultFontSize() const { return m_fontPoints; }

    // A new sheet; null when the name is empty, longer than 31 characters,
    // holds one of : \ / ? * [ ] or is already taken (compared without case).
    XlsSheet *addSheet(const QString &name);
    int sheetCount() const { return int(m_sheets.size()); }
    XlsSheet *sheet(int index) const;
    // The first sheet of that exact name, null when there is none.
    XlsSheet *sheetByName(const QString &name) const;

    XlsFont *addFont();
    XlsFormat *addFormat();

    // The whole file's bytes.
    QByteArray toBytes() const;
    // Writes the file, replacing any file of that name atomically. False
    // (with a reason in *error) when the workbook has no sheet or the file
    // cannot be written.
    bool save(const QString &path, QString *error = nullptr) const;

private:
    QByteArray workbookStream() const;

    QString m_fontName = QStringLiteral("Arial");
    int m_fontPoints = 10;
    std::vector<std::unique_ptr<XlsSheet>> m_sheets;
    std::vector<std::unique_ptr<XlsFont>> m_fonts;
    std::vector<std::unique_ptr<XlsFormat>> m_formats;
};

class XlsFont
{
public:
    void setSize(int points) { m_points = points; }
    int size() const { return m_points; }

private:
    friend class XlsWriter;
    explicit XlsFont(int points, int index) : m_points(points), m_index(index) {}
    int m_points;
    int m_index; // index in the FONT table (index 4 does not exist in BIFF)
};

class XlsFormat
{
public:
    void setWrap(bool wrap) { m_wrap = wrap; }
    bool wrap() const { return m_wrap; }
    void setFont(XlsFont *font) { m_font = font; }
    XlsFont *font() const { return m_font; }

private:
    friend class XlsWriter;
    explicit XlsFormat(int xf) : m_xf(xf) {}
    int m_xf;
    bool m_wrap = false;
    XlsFont *m_font = nullptr;
};

class XlsSheet
{
public:
    QString name() const { return m_name; }
    // One text cell (row and column from 0); a later write to the same cell
    // replaces it. False outside the sheet's rows and columns. Text longer
    // than a cell holds is cut at MaxCellText characters.
    bool writeStr(int row, int column, const QString &text, XlsFormat *format = nullptr);
    // Rows in use: the last written row + 1.
    int rowCount() const { return m_rows; }

private:
    friend class XlsWriter;
    explicit XlsSheet(const QString &name) : m_name(name) {}
    struct Cell
    {
        int row;
        int column;
        QString text;
        const XlsFormat *format;
    };
    QString m_name;
    std::vector<Cell> m_cells;
    int m_rows = 0;
    int m_columns = 0;
};
