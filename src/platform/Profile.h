#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// An INI file with the private-profile behaviour the workstation relies on:
// case-insensitive lookups, values replaced in place, a new key appended at
// the end of its section, a new section at the end of the file. The file is
// GB18030 text with CR LF lines (a UTF-8 file is recognised by its byte-order
// mark; lone CR or LF line ends are read as well). Reading a missing file
// gives defaults and does not create it; every write replaces the file
// atomically at once (through a symbolic link, its target) and keeps every
// line it does not change byte for byte, line end included.
//
// Section names and keys often come from what the user typed (departments,
// doctors, template names). The characters a line would read as structure
// are stored in their full-width forms: see safeName. Every call below
// applies it to the names it is given, so a name can never break the file;
// names come back as stored.
class Profile
{
public:
    explicit Profile(QString path);

    const QString &path() const { return m_path; }

    // The form a section name or key takes in the file: "[" "]" "=" and a
    // leading ";" as "［" "］" "＝" "；", line breaks removed. Callers that keep
    // such names in lists keep this form, which is what a later read gives.
    static QString safeName(const QString &name);

    QString read(const QString &section, const QString &key,
                 const QString &defaultValue = QString()) const;
    bool contains(const QString &section, const QString &key) const;

    // Every change below gives false when the file could not be written;
    // the failure handler hears of it as well.
    [[nodiscard]] bool write(const QString &section, const QString &key, const QString &value);
    [[nodiscard]] bool deleteKey(const QString &section, const QString &key);
    [[nodiscard]] bool deleteSection(const QString &section);

    // Hears of every change that could not reach the file, with its path:
    // the place where the user is told that a setting was not saved.
    void setFailureHandler(std::function<void(const QString &)> handler) { m_failureHandler = std::move(handler); }
    // Some change of this object failed since it was made.
    bool hasFailed() const { return m_failed; }
    // Something stands under the file's name that can be neither read nor
    // replaced: a folder, or a symbolic link to nothing in no folder.
    bool isUnusable() const;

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
    [[nodiscard]] bool renameSection(const QString &section, const QString &newName);
    // The key's line keeps its place and its stored value under a new key.
    [[nodiscard]] bool renameKey(const QString &section, const QString &key, const QString &newKey);
    // The section's lines from its header up to the next header or the end
    // of the file, each ending CR LF; empty when there is no such section.
    QString sectionText(const QString &section) const;
    // The key's whole line: key "=" value, as stored.
    QString keyLine(const QString &section, const QString &key) const;
    // Takes the section's lines out and puts them back before the header of
    // beforeSection, or at the end of the file when beforeSection is empty.
    [[nodiscard]] bool moveSection(const QString &section, const QString &beforeSection);
    // Takes the key's line out of fromSection and puts it directly before or
    // after anchorKey's line in toSection.
    [[nodiscard]] bool moveKey(const QString &fromSection, const QString &key, const QString &toSection,
                 const QString &anchorKey, bool after);

private:
    // One line of the file: its bytes as read, its line end and its text.
    struct Line
    {
        QByteArray bytes;
        QByteArray end;
        QString text;
        bool added = false;
    };
    struct Content
    {
        QByteArray bom;
        bool utf8 = false;
        // The file is there but could not be read: writing would replace
        // every setting in it by the few of this change.
        bool unreadable = false;
        QList<Line> lines;
        QByteArray encode(const QString &text) const;
    };
    Content load() const;
    bool save(const Content &content) const;
    // A change that did not reach the file: noted, told, false.
    bool failed() const;

    QString m_path;
    std::function<void(const QString &)> m_failureHandler;
    mutable bool m_failed = false;
};
