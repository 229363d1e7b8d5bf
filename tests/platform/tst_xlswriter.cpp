/*
 * Checks XlsWriter by building workbooks in memory and reading them back with independent readers.
 * Sheets, fonts and formats are added to the book, then cells are written to sheets, and then save
 * writes the file to a temporary folder. XlsReadBack::xlrd returns xlrd's view as JSON, empty on
 * failure with the reason in error, which rows() turns into rows of cell text.
 * XlsReadBack::libreOffice gives LibreOffice's rows, or nothing if conversion failed. Name rules,
 * the MaxRows and MaxColumns bounds, cutting at MaxCellText and failed saves are checked along
 * with exact cell contents.
 */
#include "XlsReadBack.h"
#include "XlsWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The .xls writer, judged by independent readers: python3-xlrd and
// LibreOffice must read back every cell exactly.
class TestXlsWriter : public QObject
{
    Q_OBJECT

private slots:
    void sheetNames_data();
    void sheetNames();
    void sheetLookupAndLimits();
    void cellsReadBackExactly();
    void stringTableContinues();
    void libreOfficeReadsIt();
    void saveFailures();
    void everyRow();
};

void TestXlsWriter::sheetNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << "sheet2" << true;
    QTest::newRow("chinese") << "检查记录" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("31 characters") << QString(31, u'x') << true;
    // 31 characters is the longest accepted name, and 32 is refused.
    QTest::newRow("32 characters") << QString(32, u'x') << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("bracket") << "a[1]" << false;
    QTest::newRow("taken") << "sheet1" << false;
    // A taken name is refused even in another case, so SHEET1 clashes with sheet1.
    QTest::newRow("taken, other case") << "SHEET1" << false;
}

void TestXlsWriter::sheetNames()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    XlsWriter book;
    QVERIFY(book.addSheet(QStringLiteral("sheet1")));
    QCOMPARE(book.addSheet(name) != nullptr, accepted);
    // A refused name adds no sheet.
    QCOMPARE(book.sheetCount(), accepted ? 2 : 1);
}

void TestXlsWriter::sheetLookupAndLimits()
{
    XlsWriter book;
    XlsSheet *a = book.addSheet(QStringLiteral("甲"));
    XlsSheet *b = book.addSheet(QStringLiteral("sheet1"));
    QCOMPARE(book.sheetByName(QStringLiteral("sheet1")), b);
    QCOMPARE(book.sheetByName(QStringLiteral("甲")), a);
    // Lookup by name is case-sensitive, unlike the clash check in addSheet.
    QCOMPARE(book.sheetByName(QStringLiteral("Sheet1")), nullptr);
    QCOMPARE(book.sheet(1), b);
    // sheet takes a zero-based index and gives nullptr past the last sheet.
    QCOMPARE(book.sheet(2), nullptr);
    // MaxRows - 1 and MaxColumns - 1 are the last valid indices. Writes beyond them, or at a
    // negative row, return false.
    QVERIFY(b->writeStr(XlsWriter::MaxRows - 1, XlsWriter::MaxColumns - 1, QStringLiteral("角")));
    QVERIFY(!b->writeStr(XlsWriter::MaxRows, 0, QStringLiteral("x")));
    QVERIFY(!b->writeStr(0, XlsWriter::MaxColumns, QStringLiteral("x")));
    QVERIFY(!b->writeStr(-1, 0, QStringLiteral("x")));
    // A single cell in the last row makes rowCount MaxRows, so the count runs to the highest
    // written row plus one.
    QCOMPARE(b->rowCount(), XlsWriter::MaxRows);
}

