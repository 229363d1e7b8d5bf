/*
 * Drives the workstation's statistics tab through its widgets and checks what it computes and
 * shows. It is checked in both window layouts against a database file, and against a server
 * database that two rooms filed into. fileRows supplies the fixed examinations that every expected
 * count is derived from, makeDatabase builds a file from them, and logIn opens it through the
 * fixture's login buttons. Computations run in the background, so the tests poll isRunning and
 * hasResult with time limits. Any file name or department address the page asks for is queued on
 * the fixture's prompt before the click that asks for it.
 */
#include "RecordFiler.h"
#include "RecordStore.h"
#include "StatisticsPage.h"
#include "StatisticsRun.h"
#include "StoreKinds.h"
#include "WorkstationFixture.h"

#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Five examinations in March 2025, one a year earlier.
bool fileRows(ExamStore &store);

bool makeDatabase(const QString &path)
{
    // A failure to create, open or fill the file makes the whole call false, which the caller
    // checks with QVERIFY.
    if (!RecordStore::create(path))
        return false;
    RecordStore store;
    return store.open(path) && fileRows(store);
}

bool fileRows(ExamStore &store)
{
    // The texts are kept as UTF-16 literals and converted one field at a time when filed.
    struct Row { QDateTime t; const char16_t *doctor, *department, *conclusion; };
    // March 2025 yields 5 rows: 李医生 3, 陈医生 2, three normal conclusions and two abnormal, with 未见异常
    // twice. The 2024 row is the one counted as the same period a year earlier.
    const QList<Row> rows = {
        {QDateTime(QDate(2024, 3, 4), QTime(9, 0)), u"李医生", u"消化内科", u"脂肪肝"},
        {QDateTime(QDate(2025, 3, 3), QTime(9, 0)), u"李医生", u"消化内科", u"1、脂肪肝\r\n2、胆囊结石"},
        {QDateTime(QDate(2025, 3, 3), QTime(10, 0)), u"李医生", u"消化内科", u"肝、胆、胰、脾未见明显异常声像。"},
        {QDateTime(QDate(2025, 3, 10), QTime(9, 0)), u"陈医生", u"妇科", u"子宫肌瘤"},
        {QDateTime(QDate(2025, 3, 17), QTime(9, 0)), u"陈医生", u"妇科", u"未见异常"},
        {QDateTime(QDate(2025, 3, 31), QTime(9, 0)), u"李医生", u"妇科", u"未见异常"},
    };
    for (const Row &r : rows) {
        ExamForm f;
        f.name = u"张三"_s;
        f.sexText = u"女"_s;
        f.age = u"36"_s;
        f.ageUnitCaption = u"岁"_s;
        f.addressCaption = u"地址"_s;
        f.examiningDoctor = QString::fromUtf16(r.doctor);
        f.department = QString::fromUtf16(r.department);
        f.conclusion = QString::fromUtf16(r.conclusion);
        f.date = r.t;
        // Stops at the first row that fails to file, leaving the rows before it in the store.
        if (!RecordFiler::file(store, f).ok)
            return false;
    }
    return true;
}

void logIn(WorkstationFixture &f, const QString &db)
{
    // Queued before the browse click because that click takes the database path from the prompt's
    // queue.
    f.prompt.fileNames.enqueue(db);
    QTest::mouseClick(f.get<QPushButton>(u"浏览数据库按钮"_s), Qt::LeftButton);
    QTest::mouseClick(f.get<QPushButton>(u"确定登录按钮"_s), Qt::LeftButton);
}

QStringList column(QTableWidget *t, int c)
{
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r)
        out << (t->item(r, c) ? t->item(r, c)->text() : QString());
    return out;
}

} // namespace

