#pragma once

#include <sqlite3.h>

#include <csignal>
#include <cstring>

#include <unistd.h>

// A file system as SQLite sees it that can be told to be full (every write
// fails with SQLITE_FULL, as on a full disk) or read-only (files open for
// reading only, as on write-protected storage), or that kills its process
// with SIGKILL at the Nth change it would make (a write, a sync, a
// truncation or a file deleted), before making it. Installed as the default
// for the life of the object; everything else goes to the real one.
class FailingVfs
{
public:
    bool full = false;
    bool readOnly = false;
    // With readOnly: only files whose name ends so are read-only (".edt").
    const char *readOnlySuffix = nullptr;
    // Kill at this change, counted from 1; 0 never. changes counts them.
    int killAt = 0;
    int changes = 0;

    FailingVfs()
    {
        s_self = this;
        m_real = sqlite3_vfs_find(nullptr);
        m_vfs = *m_real;
        m_vfs.zName = "qcws-failing";
        m_vfs.szOsFile = int(sizeof(File)) + m_real->szOsFile;
        m_vfs.pNext = nullptr;
        m_vfs.xOpen = &open;
        m_vfs.xDelete = [](sqlite3_vfs *, const char *name, int syncDir) {
            change();
            return s_self->m_real->xDelete(s_self->m_real, name, syncDir);
        };
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~FailingVfs()
    {
        sqlite3_vfs_register(m_real, 1);
        sqlite3_vfs_unregister(&m_vfs);
        s_self = nullptr;
    }
    FailingVfs(const FailingVfs &) = delete;
    FailingVfs &operator=(const FailingVfs &) = delete;

    // A change made outside SQLite (a file renamed or removed by the store)
    // counted with SQLite's own, where a test sees it.
    static void noteChange()
    {
        if (s_self)
            change();
    }

private:
    struct File
    {
        sqlite3_file base;
        sqlite3_file *real;
    };
    static sqlite3_file *real(sqlite3_file *f) { return reinterpret_cast<File *>(f)->real; }
    static void change()
    {
        if (++s_self->changes == s_self->killAt)
            ::kill(::getpid(), SIGKILL);
    }

    static int open(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
    {
        auto *opened = reinterpret_cast<File *>(file);
        opened->real = reinterpret_cast<sqlite3_file *>(opened + 1);
        int local = 0;
        if (!outFlags)
            outFlags = &local;
        const size_t nameLength = name ? std::strlen(name) : 0;
        const size_t suffixLength = s_self->readOnlySuffix ? std::strlen(s_self->readOnlySuffix) : 0;
        const bool matches = !s_self->readOnlySuffix
            || (name && nameLength >= suffixLength && std::strcmp(name + nameLength - suffixLength, s_self->readOnlySuffix) == 0);
        if (s_self->readOnly && matches && (flags & SQLITE_OPEN_READWRITE)) {
            if (flags & SQLITE_OPEN_CREATE)
                return SQLITE_CANTOPEN;
            flags = (flags & ~SQLITE_OPEN_READWRITE) | SQLITE_OPEN_READONLY;
        }
        const int rc = s_self->m_real->xOpen(s_self->m_real, name, opened->real, flags, outFlags);
        if (rc != SQLITE_OK || !opened->real->pMethods) {
            file->pMethods = nullptr;
            return rc;
        }
        s_self->m_methods = *opened->real->pMethods;
        s_self->m_methods.xClose = &close;
        s_self->m_methods.xRead = [](sqlite3_file *f, void *b, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), b, n, o); };
        s_self->m_methods.xWrite = [](sqlite3_file *f, const void *b, int n, sqlite3_int64 o) {
            change();
            return s_self->full ? SQLITE_FULL : real(f)->pMethods->xWrite(real(f), b, n, o);
        };
        s_self->m_methods.xTruncate = [](sqlite3_file *f, sqlite3_int64 n) {
            change();
            return real(f)->pMethods->xTruncate(real(f), n);
        };
        s_self->m_methods.xSync = [](sqlite3_file *f, int fl) {
            change();
            return real(f)->pMethods->xSync(real(f), fl);
        };
        s_self->m_methods.xFileSize = [](sqlite3_file *f, sqlite3_int64 *n) { return real(f)->pMethods->xFileSize(real(f), n); };
        s_self->m_methods.xLock = [](sqlite3_file *f, int l) { return real(f)->pMethods->xLock(real(f), l); };
        s_self->m_methods.xUnlock = [](sqlite3_file *f, int l) { return real(f)->pMethods->xUnlock(real(f), l); };
        s_self->m_methods.xCheckReservedLock = [](sqlite3_file *f, int *r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); };
        s_self->m_methods.xFileControl = [](sqlite3_file *f, int op, void *a) { return real(f)->pMethods->xFileControl(real(f), op, a); };
        s_self->m_methods.xSectorSize = [](sqlite3_file *f) { return real(f)->pMethods->xSectorSize(real(f)); };
        s_self->m_methods.xDeviceCharacteristics = [](sqlite3_file *f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); };
        // No shared memory or memory-mapped pages: the rollback journal is used.
        s_self->m_methods.iVersion = 1;
        file->pMethods = &s_self->m_methods;
        return SQLITE_OK;
    }
    static int close(sqlite3_file *f)
    {
        const int rc = real(f)->pMethods->xClose(real(f));
        f->pMethods = nullptr;
        return rc;
    }

    static inline FailingVfs *s_self = nullptr;
    sqlite3_vfs *m_real = nullptr;
    sqlite3_vfs m_vfs{};
    sqlite3_io_methods m_methods{};
};
