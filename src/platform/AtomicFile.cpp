/*
 * Writes a file's full content to a temporary sibling, flushes it, gives it the old file's
 * permissions and renames it over the target. Symbolic links are followed first so the link
 * survives, and the folder is synced after the rename.
 */
#include "AtomicFile.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFile {

namespace {

bool writeAll(int fd, const QByteArray &content)
{
    const char *data = content.constData();
    qsizetype left = content.size();
    while (left > 0) {
        // Partial writes advance the pointer, and EINTR retries.
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

} // namespace

bool write(const QString &path, const QByteArray &content)
{
    // A symbolic link stays a link: the file it points to is replaced.
    QString resolved = path;
    // At most 40 hops, so a link loop ends.
    for (int depth = 0; depth < 40 && QFileInfo(resolved).isSymLink(); ++depth)
        resolved = QFileInfo(resolved).symLinkTarget();
    const QFileInfo info(resolved);
    const QString dir = info.absolutePath();
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    // The temporary file sits in the same folder so that rename stays within one file system;
    // mkstemp fills in the Xs.
    QByteArray tmpl = QFile::encodeName(dir + QLatin1Char('/') + QLatin1Char('.')
                                        + info.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, content) && ::fsync(fd) == 0;
    // Keep the permissions of the file being replaced (a launcher stays executable).
    struct stat st {};
    if (ok && ::stat(target.constData(), &st) == 0)
        ::fchmod(fd, st.st_mode & 07777);
    else if (ok)
        ::fchmod(fd, 0644);
    // close always runs, and its failure also counts as a failed write.
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(tmpl.constData(), target.constData()) == 0;
    if (!ok) {
        ::unlink(tmpl.constData());
        return false;
    }
    // Syncing the folder makes the rename itself durable; a failure here is ignored.
    const int dfd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

} // namespace AtomicFile
