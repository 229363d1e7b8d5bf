#include "WorkstationPaths.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool writableFolder(const QString &dir)
{
    if (!QDir().mkpath(dir))
        return false;
    const QFileInfo info(dir);
    return info.isDir() && info.isWritable();
}

// The install tree's data folder, as the install rules place it from the
// program's folder.
bool installedProgram(const QString &programDir)
{
    return QFileInfo(programDir + QStringLiteral("/" QCWS_DATA_FROM_PROGRAM)).isDir();
}

} // namespace

WorkstationPaths WorkstationPaths::resolve(const QString &programFile, const QString &userDataDir, const QString &desktopDir)
{
    const QString accessoryName = QStringLiteral("工作站附属文件");
    WorkstationPaths p;
    p.programFile = QFileInfo(programFile).absoluteFilePath();
    p.programDir = QFileInfo(p.programFile).absolutePath();
    p.accessoryDir = p.programDir + QLatin1Char('/') + accessoryName;
    // The help file is restored from the program's own copy on every visit
    // to its pages, so it lives where the program may write: beside the
    // program in a portable install, in the user's data folder otherwise.
    p.helpFile = p.programDir;
    // The installed program is judged before anything is made beside it.
    if (installedProgram(p.programDir) || !writableFolder(p.accessoryDir)) {
        p.accessoryDir = userDataDir + QLatin1Char('/') + accessoryName;
        p.helpFile = userDataDir;
        QDir().mkpath(p.accessoryDir);
    }
    p.helpFile += QStringLiteral("/晴川超声工作站使用帮助.chm");
    const QString a = p.accessoryDir + QLatin1Char('/');
    p.settingsFile = a + QStringLiteral("set.dll");
    p.personalTemplateFile = a + QStringLiteral("个人模板.txt");
    p.personalNoteFile = a + QStringLiteral("个人备注.txt");
    p.tempBitmap = a + QStringLiteral("临时图片.bmp");
    p.tempPicture = a + QStringLiteral("临时图片.jpg");
    p.sortDatabase = a + QStringLiteral("排序库.edb");
    p.scratchDatabase = a + QStringLiteral("临时库.edb");
    p.desktopDir = desktopDir;
    return p;
}