void TestXlsWriter::cellsReadBackExactly()
{
    QTemporaryDir dir;
    XlsWriter book;
    // Sizes are in points, and xlrd reports twips at 20 per point: 10 pt reads as 200 and 14 pt as
    // 280.
    book.setDefaultFont(QStringLiteral("宋体"), 10);
    XlsSheet *sheet = book.addSheet(QStringLiteral("sheet1"));
    XlsFont *font = book.addFont();
    font->setSize(14);
    XlsFormat *format = book.addFormat();
    format->setWrap(true);
    format->setFont(font);

    const QString longText = QStringLiteral("肝脏形态大小正常，实质回声均匀。\n").repeated(3000); // past a cell's limit
    const QStringList texts = {
        QStringLiteral("日期"), QStringLiteral("Latin only, é ü"), QStringLiteral("双行\n第二行"),
        QStringLiteral("增补字𠀋与符号™"), QString(), QStringLiteral("尾"),
    };
    for (int c = 0; c < texts.size(); ++c)
        QVERIFY(sheet->writeStr(0, c, texts[c], format));
    QVERIFY(sheet->writeStr(2, 1, longText)); // default format, row 1 left out
    QVERIFY(sheet->writeStr(2, 0, QStringLiteral("先写")));
    // A second write to the same cell replaces the first, format included.
    QVERIFY(sheet->writeStr(2, 0, QStringLiteral("后写为准"), format));
    const QString path = dir.filePath(QStringLiteral("书.xls"));
    QVERIFY(book.save(path));

    QString error;
    const QJsonObject read = XlsReadBack::xlrd(path, &error);
    QVERIFY2(!read.isEmpty(), qPrintable(error));
    QCOMPARE(read.value(QStringLiteral("default_font")).toString(), QStringLiteral("宋体"));
    QCOMPARE(read.value(QStringLiteral("default_font_twips")).toInt(), 200);
    const QJsonObject sheetInfo = read.value(QStringLiteral("sheets")).toArray().at(0).toObject();
    QCOMPARE(sheetInfo.value(QStringLiteral("name")).toString(), QStringLiteral("sheet1"));
    const QList<QStringList> rows = XlsReadBack::rows(read);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0], texts);
    // Row 1 was never written and reads back as six empty cells, the width of row 0.
    QCOMPARE(rows[1], QStringList(6, QString()));
    QCOMPARE(rows[2][0], QStringLiteral("后写为准"));
    // Text longer than MaxCellText is cut to its first MaxCellText characters rather than refused.
    QCOMPARE(rows[2][1].size(), XlsWriter::MaxCellText);
    QVERIFY(longText.startsWith(rows[2][1]));
    // Our wrapped 14-pt format and the plain default one.
    const QJsonArray formats = sheetInfo.value(QStringLiteral("formats")).toArray();
    bool wrapped14 = false, plain10 = false;
    for (const QJsonValue &f : formats) {
        const QJsonObject o = f.toObject();
        wrapped14 |= o.value(QStringLiteral("twips")).toInt() == 280 && o.value(QStringLiteral("wrap")).toBool();
        plain10 |= o.value(QStringLiteral("twips")).toInt() == 200 && !o.value(QStringLiteral("wrap")).toBool();
    }
    QVERIFY(wrapped14);
    QVERIFY(plain10);
}

void TestXlsWriter::stringTableContinues()
{
    // Distinct strings of both kinds, so the table runs over many records
    // and strings are cut at record boundaries in either storage form.
    QTemporaryDir dir;
    XlsWriter book;
    XlsSheet *sheet = book.addSheet(QStringLiteral("sheet1"));
    QList<QStringList> expected;
    for (int r = 0; r < 1500; ++r) {
        QStringList row;
        for (int c = 0; c < 4; ++c) {
            // Odd columns hold Chinese and even columns ASCII, repeated 1 to 5 or 1 to 7 times.
            // Each text includes its row and column, so no two cells share a string and every one
            // enters the table.
            const QString text = c % 2 ? QStringLiteral("第%1行第%2列，胆囊壁毛糙。").arg(r).arg(c).repeated(1 + (r + c) % 5)
                                       : QStringLiteral("row %1 col %2 ").arg(r).arg(c).repeated(1 + (r * c) % 7);
            QVERIFY(sheet->writeStr(r, c, text));
            row << text;
        }
        expected << row;
    }
    const QString path = dir.filePath(QStringLiteral("big.xls"));
    QVERIFY(book.save(path));
    QString error;
    const QJsonObject read = XlsReadBack::xlrd(path, &error);
    QVERIFY2(!read.isEmpty(), qPrintable(error));
    // More than ten continuation records shows that the string table really spans record
    // boundaries.
    QVERIFY(read.value(QStringLiteral("sst_continues")).toInt() > 10);
    QCOMPARE(XlsReadBack::rows(read), expected);
}

