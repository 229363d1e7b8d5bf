/*
 * Checks the record page's search panel and spreadsheet export against one database that
 * initTestCase generates from a fixed seed and files into a temporary store. Search results are
 * compared with a Python reference script run on the same file. Exports are read back through
 * XlsReadBack and compared with rows built from the generated forms, with an optional check
 * through LibreOffice. Each test makes its own WorkstationFixture and logs in through the browse
 * dialog by queuing the file name. The fixture records every prompt in prompt.shown and takes
 * dialog answers from its queues.
 */
#include "RecordFiler.h"
#include "RecordPage.h"
#include "RecordSearchPanel.h"
#include "RecordSearchRun.h"
#include "RecordStore.h"
#include "RecordTreeModel.h"
#include "SearchResultModel.h"
#include "SpreadsheetExportPanel.h"
#include "UpDownControl.h"
#include "WorkstationFixture.h"
#include "XlsReadBack.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTreeView>

namespace {

// A generated examination database, filed in date order as the form files.
QList<ExamForm> generatedExams()
{
    // The fixed seed gives the same examinations on every run, so the reference script, the
    // expected rows and the application all see one database.
    QRandomGenerator rng(7);
    // bounded(n) returns a value in [0, n), so every list entry can be picked. "岁" is listed twice
    // below, so it comes up half the time.
    auto pick = [&](const QStringList &list) { return list[int(rng.bounded(qint64(list.size())))]; };
    const QStringList surnames{"张", "李", "王", "赵", "钱"};
    const QStringList given{"三", "四", "伟", "芳", "红", "明"};
    const QStringList findings{"肝脏大小正常，被膜光滑", "女性盆腔未见异常", "前列腺增大", "CDFI：未见异常血流", "胆囊壁毛糙"};
    const QStringList conclusions{"胆囊结石", "脂肪肝", "肝囊肿", "未见明显异常", "1、右肾结石\r\n2、左肾囊肿", "子宫肌瘤"};
    const QStringList captions{"地址", "住院号", "门诊号", "床号", "部位"};
    QList<ExamForm> out;
    QDate day(2023, 4, 1);
    // One to three examinations are added per day, because k runs from bounded(3) down to 0. The
    // loop stops once 240 are reached, so the list holds 240 to 242 forms.
    while (out.size() < 240) {
        // Each step moves 1 or 2 days. A day that lands exactly on 2023-08-01 jumps to 2024-03-01,
        // which gives the data two separate years.
        day = day.addDays(1 + int(rng.bounded(2)));
        if (day == QDate(2023, 8, 1))
            day = QDate(2024, 3, 1);
        for (int k = int(rng.bounded(3)); k >= 0; --k) {
            ExamForm f;
            f.name = pick(surnames) + pick(given);
            f.sexText = rng.bounded(2) ? QStringLiteral("男") : QStringLiteral("女");
            f.age = QString::number(rng.bounded(1, 90));
            f.ageUnitCaption = pick({"岁", "岁", "月", "天"});
            f.addressCaption = pick(captions);
            f.address = QStringLiteral("A%1").arg(rng.bounded(1000));
            f.department = pick({"心内科", "外科", "妇科"});
            f.referringDoctor = pick({"李明", "李华", "王刚", "赵强"});
            f.examiningDoctor = pick({"王芳", "Wang"});
            f.findings = pick(findings);
            f.conclusion = pick(conclusions);
            // Hours run from 8 to 17 and minutes are 0, 15, 30 or 45. One time in three the
            // seconds are 30, which exercises each branch of timeText.
            f.date = QDateTime(day, QTime(int(rng.bounded(8, 18)), int(rng.bounded(4)) * 15, rng.bounded(3) ? 0 : 30));
            out << f;
        }
    }
    return out;
}

QString timeText(const QDateTime &t)
{
    // Trailing zero parts are dropped. 9:00:00 gives "2023年4月2日9时", 9:15:00 gives "…9时15分", and
    // 9:00:30 gives "…9时0分30秒", keeping the zero minutes. Midnight gives the date alone.
    QString s = QStringLiteral("%1年%2月%3日").arg(t.date().year()).arg(t.date().month()).arg(t.date().day());
    const QTime c = t.time();
    if (c.second())
        return s + QStringLiteral("%1时%2分%3秒").arg(c.hour()).arg(c.minute()).arg(c.second());
    if (c.minute())
        return s + QStringLiteral("%1时%2分").arg(c.hour()).arg(c.minute());
    return c.hour() ? s + QStringLiteral("%1时").arg(c.hour()) : s;
}

// The row the spreadsheet must hold for a filed form.
QStringList expectedRow(const ExamForm &f)
{
    // Age and its unit are joined, as in "34岁".
    QStringList row{timeText(f.date), f.name, f.sexText, f.age + f.ageUnitCaption};
    // The address goes into the one caption column that matches addressCaption. The other four
    // stay empty, so each row has the 13 columns of Titles.
    for (const char *caption : {"地址", "住院号", "门诊号", "床号", "部位"})
        row << (f.addressCaption == QString::fromUtf8(caption) ? f.address : QString());
    QString conclusion = f.conclusion;
    // The spreadsheet is expected to hold "\n" where a generated conclusion has "\r\n".
    conclusion.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return row << conclusion << f.department << f.referringDoctor << f.examiningDoctor;
}

const QStringList Titles{"日期", "姓名", "性别", "年龄", "地址", "住院号", "门诊号", "床号", "部位", "诊断", "送检科室", "送检医师", "检查医师"};

QList<int> reference(const QString &db, const QStringList &inputs, const QString &scope)
{
    // The keys follow the order of Inputs: name, referring, examining, keyword, exclusion.
    QJsonObject q{{"name", inputs[0]}, {"referring", inputs[1]}, {"examining", inputs[2]}, {"keyword", inputs[3]},
                  {"exclusion", inputs[4]}, {"scope", scope}};
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QCWS_TEST_SUPPORT_DIR "/search_reference.py"), db,
                                                 QString::fromUtf8(QJsonDocument(q).toJson(QJsonDocument::Compact))});
    // If the script fails or prints no JSON array, the list comes back empty.
    p.waitForFinished(60000);
    QList<int> out;
    for (const QJsonValue &v : QJsonDocument::fromJson(p.readAllStandardOutput()).array())
        out << v.toInt();
    return out;
}

