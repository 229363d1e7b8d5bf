/*
 * Drives the department database dialog only through its named child widgets. It opens the dialog
 * with a remembered Postgres::Address and a test callback, checks the form's starting values,
 * edits every field, clicks 测试连接 and compares what the callback received with what address() and
 * password() return. The callback writes its arguments into locals captured by reference, so after
 * each click those locals hold exactly what the dialog passed. A second pass empties the database
 * name and checks that neither 测试连接 nor 确定 goes through until the form is complete again.
 */
#include "DepartmentDatabaseDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

// The login page's form for the department's database: what is typed is
// what 测试连接 tries and what 确定 gives back, TLS in libpq's words.
class TestDepartmentDatabaseDialog : public QObject
{
    Q_OBJECT

    template<class T>
    static T *get(QDialog &d, const char *name)
    {
        // findChild searches all descendants by object name and yields null when no child of type
        // T has that name; every caller uses the result directly, so each name here must match the
        // dialog's own.
        return d.findChild<T *>(QString::fromUtf8(name));
    }

private slots:
    void formGivesBackWhatWasTyped()
    {
        Postgres::Address start;
        start.host = QStringLiteral("pg.hospital");
        start.port = 5433;
        start.database = QStringLiteral("qcws");
        start.user = QStringLiteral("room");
        start.sslMode = QStringLiteral("verify-full");
        start.sslRootCert = QStringLiteral("/etc/ssl/hospital-ca.pem");
        Postgres::Address tried;
        QString triedPassword;
        // The callback records the address and password the dialog hands over when 测试连接 is
        // pressed, and returns the text the dialog is expected to show unchanged in its result
        // label.
        DepartmentDatabaseDialog d(start, [&](const Postgres::Address &a, const QString &p) {
            tried = a;
            triedPassword = p;
            return QStringLiteral("连接成功，科室数据库可以使用。");
        });
        // The form opens with the remembered choice, the password empty.
        QCOMPARE(get<QLineEdit>(d, "科室服务器编辑框")->text(), start.host);
        QCOMPARE(get<QSpinBox>(d, "科室端口编辑框")->value(), 5433);
        QCOMPARE(get<QComboBox>(d, "科室加密组合框")->currentData().toString(), QStringLiteral("verify-full"));
        QCOMPARE(get<QLineEdit>(d, "科室密码编辑框")->text(), QString());

        get<QLineEdit>(d, "科室服务器编辑框")->setText(QStringLiteral(" 10.1.2.3 "));
        get<QSpinBox>(d, "科室端口编辑框")->setValue(6432);
        get<QLineEdit>(d, "科室用户名编辑框")->setText(QStringLiteral("room3"));
        // A colon and a backslash are special in a libpq password file; the password must still
        // reach the callback and password() unchanged.
        get<QLineEdit>(d, "科室密码编辑框")->setText(QStringLiteral("p:w\\d"));
        auto *ssl = get<QComboBox>(d, "科室加密组合框");
        // The TLS choice is selected by the item's data, the libpq sslmode word, not by its
        // visible text.
        ssl->setCurrentIndex(ssl->findData(QStringLiteral("require")));
        QTest::mouseClick(get<QPushButton>(d, "科室测试连接按钮"), Qt::LeftButton);
        QCOMPARE(get<QLabel>(d, "科室测试结果标签")->text(), QStringLiteral("连接成功，科室数据库可以使用。"));
        QCOMPARE(tried.host, QStringLiteral("10.1.2.3"));
        QCOMPARE(tried.port, 6432);
        QCOMPARE(tried.database, QStringLiteral("qcws"));
        QCOMPARE(tried.user, QStringLiteral("room3"));
        QCOMPARE(tried.sslMode, QStringLiteral("require"));
        // No control for the root certificate is touched, so it must pass through from the
        // starting address.
        QCOMPARE(tried.sslRootCert, start.sslRootCert);
        QCOMPARE(triedPassword, QStringLiteral("p:w\\d"));
        // Comparing whole connection strings checks that address() gives the same address the test
        // button tried.
        QCOMPARE(d.address().connectionString(), tried.connectionString());
        QCOMPARE(d.password(), triedPassword);

        // An incomplete form is neither tried nor taken.
        tried = {};
        get<QLineEdit>(d, "科室数据库名编辑框")->clear();
        QTest::mouseClick(get<QPushButton>(d, "科室测试连接按钮"), Qt::LeftButton);
        QCOMPARE(tried.host, QString());
        QCOMPARE(get<QLabel>(d, "科室测试结果标签")->text(), QStringLiteral("请填写服务器、数据库和用户名。"));
        QTest::mouseClick(get<QPushButton>(d, "科室确定按钮"), Qt::LeftButton);
        // A fresh QDialog's result is 0, which equals Rejected; 确定 on an incomplete form must
        // leave it there.
        QCOMPARE(d.result(), int(QDialog::Rejected));
        get<QLineEdit>(d, "科室数据库名编辑框")->setText(QStringLiteral("qcws"));
        QTest::mouseClick(get<QPushButton>(d, "科室确定按钮"), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TestDepartmentDatabaseDialog)
#include "tst_departmentdatabasedialog.moc"
