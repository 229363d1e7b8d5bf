#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>

// The desktop folder "超声检查图片" that holds every still, its note file
// and the patient sub-folders.
namespace PictureFolder {

QString folderName();
QString path(const QString &desktopDir);
// The note written when the folder is created, as GBK bytes.
QByteArray noteBytes();
// Creates the folder, with its note, when it is missing; the folder's path.
QString ensure(const QString &desktopDir);

// "2024-3-5 14-5-33.bmp": no leading zeros.
QString stillFileName(const QDateTime &time);
// The list caption of a still: from its last blank up to its last dot.
QString caption(const QString &path);

// Writes the still into the folder under the time's name, with "-2", "-3"
// ... appended when that name is taken; the file's path, empty when it could
// not be written.
QString saveStill(const QImage &still, const QString &desktopDir, const QDateTime &time);

// The patient folder name for a typed name: outer blanks trimmed, inner
// blanks kept; anything that could leave the picture folder made harmless.
// Empty when the name holds nothing but blanks.
QString patientFolderName(const QString &typed);
// Moves each file into base/patient/<its path below base>; files that are
// gone or whose target exists stay where they are. The number moved.
int moveToPatient(const QStringList &paths, const QString &base, const QString &patient);

} // namespace PictureFolder
