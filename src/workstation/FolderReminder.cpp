/*
 * Sums the sizes of files under a folder and picks the reminder text from the hour and the two
 * folder sizes, choosing one of three texts for which folder, or both, is over its limit.
 */
#include "FolderReminder.h"

#include <QDirIterator>
#include <QFileInfo>

#include <cmath>

namespace FolderReminder {

qint64 folderSize(const QString &path)
{
    qint64 total = 0;
    // Hidden and system files in all subfolders count; a path that does not exist yields nothing
    // to add.
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

namespace {

// Mebibytes rounded to one decimal, as tenths.
qint64 tenthsOfMiB(qint64 bytes)
{
    // 157286400 bytes is 150.0 MiB, which gives 1500.
    return std::llround(double(bytes) / 1048576.0 * 10.0);
}

} // namespace

QString message(int hour, qint64 pictureFolderBytes, qint64 exportFolderBytes)
{
    // Only hours up to 9 can produce a message.
    if (hour > 9)
        return {};
    // The limits are 150.0 MiB for pictures and 50.0 MiB for exports after rounding, so 149.95 MiB
    // already counts.
    const bool pictures = tenthsOfMiB(pictureFolderBytes) >= 1500;
    const bool exports = tenthsOfMiB(exportFolderBytes) >= 500;
    if (pictures && exports)
        return QStringLiteral("电脑桌面“超声检查图片”及“导出报告”两个文件夹中图片过多，建议闲暇时手动清理。\r\n"
                              "删除此文件夹中的图片及文件夹不影响数据库中的数据。");
    if (pictures)
        return QStringLiteral("电脑桌面“超声检查图片”文件夹中图片过多，建议闲暇时手动清理。\r\n"
                              "删除此文件夹中的图片或文件夹不影响数据库中的数据。");
    if (exports)
        return QStringLiteral("电脑桌面“导出报告”文件夹中图片过多，建议闲暇时手动清理。\r\n"
                              "删除此文件夹中的图片及文件夹不影响数据库中的数据。");
    return {};
}

} // namespace FolderReminder
