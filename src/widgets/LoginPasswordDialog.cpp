/*
 * Asks whether to set a login password, offering no password or a new one typed twice, in a fixed
 * 300×132 window with controls at fixed coordinates. A press in either password field selects the
 * set option through the event filter. confirm compares the two entries and stores m_chosen and
 * m_password, which the caller reads after exec.
 */
#include "LoginPasswordDialog.h"

#include "LoginController.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

LoginPasswordDialog::LoginPasswordDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("是否设置软件登录密码"));
    setFixedSize(300, 132);
    m_none = new QRadioButton(QStringLiteral("不设登录密码"), this);
    m_none->setObjectName(QStringLiteral("不设登录密码单选框"));
    m_none->setGeometry(12, 8, 130, 22);
    m_set = new QRadioButton(QStringLiteral("我要设置密码"), this);
    m_set->setObjectName(QStringLiteral("我要设置密码单选框"));
    m_set->setGeometry(150, 8, 130, 22);
    // No password starts checked, so pressing 确定 straight away means no login password.
    m_none->setChecked(true);
    auto *l1 = new QLabel(QStringLiteral("输入密码："), this);
    l1->setGeometry(12, 38, 70, 24);
    m_new = new QLineEdit(this);
    m_new->setObjectName(QStringLiteral("新密码编辑框"));
    m_new->setEchoMode(QLineEdit::Password);
    m_new->setGeometry(84, 38, 200, 24);
    auto *l2 = new QLabel(QStringLiteral("再次确认："), this);
    l2->setGeometry(12, 68, 70, 24);
    m_again = new QLineEdit(this);
    m_again->setObjectName(QStringLiteral("新密码确认编辑框"));
    m_again->setEchoMode(QLineEdit::Password);
    m_again->setGeometry(84, 68, 200, 24);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("确认登录密码按钮"));
    ok->setGeometry(110, 100, 80, 26);
    // As the default button, Enter triggers confirm.
    ok->setDefault(true);
    ok->setFocus();
    m_new->installEventFilter(this);
    m_again->installEventFilter(this);
    connect(m_set, &QRadioButton::clicked, this, [this] { m_new->setFocus(); });
    connect(ok, &QPushButton::clicked, this, &LoginPasswordDialog::confirm);
}

bool LoginPasswordDialog::eventFilter(QObject *watched, QEvent *event)
{
    // A press in either field switches to setting a password, so what is typed there counts when
    // confirm runs.
    if (event->type() == QEvent::MouseButtonPress && (watched == m_new || watched == m_again))
        m_set->setChecked(true);
    return QDialog::eventFilter(watched, event);
}

void LoginPasswordDialog::confirm()
{
    if (m_none->isChecked()) {
        m_chosen = false;
        m_password.clear();
        accept();
        return;
    }
    // Both entries are normalised by LoginController before comparing, and the normalised form is
    // what gets stored.
    const QString a = LoginController::normalise(m_new->text());
    const QString b = LoginController::normalise(m_again->text());
    // On a mismatch both fields are cleared and the dialog stays open with nothing stored; two
    // empty entries count as equal and are accepted as an empty password with passwordChosen true.
    if (a != b) {
        m_new->clear();
        m_again->clear();
        m_new->setFocus();
        return;
    }
    m_chosen = true;
    m_password = a;
    accept();
}
