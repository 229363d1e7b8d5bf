#include "RecordPage.h"
#include "RecordTreeModel.h"
#include "TestPostgres.h"
#include "WorkstationFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>
#include <QTest>

namespace {

RecordTreeModel &model(WorkstationFixture &f)
{
    return f.window->recordPage().model();
}

QTreeView *tree(WorkstationFixture &f)
{
    return f.get<QTreeView>(QStringLiteral("记录树型框"));
}

QString selectedText(WorkstationFixture &f)
{
    const QModelIndex i = tree(f)->currentIndex();
    return i.isValid() ? model(f).textOf(model(f).itemIndexOf(i)) : QString();
}

QString shownName(WorkstationFixture &f)
{
    return f.get<QLineEdit>(QStringLiteral("记录姓名编辑框"))->text();
}

QString shownConclusion(WorkstationFixture &f)
{
    return f.get<QPlainTextEdit>(QStringLiteral("记录结论编辑框"))->toPlainText();
}

void file(WorkstationFixture &f, const QString &name, const QDate &date)
{
    f.get<QLineEdit>(QStringLiteral("姓名编辑框"))->setText(name);
    f.get<QLineEdit>(QStringLiteral("性别编辑框"))->setText(QStringLiteral("女"));
    f.get<QDateTimeEdit>(QStringLiteral("检查日期框"))->setDateTime(QDateTime(date, QTime(9, 0)));
    f.get<QPlainTextEdit>(QStringLiteral("超声所见编辑框"))->setPlainText(QStringLiteral("所见") + name);
    f.get<QPlainTextEdit>(QStringLiteral("超声提示编辑框"))->setPlainText(QStringLiteral("结论") + name);
    QTest::mouseClick(f.get<QPushButton>(QStringLiteral("记录备案按钮")), Qt::LeftButton);
}

void select(WorkstationFixture &f, int itemIndex)
{
    tree(f)->selectionModel()->setCurrentIndex(model(f).indexOfItem(itemIndex), QItemSelectionModel::ClearAndSelect);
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
        file(room1, QStringLiteral("张三"), QDate(2024, 3, 7));
        file(room1, QStringLiteral("李四"), QDate(2024, 3, 17));
        QTRY_COMPARE_WITH_TIMEOUT(model(room3).count(), 4, 1000);
        tree(room1)->expand(model(room1).indexOfItem(0));
        tree(room1)->expand(model(room1).indexOfItem(1));
        select(room1, 2);
        QCOMPARE(shownName(room1), QStringLiteral("张三"));

        // A filing in another month.
        file(room3, QStringLiteral("王五"), QDate(2024, 2, 3));
        QTRY_COMPARE_WITH_TIMEOUT(model(room1).count(), 6, 1000);
        QCOMPARE(model(room1).textOf(5), QStringLiteral("3—王五"));
        QCOMPARE(selectedText(room1), QStringLiteral("7—张三"));
        QVERIFY(tree(room1)->isExpanded(model(room1).indexOfItem(1)));
        QVERIFY(!tree(room1)->isExpanded(model(room1).indexOfItem(4)));
        QCOMPARE(shownName(room1), QStringLiteral("张三"));

        // An edit of the examination shown.
        select(room3, 2);
        room3.window->recordPage().startEditing();
        room3.get<QPlainTextEdit>(QStringLiteral("记录结论编辑框"))->setPlainText(QStringLiteral("胆囊息肉"));
        QVERIFY(room3.window->recordPage().saveEdits(false));
        QTRY_COMPARE_WITH_TIMEOUT(shownConclusion(room1), QStringLiteral("胆囊息肉"), 1000);

        // A delete before the selection moves it; the selection follows it.
        select(room3, 3);
        room3.prompt.answers.enqueue(true);
        room3.window->recordPage().deleteSelected();
        QTRY_COMPARE_WITH_TIMEOUT(model(room1).count(), 5, 1000);
        QCOMPARE(selectedText(room1), QStringLiteral("7—张三"));
        QVERIFY(tree(room1)->isExpanded(model(room1).indexOfItem(1)));
        QCOMPARE(room1.ws->loadedRecord(), 3);

        // The examination shown deleted elsewhere: the page empties.
        select(room3, 2);
        room3.prompt.answers.enqueue(true);
        room3.window->recordPage().deleteSelected();
        QTRY_COMPARE_WITH_TIMEOUT(model(room1).count(), 4, 1000);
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
        file(room1, QStringLiteral("张三"), QDate(2024, 3, 7));
        logIn(room2, db);
        select(room2, 2);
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
};

QTEST_MAIN(TestDepartmentRooms)
#include "tst_departmentrooms.moc"