void logInTo(WorkstationFixture &f, const QString &db)
{
    // The queued name answers the browse dialog, and login then opens that file.
    f.prompt.fileNames.enqueue(db);
    QTest::mouseClick(f.get<QPushButton>(QStringLiteral("浏览数据库按钮")), Qt::LeftButton);
    QTest::mouseClick(f.get<QPushButton>(QStringLiteral("确定登录按钮")), Qt::LeftButton);
    QVERIFY(f.ws->loggedIn());
    // The test switches to the third tab, where the search and export widgets live.
    f.get<QTabWidget>(QStringLiteral("主高级选择夹"))->setCurrentIndex(2);
}

// The order matters: setInputs maps inputs[i] to these boxes, and reference maps the same indices
// to its JSON keys.
const char *const Inputs[] = {"搜姓名编辑框", "开单人编辑框", "报告人编辑框", "关键字编辑框", "排除字编辑框"};

void setInputs(WorkstationFixture &f, const QStringList &inputs, const QString &scope)
{
    // value(i) yields an empty string for a short list, so a missing input clears its box.
    for (int i = 0; i < 5; ++i)
        f.get<QLineEdit>(QString::fromUtf8(Inputs[i]))->setText(inputs.value(i));
    // Setting the caption text directly selects the search scope. smallConveniences steps the same
    // label through the spinner.
    f.get<QLabel>(QStringLiteral("关键字标签"))->setText(scope);
}

RecordSearchPanel &panel(WorkstationFixture &f)
{
    return f.window->recordPage().searchPanel();
}

QList<int> shownItems(WorkstationFixture &f)
{
    QList<int> out;
    const SearchResultModel &m = panel(f).results();
    // Each result row is mapped back to its record tree item, in row order, so the list can be
    // compared with the reference's order.
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.itemIndexAt(r);
    return out;
}

