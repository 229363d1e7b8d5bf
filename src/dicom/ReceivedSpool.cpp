/*
 * Keeps the spool folder and its arrival subfolder. incomingPath hands out a unique .part name in
 * the arrival folder, and the receiver writes the object there. commit then flushes the file,
 * renames it into the spool as a .dcm named from the instance UID, and flushes the folder. prepare
 * must run before any arrival, because it deletes every file left in the arrival folder.
 */
#include "ReceivedSpool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString Arriving = QStringLiteral("接收中");

// Opens the path and fsyncs it. Returns false when it cannot be opened or flushed. A folder is
// opened with O_DIRECTORY so that its entries, such as a rename, can be flushed.
bool syncPath(const QString &path, bool directory)
{
    const int fd = ::open(QFile::encodeName(path).constData(), directory ? O_RDONLY | O_DIRECTORY : O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// A UID is digits and dots; anything else never reaches a file name.
QString fileNameFor(const QString &uid)
{
    QString name;
    for (QChar c : uid.trimmed()) {
        if (c.isDigit() || c == QLatin1Char('.'))
            name += c;
    }
    // A name with no digits or dots, or one starting with a dot, gets an x in front: "abc" gives
    // "x.dcm" and ".5" gives "x.5.dcm". At most 80 characters are kept before the extension.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QLatin1Char('x'));
    return name.left(80) + QStringLiteral(".dcm");
}

} // namespace

ReceivedSpool::ReceivedSpool(const QString &folder)
    : m_folder(folder)
{
}

bool ReceivedSpool::prepare(QString *error)
{
    QDir dir(m_folder);
    if (!dir.mkpath(Arriving)) {
        *error = QStringLiteral("无法建立接收文件夹 %1").arg(QDir::toNativeSeparators(m_folder));
        return false;
    }
    QDir arriving(dir.filePath(Arriving));
    for (const QString &name : arriving.entryList(QDir::Files))
        arriving.remove(name);
    return true;
}

QString ReceivedSpool::incomingPath()
{
    // The process id and the atomic counter keep names apart; for example, pid 4123 gives
    // 4123-0.part, then 4123-1.part.
    return QDir(m_folder).filePath(Arriving + QLatin1Char('/')
                                   + QStringLiteral("%1-%2.part").arg(QCoreApplication::applicationPid()).arg(m_counter++));
}

QString ReceivedSpool::commit(const QString &incoming, const QString &sopInstanceUid, QString *error)
{
    const QString target = QDir(m_folder).filePath(fileNameFor(sopInstanceUid));
    // The data is flushed before the rename, so a file under its final name never has bytes still
    // only in memory. The rename replaces an existing file of the same name, so a resent instance
    // overwrites the earlier one.
    if (!syncPath(incoming, false)) {
        *error = QStringLiteral("接收的文件无法写入磁盘");
        return {};
    }
    if (::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(target).constData()) != 0) {
        *error = QStringLiteral("接收的文件无法保存（%1）").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    // Flushing the folder makes the rename itself last. Its result is ignored because the file is
    // already in place.
    syncPath(m_folder, true);
    return target;
}

QStringList ReceivedSpool::pending() const
{
    QDir dir(m_folder);
    QFileInfoList files = dir.entryInfoList({QStringLiteral("*.dcm")}, QDir::Files);
    // Oldest modification time first; the stable sort keeps the listing order among files with
    // equal times.
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified() < b.lastModified();
    });
    QStringList paths;
    for (const QFileInfo &f : files)
        paths << f.absoluteFilePath();
    return paths;
}
