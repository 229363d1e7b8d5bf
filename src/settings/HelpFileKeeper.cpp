/*
 * Keeps the help file on disk equal to a copy built into the program. builtIn reads the copy and
 * its stored MD5 from the resources, and ensure hashes the file on disk and rewrites it through
 * AtomicFile only when the digests differ.
 */
#include "HelpFileKeeper.h"

#include "AtomicFile.h"

#include <QCryptographicHash>
#include <QFile>

namespace HelpFileKeeper {

namespace {

QByteArray resource(const QString &name)
{
    QFile f(name);
    // A resource that cannot be opened yields empty bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

Copy builtIn(bool small)
{
    const QString base = small ? QStringLiteral(":/help/small") : QStringLiteral(":/help/large");
    // trimmed drops surrounding whitespace from the stored digest so that it compares equal to
    // toHex output.
    return {resource(base + QStringLiteral(".chm")), resource(base + QStringLiteral(".md5")).trimmed()};
}

QByteArray digestOf(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex();
}

Outcome ensure(const QString &helpFile, const Copy &copy)
{
    QFile existing(helpFile);
    // A missing or unreadable file skips the comparison and is written.
    if (existing.open(QIODevice::ReadOnly)) {
        QCryptographicHash md5(QCryptographicHash::Md5);
        md5.addData(&existing);
        if (md5.result().toHex() == copy.digest)
            return Outcome::Unchanged;
    }
    return AtomicFile::write(helpFile, copy.data) ? Outcome::Written : Outcome::Failed;
}

} // namespace HelpFileKeeper
