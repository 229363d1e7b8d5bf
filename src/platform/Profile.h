#pragma once

#include <QString>
#include <QStringList>

// An INI file with the private-profile behaviour the workstation relies on:
// case-insensitive lookups, values replaced in place, a new key appended at
// the end of its section, a new section at the end of the file. The file is
// GB18030 text with CR LF lines. Reading a missing file gives defaults and
// does not create it; every write replaces the file atomically at once.
class Profile
{
public:
    explicit Profile(QString path);

    const QString &path() const { return m_path; }

    QString read(const QString &section, const QString &key,
                 const QString &defaultValue = QString()) const;
    bool contains(const QString &section, const QString &key) const;

    bool write(const QString &section, const QString &key, const QString &value);
    bool deleteKey(const QString &section, const QString &key);
    bool deleteSection(const QString &section);

    QStringList sectionNames() const;
    QStringList keyNames(const QString &section) const;

private:
    QStringList loadLines() const;
    bool saveLines(const QStringList &lines) const;

    QString m_path;
};
