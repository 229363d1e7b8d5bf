/*
 * Qt Test cases that drive the workstation window through a WorkstationFixture: each test logs in
 * on a new database, fills the exam form's widgets (found by object name), files through the 记录备案
 * button, and then checks the record page's tree model, the exam store, the settings profile and
 * the prompts the fixture recorded. The helpers in the anonymous namespace share that flow: fill
 * writes the form, fileVia clicks, and threeExaminations builds a known tree that several tests
 * index into. Each question a test expects must have its answer queued in f.prompt.answers before
 * the call that asks it. f.prompt.last() returns the last message shown, as kind, "|" and text.
 */
#include "ExamFormPage.h"
#include "RecordPage.h"
#include "RecordTreeModel.h"
#include "NewDatabaseLogin.h"
#include "StoreKinds.h"
#include "TextCodec.h"
#include "WorkstationFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeView>
#include <QTest>

namespace {

// The three combo texts default to empty, so a call that leaves them out also clears any doctor
// set by an earlier fill. The findings text is "所见" plus the name exactly as given, spaces
// included; that is why the first test expects "所见张 三" while the tree shows "7—张三".
void fill(WorkstationFixture &f, const QString &name, const QDate &date, const QString &department = {},
          const QString &referring = {}, const QString &examiner = {})
{
    f.get<QLineEdit>(QStringLiteral("姓名编辑框"))->setText(name);
    f.get<QLineEdit>(QStringLiteral("性别编辑框"))->setText(QStringLiteral("男"));
    f.get<QDateTimeEdit>(QStringLiteral("检查日期框"))->setDateTime(QDateTime(date, QTime(9, 0)));
    f.get<QComboBox>(QStringLiteral("送检科室组合框"))->setEditText(department);
    f.get<QComboBox>(QStringLiteral("送检医师组合框"))->setEditText(referring);
    f.get<QComboBox>(QStringLiteral("检查医师组合框"))->setEditText(examiner);
    f.get<QPlainTextEdit>(QStringLiteral("超声所见编辑框"))->setPlainText(QStringLiteral("所见") + name);
}

void fileVia(WorkstationFixture &f)
{
    // Filing goes through a real mouse click on the button, so it runs the same handler a user
    // triggers and the button caption can be checked afterwards.
    QTest::mouseClick(f.get<QPushButton>(QStringLiteral("记录备案按钮")), Qt::LeftButton);
}

QStringList items(const QComboBox *c)
{
    // Entries are collected in combo order, so the QStringList comparisons also check their order.
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

QTreeView *tree(WorkstationFixture &f)
{
    return f.get<QTreeView>(QStringLiteral("记录树型框"));
}

RecordTreeModel &model(WorkstationFixture &f)
{
    return f.window->recordPage().model();
}

void clickItem(WorkstationFixture &f, int itemIndex)
{
    QTreeView *t = tree(f);
    const QModelIndex i = model(f).indexOfItem(itemIndex);
    // Scrolling first keeps the item's visualRect inside the viewport; otherwise the click could
    // miss it. A real click is needed because the tests show that a mouse click loads the record
    // and changing the current index does not.
    t->scrollTo(i);
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(i).center());
}

// 2024年 › 3月 › 7—张三, 7—李四, 17—王五
void threeExaminations(WorkstationFixture &f)
{
    // Once the tree is fully expanded, the item indices are 0 year, 1 month, 2 "7—张三", 3 "7—李四", 4
    // "17—王五". Store record numbers run one higher (year 1, month 2, first exam 3), which is the
    // number later tests pass to field().
    logInOnNewDatabase(f);
    fill(f, QStringLiteral("张三"), QDate(2024, 3, 7));
    fileVia(f);
    fill(f, QStringLiteral("李四"), QDate(2024, 3, 7));
    fileVia(f);
    fill(f, QStringLiteral("王五"), QDate(2024, 3, 17));
    fileVia(f);
}

} // namespace