bool searchVia(WorkstationFixture &f)
{
    QTest::mouseClick(f.get<QPushButton>(QStringLiteral("搜索按钮")), Qt::LeftButton);
    // qWaitFor checks at once, so this is also true when the click starts no run, as with the
    // message cases. It is false only if a run is still going after 20 s.
    return QTest::qWaitFor([&] { return !panel(f).run().isRunning(); }, 20000);
}

} // namespace

class TestSearchExportPanels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void searchesMatchTheReference_data();
    void searchesMatchTheReference();
    void messagesLeaveTheSearchUsable();
    void stopThenClear();
    void smallConveniences();
    void resultOpensTheRecord_data();
    void resultOpensTheRecord();
    void exportThroughTheWidgets();
    void exportThisPerson();
    void exportRefusals();

private:
    // The directory lives as long as the test object, so the generated database is kept for every
    // test.
    QTemporaryDir m_dir;
    QString m_db;
    // The forms are kept in filing order, which is also date order, to build the expected export
    // rows.
    QList<ExamForm> m_exams;
};

void TestSearchExportPanels::initTestCase()
{
    m_db = m_dir.filePath(QStringLiteral("generated.edb"));
    // The file is created, then opened separately and filled through RecordFiler, as the form
    // would file each examination.
    QVERIFY(RecordStore::create(m_db));
    RecordStore store;
    QVERIFY(store.open(m_db));
    m_exams = generatedExams();
    for (const ExamForm &f : std::as_const(m_exams))
        QVERIFY(RecordFiler::file(store, f).ok);
}

void TestSearchExportPanels::searchesMatchTheReference_data()
{
    // small picks the fixture's small layout, so both layouts run some searches.
    QTest::addColumn<bool>("small");
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QString>("scope");
    QTest::newRow("女 without 结石") << false << QStringList{"", "", "", "女", "结石"} << "关键字";
    QTest::newRow("男 as lone exclusion") << true << QStringList{"", "", "", "", "男"} << "关键字";
    QTest::newRow("name 张, referring 李") << false << QStringList{"张", "李", "", "", ""} << "关键字";
    QTest::newRow("2023年5月") << true << QStringList{"", "", "", "2023年5月", ""} << "关键字";
    QTest::newRow("examining doctor, letter case") << false << QStringList{"", "", "wang", "", ""} << "关键字";
    QTest::newRow("keyword any case") << false << QStringList{"", "", "", "cdfi", "结石"} << "关键字";
    QTest::newRow("conclusion") << false << QStringList{"", "", "", "结石", "囊"} << "诊断";
    QTest::newRow("findings, exclusion only") << true << QStringList{"", "", "", "", "未见"} << "描述";
}

void TestSearchExportPanels::searchesMatchTheReference()
{
    QFETCH(bool, small);
    QFETCH(QStringList, inputs);
    QFETCH(QString, scope);
    // The reference is computed before the application opens the file, so it reads exactly what
    // was filed.
    const QList<int> expected = reference(m_db, inputs, scope);
    WorkstationFixture f(small);
    logInTo(f, m_db);
    setInputs(f, inputs, scope);
    QVERIFY(searchVia(f));
    QCOMPARE(shownItems(f), expected);
    const SearchResultModel &m = panel(f).results();
    // Column 3 must number the rows 1, 2, 3… in shown order.
    for (int r = 0; r < m.rowCount(); ++r)
        QCOMPARE(m.data(m.index(r, 3)).toInt(), r + 1);
    // Once the run ends, both buttons have their idle captions back.
    QCOMPARE(f.get<QPushButton>(QStringLiteral("搜索按钮"))->text(), QStringLiteral("搜索"));
    QCOMPARE(f.get<QPushButton>(QStringLiteral("清空搜索按钮"))->text(), QStringLiteral("清空"));
}

