#include "DepartmentStore.h"
#include "RecordFiler.h"
#include "RecordPage.h"
#include "RecordSearchPanel.h"
#include "RecordStore.h"
#include "RecordTreeModel.h"
#include "SearchResultModel.h"
#include "TestPostgres.h"
#include "WorkstationFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QImage>
#include <QSysInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QTest>

namespace {

// The room's tree with every month read, as a room that opened them all
// sees it (a department's tree reads a month when it is opened).
RecordTreeModel &roomModel(WorkstationFixture &f)
{
    RecordTreeModel &m = f.window->recordPage().model();
    for (int i = 0; i < m.count(); ++i)
        m.readItem(i);
    return m;
}

QTreeView *roomTree(WorkstationFixture &f)
{
    return f.get<QTreeView>(QStringLiteral("记录树型框"));
}

QString selectedText(WorkstationFixture &f)
{
    const QModelIndex i = roomTree(f)->currentIndex();
    return i.isValid() ? roomModel(f).textOf(roomModel(f).itemIndexOf(i)) : QString();
}

QString shownName(WorkstationFixture &f)
{
    return f.get<QLineEdit>(QStringLiteral("记录姓名编辑框"))->text();
}

QString shownConclusion(WorkstationFixture &f)
{
    return f.get<QPlainTextEdit>(QStringLiteral("记录结论编辑框"))->toPlainText();
}

void fileInRoom(WorkstationFixture &f, const QString &name, const QDate &date)
{
    f.get<QLineEdit>(QStringLiteral("姓名编辑框"))->setText(name);
    f.get<QLineEdit>(QStringLiteral("性别编辑框"))->setText(QStringLiteral("女"));
    f.get<QDateTimeEdit>(QStringLiteral("检查日期框"))->setDateTime(QDateTime(date, QTime(9, 0)));
    f.get<QPlainTextEdit>(QStringLiteral("超声所见编辑框"))->setPlainText(QStringLiteral("所见") + name);
    f.get<QPlainTextEdit>(QStringLiteral("超声提示编辑框"))->setPlainText(QStringLiteral("结论") + name);
    QTest::mouseClick(f.get<QPushButton>(QStringLiteral("记录备案按钮")), Qt::LeftButton);
}

void selectInRoom(WorkstationFixture &f, int itemIndex)
{
    roomTree(f)->selectionModel()->setCurrentIndex(roomModel(f).indexOfItem(itemIndex), QItemSelectionModel::ClearAndSelect);
    f.window->recordPage().loadItem(itemIndex);
}

} // namespace

// Rooms of one department at work on the same database: each tree follows
// the others, and no room's save goes over another's unseen.
class TestDepartmentRooms : public QObject
{
    Q_OBJECT

    TestPostgres m_pg;

