/*
 * Places stills on disk. A fixed folder under the given desktop directory is created on demand
 * with a note file and receives each still under a name built from its capture time. Captions are
 * cut back out of those names, and moveToPatient relocates files into a named sub-folder of a base
 * directory. saveStill calls ensure itself, so callers need not create the folder first.
 */
#include "PictureFolder.h"

#include "SafeFileName.h"
#include "TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace PictureFolder {

QString folderName()
{
    return QStringLiteral("超声检查图片");
}

QString path(const QString &desktopDir)
{
    return QDir(desktopDir).filePath(folderName());
}

QByteArray noteBytes()
{
    const QString crlf = QStringLiteral("\r\n");
    const QString text = QStringLiteral("说明：") + crlf + crlf
                         + QStringLiteral("     软件每次截图都会保存到当前文件夹中，并显示到图片列表框中。") + crlf
                         + QStringLiteral("     文件夹中图片可以直接拖放到诊断图片框中发报告。") + crlf + crlf
                         + QStringLiteral("     发完报告后用过的图片都可以删除。删除此文件夹及此文件夹中任意文件或文件夹都不影响数据库已经记录的数据。")
                         + crlf + QString(10, QLatin1Char(' ')) + crlf + QString(5, QLatin1Char(' '));
    return TextCodec::encode(text);
}

QString ensure(const QString &desktopDir)
{
    const QString folder = path(desktopDir);
    // The note is written only when this call made the folder. An existing folder that lacks its
    // note gets none, and a failed mkpath still returns the path.
    if (!QFileInfo::exists(folder) && QDir().mkpath(folder)) {
        QFile note(QDir(folder).filePath(QStringLiteral("说明.txt")));
        if (note.open(QIODevice::WriteOnly))
            note.write(noteBytes());
    }
    return folder;
}

QString stillFileName(const QDateTime &t)
{
    const QDate d = t.date();
    const QTime c = t.time();
    return QStringLiteral("%1-%2-%3 %4-%5-%6.bmp")
        .arg(d.year()).arg(d.month()).arg(d.day()).arg(c.hour()).arg(c.minute()).arg(c.second());
}

QString caption(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const int blank = name.lastIndexOf(QLatin1Char(' '));
    int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        dot = name.size();
    // The blank is kept: for "ab cd.bmp", blank = 2 and dot = 5, giving " cd". Without a blank the
    // whole stem is returned, and a name such as ".bmp" gives an empty caption.
    const int from = blank < 0 ? 0 : blank;
    return dot > from ? name.mid(from, dot - from) : QString();
}

QString saveStill(const QImage &still, const QString &desktopDir, const QDateTime &time)
{
    // Every still gets a file of its own: the second of the same second is
    // "-2", the third "-3", and so on. The file is created only when the name
    // is free, so no list item's picture is ever written over.
    const QDir folder(ensure(desktopDir));
    const QString name = stillFileName(time);
    const QString stem = name.left(name.lastIndexOf(QLatin1Char('.')));
    // After 999 taken names the still is not saved.
    for (int n = 1; n < 1000; ++n) {
        const QString file = folder.filePath(n == 1 ? name : stem + QStringLiteral("-%1.bmp").arg(n));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (out.exists())
                continue;
            // Any failure other than an existing file, such as a missing folder, ends the search.
            return {};
        }
        if (still.save(&out, "BMP"))
            return file;
        // A failed encode removes the half-written file so its name is free again.
        out.remove();
        return {};
    }
    return {};
}

QString patientFolderName(const QString &typed)
{
    if (TextCodec::removeAllSpaces(typed).isEmpty())
        return {};
    const QString trimmed = typed.trimmed();
    return safeFileName(trimmed.isEmpty() ? typed : trimmed);
}

int moveToPatient(const QStringList &paths, const QString &base, const QString &patient)
{
    const QDir baseDir(base);
    const QString target = baseDir.filePath(patient);
    QDir().mkpath(target);
    int moved = 0;
    for (const QString &p : paths) {
        // The still's place below the picture folder is kept inside the
        // patient folder; a file from elsewhere goes straight into it.
        QString below = baseDir.relativeFilePath(p);
        // With base /d/p, the file /d/p/a/x.bmp keeps a/x.bmp, while /e/y.bmp becomes
        // ../../e/y.bmp and so just y.bmp.
        if (below.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(below))
            below = QFileInfo(p).fileName();
        const QString to = QDir(target).filePath(below);
        if (!QFileInfo::exists(p) || QFileInfo::exists(to))
            continue;
        QDir().mkpath(QFileInfo(to).absolutePath());
        if (QFile::rename(p, to))
            ++moved;
    }
    return moved;
}

} // namespace PictureFolder
