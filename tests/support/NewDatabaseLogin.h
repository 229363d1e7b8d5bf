#pragma once

#include "StoreKinds.h"
#include "WorkstationFixture.h"

#include <QPushButton>
#include <QTest>

// Logs the fixture's window in on a new, empty database of the kind under
// test, as a user does on the login page: a local pair made by 新建, or a
// department's database chosen through 科室数据库.
inline void logInOnNewDatabase(WorkstationFixture &f)
{
    if (StoreKinds::current() == StoreKind::Department) {
        TestPostgres *pg = StoreKinds::server();
        QVERIFY(pg);
        f.prompt.chooseDepartment = true;
        f.prompt.departmentAddress = pg->address(pg->freshDatabase());
        QTest::mouseClick(f.get<QPushButton>(QStringLiteral("科室数据库按钮")), Qt::LeftButton);
    } else {
        f.prompt.fileNames.enqueue(f.db(QStringLiteral("exams")));
        QTest::mouseClick(f.get<QPushButton>(QStringLiteral("新建数据库按钮")), Qt::LeftButton);
    }
    QTest::mouseClick(f.get<QPushButton>(QStringLiteral("确定登录按钮")), Qt::LeftButton);
    QVERIFY(f.ws->loggedIn());
    QCOMPARE(f.ws->usesDepartmentDatabase(), StoreKinds::current() == StoreKind::Department);
}
