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

    // False when another process holds the lock or the file cannot be written.
    bool acquire();

private:
    QString m_path;
    int m_fd = -1;
};
