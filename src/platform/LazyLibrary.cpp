/*
 * Holds a QLibrary for a name and version. resolve() looks up symbols only once the library is
 * loaded and keeps the first name it failed on, which complete() checks.
 */
#include "LazyLibrary.h"

LazyLibrary::LazyLibrary(const QString &name, int version)
    : m_library(name, version)
    , m_name(name)
    , m_version(version)
{
}

bool LazyLibrary::open()
{
    return m_library.isLoaded() || m_library.load();
}

QString LazyLibrary::fileName() const
{
    return QStringLiteral("lib%1.so.%2").arg(m_name).arg(m_version);
}

QFunctionPointer LazyLibrary::resolve(const char *name)
{
    const QFunctionPointer f = m_library.isLoaded() ? m_library.resolve(name) : nullptr;
    if (!f && m_missing.isEmpty())
        m_missing = QString::fromLatin1(name);
    return f;
}
