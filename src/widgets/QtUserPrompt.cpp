#include "QtUserPrompt.h"

#include "LoginPasswordDialog.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::Icon toQt(UserPrompt::Icon icon)
{
    switch (icon) {
    case UserPrompt::Icon::Information: return QMessageBox::Information;
    case UserPrompt::Icon::Exclamation: return QMessageBox::Warning;
    case UserPrompt::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

// "数据库文件（*.edb）|*.edb" becomes Qt's "数据库文件（*.edb） (*.edb)".
QString qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + QStringLiteral(" (") + parts[i + 1].split(QLatin1Char(';')).join(QLatin1Char(' ')) + QLatin1Char(')');
    return out.join(QStringLiteral(";;"));
}

} // namespace

void QtUserPrompt::message(const QString &title, const QString &text, Icon icon)
{
    QMessageBox box(toQt(icon), title, text, QMessageBox::Ok, m_parent);
    box.exec();
}

bool QtUserPrompt::question(const QString &title, const QString &text, Icon icon, bool noIsDefault)
{
    QMessageBox box(toQt(icon), title, text, QMessageBox::Yes | QMessageBox::No, m_parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否"));
    box.setDefaultButton(noIsDefault ? QMessageBox::No : QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

QString QtUserPrompt::saveFileName(const QString &title, const QString &filter, const QString &folder)
{
    return QFileDialog::getSaveFileName(m_parent, title, folder, qtFilter(filter));
}

QString QtUserPrompt::newFileName(const QString &title, const QString &filter, const QString &folder)
{
    return QFileDialog::getSaveFileName(m_parent, title, folder, qtFilter(filter), nullptr, QFileDialog::DontConfirmOverwrite);
}

QString QtUserPrompt::openFileName(const QString &title, const QString &filter, const QString &folder)
{
    return QFileDialog::getOpenFileName(m_parent, title, folder, qtFilter(filter));
}

bool QtUserPrompt::askText(const QString &title, const QString &label, QString *text)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(m_parent, title, label, QLineEdit::Normal, *text, &ok);
    if (ok)
        *text = answer;
    return ok;
}

bool QtUserPrompt::chooseLoginPassword(QString *password)
{
    LoginPasswordDialog dialog(m_parent);
    dialog.exec();
    *password = dialog.password();
    return dialog.passwordChosen();
}
