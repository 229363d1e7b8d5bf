#pragma once

#include <QLibrary>
#include <QString>

#include <type_traits>

// A shared library opened the first time a feature needs it rather than
// when the program starts, and its functions found by name: all of them or
// none (a library of another version may lack one). Its loading and symbol
// binding then cost nothing to a start that never uses the feature.
//
//     LazyLibrary lib(u"pq"_s, 5);
//     if (lib.open()) { lib.bind(f.PQexec, "PQexec"); ... }
//     if (!lib.complete()) ... lib.error() ...
class LazyLibrary
{
public:
    LazyLibrary(const QString &name, int version);

    // Loads the library; false, with error() saying why, when it cannot.
    bool open();
    // Points `function` at the library's function `name`, null if it has
    // none (the first such name is kept in missing()).
    template<class Function>
    void bind(Function &function, const char *name)
    {
        static_assert(std::is_pointer_v<Function>);
        function = reinterpret_cast<Function>(resolve(name));
    }
    // Opened, and every bound function found.
    bool complete() const { return m_library.isLoaded() && m_missing.isEmpty(); }
    // The loader's words when open() failed.
    QString error() const { return m_library.errorString(); }
    // The first function bind() did not find, or empty.
    const QString &missing() const { return m_missing; }
    // The file name the library is looked up by ("libpq.so.5").
    QString fileName() const;

private:
    QFunctionPointer resolve(const char *name);

    QLibrary m_library;
    QString m_name;
    int m_version;
    QString m_missing;
};
