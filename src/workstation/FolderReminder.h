#pragma once

#include <QString>

// The morning reminder about the size of the desktop picture folders.
namespace FolderReminder {

// Total size of all files below a folder; a missing folder counts as empty.
qint64 folderSize(const QString &path);

// The message for the hour of the day and the two folders' sizes in bytes;
// empty when nothing is to be shown.
QString message(int hour, qint64 pictureFolderBytes, qint64 exportFolderBytes);

} // namespace FolderReminder