class TestStatisticsPage : public QObject
{
    Q_OBJECT

private slots:
    void layouts_data()
    {
        // Each row builds the fixture in the small or the large layout, and that choice picks the
        // 小 or 大 prefix of the widget names below.
        QTest::addColumn<bool>("small");
        QTest::newRow("small") << true;
        QTest::newRow("large") << false;
    }
    void layouts()
    {
        QFETCH(bool, small);
        WorkstationFixture f(small);
        const QString prefix = small ? u"小"_s : u"大"_s;
        auto *tabs = f.get<QTabWidget>(u"主高级选择夹"_s);
        QStringList captions;
        for (int i = 0; i < tabs->count(); ++i)
            captions << tabs->tabText(i);
        QCOMPARE(captions, (QStringList{u"登录"_s, u"诊断"_s, u"记录"_s, u"统计"_s, u"设置"_s, u"知识"_s, u"帮助"_s}));
        const int page = tabs->indexOf(f.get<QWidget>(u"统计页"_s));
        // The statistics page sits fourth, at index 3, matching its place in the caption list.
        QCOMPARE(page, 3);
        // Locked with the other work pages until the login; 帮助 is not.
        QVERIFY(!tabs->isTabEnabled(page));
        // Index 6 is 帮助, the last caption checked above.
        QVERIFY(tabs->isTabEnabled(6));

        StatisticsPage &stats = f.window->statisticsPage();
        // Nothing to count before a database is open.
        stats.start();
        // Calling start with no database open only shows this prompt, so the last shown message is
        // checked.
        QCOMPARE(f.prompt.shown.last(), u"提示|请先登录数据库。"_s);

        const QString db = f.db(u"统计.edb"_s);
        QVERIFY(makeDatabase(db));
        logIn(f, db);
        QVERIFY(f.ws->loggedIn());
        QVERIFY(tabs->isTabEnabled(page));
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));

        // The first visit computes this month at once.
        tabs->setCurrentIndex(page);
        QVERIFY(QTest::qWaitFor([&] { return stats.hasResult() && !stats.isRunning(); }, 20000));
        // The 本月 preset begins its range on the first day of the current month.
        QCOMPARE(stats.shown().query.first.day(), 1);
        auto *first = f.window->findChild<QDateEdit *>(prefix + u"统计起始日期框"_s);
        auto *last = f.window->findChild<QDateEdit *>(prefix + u"统计结束日期框"_s);
        auto *preset = f.window->findChild<QComboBox *>(prefix + u"统计范围组合框"_s);
        QVERIFY(first && last && preset);
        QCOMPARE(preset->currentText(), u"本月"_s);

        // Dates in either order; a typed date makes the range a chosen one.
        first->setDate(QDate(2025, 3, 31));
        last->setDate(QDate(2025, 3, 1));
        QCOMPARE(preset->currentText(), u"自定义"_s);
        QTest::mouseClick(f.window->findChild<QPushButton *>(prefix + u"统计按钮"_s), Qt::LeftButton);
        // The run is still going right after the click, which is why the cancel button is checked
        // as enabled and the finish is polled for.
        QVERIFY(stats.isRunning());
        QVERIFY(f.window->findChild<QPushButton *>(prefix + u"统计取消按钮"_s)->isEnabled());
        QVERIFY(QTest::qWaitFor([&] { return !stats.isRunning(); }, 20000));
        QCOMPARE(stats.shown().examinations, 5);
        QCOMPARE(stats.shown().lastYearExaminations, 1);
        auto *summary = f.window->findChild<QLabel *>(prefix + u"统计概况标签"_s);
        // 5 March examinations, 1 in March 2024, 3 normal and 2 abnormal, as traced from the filed
        // rows.
        QVERIFY2(summary->text().contains(u"共5例，去年同期1例；正常3例，异常2例"_s), qPrintable(summary->text()));
        auto *doctors = f.window->findChild<QTableWidget *>(prefix + u"检查医师统计表"_s);
        QCOMPARE(column(doctors, 0), (QStringList{u"李医生"_s, u"陈医生"_s}));
        // 李医生 filed rows on 3, 3 and 31 March, and 陈医生 filed on 10 and 17 March.
        QCOMPARE(column(doctors, 1), (QStringList{u"3"_s, u"2"_s}));
        auto *top = f.window->findChild<QTableWidget *>(prefix + u"常见结论统计表"_s);
        QCOMPARE(top->item(0, 1)->text(), u"未见异常"_s);
        QCOMPARE(top->item(0, 2)->text(), u"2"_s);
        auto *chart = f.window->findChild<QChartView *>(prefix + u"工作量统计图"_s);
        QVERIFY(chart && chart->chart() && !chart->chart()->series().isEmpty());

        // Every sub-page drawn, for a person to look at.
        const QString shots = qEnvironmentVariable("QCWS_SCREENSHOTS");
        // Screenshots are taken only when the variable names a folder.
        if (!shots.isEmpty()) {
            auto *sub = f.window->findChild<QTabWidget *>(prefix + u"统计选择夹"_s);
            for (int i = 0; i < sub->count(); ++i) {
                sub->setCurrentIndex(i);
                QTest::qWait(50);
                // The first arg fills %1 and %2, and the chained arg(i) fills %3, for example
                // small-0.png.
                f.window->grab().save(u"%1/%2-%3.png"_s.arg(shots, small ? u"small"_s : u"large"_s).arg(i));
            }
        }

        // The chart as a PNG picture and the tables as a workbook.
        const QString png = f.db(u"图.png"_s), xls = f.db(u"表"_s);
        f.prompt.fileNames.enqueue(png);
        QTest::mouseClick(f.window->findChild<QPushButton *>(prefix + u"统计导出图片按钮"_s), Qt::LeftButton);
        QImage picture(png);
        // The export is checked for a fixed size that does not depend on the window layout.
        QCOMPARE(picture.size(), QSize(1200, 600));
        f.prompt.fileNames.enqueue(xls);
        QTest::mouseClick(f.window->findChild<QPushButton *>(prefix + u"统计导出表格按钮"_s), Qt::LeftButton);
        // The name is given without an extension and the workbook is looked for with .xls
        // appended.
        QVERIFY(QFileInfo(xls + u".xls"_s).size() > 0);

        // Printed on A4 into the PDF the environment names.
        const QString pdf = f.db(u"统计.pdf"_s);
        // Set only around the print click and cleared afterwards, so later prints are not
        // redirected.
        qputenv("QCWS_PRINT_TO_PDF", pdf.toLocal8Bit());
        auto *print = f.window->findChild<QPushButton *>(prefix + u"统计打印按钮"_s);
        QTest::mouseClick(print, Qt::LeftButton);
        // The print button is disabled while printing, so its return marks the end of the job.
        QVERIFY(QTest::qWaitFor([&] { return print->isEnabled(); }, 60000));
        qunsetenv("QCWS_PRINT_TO_PDF");
        QProcess text;
        // The "-" argument makes pdftotext write the text to standard output.
        text.start(u"pdftotext"_s, {pdf, u"-"_s});
        QVERIFY(text.waitForFinished(30000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(printed.contains(u"超声科工作量统计"_s) && printed.contains(u"李医生"_s), qPrintable(printed.left(400)));
        QProcess info;
        info.start(u"pdfinfo"_s, {pdf});
        QVERIFY(info.waitForFinished(30000));
        // pdfinfo reports the page size with the paper name in parentheses.
        QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(u"(A4)"_s));

        // A department nobody was sent from: no examinations, nothing breaks.
        auto *department = f.window->findChild<QComboBox *>(prefix + u"统计科室组合框"_s);
        // The department is added by hand because no filed row names it, which gives an empty
        // result.
        department->addItem(u"眼科"_s);
        department->setCurrentText(u"眼科"_s);
        stats.start();
        QVERIFY(QTest::qWaitFor([&] { return !stats.isRunning(); }, 20000));
        QCOMPARE(stats.shown().examinations, 0);
        QVERIFY(summary->text().contains(u"没有检查记录"_s));

        // A cancelled computation leaves the page ready for the next.
        stats.start();
        QTest::mouseClick(f.window->findChild<QPushButton *>(prefix + u"统计取消按钮"_s), Qt::LeftButton);
        // Cancelling takes effect at once, with no wait, and restores the controls checked below.
        QVERIFY(!stats.isRunning());
        QVERIFY(f.window->findChild<QPushButton *>(prefix + u"统计按钮"_s)->isEnabled());
        QVERIFY(!f.window->findChild<QProgressBar *>(prefix + u"统计进度条"_s)->isVisible());
        // A room's own file: no room to choose.
        QVERIFY(!f.window->findChild<QComboBox *>(prefix + u"统计诊室组合框"_s)->isVisible());
    }

    // Logged in to a department's database that two rooms filed into: the
    // page counts every room's examinations, or one room's.
    void departmentRooms()
    {
        TestPostgres *pg = StoreKinds::server();
        QVERIFY(pg);
        // A fresh database starts empty, so the counts below come only from the two rooms filed
        // here.
        const Postgres::Address address = pg->address(pg->freshDatabase());
        {
            DepartmentStore one, two;
            one.setRoomName(u"超声一室"_s);
            two.setRoomName(u"超声二室"_s);
            QVERIFY(one.open(address) && two.open(address));
            // Each room files the same six rows, which doubles the counts: 10 in March 2025 and 2
            // a year earlier.
            QVERIFY(fileRows(one) && fileRows(two));
        }
        WorkstationFixture f(false);
        // The login prompt answers the department choice with the address filled above.
        f.prompt.chooseDepartment = true;
        f.prompt.departmentAddress = address;
        QTest::mouseClick(f.get<QPushButton>(u"科室数据库按钮"_s), Qt::LeftButton);
        QTest::mouseClick(f.get<QPushButton>(u"确定登录按钮"_s), Qt::LeftButton);
        QVERIFY(f.ws->usesDepartmentDatabase() && f.ws->loggedIn());
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        auto *tabs = f.get<QTabWidget>(u"主高级选择夹"_s);
        StatisticsPage &stats = f.window->statisticsPage();
        tabs->setCurrentWidget(f.get<QWidget>(u"统计页"_s));
        QVERIFY(QTest::qWaitFor([&] { return stats.hasResult() && !stats.isRunning(); }, 20000));
        // The fixture was built with the large layout, so the names carry the 大 prefix.
        auto *room = f.window->findChild<QComboBox *>(u"大统计诊室组合框"_s);
        QVERIFY(room && room->isVisible());

        f.window->findChild<QDateEdit *>(u"大统计起始日期框"_s)->setDate(QDate(2025, 3, 1));
        f.window->findChild<QDateEdit *>(u"大统计结束日期框"_s)->setDate(QDate(2025, 3, 31));
        stats.start();
        QVERIFY(QTest::qWaitFor([&] { return !stats.isRunning(); }, 20000));
        QCOMPARE(stats.shown().examinations, 10);
        QCOMPARE(stats.shown().lastYearExaminations, 2);
        QStringList offered;
        for (int i = 0; i < room->count(); ++i)
            offered << room->itemText(i);
        // All rooms come first, then one entry for each room name found.
        QCOMPARE(offered, (QStringList{u"所有诊室"_s, u"超声一室"_s, u"超声二室"_s}));

        room->setCurrentText(u"超声二室"_s);
        stats.start();
        QVERIFY(QTest::qWaitFor([&] { return !stats.isRunning(); }, 20000));
        QCOMPARE(stats.shown().query.room, u"超声二室"_s);
        QCOMPARE(stats.shown().examinations, 5);
        QCOMPARE(stats.shown().lastYearExaminations, 1);
        auto *summary = f.window->findChild<QLabel *>(u"大统计概况标签"_s);
        // The room name is set off from the counts by an ideographic space.
        QVERIFY2(summary->text().contains(u"超声二室　共5例，去年同期1例"_s), qPrintable(summary->text()));
        // The choice stays offered after its own result.
        QCOMPARE(room->count(), 3);
        QCOMPARE(room->currentText(), u"超声二室"_s);

        const QString shots = qEnvironmentVariable("QCWS_SCREENSHOTS");
        if (!shots.isEmpty()) {
            // A short wait lets the page draw before it is grabbed.
            QTest::qWait(100);
            f.window->grab().save(u"%1/department-room.png"_s.arg(shots));
        }
    }
};

// QTEST_MAIN supplies main and the application object the widgets need.
QTEST_MAIN(TestStatisticsPage)
#include "tst_statisticspage.moc"
