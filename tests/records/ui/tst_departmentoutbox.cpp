#include "CanvasWidget.h"
#include "DicomActions.h"
#include "ExamIdentities.h"
#include "RecordPage.h"
#include "ReportActions.h"
#include "RecordTreeModel.h"
#include "TestPostgres.h"
#include "WorkstationFixture.h"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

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
    QImage picture(120, 90, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    f.get<CanvasWidget>(QStringLiteral("模拟诊断画板"))->setImage(picture);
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
        // From the worklist: what it said goes with the filing when it is sent.
        WorklistItem item;
        item.name = QStringLiteral("李四");
        item.accessionNumber = QStringLiteral("A-42");
        item.studyInstanceUid = QStringLiteral("1.2.826.0.1.3680043.2.1143.42");
        auto *dicom = room.window->findChild<DicomActions *>();
        QVERIFY(dicom);
        dicom->fillForm(item);
        file(room, QStringLiteral("李四"), QDate(2026, 12, 8));
        // Filed as far as the room can: no refusal, the form counts as filed.
        QCOMPARE(room.get<QPushButton>(QStringLiteral("记录备案按钮"))->text(), QStringLiteral("记录成功！"));
        const QStringList away = rootTexts(room);
        QCOMPARE(away.size(), 3);
        QCOMPARE(away[0], QStringLiteral("2026年"));
        QVERIFY2(away[1].startsWith(QStringLiteral("（科室数据库服务器 ")) && away[1].contains(m_pg.socketDir()), qPrintable(away[1]));
        QCOMPARE(away[2], QStringLiteral("2026年12月8—李四（待发送）"));
        // A click on the waiting line shows the examination from the
        // outbox, read-only; its report prints and exports with its picture.
        RecordTreeModel &tree = room.window->recordPage().model();
        QTreeView *view = room.window->recordPage().view();
        view->scrollTo(tree.index(2, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(tree.index(2, 0)).center());
        QCOMPARE(room.window->recordPage().loadedRecord(), 0);
        QCOMPARE(room.get<QLineEdit>(QStringLiteral("记录姓名编辑框"))->text(), QStringLiteral("李四"));
        QCOMPARE(room.get<QPlainTextEdit>(QStringLiteral("记录结论编辑框"))->toPlainText(), QStringLiteral("结论李四"));
        QVERIFY(room.get<QLineEdit>(QStringLiteral("记录姓名编辑框"))->isReadOnly());
        QVERIFY(!room.get<QPushButton>(QStringLiteral("修改记录按钮"))->isEnabled());
        auto *report = room.window->findChild<ReportActions *>();
        QVERIFY(report);
        const ReportData printed = report->snapshot(ReportActions::Source::FiledRecord);
        QCOMPARE(printed.name, QStringLiteral("李四"));
        QCOMPARE(printed.conclusion, QStringLiteral("结论李四"));
        QVERIFY(!printed.picture.isNull());
        // The away notice above it is no examination: the page empties.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(tree.index(1, 0)).center());
        QCOMPARE(room.get<QLineEdit>(QStringLiteral("记录姓名编辑框"))->text(), QString());

        QVERIFY2(m_pg.startAgain(&error), qPrintable(error));
        QTRY_COMPARE_WITH_TIMEOUT(rootTexts(room), QStringList{QStringLiteral("2026年")}, 20000);
        RecordTreeModel &m = room.window->recordPage().model();
        QCOMPARE(m.count(), 4);
        // The tree reads a month's examinations when they are asked for.
        QVERIFY(m.readItem(3).isValid());
        QCOMPARE(m.textOf(3), QStringLiteral("8—李四"));
        // Handed to the DICOM link as a filing made then: its identity for
        // the archive, with the worklist's study, as the direct filing has one.
        const std::unique_ptr<ExamIdentities> ids = room.ws->examDatabase().identities();
        QVERIFY(ids->find(3).has_value());
        const std::optional<ExamIdentity> sent = ids->find(4);
        QVERIFY(sent.has_value());
        QCOMPARE(sent->accessionNumber, QStringLiteral("A-42"));
        QCOMPARE(sent->studyInstanceUid, item.studyInstanceUid);
        QVERIFY(room.prompt.shown.isEmpty() || !room.prompt.shown.join(QString()).contains(QStringLiteral("失败")));
    }
};

QTEST_MAIN(TestDepartmentOutbox)
#include "tst_departmentoutbox.moc"
