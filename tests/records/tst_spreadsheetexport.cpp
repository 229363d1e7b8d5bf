/*
 * Checks SpreadsheetExport against one store filled once in initTestCase with six examinations,
 * which every later slot reads and none changes, so initTestCase must run first. The selection
 * slots run the export to its end with step() and compare the rows as "name@date" strings. Other
 * slots check the thirteen cell texts, read back a saved .xls file, and test the row limit, which
 * refuses a selection before anything is written.
 */
#include "RecordFiler.h"
#include "RecordStore.h"
#include "SpreadsheetExport.h"
#include "StoreKinds.h"
#include "XlsReadBack.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// One examination as filed. addressCaption chooses the column that address lands in: in cellTexts,
// 床号 fills 床号, 地址 fills 地址, 住院号 and 门诊号 fill their own columns, and 部位 fills 部位.
struct ExportedExam
{
    const char *name;
    const char *sex;
    QDateTime time;
    const char *department;
    const char *addressCaption;
    const char *address;
    const char *age;
    const char *ageUnit;
};

// The times sit on edges. 23:59:59 on March 31 tests that the last day counts whole, and April 1
// at 00:00 falls just outside March. Three 张三 rows, two men and one woman, test the one-person
// filter.
const QList<ExportedExam> &exportedExams()
{
    static const QList<ExportedExam> list = {
        {"张三", "男", QDateTime(QDate(2024, 3, 1), QTime(8, 0)), "心内科", "床号", "12床", "3", "月"},
        {"张三", "女", QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)), "外科", "地址", "江汉路1号", "30", "岁"},
        {"张三", "男", QDateTime(QDate(2024, 3, 10), QTime(12, 0)), "心内科", "住院号", "A123", "31", "岁"},
        {"李四", "女", QDateTime(QDate(2024, 2, 28), QTime(10, 0)), "心内科", "门诊号", "M9", "8", "天"},
        {"王五", "男", QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59)), "外科", "门诊号", "M7", "50", "岁"},
        {"赵六", "女", QDateTime(QDate(2024, 4, 1), QTime(0, 0)), "外科", "部位", "左膝", "60", "岁"},
    };
    return list;
}

// Column 1 is the name and column 0 the date text, so a comparison checks both who was exported
// and the order of the rows.
QStringList exported(const SpreadsheetExport &e)
{
    QStringList out;
    for (int i = 0; i < e.rowCount(); ++i)
        out << e.row(i)[1] + QLatin1Char('@') + e.row(i)[0];
    return out;
}

// step() is called with perStep until it returns false. The slots pass 1, 2 and 1000, so the
// results are checked under different batch sizes.
void runToEnd(SpreadsheetExport &e, int perStep = 2)
{
    while (e.step(perStep)) {
    }
}

} // namespace

class TestSpreadsheetExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void selection_data();
    void selection();
    void cellTexts();
    void fileReadBack();
    void rowLimit();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ExamStore> m_store;
};

void TestSpreadsheetExport::initTestCase()
{
    // The number of the current store kind goes into the file name, so each kind gets its own file
    // in the shared temporary directory.
    m_store = StoreKinds::fresh(m_dir.filePath(QStringLiteral("x%1.edb").arg(int(StoreKinds::current()))));
    QVERIFY(m_store->isOpen());
    for (const ExportedExam &e : exportedExams()) {
        ExamForm f;
        f.name = QString::fromUtf8(e.name);
        f.sexText = QString::fromUtf8(e.sex);
        f.date = e.time;
        f.department = QString::fromUtf8(e.department);
        f.addressCaption = QString::fromUtf8(e.addressCaption);
        f.address = QString::fromUtf8(e.address);
        f.age = QString::fromUtf8(e.age);
        f.ageUnitCaption = QString::fromUtf8(e.ageUnit);
        // The conclusion uses \r\n line ends; cellTexts expects \n in the exported cell.
        f.conclusion = QStringLiteral("1、胆囊结石\r\n2、脂肪肝");
        f.referringDoctor = QStringLiteral("李明");
        f.examiningDoctor = QStringLiteral("王芳");
        QVERIFY(RecordFiler::file(*m_store, f).ok);
    }
}

