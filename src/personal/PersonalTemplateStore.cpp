/*
 * Maps the personal template tree onto a profile: organs are sections, diseases are keys, and each
 * value is a template built by PersonalText. Listings come from one outline reading with
 * case-insensitive duplicates dropped, and writes, renames and removals pass storedName forms to
 * the profile. A move starts with markOrgan or markDisease and ends with move, which checks the
 * item kinds, reads the current order and lets the profile relocate the section or key.
 */
#include "PersonalTemplateStore.h"

#include "PersonalNames.h"

using PersonalNames::indexOf;
using PersonalNames::same;
using PersonalText::storedName;

PersonalTemplateStore::PersonalTemplateStore(QString path)
    : m_profile(std::move(path))
{
}

QList<PersonalTemplateStore::Organ> PersonalTemplateStore::outline() const
{
    QList<Organ> organs;
    for (const Profile::Section &s : m_profile.outline()) {
        // Sections without a name take no place in the tree.
        if (s.name.isEmpty())
            continue;
        bool seen = false;
        for (const Organ &o : organs)
            seen = seen || same(o.name, s.name);
        // The profile reads the first section of a name; a repeated one stays
        // in the file untouched.
        if (!seen)
            organs.append(Organ{s.name, PersonalNames::unique(s.keys)});
    }
    return organs;
}

QStringList PersonalTemplateStore::organs() const
{
    QStringList names;
    // Derived from outline, so an organ repeated in the file appears once here too.
    for (const Organ &o : outline())
        names.append(o.name);
    return names;
}

QStringList PersonalTemplateStore::diseases(const QString &organ) const
{
    return PersonalNames::unique(m_profile.keyNames(storedName(organ)));
}

bool PersonalTemplateStore::contains(const QString &organ, const QString &disease) const
{
    return m_profile.contains(storedName(organ), storedName(disease));
}

PersonalText::TemplateTexts PersonalTemplateStore::read(const QString &organ, const QString &disease) const
{
    const QString value = m_profile.read(storedName(organ), storedName(disease));
    // The value is cut to the read-buffer size before splitting, so a cut inside a long
    // description leaves the conclusion empty.
    return PersonalText::splitTemplateValue(PersonalText::limitToReadBuffer(value));
}

bool PersonalTemplateStore::save(const QString &organ, const QString &disease, const QString &description,
                                 const QString &conclusion)
{
    const QString o = storedName(organ);
    const QString d = storedName(disease);
    // Names made only of spaces become empty after storedName and are refused without touching the
    // file.
    if (o.isEmpty() || d.isEmpty())
        return false;
    return m_profile.write(o, d, PersonalText::templateValue(description, conclusion));
}

RenameOutcome PersonalTemplateStore::renameOrgan(const QString &organ, const QString &newName)
{
    const QString from = storedName(organ);
    const QString to = storedName(newName);
    if (to.isEmpty() || to == from)
        return RenameOutcome::Unchanged;
    // Checked against the organ list as read now; excluding the old name lets a change of letter
    // case through.
    if (PersonalNames::takenByAnother(organs(), from, to))
        return RenameOutcome::Conflict;
    return m_profile.renameSection(from, to) ? RenameOutcome::Renamed : RenameOutcome::Failed;
}

RenameOutcome PersonalTemplateStore::renameDisease(const QString &organ, const QString &disease, const QString &newName)
{
    const QString o = storedName(organ);
    const QString from = storedName(disease);
    const QString to = storedName(newName);
    if (to.isEmpty() || to == from)
        return RenameOutcome::Unchanged;
    // Only diseases of the same organ count as a conflict.
    if (PersonalNames::takenByAnother(diseases(o), from, to))
        return RenameOutcome::Conflict;
    return m_profile.renameKey(o, from, to) ? RenameOutcome::Renamed : RenameOutcome::Failed;
}

bool PersonalTemplateStore::removeOrgan(const QString &organ)
{
    return m_profile.deleteSection(storedName(organ));
}

