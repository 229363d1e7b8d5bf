#pragma once

#include <QDialog>

class QLineEdit;
class QRadioButton;

// Offered after a new database was created while no login password is set:
// set one now or go on without.
class LoginPasswordDialog : public QDialog
{
    Q_OBJECT
public:
    explicit LoginPasswordDialog(QWidget *parent = nullptr);

    // Chosen password after "确定": empty when "不设登录密码" was chosen.
    QString password() const { return m_password; }
    bool passwordChosen() const { return m_chosen; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void confirm();

    QRadioButton *m_none;
    QRadioButton *m_set;
    QLineEdit *m_new;
    QLineEdit *m_again;
    QString m_password;
    bool m_chosen = false;
};