void TestSpreadsheetExport::selection_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QString>("department");
    QTest::addColumn<QString>("person"); // name|sex text for 导出此人
    QTest::addColumn<QStringList>("expected");
    const QDate mar1(2024, 3, 1), mar31(2024, 3, 31);
    // A whole hour prints without minutes ("8时"). 赵六's midnight time prints as the date alone.
    const QStringList march{"张三@2024年3月1日8时", "张三@2024年3月5日23时59分59秒", "张三@2024年3月10日12时",
                            "王五@2024年3月31日23时59分59秒"};
    QTest::newRow("March, every department") << mar1 << mar31 << "所有科" << "" << march;
    // Swapped bounds give the same four rows.
    QTest::newRow("dates reversed") << mar31 << mar1 << "所有科" << "" << march;
    // An empty department selects as 所有科 does.
    QTest::newRow("no department chosen") << mar1 << mar31 << "" << "" << march;
    QTest::newRow("last day, late evening") << mar31 << mar31 << "所有科" << "" << QStringList{"王五@2024年3月31日23时59分59秒"};
    QTest::newRow("one department") << mar1 << mar31 << "心内科" << "" << QStringList{march[0], march[2]};
    // Both the ASCII space and the full-width space are ignored when the department is matched.
    QTest::newRow("department typed with spaces") << mar1 << mar31 << " 心内　科" << "" << QStringList{march[0], march[2]};
    QTest::newRow("unknown department") << mar1 << mar31 << "眼科" << "" << QStringList{};
    // Name and sex must both match, so the woman with the same name is left out.
    QTest::newRow("导出此人, namesake of the other sex") << mar1 << mar31 << "所有科" << "张三|男" << QStringList{march[0], march[2]};
    QTest::newRow("导出此人, the woman") << mar1 << mar31 << "所有科" << "张三|女" << QStringList{march[1]};
    // An empty sex text matches no one, not even the men.
    QTest::newRow("导出此人, no sex on the page") << mar1 << mar31 << "所有科" << "张三|" << QStringList{};
    // Rows follow filing order, not date: 李四's February row comes after 张三's March ones.
    QTest::newRow("everything, never a folder node") << QDate(2000, 1, 1) << QDate(2100, 1, 1) << "所有科" << ""
                                                    << QStringList{march[0], march[1], march[2], "李四@2024年2月28日10时", march[3],
                                                                   "赵六@2024年4月1日"};
    QTest::newRow("days without examinations") << QDate(2025, 1, 1) << QDate(2025, 12, 31) << "所有科" << "" << QStringList{};
}

void TestSpreadsheetExport::selection()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QString, department);
    QFETCH(QString, person);
    QFETCH(QStringList, expected);
    ExportSelection s;
    s.first = first;
    s.last = last;
    s.department = department;
    // Only a non-empty person column turns on the one-person filter.
    if (!person.isEmpty()) {
        s.onePerson = true;
        s.name = person.section(QLatin1Char('|'), 0, 0);
        s.sex = ExportSelection::sexOf(person.section(QLatin1Char('|'), 1));
    }
    SpreadsheetExport e(*m_store, s);
    runToEnd(e);
    QCOMPARE(exported(e), expected);
}

void TestSpreadsheetExport::cellTexts()
{
    QCOMPARE(ExportSheet::titles(), QStringList({"日期", "姓名", "性别", "年龄", "地址", "住院号", "门诊号", "床号", "部位", "诊断",
                                                 "送检科室", "送检医师", "检查医师"}));
    ExportSelection s;
    s.first = QDate(2024, 3, 1);
    // The range includes April 1, so the result is the four March rows plus 赵六's.
    s.last = QDate(2024, 4, 1);
    SpreadsheetExport e(*m_store, s);
    runToEnd(e, 1000);
    QCOMPARE(e.rowCount(), 5);
    // Age and unit join as "3月", and 12床 lands in the 床号 column at index 7.
    QCOMPARE(e.row(0), QStringList({"2024年3月1日8时", "张三", "男", "3月", "", "", "", "12床", "", "1、胆囊结石\n2、脂肪肝",
                                    "心内科", "李明", "王芳"}));
    QCOMPARE(e.row(1).mid(2, 7), QStringList({"女", "30岁", "江汉路1号", "", "", "", ""}));
    QCOMPARE(e.row(2).mid(4, 5), QStringList({"", "A123", "", "", ""}));
    QCOMPARE(e.row(3).mid(4, 5), QStringList({"", "", "M7", "", ""}));
    QCOMPARE(e.row(4).mid(3, 6), QStringList({"60岁", "", "", "", "", "左膝"}));
    // A sex value of 0 prints 未知 and age unit 2 prints 天, so "5" becomes "5天".
    ExamRecord unknown;
    unknown.sex = 0;
    unknown.age = QStringLiteral("5");
    unknown.ageUnit = 2;
    QCOMPARE(ExportSheet::cells(unknown).mid(2, 2), QStringList({"未知", "5天"}));
}