bool PersonalTemplateStore::removeDisease(const QString &organ, const QString &disease)
{
    return m_profile.deleteKey(storedName(organ), storedName(disease));
}

PendingMove PersonalTemplateStore::markOrgan(const QString &organ) const
{
    PendingMove m;
    m.kind = PendingMove::Kind::Organ;
    m.organ = storedName(organ);
    m.text = m_profile.sectionText(m.organ);
    return m;
}

PendingMove PersonalTemplateStore::markDisease(const QString &organ, const QString &disease) const
{
    PendingMove m;
    m.kind = PendingMove::Kind::Disease;
    m.organ = storedName(organ);
    m.name = storedName(disease);
    m.text = m_profile.keyLine(m.organ, m.name);
    return m;
}

MoveOutcome PersonalTemplateStore::move(const PendingMove &mark, const QString &targetOrgan,
                                        const QString &targetDisease, MovePlace place)
{
    // An empty targetDisease means the target row is an organ. The kinds must match, or the move
    // is refused before any reading.
    const bool ontoDisease = !targetDisease.isEmpty();
    switch (mark.kind) {
    case PendingMove::Kind::Organ:
        if (ontoDisease)
            return MoveOutcome::OrganOntoDisease;
        return moveOrgan(mark.organ, storedName(targetOrgan), place);
    case PendingMove::Kind::Disease:
        if (!ontoDisease)
            return MoveOutcome::DiseaseOntoOrgan;
        return moveDisease(mark, storedName(targetOrgan), storedName(targetDisease), place);
    case PendingMove::Kind::None:
    case PendingMove::Kind::Note:
        break;
    }
    // No organ or disease is marked, so nothing is done.
    return MoveOutcome::Unchanged;
}

MoveOutcome PersonalTemplateStore::moveOrgan(const QString &organ, const QString &target, MovePlace place)
{
    const QStringList list = organs();
    const qsizetype from = indexOf(list, organ);
    const qsizetype to = indexOf(list, target);
    if (from < 0 || to < 0)
        return MoveOutcome::Failed;
    const bool after = place == MovePlace::After;
    // With organs A,B,C, moving B before C (from 1, to 2) or after A (from 1, to 0) changes
    // nothing.
    if (PersonalNames::moveChangesNothing(from, to, after))
        return MoveOutcome::Unchanged;
    // Before the target's header, or before the header of the organ after
    // it; after the last organ means the end of the file.
    const QString anchor = !after ? list[to] : (to + 1 < list.size() ? list[to + 1] : QString());
    // With A,B,C, moving A after C finds no organ after C, so the anchor is empty; moving C after
    // A anchors before B.
    return m_profile.moveSection(list[from], anchor) ? MoveOutcome::Moved : MoveOutcome::Failed;
}

MoveOutcome PersonalTemplateStore::moveDisease(const PendingMove &mark, const QString &targetOrgan,
                                               const QString &targetDisease, MovePlace place)
{
    const QStringList source = diseases(mark.organ);
    const qsizetype from = indexOf(source, mark.name);
    // Within one organ, both indexes come from the same reading.
    const QStringList destination = same(mark.organ, targetOrgan) ? source : diseases(targetOrgan);
    const qsizetype to = indexOf(destination, targetDisease);
    if (from < 0 || to < 0)
        return MoveOutcome::Failed;
    const bool after = place == MovePlace::After;
    // Across organs the neighbour check does not apply, since the item lands in another list; a
    // name already present in the target organ is refused instead.
    if (!same(mark.organ, targetOrgan)) {
        if (indexOf(destination, mark.name) >= 0)
            return MoveOutcome::DuplicateDisease;
    } else if (PersonalNames::moveChangesNothing(from, to, after)) {
        return MoveOutcome::Unchanged;
    }
    // The source and target keys are given as the file spells them.
    return m_profile.moveKey(mark.organ, source[from], targetOrgan, destination[to], after) ? MoveOutcome::Moved
                                                                                          : MoveOutcome::Failed;
}
