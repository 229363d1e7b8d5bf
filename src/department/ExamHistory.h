#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

// One trace the department's database keeps of a filed examination: a
// field that 保存修改 (or any other write) changed, or the examination's
// deletion with its particulars. Written by the database itself in the
// transaction of the change; read-only for every room.
struct ExamChange
{
    enum class Kind { Edit, Delete };
    Kind kind = Kind::Edit;
    QDateTime at;           // the server's time of the change's transaction
    QString room;           // the workstation that made it
    QString doctor;         // its examining doctor at the time
    QString user;           // the database role it logged in with
    int itemNumber = 0;     // 项目编号
    QString itemName;       // 项目名称
    QString field;          // an edit: the field's name
    QString oldValue;
    QString newValue;
    QMap<QString, QString> particulars; // a delete: every field but the picture
};

// Who writes, as the trace names them.
struct ChangeAuthor
{
    QString room;
    QString doctor;
};
