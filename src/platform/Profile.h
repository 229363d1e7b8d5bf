#pragma once

#include <QList>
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

    // Every section in file order with its key names, from one reading (a
    // section name may appear twice in a file edited by hand).
    struct Section
    {
        QString name;
        QStringList keys;
    };
    QList<Section> outline() const;

    // Edits of the file's text for files whose order of sections and keys
    // means something. Each reads and replaces the whole file once; every
    // line it does not move or rename stays as it was.
    // The header line of the section becomes "[" newName "]".
    bool renameSection(const QString &section, const QString &newName);
    // The key's line keeps its place and its stored value under a new key.
    bool renameKey(const QString &section, const QString &key, const QString &newKey);
    // The section's lines from its header up to the next header or the end
    // of the file, each ending CR LF; empty when there is no such section.
    QString sectionText(const QString &section) const;
    // The key's whole line: key "=" value, as stored.
    QString keyLine(const QString &section, const QString &key) const;
    // Takes the section's lines out and puts them back before the header of
    // beforeSection, or at the end of the file when beforeSection is empty.
    bool moveSection(const QString &section, const QString &beforeSection);
    // Takes the key's line out of fromSection and puts it directly before or
    // after anchorKey's line in toSection.
    bool moveKey(const QString &fromSection, const QString &key, const QString &toSection,
                 const QString &anchorKey, bool after);

private:
    QStringList loadLines() const;
    bool saveLines(const QStringList &lines) const;

    QString m_path;
};