void TestXlsWriter::libreOfficeReadsIt()
{
    // Without soffice the check is skipped, not failed.
    if (!XlsReadBack::haveLibreOffice())
        QSKIP("LibreOffice (soffice) is not installed: apt-get install libreoffice-calc-nogui to run this check");
    QTemporaryDir dir;
    XlsWriter book;
    book.setDefaultFont(QStringLiteral("宋体"), 10);
    XlsSheet *sheet = book.addSheet(QStringLiteral("sheet1"));
    XlsFormat *format = book.addFormat();
    format->setWrap(true);
    QList<QStringList> expected;
    for (int r = 0; r < 800; ++r) {
        QStringList row{QStringLiteral("2024年3月%1日").arg(r % 28 + 1), QStringLiteral("张三%1").arg(r),
                        QStringLiteral("1、胆囊结石\n2、脂肪肝（轻度）%1").arg(r).repeated(r % 4 + 1), QString()};
        for (int c = 0; c < row.size(); ++c)
            sheet->writeStr(r, c, row[c], format);
        row.removeLast(); // a trailing empty cell is no CSV field
        expected << row;
    }
    const QString path = dir.filePath(QStringLiteral("lo.xls"));
    QVERIFY(book.save(path));
    const auto rows = XlsReadBack::libreOffice(path);
    QVERIFY2(rows.has_value(), "LibreOffice could not convert the file");
    QCOMPARE(*rows, expected);
}

void TestXlsWriter::saveFailures()
{
    QTemporaryDir dir;
    XlsWriter empty;
    QString error;
    // A book with no sheets fails to save, sets error and leaves no file behind.
    QVERIFY(!empty.save(dir.filePath(QStringLiteral("none.xls")), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("none.xls"))));

    XlsWriter book;
    book.addSheet(QStringLiteral("sheet1"))->writeStr(0, 0, QStringLiteral("x"));
    QVERIFY(!book.save(dir.filePath(QStringLiteral("no/such/folder/x.xls")), &error));
    // An existing file is replaced whole.
    const QString path = dir.filePath(QStringLiteral("old.xls"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(100000, 'z'));
    f.close();
    QVERIFY(book.save(path));
    // The old 100000 bytes are gone, and the file reads back as the single cell "x".
    QCOMPARE(XlsReadBack::rows(XlsReadBack::xlrd(path)), QList<QStringList>({QStringList{QStringLiteral("x")}}));
}

void TestXlsWriter::everyRow()
{
    // All 65,536 rows of a sheet, read back by xlrd.
    QTemporaryDir dir;
    XlsWriter book;
    XlsSheet *sheet = book.addSheet(QStringLiteral("sheet1"));
    // Writes all 65,536 rows; the first and last rows are checked by value after reading back.
    for (int r = 0; r < XlsWriter::MaxRows; ++r)
        QVERIFY(sheet->writeStr(r, 0, QString::number(r)));
    const QString path = dir.filePath(QStringLiteral("full.xls"));
    QVERIFY(book.save(path));
    const QList<QStringList> rows = XlsReadBack::rows(XlsReadBack::xlrd(path));
    QCOMPARE(rows.size(), XlsWriter::MaxRows);
    QCOMPARE(rows.first(), QStringList{QStringLiteral("0")});
    QCOMPARE(rows.last(), QStringList{QStringLiteral("65535")});
}

QTEST_GUILESS_MAIN(TestXlsWriter)
#include "tst_xlswriter.moc"