void TestSearchExportPanels::messagesLeaveTheSearchUsable()
{
    WorkstationFixture f;
    logInTo(f, m_db);
    setInputs(f, {" ", "", "　", "", ""}, QStringLiteral("关键字"));
    QVERIFY(searchVia(f));
    QCOMPARE(f.prompt.last(), QStringLiteral("提示|您还没有输入要搜索的内容呢~"));
    setInputs(f, {"", "", "", "结石", "结石"}, QStringLiteral("关键字"));
    QVERIFY(searchVia(f));
    QCOMPARE(f.prompt.last(), QStringLiteral("错误|排除字与搜索内容有重叠！"));
    // On overlap, the exclusion box is emptied and the keyword kept, so clicking again can search.
    QCOMPARE(f.get<QLineEdit>(QStringLiteral("排除字编辑框"))->text(), QString());
    QCOMPARE(f.get<QLineEdit>(QStringLiteral("关键字编辑框"))->text(), QStringLiteral("结石"));
    // The name overlaps the exclusion only under 关键字.
    setInputs(f, {"张三", "", "", "", "张"}, QStringLiteral("诊断"));
    const int shown = f.prompt.shown.size();
    QVERIFY(searchVia(f));
    // No new prompt appears, and results come back.
    QCOMPARE(f.prompt.shown.size(), shown);
    QVERIFY(!shownItems(f).isEmpty());
    // After both messages a search still runs.
    setInputs(f, {"", "", "", "结石", ""}, QStringLiteral("关键字"));
    QVERIFY(searchVia(f));
    QVERIFY(shownItems(f).size() > 10);
}

void TestSearchExportPanels::stopThenClear()
{
    // This is the full count for the exclusion-only search, for checking that stopping cut the run
    // short.
    const qsizetype all = reference(m_db, {"", "", "", "", "男"}, QStringLiteral("关键字")).size();
    WorkstationFixture f;
    f.window->show();
    logInTo(f, m_db);
    // The run is paced so that it is still going once three results show. The kept < all check
    // below depends on that.
    panel(f).run().setPace(1, 0);
    setInputs(f, {"", "", "", "", "男"}, QStringLiteral("关键字"));
    auto *search = f.get<QPushButton>(QStringLiteral("搜索按钮"));
    auto *clear = f.get<QPushButton>(QStringLiteral("清空搜索按钮"));
    QTest::mouseClick(search, Qt::LeftButton);
    QCOMPARE(search->text(), QStringLiteral("正搜索中…"));
    QCOMPARE(clear->text(), QStringLiteral("停止搜索"));
    QVERIFY(QTest::qWaitFor([&] { return shownItems(f).size() >= 3; }, 10000));
    // A second click on 搜索 while it runs changes nothing.
    QTest::mouseClick(search, Qt::LeftButton);
    // While running, the clear button reads 停止搜索 and stops the run, keeping what was found.
    // Clicked again when idle, it empties the list and leaves the inputs as they were.
    QTest::mouseClick(clear, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !panel(f).run().isRunning(); }, 5000));
    const int kept = int(shownItems(f).size());
    QVERIFY(kept >= 3);
    QVERIFY(kept < all);
    QCOMPARE(search->text(), QStringLiteral("搜索"));
    QCOMPARE(clear->text(), QStringLiteral("清空"));
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(shownItems(f).size(), 0);
    QCOMPARE(f.get<QLineEdit>(QStringLiteral("排除字编辑框"))->text(), QStringLiteral("男"));
}

