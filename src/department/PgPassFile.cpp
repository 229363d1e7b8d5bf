#include "PgPassFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace PgPassFile {

namespace {

QString escaped(const QString &v)
{
    QString out = v;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char(':'), QStringLiteral("\\:"));
    return out;
}

// The five fields of a line, escapes undone.
QStringList fieldsOf(const QString &line)
{
    QStringList out{QString()};
    for (int i = 0; i < line.size(); ++i) {
        if (line[i] == QLatin1Char('\\') && i + 1 < line.size())
            out.last() += line[++i];
        else if (line[i] == QLatin1Char(':'))
            out << QString();
        else
            out.last() += line[i];
    }
    return out;
}

// One line per server: libpq looks the password up by the server it is
// connecting to, a standby's as well as the primary's.
QList<QStringList> keysOf(const Postgres::Address &a)
{
    QList<QStringList> out;
    for (const auto &[host, port] : a.servers())
        out.append({host, QString::number(port), a.database, a.user});
    return out;
}

} // namespace

QString path()
{
    const QByteArray env = qgetenv("PGPASSFILE");
    if (!env.isEmpty())
        return QFile::decodeName(env);
    return QDir::home().filePath(QStringLiteral(".pgpass"));
}

bool store(const Postgres::Address &address, const QString &password)
{
    QStringList lines;
    QFile old(path());
    if (old.open(QIODevice::ReadOnly)) {
        for (const QString &line : QString::fromUtf8(old.readAll()).split(QLatin1Char('\n'))) {
            if (line.isEmpty() || keysOf(address).contains(fieldsOf(line).mid(0, 4)))
                continue;
            lines << line;
        }
    }
    // libpq takes the first line that matches: the ones for exactly this
    // database go before any wider line ("*") the file already holds.
    const QList<QStringList> keys = keysOf(address);
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        QStringList fields;
        for (const QString &f : *key)
            fields << escaped(f);
        lines.prepend(fields.join(QLatin1Char(':')) + QLatin1Char(':') + escaped(password));
    }
    QSaveFile f(path());
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // libpq ignores a password file others can read.
    if (!f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    f.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return f.commit();
}

QString passwordFor(const Postgres::Address &address)
{
    QFile f(path());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QStringList fields = fieldsOf(line);
        if (fields.size() == 5 && keysOf(address).value(0) == fields.mid(0, 4))
            return fields[4];
    }
    return {};
}

} // namespace PgPassFile
