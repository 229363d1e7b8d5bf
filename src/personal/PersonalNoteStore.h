#pragma once

#include "PendingMove.h"
#include "Profile.h"

#include <QStringList>

// The personal note file 个人备注.txt: the one section [个人备注], one key per
// note in list order. Every call reads the file, every change replaces it
// atomically. Names are taken as typed and stored in PersonalText's name form.
class PersonalNoteStore
{
public:
    explicit PersonalNoteStore(QString path);
    const QString &path() const { return m_profile.path(); }

    static QString section();  // "个人备注"

    // The note names in file order, each once. One reading.
    QStringList notes() const;
    bool contains(const QString &name) const;
    // The content with CR LF line breaks; empty when there is no such note.
    QString read(const QString &name) const;

    // In place when the name exists, appended at the end otherwise.
    bool save(const QString &name, const QString &content);
    RenameOutcome rename(const QString &name, const QString &newName);
    bool remove(const QString &name);

    PendingMove mark(const QString &name) const;
    // Moves the marked note before or after the target, as the file holds it now.
    MoveOutcome move(const PendingMove &mark, const QString &target, MovePlace place);

private:
    Profile m_profile;
};
