#pragma once

#include <QDate>
#include <QImage>
#include <QString>

// The paper the report is laid out for; the user loads matching paper.
enum class ReportPaper { Sixteenmo, A4 };

// What stands in the top-left corner of the report.
enum class LogoKind { BuiltIn, Custom, Hidden };

// How the logo is shown. The offsets and extra sizes are in 0.01 mm and move
// and enlarge only a custom logo; the built-in one keeps its fixed box.
struct LogoSettings
{
    LogoKind kind = LogoKind::BuiltIn;
    int offsetX = 0;     // tbhy
    int offsetY = 0;     // tbzy
    int extraWidth = 0;  // tbzk
    int extraHeight = 0; // tbzg
};

// The stored names of the logo kinds ("默认", "自选", "不显"); an unknown
// name is the built-in logo.
LogoKind logoKindFromName(const QString &name);
QString logoKindName(LogoKind kind);

// Everything one report needs, copied from the form or the record page on the
// widget thread, so that a print job on another thread never touches a widget.
struct ReportData
{
    QString title; // empty: the default title
    QString mark;  // mutual-recognition mark, may be empty
    bool reviewLine = false;
    ReportPaper paper = ReportPaper::Sixteenmo;
    LogoSettings logo;
    QImage logoImage; // the picture of the current logo kind

    QString name;
    QString sex;
    QString age;
    QString ageUnit;        // 岁, 月 or 天
    QString addressCaption; // 地址, 住院号, 门诊号, 床号 or 部位
    QString address;
    QString department;
    QString referringDoctor;
    QString examiningDoctor;
    QDate date;

    QString findings;
    QString conclusion;
    QString notes;
    QImage picture;
};
