/*
 * Implements UserPrompt with Qt's stock dialogs and the application's own dialogs, each shown
 * modally over m_parent with Chinese button captions. File dialogs take filters in the
 * "description|pattern" form, converted by qtFilter. askText and the two choose methods write
 * their results through pointer arguments and report through the return value whether the user
 * confirmed.
 */
#include "QtUserPrompt.h"

#include "DepartmentDatabaseDialog.h"
#include "LoginPasswordDialog.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::Icon toQt(UserPrompt::Icon icon)
{
    // Information and Exclamation map to Qt's icons; None falls through to NoIcon.
    switch (icon) {
    case UserPrompt::Icon::Information: return QMessageBox::Information;
    case UserPrompt::Icon::Exclamation: return QMessageBox::Warning;
    case UserPrompt::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

// "description|pattern" pairs become Qt's "description (pattern)" filters. A
// description that already names its pattern in brackets, as
// "数据库文件（*.edb）" does, gives it once: "数据库文件 (*.edb)".
QString QtUserPrompt::qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Parts are taken in pairs, and a last description with no pattern after it is dropped;
    // "数据库文件（*.edb）|*.edb" gives one pair.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        // Semicolons between patterns become spaces: "*.jpg;*.bmp" becomes "*.jpg *.bmp".
        const QString patterns = parts[i + 1].split(QLatin1Char(';')).join(QLatin1Char(' '));
        QString description = parts[i].trimmed();
        // Full-width brackets are tried first, then ASCII ones, and the first that names the
        // patterns ends the search.
        for (const auto &[open, close] : {std::pair{u'（', u'）'}, std::pair{u'(', u')'}}) {
            const qsizetype at = description.lastIndexOf(QChar(open));
            if (at >= 0 && description.endsWith(QChar(close))) {
                const QString named = description.mid(at + 1, description.size() - at - 2);
                // The bracketed part is dropped only when it names the same patterns; otherwise
                // the description is kept whole.
                if (named.split(QLatin1Char(';')).join(QLatin1Char(' ')).simplified() == patterns) {
                    description = description.left(at).trimmed();
                    break;
                }
            }
        }
        out << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    // ";;" is the separator Qt's file dialogs expect between filters.
    return out.join(QStringLiteral(";;"));
}

void QtUserPrompt::message(const QString &title, const QString &text, Icon icon)
{
    QMessageBox box(toQt(icon), title, text, QMessageBox::Ok, m_parent);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}

bool QtUserPrompt::question(const QString &title, const QString &text, Icon icon, bool noIsDefault)
{
    QMessageBox box(toQt(icon), title, text, QMessageBox::Yes | QMessageBox::No, m_parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否"));
    // noIsDefault chooses which button Enter presses.
    box.setDefaultButton(noIsDefault ? QMessageBox::No : QMessageBox::Yes);
    // Any result other than Yes gives false.
    return box.exec() == QMessageBox::Yes;
}

QString QtUserPrompt::saveFileName(const QString &title, const QString &filter, const QString &folder)
{
    return QFileDialog::getSaveFileName(m_parent, title, folder, qtFilter(filter));
}

QString QtUserPrompt::newFileName(const QString &title, const QString &filter, const QString &folder)
{
    // DontConfirmOverwrite lets an existing file be chosen without the overwrite question that
    // saveFileName asks.
    return QFileDialog::getSaveFileName(m_parent, title, folder, qtFilter(filter), nullptr, QFileDialog::DontConfirmOverwrite);
}

QString QtUserPrompt::openFileName(const QString &title, const QString &filter, const QString &folder)
{
    return QFileDialog::getOpenFileName(m_parent, title, folder, qtFilter(filter));
}

bool QtUserPrompt::askText(const QString &title, const QString &label, QString *text)
{
    QInputDialog dialog(m_parent);
    dialog.setWindowTitle(title);
    // A prompt without a label of its own says what it asks for in its title.
    dialog.setLabelText(label.isEmpty() ? title + QStringLiteral("：") : label);
    // The field starts with the caller's text, and *text is left unchanged on cancel.
    dialog.setTextValue(*text);
    dialog.setOkButtonText(QStringLiteral("确定"));
    dialog.setCancelButtonText(QStringLiteral("取消"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *text = dialog.textValue();
    return true;
}

bool QtUserPrompt::chooseLoginPassword(QString *password)
{
    LoginPasswordDialog dialog(m_parent);
    // The result of exec is not used: a dialog closed without 确定 keeps its empty password and
    // false choice, and those are what the caller gets.
    dialog.exec();
    *password = dialog.password();
    return dialog.passwordChosen();
}

bool QtUserPrompt::chooseDepartmentDatabase(Postgres::Address *address, QString *password, const DepartmentTest &test)
{
    // The dialog starts from the caller's address, and address and password are written back only
    // when it is accepted.
    DepartmentDatabaseDialog dialog(*address, test, m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *address = dialog.address();
    *password = dialog.password();
    return true;
}
