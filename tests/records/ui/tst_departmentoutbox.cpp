#include "RecordPage.h"
#include "RecordTreeModel.h"
#include "TestPostgres.h"
#include "WorkstationFixture.h"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

QStringList rootTexts(WorkstationFixture &f)
{
    RecordTreeModel &m = f.window->recordPage().model();
    QStringList out;
    for (int row = 0; row < m.rowCount(); ++row)
        out << m.index(row, 0).data().toString();
    return out;
}

void file(WorkstationFixture &f, const QString &name, const QDate &date)
{
    f.get<QLineEdit>(QStringLiteral("姓名编辑框"))->setText(name);
    f.get<QDateTimeEdit>(QStringLiteral("检查日期框"))->setDateTime(QDateTime(date, QTime(9, 0)));
    f.get<QPlainTextEdit>(QStringLiteral("超声提示编辑框"))->setPlainText(QStringLiteral("结论") + name);
    QTest::mouseClick(f.get<QPushButton>(QStringLiteral("记录备案按钮")), Qt::LeftButton);
}

} // namespace

// A room of a department whose server goes away: filings wait in the
// room's outbox and in the tree, and go when the server is back.
class TestDepartmentOutbox : public QObject
{
    Q_OBJECT

    TestPostgres m_pg;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_pg.start(&error), qPrintable(error));
    }

    void filingWhileServerAwayWaitsInTheTree()
    {
        const QString db = m_pg.freshDatabase();
        WorkstationFixture room;
        room.prompt.chooseDepartment = true;
        room.prompt.departmentAddress = m_pg.address(db);
        QTest::mouseClick(room.get<QPushButton>(QStringLiteral("科室数据库按钮")), Qt::LeftButton);
        QTest::mouseClick(room.get<QPushButton>(QStringLiteral("确定登录按钮")), Qt::LeftButton);
        QVERIFY2(room.ws->loggedIn() && room.ws->usesDepartmentDatabase(), qPrintable(room.prompt.shown.join(QLatin1Char(';'))));
        room.ws->departmentSender().setRetryInterval(200);
        file(room, QStringLiteral("张三"), QDate(2026, 12, 7));
        QCOMPARE(rootTexts(room), QStringList{QStringLiteral("2026年")});

        QString error;
        QVERIFY2(m_pg.stopImmediately(&error), qPrintable(error));
        file(room, QStringLiteral("李四"), QDate(2026, 12, 8));
        // Filed as far as the room can: no refusal, the form counts as filed.
        QCOMPARE(room.get<QPushButton>(QStringLiteral("记录备案按钮"))->text(), QStringLiteral("记录成功！"));
        const QStringList away = rootTexts(room);
        QCOMPARE(away.size(), 3);
        QCOMPARE(away[0], QStringLiteral("2026年"));
        QVERIFY2(away[1].startsWith(QStringLiteral("（科室数据库服务器 ")) && away[1].contains(m_pg.socketDir()), qPrintable(away[1]));
        QCOMPARE(away[2], QStringLiteral("2026年12月8—李四（待发送）"));
        // A click on the waiting line loads nothing of the store.
        room.window->recordPage().loadItem(RecordTreeModel::NotARecord);
        QCOMPARE(room.window->recordPage().loadedRecord(), 0);

        QVERIFY2(m_pg.startAgain(&error), qPrintable(error));
        QTRY_COMPARE_WITH_TIMEOUT(rootTexts(room), QStringList{QStringLiteral("2026年")}, 20000);
        RecordTreeModel &m = room.window->recordPage().model();
        QCOMPARE(m.count(), 4);
        QCOMPARE(m.textOf(3), QStringLiteral("8—李四"));
        QVERIFY(room.prompt.shown.isEmpty() || !room.prompt.shown.join(QString()).contains(QStringLiteral("失败")));
    }
};

QTEST_MAIN(TestDepartmentOutbox)
#include "tst_departmentoutbox.moc"
