#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>

// The examination form as it stands when it is filed: a plain snapshot
// taken from the widgets.
struct ExamForm
{
    QString name;
    QString sexText;
    QString age;
    QString ageUnitCaption;   // "岁", "月" or "天"
    QString addressCaption;   // "地址", "住院号", "门诊号", "床号" or "部位"
    QString address;
    QString department;
    QString referringDoctor;
    QString examiningDoctor;
    QString findings;
    QString conclusion;
    QString note;
    QDateTime date;
    QImage picture;           // the composed report picture
};
