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
    // An installed program (`cmake --install`, the Debian package: <prefix>/bin
    // with <prefix>/share/qcws beside it) always keeps its files in the user's
    // data folder, whoever runs it: the package's folders belong to the
    // package manager, and every user has files of their own.
    static WorkstationPaths resolve(const QString &programFile, const QString &userDataDir, const QString &desktopDir);
};
