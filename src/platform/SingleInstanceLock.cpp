#include "SingleInstanceLock.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

SingleInstanceLock::SingleInstanceLock(QString path)
    : m_path(std::move(path))
{
}

SingleInstanceLock::~SingleInstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString SingleInstanceLock::userLockPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        struct stat st {};
        // The folder must be this account's own, as the desktop makes it.
        if (::stat(QFile::encodeName(runtime).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid())
            return QDir(runtime).filePath(QStringLiteral("qcwlock.txt"));
    }
    return QDir::temp().filePath(QStringLiteral("qcwlock-%1.txt").arg(::getuid()));
}

SingleInstanceLock::Result SingleInstanceLock::acquire()
{
    if (m_fd >= 0)
        return Result::Acquired;
    // Only this account reads or writes it; a link put in its place is not followed.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return Result::Unavailable;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return error == EWOULDBLOCK ? Result::HeldElsewhere : Result::Unavailable;
    }
    // The file stays empty; only the lock on it counts.
    if (::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return Result::Unavailable;
    }
    m_fd = fd;
    return Result::Acquired;
}
