#pragma once

#include <QString>

// Where the workstation keeps its files.
struct WorkstationPaths
{
    QString programDir;    // folder of the executable
    QString programFile;   // the executable itself
    QString accessoryDir;  // 工作站附属文件
    QString settingsFile;
    QString personalTemplateFile;
    QString personalNoteFile;
    QString tempBitmap;
    QString tempPicture;
    QString sortDatabase;
    QString scratchDatabase;
    QString helpFile;
    QString desktopDir;

    // The accessory folder sits beside the program when that folder can be
    // written (a portable install); otherwise under the user's data folder.
    static WorkstationPaths resolve(const QString &programFile, const QString &userDataDir, const QString &desktopDir);
};
