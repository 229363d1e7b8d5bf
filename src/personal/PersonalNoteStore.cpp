/*
 * Keeps the personal notes as keys of one profile section and passes every typed name through
 * storedName before it reaches the profile. Reads and changes each go straight to the file; rename
 * and move first read the current list to check conflicts or positions.
 */
#include "PersonalNoteStore.h"

#include "PersonalNames.h"
#include "PersonalText.h"

using PersonalNames::indexOf;
using PersonalText::storedName;

PersonalNoteStore::PersonalNoteStore(QString path)
    : m_profile(std::move(path))
{
}

QString PersonalNoteStore::section()
{
    return QStringLiteral("个人备注");
}

QStringList PersonalNoteStore::notes() const
{
    return PersonalNames::unique(m_profile.keyNames(section()));
}

bool PersonalNoteStore::contains(const QString &name) const
{
    return m_profile.contains(section(), storedName(name));
}

QString PersonalNoteStore::read(const QString &name) const
{
    const QString value = m_profile.read(section(), storedName(name));
    // The cut applies to the stored form, markers included, before the markers turn back into CR
    // LF.
    return PersonalText::decodeLineBreaks(PersonalText::limitToReadBuffer(value));
}

bool PersonalNoteStore::save(const QString &name, const QString &content)
{
    const QString n = storedName(name);
    if (n.isEmpty())
        return false;
    return m_profile.write(section(), n, PersonalText::noteValue(content));
}

RenameOutcome PersonalNoteStore::rename(const QString &name, const QString &newName)
{
    const QString from = storedName(name);
    const QString to = storedName(newName);
    // A bare case change still passes: "abc" to "ABC" differs from the old name, and
    // takenByAnother skips any entry matching the old name, so the rename goes ahead.
    if (to.isEmpty() || to == from)
        return RenameOutcome::Unchanged;
    if (PersonalNames::takenByAnother(notes(), from, to))
        return RenameOutcome::Conflict;
    return m_profile.renameKey(section(), from, to) ? RenameOutcome::Renamed : RenameOutcome::Failed;
}

bool PersonalNoteStore::remove(const QString &name)
{
    return m_profile.deleteKey(section(), storedName(name));
}

PendingMove PersonalNoteStore::mark(const QString &name) const
{
    PendingMove m;
    m.kind = PendingMove::Kind::Note;
    m.name = storedName(name);
    m.text = m_profile.keyLine(section(), m.name);
    return m;
}

MoveOutcome PersonalNoteStore::move(const PendingMove &mark, const QString &target, MovePlace place)
{
    if (mark.kind != PendingMove::Kind::Note)
        return MoveOutcome::Unchanged;
    const QStringList list = notes();
    const qsizetype from = indexOf(list, mark.name);
    const qsizetype to = indexOf(list, storedName(target));
    if (from < 0 || to < 0)
        return MoveOutcome::Failed;
    const bool after = place == MovePlace::After;
    if (PersonalNames::moveChangesNothing(from, to, after))
        return MoveOutcome::Unchanged;
    // Positions use the spellings the file holds, list[from] and list[to], not the names as
    // passed. With notes A,B,C, moving A after B gives from 0, to 1 and after set; that is not a
    // neighbour case, so the result is B,A,C.
    return m_profile.moveKey(section(), list[from], section(), list[to], after) ? MoveOutcome::Moved
                                                                                : MoveOutcome::Failed;
}