void TestSearchExportPanels::smallConveniences()
{
    // Both layouts must behave the same, except for the exclusion label text.
    for (bool small : {false, true}) {
        WorkstationFixture f(small);
        f.window->show();
        logInTo(f, m_db);
        auto *caption = f.get<QLabel>(QStringLiteral("关键字标签"));
        auto *spinner = f.get<UpDownControl>(QStringLiteral("关键字调节器"));
        QCOMPARE(caption->text(), QStringLiteral("关键字"));
        spinner->stepUp();
        QCOMPARE(caption->text(), QStringLiteral("描述"));
        spinner->stepUp();
        QCOMPARE(caption->text(), QStringLiteral("诊断"));
        // The spinner cycles through three captions and wraps. From 诊断, three steps down go 描述,
        // 关键字, then 诊断 again.
        spinner->stepDown();
        spinner->stepDown();
        spinner->stepDown();
        QCOMPARE(caption->text(), QStringLiteral("诊断"));
        QCOMPARE(f.get<QLabel>(QStringLiteral("排除标签"))->text(), small ? QStringLiteral("不含") : QStringLiteral("不包含"));
        // A double click empties a box; Enter searches.
        for (const char *name : Inputs) {
            auto *box = f.get<QLineEdit>(QString::fromUtf8(name));
            box->setText(QStringLiteral("文字"));
            QTest::mouseDClick(box, Qt::LeftButton);
            QCOMPARE(box->text(), QString());
        }
        auto *name = f.get<QLineEdit>(QStringLiteral("搜姓名编辑框"));
        name->setText(QStringLiteral("王"));
        QTest::keyClick(name, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return !panel(f).run().isRunning(); }, 10000));
        QVERIFY(!shownItems(f).isEmpty());
    }
}

void TestSearchExportPanels::resultOpensTheRecord_data()
{
    QTest::addColumn<bool>("small");
    QTest::newRow("large") << false;
    QTest::newRow("small") << true;
}

void TestSearchExportPanels::resultOpensTheRecord()
{
    QFETCH(bool, small);
    WorkstationFixture f(small);
    f.window->show();
    logInTo(f, m_db);
    // A keyword like "2023年6月" matches by date, giving more than two results to click among.
    setInputs(f, {"", "", "", "2023年6月", ""}, QStringLiteral("关键字"));
    QVERIFY(searchVia(f));
    const QList<int> items = shownItems(f);
    QVERIFY(items.size() > 2);
    auto *list = f.get<QTreeView>(QStringLiteral("搜索结果超级列表框"));
    const QModelIndex row = panel(f).results().index(1, 0);
    list->scrollTo(row);
    // The click goes to the middle of row 1 on the viewport, scrolled into view first, as a user
    // would click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
    QTreeView *tree = f.get<QTreeView>(QStringLiteral("记录树型框"));
    RecordTreeModel &model = f.window->recordPage().model();
    QCOMPARE(model.itemIndexOf(tree->currentIndex()), items[1]);
    // The clicked examination's month node must be expanded so the item can be seen.
    QVERIFY(tree->isExpanded(model.indexOfItem(model.parentOf(items[1]))));
    const ExamRecord r = *f.ws->examDatabase().record(f.ws->examDatabase().recordNumberOfIndex(items[1]));
    QCOMPARE(f.get<QLineEdit>(QStringLiteral("记录姓名编辑框"))->text(), r.name);
    QCOMPARE(f.get<QDateTimeEdit>(QStringLiteral("记录日期框"))->dateTime(), r.time);
    // The path column joins year, month and item name with backslashes.
    QCOMPARE(panel(f).results().data(panel(f).results().index(1, 2)).toString(),
             QStringLiteral("2023年\\6月\\") + r.itemName);
    // For a person to look at: QCWS_SHOT_DIR=<folder> keeps a picture of the page.
    if (qEnvironmentVariableIsSet("QCWS_SHOT_DIR"))
        f.window->grab().save(qEnvironmentVariable("QCWS_SHOT_DIR") + (f.ws->layout() == Workstation::Layout::Small ? "/search-small.png" : "/search-large.png"));
    // A click below the rows does nothing.
    setInputs(f, {"", "", "", r.itemName, ""}, QStringLiteral("关键字"));
    QVERIFY(searchVia(f));
    const QPoint below(5, list->viewport()->height() - 3);
    QVERIFY(!list->indexAt(below).isValid());
    // The name box is overwritten by hand, so any reload from the click below would show up.
    f.get<QLineEdit>(QStringLiteral("记录姓名编辑框"))->setText(QStringLiteral("未变"));
    const QString shown = f.get<QLineEdit>(QStringLiteral("记录姓名编辑框"))->text();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, below);
    QCOMPARE(f.get<QLineEdit>(QStringLiteral("记录姓名编辑框"))->text(), shown);
}

