#pragma once

#include <QString>
#include <QStringList>

class Profile;

// The settings read once at start-up from set.dll, with their defaults and
// the clamping of the capture region. Parts that change a setting update the
// value here and write the profile at once.
struct WorkstationSettings
{
    int reportFontSize = 10;          // set/ztdx
    int templateBoxFontSize = 10;     // set/mbjztdx
    int templateWindowFontSize = 10;  // set/mbcztdx
    QString reportTitleSetting;       // set/bgdbt (empty: default title)
    QString mark;                     // set/hrbs
    bool a4Paper = false;             // set/bgdzz == "1"
    bool colourReport = true;         // set/bgdlx empty
    int regionLeft = 0;               // set/jtqzb
    int regionWidth = 458;            // set/jtqkd
    int regionTop = 0;                // set/jtqdb
    int regionHeight = 343;           // set/jtqgd
    bool cardCapture = true;          // set/cjfs empty
    bool reviewLine = false;          // set/qybgsh non-empty
    QString templateButton = QStringLiteral("默认"); // set/xsanniu
    bool forceSmallLayout = false;    // set/zxsxjm == "只显示小界面"
    QStringList departments;          // key names of section sjks
    QStringList examiningDoctors;     // jcys/jcysxm split on "§"
    QString storedPassword;           // jcys/dlmm as stored
    QString lastExaminingDoctor;      // jcys/scjcys: chosen again at the next start
    bool clearCapturedOnNew = false;  // set/xjqktp == "1": 新建 empties the captured-image list
    QString databasePath;             // sjk/sjkdz
    // The department's database on a server, when the login page chose it
    // (sjk/sjklx == "科室"); its password is in the user's ~/.pgpass only.
    bool departmentChosen = false;    // sjk/sjklx
    QString departmentServer;         // sjk/ksfwq
    int departmentPort = 5432;        // sjk/ksdk
    QString departmentDatabase;       // sjk/kssjk
    QString departmentUser;           // sjk/ksyh
    QString departmentSslMode = QStringLiteral("prefer"); // sjk/ksjm
    QString departmentCaFile;         // sjk/kszs
    int addressKind = 0;              // dz/dzh
    QString addressCaption = QStringLiteral("地址");
    QString logoChoice = QStringLiteral("默认"); // BZTP/bztp
    int logoOffsetX = 0;              // BZTP/tbhy
    int logoOffsetY = 0;              // BZTP/tbzy
    int logoExtraWidth = 0;           // BZTP/tbzk
    int logoExtraHeight = 0;          // BZTP/tbzg

    QString reportTitle() const;

    // Reads every key; clamped region values are written back at once.
    static WorkstationSettings load(Profile &profile);
};

// The hint line's words about the paper reports are printed on.
QString paperHint(bool a4);

// The caption of the address field for a 地址标识 value; empty when unknown.
QString addressCaptionFor(int kind);
// Splits a "name§name§" list, dropping empty names.
QStringList splitNameList(const QString &value);
// Joins names as "name§name§".
QString joinNameList(const QStringList &names);