    // Logs the room in through the login page's form for the department's database.
    void logIn(WorkstationFixture &f, const QString &database)
    {
        f.prompt.chooseDepartment = true;
        f.prompt.departmentAddress = m_pg.address(database);
        QTest::mouseClick(f.get<QPushButton>(QStringLiteral("科室数据库按钮")), Qt::LeftButton);
        QVERIFY(f.get<QLineEdit>(QStringLiteral("数据库编辑框"))->text().startsWith(QStringLiteral("科室数据库：")));
        QTest::mouseClick(f.get<QPushButton>(QStringLiteral("确定登录按钮")), Qt::LeftButton);
        QVERIFY2(f.ws->loggedIn(), qPrintable(f.prompt.shown.join(QLatin1Char(';'))));
        QVERIFY(f.ws->usesDepartmentDatabase());
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_pg.start(&error), qPrintable(error));
    }

    // Another room's filing, edit and delete show in an open tree within a
    // second; what this room selected and expanded stays so.
    void treesFollowOtherRoomsKeepingTheView()
    {
        const QString db = m_pg.freshDatabase();
        WorkstationFixture room1, room3;
        room1.window->show();
        logIn(room1, db);
        logIn(room3, db);
        fileInRoom(room1, QStringLiteral("张三"), QDate(2024, 3, 7));
        fileInRoom(room1, QStringLiteral("李四"), QDate(2024, 3, 17));
        QTRY_COMPARE_WITH_TIMEOUT(roomModel(room3).count(), 4, 1000);
        roomTree(room1)->expand(roomModel(room1).indexOfItem(0));
        roomTree(room1)->expand(roomModel(room1).indexOfItem(1));
        selectInRoom(room1, 2);
        QCOMPARE(shownName(room1), QStringLiteral("张三"));

        // A filing in another month.
        fileInRoom(room3, QStringLiteral("王五"), QDate(2024, 2, 3));
        QTRY_COMPARE_WITH_TIMEOUT(roomModel(room1).count(), 6, 1000);
        QCOMPARE(roomModel(room1).textOf(5), QStringLiteral("3—王五"));
        QCOMPARE(selectedText(room1), QStringLiteral("7—张三"));
        QVERIFY(roomTree(room1)->isExpanded(roomModel(room1).indexOfItem(1)));
        QVERIFY(!roomTree(room1)->isExpanded(roomModel(room1).indexOfItem(4)));
        QCOMPARE(shownName(room1), QStringLiteral("张三"));

        // An edit of the examination shown.
        selectInRoom(room3, 2);
        room3.window->recordPage().startEditing();
        room3.get<QPlainTextEdit>(QStringLiteral("记录结论编辑框"))->setPlainText(QStringLiteral("胆囊息肉"));
        QVERIFY(room3.window->recordPage().saveEdits(false));
        QTRY_COMPARE_WITH_TIMEOUT(shownConclusion(room1), QStringLiteral("胆囊息肉"), 1000);

        // A delete before the selection moves it; the selection follows it.
        selectInRoom(room3, 3);
        room3.prompt.answers.enqueue(true);
        room3.window->recordPage().deleteSelected();
        QTRY_COMPARE_WITH_TIMEOUT(roomModel(room1).count(), 5, 1000);
        QCOMPARE(selectedText(room1), QStringLiteral("7—张三"));
        QVERIFY(roomTree(room1)->isExpanded(roomModel(room1).indexOfItem(1)));
        QCOMPARE(room1.ws->loadedRecord(), 3);

        // The examination shown deleted elsewhere: the page empties.
        selectInRoom(room3, 2);
        room3.prompt.answers.enqueue(true);
        room3.window->recordPage().deleteSelected();
        QTRY_COMPARE_WITH_TIMEOUT(roomModel(room1).count(), 4, 1000);
        QCOMPARE(shownName(room1), QString());
        QCOMPARE(room1.ws->loadedRecord(), 0);
    }

    // Two rooms save the same examination: the second is shown both
    // versions and nothing is written without its yes; a yes writes only
    // what that room changed.
    void secondSaveIsShownBothVersions()
    {
        const QString db = m_pg.freshDatabase();
        WorkstationFixture room1, room2;
        logIn(room1, db);
        fileInRoom(room1, QStringLiteral("张三"), QDate(2024, 3, 7));
        logIn(room2, db);
        selectInRoom(room2, 2);
        RecordPage &page1 = room1.window->recordPage();
        RecordPage &page2 = room2.window->recordPage();
        page2.startEditing();
        room2.get<QPlainTextEdit>(QStringLiteral("记录描述编辑框"))->setPlainText(QStringLiteral("二室的描述"));

        page1.startEditing();
        room1.get<QPlainTextEdit>(QStringLiteral("记录结论编辑框"))->setPlainText(QStringLiteral("一室的结论"));
        QVERIFY(page1.saveEdits(false));

        ExamStore &store = room1.ws->examDatabase();
        room2.prompt.answers.enqueue(false);
        QVERIFY(!page2.saveEdits(false));
        const QString asked = room2.prompt.last();
        QVERIFY2(asked.startsWith(QStringLiteral("询问|该检查记录在您打开后已被其他工作站修改。")), qPrintable(asked));
        QVERIFY2(asked.contains(QStringLiteral("其他工作站保存的内容：\r\n诊断：一室的结论")), qPrintable(asked));
        QVERIFY2(asked.contains(QStringLiteral("您的修改：\r\n描述：二室的描述")), qPrintable(asked));
        QCOMPARE(room2.prompt.noPreselected.last(), true);
        QCOMPARE(store.field(3, ExamField::Findings).toString(), QStringLiteral("所见张三"));
        QCOMPARE(store.field(3, ExamField::Conclusion).toString(), QStringLiteral("一室的结论"));
        // The edits stay on the page; a second save asks again.
        QVERIFY(page2.editing());
        room2.prompt.answers.enqueue(false);
        QVERIFY(!page2.saveEdits(false));
        QVERIFY(room2.prompt.last().startsWith(QStringLiteral("询问|该检查记录在您打开后已被其他工作站修改。")));

        room2.prompt.answers.enqueue(true);
        QVERIFY(page2.saveEdits(false));
        QCOMPARE(store.field(3, ExamField::Findings).toString(), QStringLiteral("二室的描述"));
        QCOMPARE(store.field(3, ExamField::Conclusion).toString(), QStringLiteral("一室的结论"));
        QCOMPARE(shownConclusion(room2), QStringLiteral("一室的结论"));
        QVERIFY(!page2.editing());
    }

    // A search's results open the records they showed after other rooms'
    // deletes moved them; a result deleted elsewhere leaves the list.
    void searchResultsFollowOtherRooms()
    {
        const QString db = m_pg.freshDatabase();
        WorkstationFixture room1, room3;
        logIn(room1, db);
        logIn(room3, db);
        for (const char *name : {"甲一", "乙二", "甲三", "丙四"})
            fileInRoom(room1, QString::fromUtf8(name), QDate(2024, 3, 7));
        room1.get<QLineEdit>(QStringLiteral("搜姓名编辑框"))->setText(QStringLiteral("甲"));
        QTest::mouseClick(room1.get<QPushButton>(QStringLiteral("搜索按钮")), Qt::LeftButton);
        SearchResultModel &results = room1.window->recordPage().searchPanel().results();
        QTRY_VERIFY_WITH_TIMEOUT(!room1.window->recordPage().searchPanel().run().isRunning(), 10000);
        QCOMPARE(results.rowCount(), 2);
        QCOMPARE(results.hit(0).name, QStringLiteral("甲三"));

        // Room 3 deletes 甲一 (before 甲三) and files another: the tree follows.
        QTRY_COMPARE_WITH_TIMEOUT(roomModel(room3).count(), 6, 1000);
        selectInRoom(room3, 2);
        room3.prompt.answers.enqueue(true);
        room3.window->recordPage().deleteSelected();
        QTRY_COMPARE_WITH_TIMEOUT(roomModel(room1).count(), 5, 1000);
        QCOMPARE(results.rowCount(), 1);
        QCOMPARE(results.hit(0).name, QStringLiteral("甲三"));
        QCOMPARE(roomModel(room1).textOf(results.itemIndexAt(0)), QStringLiteral("7—甲三"));

        // A click on the result opens 甲三, not what now stands at its old place.
        QTreeView *list = room1.get<QTreeView>(QStringLiteral("搜索结果超级列表框"));
        emit list->clicked(results.index(0, 0));
        QCOMPARE(shownName(room1), QStringLiteral("甲三"));
        QCOMPARE(selectedText(room1), QStringLiteral("7—甲三"));
    }

    // Opening and closing folders in one room writes nothing the others
    // read their trees anew for.
    void expandingWakesNoOtherRoom()
    {
        const QString db = m_pg.freshDatabase();
        WorkstationFixture room1, room3;
        logIn(room1, db);
        fileInRoom(room1, QStringLiteral("张三"), QDate(2024, 3, 7));
        logIn(room3, db);
        DepartmentStore &store3 = room3.ws->departmentDatabase();
        const qint64 version = store3.version();
        int rebuilt = 0;
        connect(&roomModel(room3), &QAbstractItemModel::modelReset, this, [&] { ++rebuilt; });
        for (bool open : {true, false, true}) {
            if (open)
                roomTree(room1)->expand(roomModel(room1).indexOfItem(0));
            else
                roomTree(room1)->collapse(roomModel(room1).indexOfItem(0));
        }
        QCOMPARE(room1.ws->departmentDatabase().version(), version);
        QVERIFY(!store3.refresh());
        QCOMPARE(rebuilt, 0);
        // The stored view is there for the next login all the same.
        QCOMPARE(store3.field(1, ExamField::Expanded).toBool(), true);
    }

    // 修改历史 shows who changed what; the room's own pair keeps no history
    // and shows no button.
    void historyOfTheShownExamination()
    {
        const QString db = m_pg.freshDatabase();
        WorkstationFixture room1;
        logIn(room1, db);
        QVERIFY(room1.get<QPushButton>(QStringLiteral("修改历史按钮"))->isHidden() == false);
        room1.get<QComboBox>(QStringLiteral("检查医师组合框"))->setEditText(QStringLiteral("刘 医生"));
        fileInRoom(room1, QStringLiteral("张三"), QDate(2024, 3, 7));
        RecordPage &page = room1.window->recordPage();
        page.startEditing();
        room1.get<QPlainTextEdit>(QStringLiteral("记录结论编辑框"))->setPlainText(QStringLiteral("胆囊息肉"));
        room1.get<QLineEdit>(QStringLiteral("记录性别编辑框"))->setText(QStringLiteral("男"));
        QVERIFY(page.saveEdits(false));

        QStringList rows;
        QTimer::singleShot(0, this, [&] {
            auto *table = qApp->activeModalWidget() ? qApp->activeModalWidget()->findChild<QTableWidget *>(QStringLiteral("修改历史表格")) : nullptr;
            for (int r = 0; table && r < table->rowCount(); ++r) {
                QStringList cells;
                for (int c = 1; c < table->columnCount(); ++c)
                    cells << table->item(r, c)->text();
                rows << cells.join(QLatin1Char('|'));
            }
            if (qApp->activeModalWidget())
                qApp->activeModalWidget()->close();
        });
        QTest::mouseClick(room1.get<QPushButton>(QStringLiteral("修改历史按钮")), Qt::LeftButton);
        const QString host = QSysInfo::machineHostName();
        QCOMPARE(rows, (QStringList{host + QStringLiteral("|刘医生|性别|女|男"), host + QStringLiteral("|刘医生|诊断|结论张三|胆囊息肉")}));

        WorkstationFixture local;
        local.prompt.fileNames.enqueue(local.db(QStringLiteral("exams")));
        QTest::mouseClick(local.get<QPushButton>(QStringLiteral("新建数据库按钮")), Qt::LeftButton);
        QTest::mouseClick(local.get<QPushButton>(QStringLiteral("确定登录按钮")), Qt::LeftButton);
        QVERIFY(local.ws->loggedIn());
        QVERIFY(local.get<QPushButton>(QStringLiteral("修改历史按钮"))->isHidden());
        QVERIFY(local.get<QPushButton>(QStringLiteral("导入本机数据库按钮"))->isHidden());
    }

    // 导入本机数据库 from the record page: the room's pair into the tree, the
    // summary at the end; a second import adds nothing.
    void importFromTheRecordPage()
    {
        QTemporaryDir dir;
        const QString pair = dir.filePath(QStringLiteral("本机.edb"));
        QVERIFY(RecordStore::create(pair));
        {
            RecordStore s;
            QVERIFY(s.open(pair));
            for (int i = 0; i < 3; ++i) {
                ExamForm f;
                f.name = QStringLiteral("旧病人%1").arg(i);
                f.date = QDateTime(QDate(2020, 5, 1 + i), QTime(9, 0));
                f.picture = QImage(8, 8, QImage::Format_RGB32);
                QVERIFY(RecordFiler::file(s, f).ok);
            }
        }
        const QString db = m_pg.freshDatabase();
        WorkstationFixture room1;
        logIn(room1, db);
        room1.prompt.fileNames.enqueue(pair);
        QTest::mouseClick(room1.get<QPushButton>(QStringLiteral("导入本机数据库按钮")), Qt::LeftButton);
        QCOMPARE(room1.prompt.last(), QStringLiteral("提示|导入完成。\r\n导入检查记录 3 份（其中有图片的 3 份），跳过 0 份（已在科室数据库中），失败 0 份；本机数据库共有检查记录 3 份。"));
        QCOMPARE(roomModel(room1).count(), 5);
        QCOMPARE(roomModel(room1).textOf(4), QStringLiteral("3—旧病人2"));
        room1.window->recordPage().importLocalPairFrom(pair);
        QVERIFY2(room1.prompt.last().contains(QStringLiteral("导入检查记录 0 份（其中有图片的 0 份），跳过 3 份")), qPrintable(room1.prompt.last()));
        QCOMPARE(roomModel(room1).count(), 5);
    }
};

QTEST_MAIN(TestDepartmentRooms)
#include "tst_departmentrooms.moc"