void TestSpreadsheetExport::fileReadBack()
{
    ExportSelection s;
    s.first = QDate(2024, 1, 1);
    s.last = QDate(2024, 12, 31);
    SpreadsheetExport e(*m_store, s);
    runToEnd(e);
    const QString path = m_dir.filePath(QStringLiteral("导出.xls"));
    QVERIFY(e.save(path));
    QString error;
    const QJsonObject book = XlsReadBack::xlrd(path, &error);
    QVERIFY2(!book.isEmpty(), qPrintable(error));
    const QJsonArray sheets = book.value(QStringLiteral("sheets")).toArray();
    QCOMPARE(sheets.size(), 1);
    // Default font 宋体 at 200 twips, which is 10 pt.
    QCOMPARE(sheets[0].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("sheet1"));
    QCOMPARE(book.value(QStringLiteral("default_font")).toString(), QStringLiteral("宋体"));
    QCOMPARE(book.value(QStringLiteral("default_font_twips")).toInt(), 200);
    // One format for every cell: wrapped, 10 pt.
    const QJsonArray formats = sheets[0].toObject().value(QStringLiteral("formats")).toArray();
    QCOMPARE(formats.size(), 1);
    QCOMPARE(formats[0].toObject().value(QStringLiteral("twips")).toInt(), 200);
    QVERIFY(formats[0].toObject().value(QStringLiteral("wrap")).toBool());
    // The file holds the title row first, then the same rows the export holds in memory.
    QList<QStringList> expected{ExportSheet::titles()};
    for (int i = 0; i < e.rowCount(); ++i)
        expected << e.row(i);
    QCOMPARE(XlsReadBack::rows(book), expected);

    // Nothing selected, nothing written.
    s.department = QStringLiteral("眼科");
    SpreadsheetExport none(*m_store, s);
    runToEnd(none);
    const QString nonePath = m_dir.filePath(QStringLiteral("none.xls"));
    QVERIFY(!none.save(nonePath));
    QVERIFY(!QFile::exists(nonePath));
}

void TestSpreadsheetExport::rowLimit()
{
    // March holds four examinations: a limit of three refuses them all
    // before anything is written, a limit of four takes them.
    ExportSelection s;
    s.first = QDate(2024, 3, 1);
    s.last = QDate(2024, 3, 31);
    // The third argument is the row limit. With 3 and four March rows, the export stops early.
    SpreadsheetExport over(*m_store, s, 3);
    runToEnd(over, 1);
    QVERIFY(over.tooManyRows());
    // A refused export still reaches its end, so runToEnd stops.
    QVERIFY(over.atEnd());
    const QString xls = m_dir.filePath(QStringLiteral("over%1.xls").arg(int(StoreKinds::current())));
    // The same path is used later by fits.save(xls), which succeeds, so this failed save must not
    // leave a file behind.
    QVERIFY(!over.save(xls));
    QVERIFY(!QFile::exists(xls));

    SpreadsheetExport fits(*m_store, s, 4);
    runToEnd(fits, 1);
    QVERIFY(!fits.tooManyRows());
    QCOMPARE(fits.rowCount(), 4);
    QVERIFY(fits.save(xls));
    // The real limit: every row a sheet has below its titles.
    QCOMPARE(SpreadsheetExport::MaxRows, 65535);
}

QCWS_STORES_MAIN(QCoreApplication, TestSpreadsheetExport, "selection", "cellTexts", "fileReadBack", "rowLimit")
#include "tst_spreadsheetexport.moc"
