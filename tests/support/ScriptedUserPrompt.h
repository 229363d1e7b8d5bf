#pragma once

#include "UserPrompt.h"

#include <QQueue>
#include <QString>
#include <QStringList>

// Answers the workstation's questions from a script and records what was
// shown, so no dialog ever blocks a test.
class ScriptedUserPrompt : public UserPrompt
{
public:
    QStringList shown;              // "title|text" of every message and question
    Icon lastIcon = Icon::None;     // the icon of the last message or question
    QQueue<bool> answers;           // Yes/No answers, in order; No when empty
    QList<bool> noPreselected;      // for every question: was 否 the default button
    QQueue<QString> fileNames;      // file dialog answers; cancel when empty
    QQueue<QString> texts;          // text prompt answers; cancel when empty
    bool choosePassword = false;    // "我要设置密码" in the login-password dialog
    QString chosenPassword;
    int passwordDialogs = 0;
    // The department database's form: its answer (address and password), and
    // what 测试连接 said when testDepartment is set; cancel when not chosen.
    bool chooseDepartment = false;
    Postgres::Address departmentAddress;
    QString departmentPassword;
    bool testDepartment = false;
    QStringList departmentTests;
    Postgres::Address departmentShown;  // what the form was filled with

    void message(const QString &title, const QString &text, Icon icon) override
    {
        shown << title + QLatin1Char('|') + text;
        lastIcon = icon;
    }
    bool question(const QString &title, const QString &text, Icon icon, bool noIsDefault) override
    {
        shown << title + QLatin1Char('|') + text;
        lastIcon = icon;
        noPreselected << noIsDefault;
        return answers.isEmpty() ? false : answers.dequeue();
    }
    QString saveFileName(const QString &title, const QString &, const QString &) override
    {
        shown << title;
        return fileNames.isEmpty() ? QString() : fileNames.dequeue();
    }
    QString openFileName(const QString &title, const QString &, const QString &) override
    {
        shown << title;
        return fileNames.isEmpty() ? QString() : fileNames.dequeue();
    }
    bool askText(const QString &title, const QString &, QString *text) override
    {
        shown << title;
        if (texts.isEmpty())
            return false;
        *text = texts.dequeue();
        return true;
    }
    bool chooseLoginPassword(QString *password) override
    {
        ++passwordDialogs;
        *password = chosenPassword;
        return choosePassword;
    }
    bool chooseDepartmentDatabase(Postgres::Address *address, QString *password, const DepartmentTest &test) override
    {
        departmentShown = *address;
        if (testDepartment)
            departmentTests << test(departmentAddress, departmentPassword);
        if (!chooseDepartment)
            return false;
        *address = departmentAddress;
        *password = departmentPassword;
        return true;
    }
    QString last() const { return shown.isEmpty() ? QString() : shown.last(); }
};