void TestSearchExportPanels::exportThroughTheWidgets()
{
    WorkstationFixture f;
    f.window->show();
    logInTo(f, m_db);
    auto *first = f.get<QDateTimeEdit>(QStringLiteral("甲日期框"));
    auto *last = f.get<QDateTimeEdit>(QStringLiteral("乙日期框"));
    auto *department = f.get<QComboBox>(QStringLiteral("导出科组合框"));
    auto &exporter = f.window->recordPage().exportPanel();
    // The combo box gets "所有科" in front of the three refilled names, making 4 entries.
    exporter.refillDepartments({QStringLiteral("心内科"), QStringLiteral("外科"), QStringLiteral("妇科")});
    QCOMPARE(department->itemText(0), QStringLiteral("所有科"));
    QCOMPARE(department->count(), 4);
    department->setCurrentIndex(department->findText(QStringLiteral("外科")));
    // Later date first, the range still counts whole days.
    first->setDate(QDate(2023, 5, 31));
    last->setDate(QDate(2023, 4, 10));
    // A folder the save dialog offers exists; the desktop is made by the
    // launcher only once the window has been painted.
    QVERIFY(QDir().mkpath(f.paths.desktopDir));
    // The name is given without an extension, and the export writes it with ".xls" appended.
    const QString chosen = f.dir.filePath(QStringLiteral("Desktop/外科四五月"));
    f.prompt.fileNames.enqueue(chosen);
    QTest::mouseClick(f.get<QPushButton>(QStringLiteral("导出按钮")), Qt::LeftButton);
    // The last prompt is the save dialog itself. Completion is reported on the hint label instead
    // of through a prompt.
    QCOMPARE(f.prompt.last(), QStringLiteral("导出EXCEL"));
    QList<QStringList> expected{Titles};
    for (const ExamForm &e : std::as_const(m_exams)) {
        if (e.department == QStringLiteral("外科") && e.date.date() >= QDate(2023, 4, 10) && e.date.date() <= QDate(2023, 5, 31))
            expected << expectedRow(e);
    }
    QVERIFY(expected.size() > 10);
    QString error;
    const QJsonObject book = XlsReadBack::xlrd(chosen + QStringLiteral(".xls"), &error);
    QVERIFY2(!book.isEmpty(), qPrintable(error));
    QCOMPARE(XlsReadBack::rows(book), expected);
    // The finished export says so, with the file, on the hint line.
    QCOMPARE(f.get<QLabel>(QStringLiteral("提示透明标签"))->text(),
             QStringLiteral("已导出%1条记录到EXCEL文件：").arg(expected.size() - 1) + chosen + QStringLiteral(".xls"));
    // The list is kept across a refill that still has the department.
    exporter.refillDepartments({QStringLiteral("妇科"), QStringLiteral("外科")});
    // A refill keeps 外科 while it is still listed, and falls back to 所有科 once it is not.
    QCOMPARE(department->currentText(), QStringLiteral("外科"));
    exporter.refillDepartments({QStringLiteral("妇科")});
    QCOMPARE(department->currentText(), QStringLiteral("所有科"));

    if (!XlsReadBack::haveLibreOffice())
        QSKIP("LibreOffice (soffice) is not installed: apt-get install libreoffice-calc-nogui to run this check");
    const auto lo = XlsReadBack::libreOffice(chosen + QStringLiteral(".xls"));
    QVERIFY(lo.has_value());
    // LibreOffice must agree on the row count, the titles and the first data row.
    QCOMPARE(lo->size(), expected.size());
    QCOMPARE(lo->first(), Titles);
    QCOMPARE(lo->at(1), expected.at(1));
}

