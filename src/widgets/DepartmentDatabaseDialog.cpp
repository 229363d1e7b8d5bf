/*
 * Edits a Postgres::Address in a form and hands it back through address() and password().
 * address() starts from the initial address and overwrites only the fields the form shows, so the
 * address's other fields pass through unchanged. Both the test button and OK first require
 * isComplete(). Testing runs the injected Tester synchronously with the current values and shows
 * the text it returns. The password box always starts empty.
 */
#include "DepartmentDatabaseDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// libpq's sslmode values with what each means to an administrator.
struct SslChoice
{
    // The libpq sslmode value, stored as the combo box item's data and read back by address().
    const char *mode;
    // The text shown in the combo box.
    const char *caption;
};
const SslChoice SslChoices[] = {
    {"disable", "不加密（disable）"},
    {"prefer", "服务器支持时加密（prefer）"},
    {"require", "必须加密（require）"},
    {"verify-ca", "加密并核对服务器证书（verify-ca）"},
    {"verify-full", "加密并核对证书和服务器名称（verify-full）"},
};

// Creates a line edit with a fixed object name, by which findChild can find it.
QLineEdit *edit(QWidget *parent, const char *name, const QString &text)
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromUtf8(name));
    return e;
}

} // namespace

DepartmentDatabaseDialog::DepartmentDatabaseDialog(const Postgres::Address &address, Tester tester, QWidget *parent)
    : QDialog(parent)
    , m_tester(std::move(tester))
    , m_initial(address)
{
    setWindowTitle(QStringLiteral("科室数据库"));
    setObjectName(QStringLiteral("科室数据库对话框"));
    auto *form = new QFormLayout;
    m_server = edit(this, "科室服务器编辑框", address.host);
    m_server->setPlaceholderText(QStringLiteral("服务器名称或 IP 地址；有备用服务器时用逗号分隔，如 db1,db2:5433"));
    m_port = new QSpinBox(this);
    m_port->setObjectName(QStringLiteral("科室端口编辑框"));
    // The range of a TCP port; a port of zero or below in the given address becomes 5432,
    // PostgreSQL's default port.
    m_port->setRange(1, 65535);
    m_port->setValue(address.port > 0 ? address.port : 5432);
    m_database = edit(this, "科室数据库名编辑框", address.database);
    m_user = edit(this, "科室用户名编辑框", address.user);
    // Not filled from the address: password() gives only what is typed here.
    m_password = edit(this, "科室密码编辑框", QString());
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(QStringLiteral("已保存的密码不必再填"));
    m_sslMode = new QComboBox(this);
    m_sslMode->setObjectName(QStringLiteral("科室加密组合框"));
    for (const SslChoice &c : SslChoices)
        m_sslMode->addItem(QString::fromUtf8(c.caption), QString::fromLatin1(c.mode));
    // findData matches the stored sslmode string; a value not in the list falls back to index 1,
    // prefer.
    const int at = m_sslMode->findData(address.sslMode);
    m_sslMode->setCurrentIndex(at >= 0 ? at : 1);
    m_caFile = edit(this, "科室证书编辑框", address.sslRootCert);
    auto *browse = new QPushButton(QStringLiteral("浏览"), this);
    browse->setObjectName(QStringLiteral("科室证书浏览按钮"));
    auto *caRow = new QHBoxLayout;
    caRow->addWidget(m_caFile);
    caRow->addWidget(browse);
    form->addRow(QStringLiteral("服务器："), m_server);
    form->addRow(QStringLiteral("端口："), m_port);
    form->addRow(QStringLiteral("数据库："), m_database);
    form->addRow(QStringLiteral("用户名："), m_user);
    form->addRow(QStringLiteral("密码："), m_password);
    form->addRow(QStringLiteral("加密连接："), m_sslMode);
    form->addRow(QStringLiteral("CA 证书："), caRow);

    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("科室测试结果标签"));
    m_result->setWordWrap(true);
    m_result->setMinimumHeight(40);

    auto *testButton = new QPushButton(QStringLiteral("测试连接"), this);
    testButton->setObjectName(QStringLiteral("科室测试连接按钮"));
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("科室确定按钮"));
    // The default button, so Enter in a field runs confirm.
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("科室取消按钮"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(testButton);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(QStringLiteral("全科室共用一个数据库服务器时，在此填写服务器及登录信息。密码只保存在本机用户的 .pgpass 文件中。"), this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(m_result);
    layout->addLayout(buttons);
    setMinimumWidth(460);

    connect(testButton, &QPushButton::clicked, this, &DepartmentDatabaseDialog::test);
    connect(ok, &QPushButton::clicked, this, &DepartmentDatabaseDialog::confirm);
    // Cancel rejects at once, without any check.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, &DepartmentDatabaseDialog::chooseCaFile);
}

Postgres::Address DepartmentDatabaseDialog::address() const
{
    // Any field of the address the form has no box for keeps its initial value.
    Postgres::Address a = m_initial;
    // Host, database, user and certificate path are trimmed; password() returns the password
    // exactly as typed.
    a.host = m_server->text().trimmed();
    a.port = m_port->value();
    a.database = m_database->text().trimmed();
    a.user = m_user->text().trimmed();
    a.sslMode = m_sslMode->currentData().toString();
    a.sslRootCert = m_caFile->text().trimmed();
    return a;
}

QString DepartmentDatabaseDialog::password() const
{
    return m_password->text();
}

void DepartmentDatabaseDialog::test()
{
    // The same check confirm makes, so a test never runs with an incomplete address.
    if (!address().isComplete()) {
        m_result->setText(QStringLiteral("请填写服务器、数据库和用户名。"));
        return;
    }
    m_result->setText(QStringLiteral("正在连接……"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Lets the connecting text and the wait cursor be painted before the tester blocks, without
    // handling clicks or keys meanwhile.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Without a tester the result line ends up empty.
    const QString words = m_tester ? m_tester(address(), password()) : QString();
    // One restore for the one override set above, done before the result is shown.
    QApplication::restoreOverrideCursor();
    m_result->setText(words);
}

void DepartmentDatabaseDialog::confirm()
{
    if (!address().isComplete()) {
        m_result->setText(QStringLiteral("请填写服务器、数据库和用户名。"));
        return;
    }
    // Ends the dialog as accepted; the fields stay readable through address() and password().
    accept();
}

void DepartmentDatabaseDialog::chooseCaFile()
{
    // Opens at the path now in the field; a cancelled dialog gives an empty string, which leaves
    // the field unchanged.
    const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("选择 CA 证书"), m_caFile->text(),
                                                        QStringLiteral("证书文件（*.crt *.pem）;;所有文件（*）"));
    if (!chosen.isEmpty())
        m_caFile->setText(chosen);
}
