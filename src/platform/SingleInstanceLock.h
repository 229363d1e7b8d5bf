#pragma once

#include <QString>

// Holds an exclusive lock on a file for the life of the process, so that a
// second copy of the workstation can tell that the first one runs. The lock
// is released by the system when the process ends, however it ends.
class SingleInstanceLock
{
public:
    explicit SingleInstanceLock(QString path);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock &) = delete;
    SingleInstanceLock &operator=(const SingleInstanceLock &) = delete;

    // The lock file of the account running this process: one copy per
    // account, and no account's lock stands in another's way. In the
    // account's runtime folder when it has one, else in the temporary
    // folder with the user id in its name.
    static QString userLockPath();

    enum class Result { Acquired, HeldElsewhere, Unavailable };
    // HeldElsewhere: another process holds the lock. Unavailable: the file
    // cannot be opened or written (the reason is in errno).
    Result acquire();

private:
    QString m_path;
    int m_fd = -1;
};
