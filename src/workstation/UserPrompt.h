#pragma once

#include "Postgres.h"

#include <QString>

#include <functional>

// Every question to the user goes through this interface: the workstation
// shows Qt dialogs, tests answer from a script.
class UserPrompt
{
public:
    enum class Icon { None, Information, Exclamation };

    virtual ~UserPrompt() = default;

    virtual void message(const QString &title, const QString &text, Icon icon = Icon::None) = 0;
    // Yes/No question; true only for Yes.
    virtual bool question(const QString &title, const QString &text, Icon icon = Icon::None, bool noIsDefault = false) = 0;
    // Empty when cancelled. The filter is "description|pattern".
    virtual QString saveFileName(const QString &title, const QString &filter, const QString &folder) = 0;
    // A save dialog for a name whose replacement the caller asks about itself
    // (the dialog sees only the name as typed, not the name finally used).
    virtual QString newFileName(const QString &title, const QString &filter, const QString &folder)
    {
        return saveFileName(title, filter, folder);
    }
    virtual QString openFileName(const QString &title, const QString &filter, const QString &folder) = 0;
    // A line of text; false when cancelled.
    virtual bool askText(const QString &title, const QString &label, QString *text) = 0;
    // "是否设置软件登录密码": true when a password was chosen (it may be empty).
    virtual bool chooseLoginPassword(QString *password) = 0;
    // The department's database on a server: the form filled with *address,
    // the password typed (empty: the one kept stays). test is 测试连接: it
    // gets what is filled in and returns the words to show. True on 确定.
    using DepartmentTest = std::function<QString(const Postgres::Address &, const QString &password)>;
    virtual bool chooseDepartmentDatabase(Postgres::Address *address, QString *password, const DepartmentTest &test) = 0;
};
