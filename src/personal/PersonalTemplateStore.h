#pragma once

#include "PendingMove.h"
#include "PersonalText.h"
#include "Profile.h"

#include <QList>
#include <QStringList>

// The personal template file 个人模板.txt: one section per organ, one key
// per disease, the value holding description and conclusion. The order of
// sections and keys in the file is the order of the tree. The file is the
// only copy: every call reads it, every change replaces it atomically.
//
// Names given to it are taken as typed and stored in PersonalText's name form;
// lookups ignore letter case, as the profile does.
class PersonalTemplateStore
{
public:
    struct Organ
    {
        QString name;
        QStringList diseases;
    };

    explicit PersonalTemplateStore(QString path);
    const QString &path() const { return m_profile.path(); }

    // Organs in file order with their diseases, each listed once (a section
    // or key repeated by hand shows its first occurrence). One reading.
    QList<Organ> outline() const;
    QStringList organs() const;
    QStringList diseases(const QString &organ) const;
    bool contains(const QString &organ, const QString &disease) const;

    // Both texts of a template, empty when there is no such template.
    PersonalText::TemplateTexts read(const QString &organ, const QString &disease) const;

    // Writes one template: in place when it exists, a new disease at the end
    // of its organ, a new organ at the end of the file.
    bool save(const QString &organ, const QString &disease, const QString &description, const QString &conclusion);

    RenameOutcome renameOrgan(const QString &organ, const QString &newName);
    RenameOutcome renameDisease(const QString &organ, const QString &disease, const QString &newName);

    bool removeOrgan(const QString &organ);
    bool removeDisease(const QString &organ, const QString &disease);

    PendingMove markOrgan(const QString &organ) const;
    PendingMove markDisease(const QString &organ, const QString &disease) const;
    // Moves the marked item before or after the target (an organ when
    // targetDisease is empty). The marked item is moved as the file holds it
    // now, so nothing written since the mark is lost.
    MoveOutcome move(const PendingMove &mark, const QString &targetOrgan, const QString &targetDisease, MovePlace place);

private:
    MoveOutcome moveOrgan(const QString &organ, const QString &target, MovePlace place);
    MoveOutcome moveDisease(const PendingMove &mark, const QString &targetOrgan, const QString &targetDisease,
                            MovePlace place);

    Profile m_profile;
};