void TestSearchExportPanels::exportThisPerson()
{
    WorkstationFixture f;
    f.window->show();
    logInTo(f, m_db);
    auto *button = f.get<QPushButton>(QStringLiteral("导出按钮"));
    // Pressing the 导出调节标签 label toggles the button between 导出全员 and 导出此人.
    QCOMPARE(button->text(), QStringLiteral("导出全员"));
    QTest::mousePress(f.get<QLabel>(QStringLiteral("导出调节标签")), Qt::LeftButton);
    QCOMPARE(button->text(), QStringLiteral("导出此人"));
    // Nobody on the record page: nothing happens, not even the dialog.
    const int shown = f.prompt.shown.size();
    // With no examination open on the record page, 导出此人 shows no dialog or message at all.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(f.prompt.shown.size(), shown);
    // Find a name carried by both a man and a woman and open the man.
    QString name;
    // The name of the last such pair is kept. Any name carried by both a man and a woman shows
    // whether the export also matches on sex.
    for (const ExamForm &a : std::as_const(m_exams)) {
        for (const ExamForm &b : std::as_const(m_exams)) {
            if (a.name == b.name && a.sexText == QStringLiteral("男") && b.sexText == QStringLiteral("女"))
                name = a.name;
        }
    }
    QVERIFY(!name.isEmpty());
    // The keyword 男 limits results to the man, so the first result opened is his.
    setInputs(f, {name, "", "", "男", ""}, QStringLiteral("关键字"));
    QVERIFY(searchVia(f));
    f.window->recordPage().openItem(shownItems(f).first());
    QCOMPARE(f.get<QLineEdit>(QStringLiteral("记录性别编辑框"))->text(), QStringLiteral("男"));
    // A wide date range lets every examination of this man count.
    f.get<QDateTimeEdit>(QStringLiteral("甲日期框"))->setDate(QDate(2000, 1, 1));
    f.get<QDateTimeEdit>(QStringLiteral("乙日期框"))->setDate(QDate(2100, 1, 1));
    // The chosen path already ends in ".xls", and the file is read back from it unchanged.
    const QString path = f.dir.filePath(QStringLiteral("此人.xls"));
    f.prompt.fileNames.enqueue(path);
    QTest::mouseClick(button, Qt::LeftButton);
    QList<QStringList> expected{Titles};
    // The expected rows are only the men with this name, in filing order.
    for (const ExamForm &e : std::as_const(m_exams)) {
        if (e.name == name && e.sexText == QStringLiteral("男"))
            expected << expectedRow(e);
    }
    QCOMPARE(XlsReadBack::rows(XlsReadBack::xlrd(path)), expected);
    QTest::mousePress(f.get<QLabel>(QStringLiteral("导出调节标签")), Qt::LeftButton);
    QCOMPARE(button->text(), QStringLiteral("导出全员"));
}

void TestSearchExportPanels::exportRefusals()
{
    WorkstationFixture f;
    logInTo(f, m_db);
    auto *button = f.get<QPushButton>(QStringLiteral("导出按钮"));
    f.get<QDateTimeEdit>(QStringLiteral("甲日期框"))->setDate(QDate(2023, 4, 1));
    f.get<QDateTimeEdit>(QStringLiteral("乙日期框"))->setDate(QDate(2024, 12, 31));
    // Cancelled dialog: no message, no file.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(f.prompt.last(), QStringLiteral("导出EXCEL"));
    // A department nobody carries.
    auto *department = f.get<QComboBox>(QStringLiteral("导出科组合框"));
    f.window->recordPage().exportPanel().refillDepartments({QStringLiteral("眼科")});
    // Index 1 is 眼科, which no generated examination carries. The export must refuse and must not
    // create the file.
    department->setCurrentIndex(1);
    const QString path = f.dir.filePath(QStringLiteral("眼科.xls"));
    f.prompt.fileNames.enqueue(path);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(f.prompt.last(), QStringLiteral("提示|数据库中没有找到符合条件的记录，不能导出。"));
    QVERIFY(!QFile::exists(path));
    // A file that cannot be written is reported.
    department->setCurrentIndex(0);
    // The parent folders do not exist, so the write fails with a message starting with
    // EXCEL文件保存失败.
    f.prompt.fileNames.enqueue(f.dir.filePath(QStringLiteral("no/such/folder/x.xls")));
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(f.prompt.last().startsWith(QStringLiteral("提示|EXCEL文件保存失败")));
}

QTEST_MAIN(TestSearchExportPanels)
#include "tst_searchexportpanels.moc"
