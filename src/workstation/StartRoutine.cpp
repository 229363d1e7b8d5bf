/*
 * Prepares the workstation's working files before start. It moves files older versions kept beside
 * the program to their working places, writes default personal files from resources only where
 * none exist, deletes stale and scratch databases, and makes a desktop launcher. Failures are
 * ignored; only useSmallLayout returns a result.
 */
#include "StartRoutine.h"

#include "AtomicFile.h"
#include "DesktopLauncher.h"
#include "RecordStore.h"
#include "WorkstationIcon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace StartRoutine {

namespace {

// Copies over the target, then deletes the old file; failures are ignored.
void moveReplacing(const QString &from, const QString &to)
{
    // A source that is the target itself is left alone; otherwise the write and the remove would
    // delete the only copy.
    if (!QFileInfo::exists(from) || QFileInfo(from).absoluteFilePath() == QFileInfo(to).absoluteFilePath())
        return;
    QFile src(from);
    if (!src.open(QIODevice::ReadOnly))
        return;
    // The old file is removed only after the new one is written, so a failed write leaves the
    // source where it was.
    if (AtomicFile::write(to, src.readAll()))
        QFile::remove(from);
}

void writeDefault(const QString &resource, const QString &target)
{
    // An existing file is never replaced by the default, so the user's own edits survive every
    // start.
    if (QFileInfo::exists(target))
        return;
    QFile res(resource);
    if (res.open(QIODevice::ReadOnly))
        AtomicFile::write(target, res.readAll());
}

} // namespace

void migrateOldFiles(const WorkstationPaths &p)
{
    const QString old = p.programDir + QLatin1Char('/');
    moveReplacing(old + QStringLiteral("set.dll"), p.settingsFile);
    moveReplacing(old + QStringLiteral("个人模板.txt"), p.personalTemplateFile);
    moveReplacing(old + QStringLiteral("标志图片.bmp"), p.accessoryDir + QStringLiteral("/标志图片.bmp"));
}

void writeDefaultPersonalFiles(const WorkstationPaths &p)
{
    writeDefault(QStringLiteral(":/defaults/个人模板.txt"), p.personalTemplateFile);
    writeDefault(QStringLiteral(":/defaults/个人备注.txt"), p.personalNoteFile);
}

void removeStaleFiles(const WorkstationPaths &p)
{
    const QDir dir(p.programDir);
    for (const char *name : {"临时图片.bmp", "临时图片.jpg", "排序库.edb", "排序库.edt", "临时库.edb", "临时库.edt"})
        QFile::remove(dir.filePath(QString::fromUtf8(name)));
}

void ensureDesktopLauncher(const WorkstationPaths &p)
{
    // The launcher's Icon line names a picture file: our icon, kept with the
    // working files (written again only when it differs).
    const QString icon = launcherIconPath(p);
    const bool haveIcon = WorkstationIcon::writePng(icon);
    // The icon is written even when no launcher is made.
    if (p.desktopDir.isEmpty() || DesktopLauncher::existsFor(p.desktopDir, p.programFile))
        return;
    // If the icon could not be written, the launcher is given an empty icon path.
    DesktopLauncher::create(p.desktopDir, QStringLiteral("晴川超声工作站"), p.programFile, p.programDir,
                            haveIcon ? icon : QString());
}

QString launcherIconPath(const WorkstationPaths &p)
{
    return p.accessoryDir + QStringLiteral("/晴川超声工作站.png");
}

void removeScratchDatabases(const WorkstationPaths &p)
{
    for (const QString &db : {p.sortDatabase, p.scratchDatabase}) {
        QFile::remove(db);
        QFile::remove(RecordStore::companionPath(db));
    }
}

bool useSmallLayout(int screenHeight, bool forceSmall)
{
    // A 768-pixel screen gets the small layout; 900 pixels or more gets the large one unless
    // forced.
    return forceSmall || screenHeight < 900;
}

} // namespace StartRoutine