class TestRecordPages : public QObject
{
    Q_OBJECT
private slots:
    void filingShowsTheExaminationOnTheRecordPage()
    {
        WorkstationFixture f;
        f.window->show();
        logInOnNewDatabase(f);
        auto *file = f.get<QPushButton>(QStringLiteral("记录备案按钮"));
        fill(f, QStringLiteral("张 三"), QDate(2024, 3, 7));
        fileVia(f);
        // The caption switches to 记录成功！ after a filing. A count of 3 means one year, one month and
        // one examination.
        QCOMPARE(file->text(), QStringLiteral("记录成功！"));
        QCOMPARE(model(f).count(), 3);
        QCOMPARE(model(f).textOf(0), QStringLiteral("2024年"));
        QCOMPARE(model(f).textOf(2), QStringLiteral("7—张三"));
        // The new examination becomes the tree's current item, and its record is loaded into the
        // record page's fields.
        QCOMPARE(model(f).itemIndexOf(tree(f)->currentIndex()), 2);
        QCOMPARE(f.get<QLineEdit>(QStringLiteral("记录姓名编辑框"))->text(), QStringLiteral("张三"));
        QCOMPARE(f.get<QPlainTextEdit>(QStringLiteral("记录描述编辑框"))->toPlainText(), QStringLiteral("所见张 三"));
        // The record number is 3 because the year and month entries hold records 1 and 2 (see
        // recordCount() == 3 after a single filing below).
        QCOMPARE(f.ws->loadedRecord(), 3);
        // Any change sets the caption back; filing again files a second examination.
        f.get<QLineEdit>(QStringLiteral("年龄编辑框"))->setText(QStringLiteral("3"));
        QCOMPARE(file->text(), QStringLiteral("记录备案"));
        // The form changed after the last filing, so this click files a second examination without
        // asking.
        fileVia(f);
        // Filing the filed form again is asked first; 是 files a second one.
        f.prompt.answers.enqueue(true);
        fileVia(f);
        QCOMPARE(f.prompt.last(), QStringLiteral("询问|此报告已记录备案，是否再次备案为一份新的检查记录？"));
        // Three examinations match this ImageIndex term, and the tree holds the year, the month
        // and the three exams, 5 items in all.
        QCOMPARE(f.ws->examDatabase().count({{ExamField::ImageIndex, FieldTerm::Op::Lt, 4}}), 3);
        QCOMPARE(model(f).count(), 5);
    }

    // The examination's time is the moment of filing while the date box is
    // as the program set it (at start, or at 新建); a date the user set is
    // filed as set, until the next 新建.
    void filingTakesTheRealTime_data()
    {
        // Rows cover the untouched box, a user date, and a user date followed by 新建, which hands
        // the box back to the program.
        QTest::addColumn<bool>("userSetsDate");
        QTest::addColumn<bool>("newBetween");
        QTest::newRow("date box untouched since the start") << false << false;
        QTest::newRow("date set by the user") << true << false;
        QTest::newRow("date set by the user, then 新建") << true << true;
    }

