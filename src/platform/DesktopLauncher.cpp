/*
 * Reads and writes freedesktop launcher files. targetOf takes the first Exec value in the [Desktop
 * Entry] group, undoes the value escaping and then the Exec quoting, and returns the absolute path
 * of the program. existsFor compares that against every launcher in a folder. create applies the
 * same two layers in reverse and writes the file atomically before marking it executable.
 */
#include "DesktopLauncher.h"

#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace DesktopLauncher {

namespace {

// First word of an Exec value, honouring the desktop-entry quoting rules.
QString firstWord(const QString &exec)
{
    // Example: `"/opt/my app/run" -x` gives `/opt/my app/run`. Leading spaces are skipped, and
    // backslash escapes count only inside quotes.
    QString word;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                word += exec[++i];
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                word += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c.isSpace()) {
            if (!word.isEmpty())
                break;
        } else {
            word += c;
        }
    }
    return word;
}

QString quoteArg(const QString &arg)
{
    // Backslash is escaped first so the backslashes added for the other characters are not
    // doubled; for example, `a$b` becomes `"a\$b"`.
    QString q = arg;
    for (const char *special : {"\\", "\"", "`", "$"})
        q.replace(QLatin1String(special), QLatin1String("\\") + QLatin1String(special));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Desktop-entry string values escape backslashes; in Exec they are doubled again.
QString escapeValue(const QString &v)
{
    // Backslash goes first so that the `\n` written for a newline keeps a single backslash.
    QString e = v;
    e.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    e.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return e;
}

QString unescapeValue(const QString &v)
{
    // `\n` becomes a newline, any other escaped character stands for itself, and a lone trailing
    // backslash is kept.
    QString out;
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (v[i] == QLatin1Char('\\') && i + 1 < v.size()) {
            const QChar n = v[++i];
            out += n == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : n;
        } else {
            out += v[i];
        }
    }
    return out;
}

} // namespace

QString targetOf(const QString &launcherPath)
{
    QFile f(launcherPath);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    bool inEntry = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        // Only keys inside the [Desktop Entry] group count, and the first Exec line found there
        // wins.
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (inEntry && line.startsWith(QLatin1String("Exec="))) {
            QString word = firstWord(unescapeValue(line.mid(5)));
            // A relative word is resolved against the current directory.
            return word.isEmpty() ? QString() : QFileInfo(word).absoluteFilePath();
        }
    }
    return {};
}

bool existsFor(const QString &desktopDir, const QString &program)
{
    // Paths are compared exactly after making both absolute; an unreadable launcher gives an empty
    // target and never matches.
    const QString target = QFileInfo(program).absoluteFilePath();
    const QDir dir(desktopDir);
    for (const QString &name : dir.entryList({QStringLiteral("*.desktop")}, QDir::Files)) {
        if (targetOf(dir.filePath(name)) == target)
            return true;
    }
    return false;
}

bool create(const QString &desktopDir, const QString &name, const QString &program, const QString &workingDir,
            const QString &icon)
{
    if (!QDir().mkpath(desktopDir))
        return false;
    const QString path = QDir(desktopDir).filePath(name + QStringLiteral(".desktop"));
    // Exec goes through quoteArg and then escapeValue: `a\b` becomes `"a\\b"` and then `"a\\\\b"`,
    // and targetOf undoes both layers to get back `a\b`.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Version=1.0\n"
                                        "Name=%1\n"
                                        "Exec=%2\n"
                                        "Path=%3\n"
                                        "Terminal=false\n")
                             .arg(escapeValue(name), escapeValue(quoteArg(program)), escapeValue(workingDir))
        + (icon.isEmpty() ? QString() : QStringLiteral("Icon=%1\n").arg(escapeValue(icon)));
    // An existing launcher of the same name is replaced whole.
    if (!AtomicFile::write(path, text.toUtf8()))
        return false;
    // Desktops only start launchers that are marked executable.
    return QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

} // namespace DesktopLauncher
