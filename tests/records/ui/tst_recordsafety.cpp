// Nothing done on the 诊断 and 记录 pages may lose or misfile an
// examination: a failed filing keeps the form, a delete asks, the record
// page never prints another patient's picture, and a filed examination is
// changed only through 修改记录 and 保存修改.

#include "CanvasWidget.h"
#include "ExamFormPage.h"
#include "RecordPage.h"
#include "RecordTreeModel.h"
#include "ReportActions.h"
#include "NewDatabaseLogin.h"
#include "StoreKinds.h"
#include "WorkstationFixture.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

namespace {

// Each examination gets a picture of its own colour, so a picture tells
// whose it is.
QColor colourOf(int i)
{
    // Hue steps 67 degrees per index, taken mod 360, at full saturation and value. Because 67 and
    // 360 share no factor, indices 0 to 359 all get different hues. The five test examinations use
    // 0, 67, 134, 201 and 268, so 张三 is pure red (255,0,0) and 李四 is about (225,255,0).
    return QColor::fromHsv((i * 67) % 360, 255, 255);
}

// Fills the 诊断 form and files it. The 超声提示 box gets "提示" plus the name, and the tests below later
// read that text back as the record's Conclusion field. Findings are never set, so they are filed
// empty.
void fileColoured(WorkstationFixture &f, const QString &name, const QDate &date, int colour)
{
    f.get<QLineEdit>(QStringLiteral("姓名编辑框"))->setText(name);
    f.get<QLineEdit>(QStringLiteral("性别编辑框"))->setText(QStringLiteral("男"));
    f.get<QDateTimeEdit>(QStringLiteral("检查日期框"))->setDateTime(QDateTime(date, QTime(9, 0)));
    f.get<QPlainTextEdit>(QStringLiteral("超声提示编辑框"))->setPlainText(QStringLiteral("提示") + name);
    QImage picture(592, 231, QImage::Format_RGB32);
    picture.fill(colourOf(colour));
    f.get<CanvasWidget>(QStringLiteral("模拟诊断画板"))->setImage(picture);
    QVERIFY(f.window->examForm().fileExamination());
}

// 2024年 › 3月 › 7—张三, 7—李四; 4月 › 1—王五, 2—赵六, 3—钱七:
// records 1 to 8, 李四 is record 4.
void fiveExaminations(WorkstationFixture &f)
{
    // The tree for these five is 2024年, 3月, 张三, 李四, 4月, 王五, 赵六, 钱七, numbered 1 to 8. That makes 王五
    // record 6 and 赵六 record 7, which the tests below rely on.
    logInOnNewDatabase(f);
    const QList<std::pair<QString, QDate>> exams = {
        {"张三", {2024, 3, 7}}, {"李四", {2024, 3, 7}}, {"王五", {2024, 4, 1}}, {"赵六", {2024, 4, 2}}, {"钱七", {2024, 4, 3}}};
    for (int i = 0; i < exams.size(); ++i)
        fileColoured(f, exams[i].first, exams[i].second, i);
    QCOMPARE(f.ws->examDatabase().recordCount(), 8);
}

bool sameColour(const QImage &picture, const QColor &c)
{
    // Only the centre pixel is sampled, with under 40 allowed per channel. Any two hues from
    // colourOf differ by far more than that in at least one channel: red (255,0,0) and colourOf(1)
    // (225,255,0) are 255 apart in green.
    const QColor p = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    return qAbs(p.red() - c.red()) < 40 && qAbs(p.green() - c.green()) < 40 && qAbs(p.blue() - c.blue()) < 40;
}

RecordTreeModel &treeModel(WorkstationFixture &f)
{
    return f.window->recordPage().model();
}

void selectItem(WorkstationFixture &f, int item)
{
    // ClearAndSelect leaves exactly this item selected, so deleteSelected acts on it alone.
    f.get<QTreeView>(QStringLiteral("记录树型框"))
        ->selectionModel()
        ->setCurrentIndex(treeModel(f).indexOfItem(item), QItemSelectionModel::ClearAndSelect);
}

int itemNamed(WorkstationFixture &f, const QString &text)
{
    // This is a linear search on the displayed text. It returns -1 when no item shows the text,
    // which is how the tests check that an item is gone after a delete.
    for (int i = 0; i < treeModel(f).count(); ++i) {
        if (treeModel(f).textOf(i) == text)
            return i;
    }
    return -1;
}

ReportData filedReport(WorkstationFixture &f)
{
    // This takes the report data as the record page would print the filed examination. Only its
    // picture is checked here.
    return f.window->reportActions().snapshot(ReportActions::Source::FiledRecord);
}

QString pdfText(const QString &pdf)
{
    QProcess p;
    // With "-" as the output file, pdftotext writes the text to standard output, where it is read
    // below.
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished();
    // Some CJK characters come back as Kangxi radicals.
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

} // namespace

class TestRecordSafety : public QObject
{
    Q_OBJECT
private slots:
    // Each row holds SQL that makes writes fail on the store's connection, SQL that undoes it, and
    // the reason text expected after the fixed failure prompt. max_page_count is capped on both
    // the main and the attached edt schema.
    void failedFilingIsSaidAndKeepsTheForm_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("lift");
        QTest::addColumn<QString>("reason");
        QTest::newRow("disk full") << "PRAGMA main.max_page_count = 1; PRAGMA edt.max_page_count = 1"
                                   << "PRAGMA main.max_page_count = 1000000; PRAGMA edt.max_page_count = 1000000"
                                   << "磁盘空间已满";
        QTest::newRow("read-only") << "PRAGMA query_only = 1" << "PRAGMA query_only = 0" << "数据库文件只读，不能写入";
    }
    void failedFilingIsSaidAndKeepsTheForm()
    {
        QFETCH(QString, limit);
        QFETCH(QString, lift);
        QFETCH(QString, reason);
        WorkstationFixture f;
        logInOnNewDatabase(f);
        // The login's own prompts are dropped, so the comparison below must match the one failure
        // prompt exactly.
        f.prompt.shown.clear();
        RecordStore &db = f.ws->localExamDatabase();
        // The limit goes on the same local store that filing writes to, before the form is filled.
        QVERIFY(db.connection().exec(limit));
        auto *name = f.get<QLineEdit>(QStringLiteral("姓名编辑框"));
        auto *findings = f.get<QPlainTextEdit>(QStringLiteral("超声所见编辑框"));
        name->setText(QStringLiteral("张三"));
        // Long enough to need pages the full disk does not have.
        const QString text = QStringLiteral("肝脏大小正常。").repeated(20000);
        findings->setPlainText(text);
        QVERIFY(!f.window->examForm().fileExamination());
        QCOMPARE(f.prompt.shown, QStringList{QStringLiteral("提示|记录备案失败，检查记录未保存：") + reason});
        QCOMPARE(name->text(), QStringLiteral("张三"));
        QCOMPARE(findings->toPlainText(), text);
        // The button keeps its label, and the form stays ready to file again.
        QCOMPARE(f.get<QPushButton>(QStringLiteral("记录备案按钮"))->text(), QStringLiteral("记录备案"));
        // A count of zero means no year or month node was left behind from the failed attempt
        // either.
        QCOMPARE(db.recordCount(), 0);
        QCOMPARE(treeModel(f).count(), 0);
        // Once the store can take it, the same form files whole.
        QVERIFY(db.connection().exec(lift));
        QVERIFY(f.window->examForm().fileExamination());
        // The three records are the 2024 year node, its month node and the examination itself,
        // which is record 3.
        QCOMPARE(db.recordCount(), 3);
        QCOMPARE(db.field(3, ExamField::Findings).toString(), text);
        // Success adds no prompt, so the failure prompt is still the only one.
        QCOMPARE(f.prompt.shown.size(), 1);
    }

