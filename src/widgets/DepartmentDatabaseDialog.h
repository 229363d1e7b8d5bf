#pragma once

#include "Postgres.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// The login page's form for the department's database on a server: where
// it is, who connects, the password (asked here once; kept by the caller in
// the user's password file, never in the settings), TLS as libpq offers it.
// 测试连接 connects with what is filled in and says in words what is wrong.
class DepartmentDatabaseDialog : public QDialog
{
    Q_OBJECT
public:
    using Tester = std::function<QString(const Postgres::Address &, const QString &password)>;

    DepartmentDatabaseDialog(const Postgres::Address &address, Tester tester, QWidget *parent = nullptr);

    Postgres::Address address() const;
    QString password() const;

private:
    void test();
    void confirm();
    void chooseCaFile();

    Tester m_tester;
    Postgres::Address m_initial;
    QLineEdit *m_server;
    QSpinBox *m_port;
    QLineEdit *m_database;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QComboBox *m_sslMode;
    QLineEdit *m_caFile;
    QLabel *m_result;
};