    void filingTakesTheRealTime()
    {
        QFETCH(bool, userSetsDate);
        QFETCH(bool, newBetween);
        WorkstationFixture f;
        logInOnNewDatabase(f);
        auto *date = f.get<QDateTimeEdit>(QStringLiteral("检查日期框"));
        const QDateTime backDated(QDate(2024, 3, 5), QTime(9, 0));
        {
            // The value the program gave the box at its start, long ago.
            const QSignalBlocker quiet(date);
            date->setDateTime(QDateTime(QDate(2024, 1, 2), QTime(8, 0)));
        }
        QVERIFY(!f.window->examForm().dateSetByUser());
        if (userSetsDate)
            date->setDateTime(backDated);
        QCOMPARE(f.window->examForm().dateSetByUser(), userSetsDate);
        if (newBetween)
            QTest::mouseClick(f.get<QPushButton>(QStringLiteral("新建按钮")), Qt::LeftButton);
        f.get<QLineEdit>(QStringLiteral("姓名编辑框"))->setText(QStringLiteral("吴磊"));
        // A one-second margin on each side of the click bounds the filing time when the program
        // owns the date.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        fileVia(f);
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);
        ExamStore &db = f.ws->examDatabase();
        // record(recordCount()) is the newest record, the examination just filed.
        const QDateTime filed = db.record(db.recordCount())->time;
        if (userSetsDate && !newBetween) {
            QCOMPARE(filed, backDated);
        } else {
            QVERIFY2(filed >= before && filed <= after, qPrintable(filed.toString(Qt::ISODate)));
            // When the filing takes the current moment, the date box is moved to that moment's
            // date.
            QCOMPARE(date->dateTime().date(), filed.date());
        }
        // Whichever case applies, the record page's date box shows the stored time exactly.
        QCOMPARE(f.get<QDateTimeEdit>(QStringLiteral("记录日期框"))->dateTime(), filed);
    }

    // The examining doctor chosen last is chosen again at the next start;
    // filing and a pick from the list both count.
    void theLastExaminingDoctorIsChosenAgain()
    {
        // The settings file's bytes are carried out of the first fixture's scope and passed to the
        // second fixture to stand for the next start.
        QByteArray profile;
        {
            WorkstationFixture f;
            logInOnNewDatabase(f);
            fill(f, QStringLiteral("甲"), QDate(2024, 3, 7), {}, {}, QStringLiteral("赵医生"));
            fileVia(f);
            fill(f, QStringLiteral("乙"), QDate(2024, 3, 7), {}, {}, QStringLiteral("钱 医生"));
            fileVia(f);
            // The stored name loses its space: "钱 医生" is written as "钱医生".
            QCOMPARE(Profile(f.paths.settingsFile).read(QStringLiteral("jcys"), QStringLiteral("scjcys")), QStringLiteral("钱医生"));
            auto *examiner = f.get<QComboBox>(QStringLiteral("检查医师组合框"));
            // setCurrentIndex does not emit activated; emitting it stands for a user's pick from
            // the list. Item 0 is 赵医生, the first doctor filed.
            examiner->setCurrentIndex(0);
            emit examiner->activated(0);
            QFile file(f.paths.settingsFile);
            QVERIFY(file.open(QIODevice::ReadOnly));
            profile = file.readAll();
        }
        WorkstationFixture again(false, profile);
        auto *examiner = again.get<QComboBox>(QStringLiteral("检查医师组合框"));
        QCOMPARE(examiner->currentText(), QStringLiteral("赵医生"));
        // The referring doctor is not restored; only the examining doctor is remembered.
        QCOMPARE(again.get<QComboBox>(QStringLiteral("送检医师组合框"))->currentText(), QString());
        QCOMPARE(again.get<QPushButton>(QStringLiteral("记录备案按钮"))->text(), QStringLiteral("记录备案"));
    }

    void aSecondFilingCannotStartWhileOneRuns()
    {
        WorkstationFixture f;
        logInOnNewDatabase(f);
        fill(f, QStringLiteral("甲"), QDate(2024, 3, 7));
        // inner starts true so the check below proves the nested call actually ran and returned
        // false.
        bool inner = true;
        // Runs inside the first filing, while it lets window events through.
        QTimer::singleShot(0, [&] { inner = f.window->examForm().fileExamination(); });
        QVERIFY(f.window->examForm().fileExamination());
        QVERIFY(!inner);
        // Three records: the year, the month, and the single examination filed by the outer call.
        QCOMPARE(f.ws->examDatabase().recordCount(), 3);
    }

    void filingTeachesTheLists()
    {
        WorkstationFixture f;
        logInOnNewDatabase(f);
        fill(f, QStringLiteral("甲"), QDate(2024, 3, 7), QStringLiteral("心内科"), QStringLiteral("李四"), QStringLiteral("赵医生"));
        fileVia(f);
        // One department name filed is taught to all three department combo boxes.
        for (const char *name : {"送检科室组合框", "送检科室设置组合框", "送检科室选择组合框"})
            QCOMPARE(items(f.get<QComboBox>(QString::fromUtf8(name))), QStringList({"心内科"}));
        QCOMPARE(items(f.get<QComboBox>(QStringLiteral("导出科组合框"))), QStringList({"所有科", "心内科"}));
        Profile profile(f.paths.settingsFile);
        // Doctors are kept per department under the sjks section, each followed by §. The next
        // filing appends "王五" with its space removed.
        QCOMPARE(profile.read(QStringLiteral("sjks"), QStringLiteral("心内科")), QStringLiteral("李四§"));
        fill(f, QStringLiteral("乙"), QDate(2024, 3, 7), QStringLiteral("心内科"), QStringLiteral("王 五"), QStringLiteral("钱医生"));
        fileVia(f);
        QCOMPARE(profile.read(QStringLiteral("sjks"), QStringLiteral("心内科")), QStringLiteral("李四§王五§"));
        QCOMPARE(profile.read(QStringLiteral("jcys"), QStringLiteral("jcysxm")), QStringLiteral("赵医生§钱医生§"));
        QCOMPARE(items(f.get<QComboBox>(QStringLiteral("超声医师设置组合框"))), QStringList({"赵医生", "钱医生"}));
        // Choosing the department fills its doctors.
        auto *department = f.get<QComboBox>(QStringLiteral("送检科室组合框"));
        // Clearing the text first makes the following set a real change of text, so the
        // department's doctors are filled.
        department->setEditText(QString());
        department->setEditText(QStringLiteral("心内科"));
        QCOMPARE(items(f.get<QComboBox>(QStringLiteral("送检医师组合框"))), QStringList({"李四", "王五"}));
        department->setEditText(QStringLiteral("外科"));
        // A department with no stored doctors leaves the referring list empty.
        QCOMPARE(f.get<QComboBox>(QStringLiteral("送检医师组合框"))->count(), 0);
    }

    void countsPerDayMonthYear()
    {
        WorkstationFixture f;
        f.window->show();
        threeExaminations(f);
        RecordPage &page = f.window->recordPage();
        const QList<std::pair<int, QString>> cases = {
            {2, "提示|此日人数为：2"}, {4, "提示|此日人数为：1"}, {1, "提示|此月人数为：3"}, {0, "提示|此年人数为：3"}};
        for (const auto &[item, expected] : cases) {
            // Only the current index is set, with no click, so countSelected works from the
            // selection alone.
            tree(f)->selectionModel()->setCurrentIndex(model(f).indexOfItem(item), QItemSelectionModel::ClearAndSelect);
            page.countSelected();
            QCOMPARE(f.prompt.last(), expected);
        }
    }

    void deletesSelectTheNeighbour()
    {
        WorkstationFixture f;
        f.window->show();
        threeExaminations(f);
        RecordPage &page = f.window->recordPage();
        auto select = [&](int i) {
            // Setting the current index directly does not load the page; deleteSelected acts on
            // this current item.
            tree(f)->selectionModel()->setCurrentIndex(model(f).indexOfItem(i), QItemSelectionModel::ClearAndSelect);
        };
        // The middle examination, after 是 (a delete is asked now): the next
        // sibling moves up and is selected.
        select(3);
        f.prompt.answers.enqueue(true);
        page.deleteSelected();
        QCOMPARE(model(f).textOf(3), QStringLiteral("17—王五"));
        QCOMPARE(model(f).itemIndexOf(tree(f)->currentIndex()), 3);
        QCOMPARE(f.get<QLineEdit>(QStringLiteral("记录姓名编辑框"))->text(), QStringLiteral("王五"));
        // The last child: the item before it.
        f.prompt.answers.enqueue(true);
        page.deleteSelected();
        QCOMPARE(model(f).itemIndexOf(tree(f)->currentIndex()), 2);
        QCOMPARE(f.get<QLineEdit>(QStringLiteral("记录姓名编辑框"))->text(), QStringLiteral("张三"));
        // A month only after Yes.
        select(1);
        // No answer is queued here, so the month question leaves the tree unchanged: the count
        // stays 3.
        page.deleteSelected();
        QCOMPARE(f.prompt.last(), QStringLiteral("询问|此操作将会删除此月全部记录，请问是否继续？"));
        QCOMPARE(model(f).count(), 3);
        f.prompt.answers.enqueue(true);
        page.deleteSelected();
        // Only the year remains, both in the tree and in the store.
        QCOMPARE(model(f).count(), 1);
        QCOMPARE(f.ws->examDatabase().recordCount(), 1);
        QCOMPARE(model(f).itemIndexOf(tree(f)->currentIndex()), 0);
        // Pictures of the deleted month are erased in the background; QTRY waits until none are
        // pending.
        QTRY_COMPARE(f.ws->examDatabase().erasuresPending(), 0);
        // The workstation erases deleted pictures behind the window, not
        // during the delete.
        QCOMPARE(f.ws->examDatabase().deleteSubtree(0), 0);
        QCOMPARE(f.ws->examDatabase().erasuresPending(), 1);
        QVERIFY(f.ws->erasureSweeper().isSweeping());
        QTRY_COMPARE(f.ws->examDatabase().erasuresPending(), 0);
    }

    void expandWritesThroughAndCollapseEmptiesThePage()
    {
        WorkstationFixture f;
        f.window->show();
        threeExaminations(f);
        auto *tabs = f.get<QTabWidget>(QStringLiteral("主高级选择夹"));
        tabs->setCurrentIndex(2);
        QTreeView *t = tree(f);
        // The year is expanded before the month so the month's index is visible and can be
        // expanded.
        t->expand(model(f).indexOfItem(0));
        t->expand(model(f).indexOfItem(1));
        ExamStore &db = f.ws->examDatabase();
        // Expanding writes to the month's record (record 2) at once. The model's icon for item 1
        // equals the stored image index.
        QCOMPARE(db.field(2, ExamField::Expanded).toBool(), true);
        QCOMPARE(db.field(2, ExamField::ImageIndex).toInt(), 6);
        QCOMPARE(model(f).iconOf(1), 6);
        // A mouse click loads; arrow keys do not.
        clickItem(f, 4);
        QCOMPARE(f.get<QLineEdit>(QStringLiteral("记录姓名编辑框"))->text(), QStringLiteral("王五"));
        t->setFocus();
        // Up moves the current index to item 3, but the page keeps showing 王五 because keys do not
        // load.
        QTest::keyClick(t, Qt::Key_Up);
        QCOMPARE(model(f).itemIndexOf(t->currentIndex()), 3);
        QCOMPARE(f.get<QLineEdit>(QStringLiteral("记录姓名编辑框"))->text(), QStringLiteral("王五"));
        // Collapsing the year above the selection empties the page.
        t->collapse(model(f).indexOfItem(0));
        QCOMPARE(f.get<QLineEdit>(QStringLiteral("记录姓名编辑框"))->text(), QString());
        QCOMPARE(db.field(1, ExamField::Expanded).toBool(), false);
        // The stored icon shows after a rebuild, collapsed.
        f.window->recordPage().build();
        QCOMPARE(model(f).iconOf(1), 6);
        QVERIFY(!t->isExpanded(model(f).indexOfItem(1)));
    }

    void inputAids()
    {
        WorkstationFixture f;
        f.window->show();
        logInOnNewDatabase(f);
        auto *sex = f.get<QLineEdit>(QStringLiteral("性别编辑框"));
        // The window must be active for the focus changes below to reach the sex box.
        QApplication::setActiveWindow(f.window.get());
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        // Focus goes to the name box first, so moving it to the sex box counts as an entry, which
        // fills 男.
        f.get<QLineEdit>(QStringLiteral("姓名编辑框"))->setFocus();
        sex->setFocus();
        QCOMPARE(sex->text(), QStringLiteral("男"));
        // A click in the box toggles the sex; so does a click on its label.
        QTest::mouseClick(sex, Qt::LeftButton);
        QCOMPARE(sex->text(), QStringLiteral("女"));
        QTest::mouseClick(f.get<QLabel>(QStringLiteral("性别标签")), Qt::LeftButton);
        QCOMPARE(sex->text(), QStringLiteral("男"));
        QTest::mouseDClick(sex, Qt::LeftButton);
        QCOMPARE(sex->text(), QStringLiteral("女"));
        auto *findings = f.get<QPlainTextEdit>(QStringLiteral("超声所见编辑框"));
        findings->setPlainText(QStringLiteral("x"));
        // A double click on the transparent label over the findings empties the findings box.
        QTest::mouseDClick(f.get<QLabel>(QStringLiteral("超声所见透明标签")), Qt::LeftButton);
        QCOMPARE(findings->toPlainText(), QString());
        // The address caption menu stores dzh and lays out the field.
        auto *menu = f.window->findChild<QMenu *>(QStringLiteral("地址标识右键"));
        QVERIFY(menu);
        // The third action of the address caption menu sets the 门诊号 caption, stores "2" as dzh and
        // resizes the address field to 90.
        menu->actions()[2]->trigger();
        QCOMPARE(f.get<QLabel>(QStringLiteral("地址标签"))->text(), QStringLiteral("门诊号"));
        QCOMPARE(Profile(f.paths.settingsFile).read(QStringLiteral("dz"), QStringLiteral("dzh")), QStringLiteral("2"));
        QCOMPARE(f.get<QWidget>(QStringLiteral("地址编辑框"))->width(), 90);
        auto *ageMenu = f.window->findChild<QMenu *>(QStringLiteral("年龄单位右键"));
        // The third action of the age unit menu changes the unit label to 天.
        ageMenu->actions()[2]->trigger();
        QCOMPARE(f.get<QLabel>(QStringLiteral("岁标签"))->text(), QStringLiteral("天"));
    }

    void firstEntryIntoAnEmptySexBoxGivesMale_data()
    {
        // Both ways of entering the empty box are tested: a mouse click and a Tab focus change.
        QTest::addColumn<bool>("byMouse");
        QTest::newRow("click") << true;
        QTest::newRow("tab") << false;
    }
    void firstEntryIntoAnEmptySexBoxGivesMale()
    {
        QFETCH(bool, byMouse);
        WorkstationFixture f;
        f.window->show();
        logInOnNewDatabase(f);
        QApplication::setActiveWindow(f.window.get());
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        auto *sex = f.get<QLineEdit>(QStringLiteral("性别编辑框"));
        // Focus starts in the name box so that the step below is a genuine entry into the sex box.
        f.get<QLineEdit>(QStringLiteral("姓名编辑框"))->setFocus();
        QCOMPARE(sex->text(), QString());
        if (byMouse)
            QTest::mouseClick(sex, Qt::LeftButton);
        else
            sex->setFocus(Qt::TabFocusReason);
        QVERIFY(sex->hasFocus());
        QCOMPARE(sex->text(), QStringLiteral("男"));
        // Further clicks toggle.
        QTest::mouseClick(sex, Qt::LeftButton);
        QCOMPARE(sex->text(), QStringLiteral("女"));
    }

    void newExaminationEmptiesTheFormButKeepsTheRest()
    {
        WorkstationFixture f;
        f.window->show();
        logInOnNewDatabase(f);
        // The department and the examining doctor are set here so the check after 新建 can show they
        // are kept.
        fill(f, QStringLiteral("甲"), QDate(2024, 3, 7), QStringLiteral("外科"), QString(), QStringLiteral("赵医生"));
        f.get<QPlainTextEdit>(QStringLiteral("备注编辑框"))->setPlainText(QStringLiteral("备注"));
        fileVia(f);
        // 新建 clears the patient fields, the note and the button caption, but leaves the department
        // and doctor choices.
        QTest::mouseClick(f.get<QPushButton>(QStringLiteral("新建按钮")), Qt::LeftButton);
        for (const char *name : {"姓名编辑框", "性别编辑框", "年龄编辑框", "地址编辑框"})
            QCOMPARE(f.get<QLineEdit>(QString::fromUtf8(name))->text(), QString());
        QCOMPARE(f.get<QPlainTextEdit>(QStringLiteral("备注编辑框"))->toPlainText(), QString());
        QCOMPARE(f.get<QPushButton>(QStringLiteral("记录备案按钮"))->text(), QStringLiteral("记录备案"));
        QCOMPARE(f.get<QComboBox>(QStringLiteral("送检科室组合框"))->currentText(), QStringLiteral("外科"));
        QCOMPARE(f.get<QComboBox>(QStringLiteral("检查医师组合框"))->currentText(), QStringLiteral("赵医生"));
        // The date set for the examination just filed is not the next one's:
        // the box shows today again and filing will take its moment.
        QCOMPARE(f.get<QDateTimeEdit>(QStringLiteral("检查日期框"))->date(), QDate::currentDate());
        QVERIFY(!f.window->examForm().dateSetByUser());
        // The blank label's right button clears the report but keeps the note.
        f.get<QPlainTextEdit>(QStringLiteral("超声提示编辑框"))->setPlainText(QStringLiteral("提示"));
        f.get<QPlainTextEdit>(QStringLiteral("备注编辑框"))->setPlainText(QStringLiteral("备注"));
        // A right press on the transparent label clears the conclusion text but not the note.
        QTest::mousePress(f.get<QLabel>(QStringLiteral("清空诊断透明标签")), Qt::RightButton);
        QCOMPARE(f.get<QPlainTextEdit>(QStringLiteral("超声提示编辑框"))->toPlainText(), QString());
        QCOMPARE(f.get<QPlainTextEdit>(QStringLiteral("备注编辑框"))->toPlainText(), QStringLiteral("备注"));
    }
};

QCWS_STORES_MAIN(QApplication, TestRecordPages, "filingShowsTheExaminationOnTheRecordPage", "countsPerDayMonthYear",
                 "expandWritesThroughAndCollapseEmptiesThePage")
#include "tst_recordpages.moc"