    void everyDeleteAsksWithNoPreselected_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("removed");
        // removed counts records: one examination; 3月 with 张三 and 李四 makes 3; 2024年 takes all 8.
        QTest::newRow("examination") << "7—李四" << "确定删除 7—李四 的检查记录？" << 1;
        QTest::newRow("month") << "3月" << "此操作将会删除此月全部记录，请问是否继续？" << 3;
        QTest::newRow("year") << "2024年" << "此操作将会删除此年全部记录，请问是否继续？" << 8;
    }
    void everyDeleteAsksWithNoPreselected()
    {
        QFETCH(QString, item);
        QFETCH(QString, question);
        QFETCH(int, removed);
        WorkstationFixture f;
        fiveExaminations(f);
        f.prompt.shown.clear();
        // The same item is asked about twice. 否 must leave all 8 records and the item in place,
        // and 是 must remove exactly the row's count. noPreselected shows that neither answer is
        // the default.
        for (bool yes : {false, true}) {
            selectItem(f, itemNamed(f, item));
            f.prompt.answers.enqueue(yes);
            f.window->recordPage().deleteSelected();
            QCOMPARE(f.prompt.last(), QStringLiteral("询问|") + question);
            QCOMPARE(f.prompt.noPreselected.last(), true);
            QCOMPARE(f.ws->examDatabase().recordCount(), yes ? 8 - removed : 8);
            QCOMPARE(itemNamed(f, item) >= 0, !yes);
        }
    }

    void thePageNeverPrintsAnotherPatientsPicture()
    {
        WorkstationFixture f;
        f.window->show();
        fiveExaminations(f);
        RecordPage &page = f.window->recordPage();
        page.loadItem(itemNamed(f, QStringLiteral("7—李四")));
        QCOMPARE(f.ws->loadedRecord(), 4);
        QVERIFY(sameColour(filedReport(f).picture, colourOf(1)));
        // Deleting 3月 renumbers the records: record 4 is now 赵六. The page is
        // emptied and must print no picture at all.
        selectItem(f, itemNamed(f, QStringLiteral("3月")));
        f.prompt.answers.enqueue(true);
        page.deleteSelected();
        QCOMPARE(f.ws->examDatabase().field(4, ExamField::Name).toString(), QStringLiteral("赵六"));
        QCOMPARE(f.get<QLineEdit>(QStringLiteral("记录姓名编辑框"))->text(), QString());
        // The loaded examination was inside the deleted month, so the page is left holding no
        // record at all.
        QCOMPARE(f.ws->loadedRecord(), 0);
        QVERIFY(filedReport(f).picture.isNull());

        // Whatever number is held, the picture is the examination's own.
        page.loadItem(itemNamed(f, QStringLiteral("3—钱七")));
        // This pairs 钱七's item name with 王五's new record number. The printed picture must still be
        // 钱七's colour (index 4), so the picture follows the item name held. A name no longer in
        // the tree yields a null picture.
        Workstation::LoadedExamination stale = f.ws->loadedExamination();
        stale.record = 3;   // 王五's number now
        f.ws->setLoadedExamination(stale);
        QVERIFY(sameColour(filedReport(f).picture, colourOf(4)));
        stale.itemName = QStringLiteral("7—李四");   // gone: no picture
        f.ws->setLoadedExamination(stale);
        QVERIFY(filedReport(f).picture.isNull());
    }

    void filedExaminationChangesOnlyThroughSave()
    {
        WorkstationFixture f;
        f.window->show();
        fiveExaminations(f);
        RecordPage &page = f.window->recordPage();
        auto *edit = f.get<QPushButton>(QStringLiteral("修改记录按钮"));
        auto *save = f.get<QPushButton>(QStringLiteral("保存修改按钮"));
        auto *name = f.get<QLineEdit>(QStringLiteral("记录姓名编辑框"));
        auto *sex = f.get<QLineEdit>(QStringLiteral("记录性别编辑框"));
        auto *conclusion = f.get<QPlainTextEdit>(QStringLiteral("记录结论编辑框"));
        // A month node is not an examination, so 修改记录 stays disabled.
        page.loadItem(itemNamed(f, QStringLiteral("4月")));
        QVERIFY(!edit->isEnabled());
        const int item = itemNamed(f, QStringLiteral("2—赵六"));
        page.loadItem(item);
        for (QLineEdit *box : {name, sex})
            QVERIFY(box->isReadOnly());
        QVERIFY(conclusion->isReadOnly());
        QVERIFY(edit->isEnabled() && !save->isEnabled());

        QTest::mouseClick(edit, Qt::LeftButton);
        QVERIFY(!name->isReadOnly() && !conclusion->isReadOnly() && save->isEnabled());
        // The typed name has a space, and the stored name and item name come back without it. The
        // day prefix "2—" is kept in the item name.
        name->setText(QStringLiteral("赵 六一"));
        sex->setText(QStringLiteral("女"));
        conclusion->setPlainText(QStringLiteral("脂肪肝"));
        // 否 keeps the edits on the page and the archive as it was.
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(f.prompt.last(), QStringLiteral("询问|确定保存对 2—赵六 检查记录的修改？"));
        ExamStore &db = f.ws->examDatabase();
        // The conclusion still holds the text filed from the 超声提示 box, "提示" plus the name, so
        // nothing was written.
        QCOMPARE(db.field(7, ExamField::Conclusion).toString(), QStringLiteral("提示赵六"));
        QVERIFY(page.hasUnsavedEdits());
        f.prompt.answers.enqueue(true);
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(db.field(7, ExamField::Conclusion).toString(), QStringLiteral("脂肪肝"));
        QCOMPARE(db.field(7, ExamField::Name).toString(), QStringLiteral("赵六一"));
        QCOMPARE(db.field(7, ExamField::ItemName).toString(), QStringLiteral("2—赵六一"));
        // The stored Sex, ImageIndex, SelectedImageIndex and tree icon values are pinned exactly
        // as the save leaves them for 女.
        QCOMPARE(db.field(7, ExamField::Sex).toInt(), 2);
        QCOMPARE(db.field(7, ExamField::ImageIndex).toInt(), 2);
        QCOMPARE(db.field(7, ExamField::SelectedImageIndex).toInt(), 3);
        // The fields not touched stay as filed.
        QCOMPARE(db.field(7, ExamField::Findings).toString(), QString());
        QCOMPARE(treeModel(f).textOf(item), QStringLiteral("2—赵六一"));
        QCOMPARE(treeModel(f).iconOf(item), 2);
        QCOMPARE(name->text(), QStringLiteral("赵六一"));
        QVERIFY(name->isReadOnly() && !save->isEnabled());
        // The printed picture still belongs to the examination under its new name.
        QVERIFY(sameColour(filedReport(f).picture, colourOf(3)));

        // Leaving an edited examination asks; 否 drops the edits.
        QTest::mouseClick(edit, Qt::LeftButton);
        conclusion->setPlainText(QStringLiteral("不要的修改"));
        // No answer is queued for this question. Per the comment above, that drops the edits: the
        // archive keeps 脂肪肝, and the page shows 钱七's filed conclusion read-only.
        page.loadItem(itemNamed(f, QStringLiteral("3—钱七")));
        QCOMPARE(f.prompt.last(), QStringLiteral("询问|检查记录已修改但尚未保存，是否保存修改？"));
        QCOMPARE(db.field(7, ExamField::Conclusion).toString(), QStringLiteral("脂肪肝"));
        QCOMPARE(conclusion->toPlainText(), QStringLiteral("提示钱七"));
        QVERIFY(conclusion->isReadOnly());
    }

    void printingUnsavedEditsAsksToSaveFirst_data()
    {
        QTest::addColumn<bool>("saveFirst");
        QTest::newRow("是: saved, then printed") << true;
        QTest::newRow("否: printed as shown, archive unchanged") << false;
    }
    void printingUnsavedEditsAsksToSaveFirst()
    {
        QFETCH(bool, saveFirst);
        WorkstationFixture f;
        f.window->show();
        fiveExaminations(f);
        // Day 1 of 4月 is 王五, record 6 in the archive.
        f.window->recordPage().loadItem(itemNamed(f, QStringLiteral("1—王五")));
        QTest::mouseClick(f.get<QPushButton>(QStringLiteral("修改记录按钮")), Qt::LeftButton);
        f.get<QPlainTextEdit>(QStringLiteral("记录结论编辑框"))->setPlainText(QStringLiteral("胆囊结石"));
        const QString pdf = f.db(QStringLiteral("out.pdf"));
        // The environment variable sends the print to this PDF file. It is unset after the print
        // finishes, so later prints in the run are not affected.
        qputenv("QCWS_PRINT_TO_PDF", pdf.toLocal8Bit());
        QSignalSpy done(&f.window->reportActions(), &ReportActions::printFinished);
        f.prompt.answers.enqueue(saveFirst);
        QTest::mouseClick(f.get<QPushButton>(QStringLiteral("打印记录报告按钮")), Qt::LeftButton);
        // Printing finishes through the printFinished signal, so the count is polled until it
        // reaches one.
        QTRY_COMPARE(done.count(), 1);
        qunsetenv("QCWS_PRINT_TO_PDF");
        // Exactly one question may be asked, however the save goes.
        QCOMPARE(f.prompt.shown.filter(QStringLiteral("询问|")),
                 QStringList{QStringLiteral("询问|检查记录已修改但尚未保存，是否先保存修改再输出报告？")});
        // The PDF shows the edited conclusion either way. Only 是 also writes it to record 6 and
        // clears the unsaved state.
        QVERIFY(pdfText(pdf).contains(QStringLiteral("胆囊结石")));
        QCOMPARE(f.ws->examDatabase().field(6, ExamField::Conclusion).toString(),
                 saveFirst ? QStringLiteral("胆囊结石") : QStringLiteral("提示王五"));
        QCOMPARE(f.window->recordPage().hasUnsavedEdits(), !saveFirst);
    }
};

QCWS_STORES_MAIN(QApplication, TestRecordSafety, "thePageNeverPrintsAnotherPatientsPicture", "filedExaminationChangesOnlyThroughSave",
                 "printingUnsavedEditsAsksToSaveFirst")
#include "tst_recordsafety.moc"
