/*
 * A UserPrompt that shows real dialogs over m_parent. setParent changes the window that later
 * prompts appear over, and a null parent shows them as top-level windows.
 */
#pragma once

#include "UserPrompt.h"

class QWidget;

// The real dialogs, parented to the main window.
class QtUserPrompt : public UserPrompt
{
public:
    explicit QtUserPrompt(QWidget *parent = nullptr)
        : m_parent(parent)
    {
    }
    void setParent(QWidget *parent) { m_parent = parent; }

    void message(const QString &title, const QString &text, Icon icon) override;
    bool question(const QString &title, const QString &text, Icon icon, bool noIsDefault) override;
    QString saveFileName(const QString &title, const QString &filter, const QString &folder) override;
    QString newFileName(const QString &title, const QString &filter, const QString &folder) override;
    QString openFileName(const QString &title, const QString &filter, const QString &folder) override;
    bool askText(const QString &title, const QString &label, QString *text) override;
    bool chooseLoginPassword(QString *password) override;
    bool chooseDepartmentDatabase(Postgres::Address *address, QString *password, const DepartmentTest &test) override;

    // Our "description|pattern|..." filters in Qt's form.
    static QString qtFilter(const QString &filter);

private:
    // Not owned; it is used only as the parent of each dialog.
    QWidget *m_parent;
};
