/*
 * Holds, for each organ number, whether its box is ticked and which disease codes it carries.
 * Every accessor passes through isOrgan. tick() applies the exclusion rules: the uterus and the
 * four pregnancy stages exclude one another, and Ovulation excludes both adnexa (and each adnexa
 * excludes Ovulation). Unticking clears the organ's codes, so an excluded organ comes back empty.
 */
#include "OrganSelection.h"

#include "DiseaseCodeAlphabet.h"

namespace {

// At most one of these is ticked at a time.
const QList<int> UterusGroup = {
    int(Organ::Uterus), int(Organ::VeryEarlyPregnancy), int(Organ::EarlyPregnancy),
    int(Organ::EarlyMidPregnancy), int(Organ::MidLatePregnancy),
};
// Ticking 测排卵 resets both adnexa; ticking either adnexa resets 测排卵.
const QList<int> Adnexa = {int(Organ::RightAdnexa), int(Organ::LeftAdnexa)};
const QList<int> Ovulation = {int(Organ::Ovulation)};

} // namespace

// Sets both values directly and applies none of tick()'s partner rules.
void OrganSelection::setOrgan(int organ, bool selected, const QString &codes)
{
    setSelected(organ, selected);
    setCodes(organ, codes);
}

void OrganSelection::setSelected(int organ, bool selected)
{
    if (isOrgan(organ))
        m_selected[organ] = selected;
}

void OrganSelection::setCodes(int organ, const QString &codes)
{
    if (isOrgan(organ))
        m_codes[organ] = codes;
}

bool OrganSelection::isSelected(int organ) const
{
    return isOrgan(organ) && m_selected[organ];
}

QString OrganSelection::codes(int organ) const
{
    return isOrgan(organ) ? m_codes[organ] : QString();
}

bool OrganSelection::hasDisease(int organ, int k) const
{
    const QString code = DiseaseCodeAlphabet::codeOf(k);
    // The empty-code check matters because every QString contains "". Without it, an out-of-range
    // k would count as ticked.
    return isOrgan(organ) && !code.isEmpty() && m_codes[organ].contains(code);
}

QList<int> OrganSelection::partnersOf(int organ)
{
    if (UterusGroup.contains(organ)) {
        QList<int> others = UterusGroup;
        others.removeAll(organ);
        return others;
    }
    if (Adnexa.contains(organ))
        return Ovulation;
    if (Ovulation.contains(organ))
        return Adnexa;
    return {};
}

// For example, tick(22) (Uterus) unticks organs 26 to 29 and returns them, and tick(25)
// (Ovulation) unticks organs 23 and 24. The two adnexa do not exclude each other.
QList<int> OrganSelection::tick(int organ)
{
    if (!isOrgan(organ))
        return {};
    m_selected[organ] = true;
    const QList<int> partners = partnersOf(organ);
    for (int other : partners)
        untick(other);
    // All partners are returned, whether or not they were ticked, so the caller can refresh every
    // box that may have changed.
    return partners;
}

void OrganSelection::untick(int organ)
{
    if (!isOrgan(organ))
        return;
    m_selected[organ] = false;
    m_codes[organ].clear();
}

void OrganSelection::addDisease(int organ, int k)
{
    const QString code = DiseaseCodeAlphabet::codeOf(k);
    // Appends only missing codes, so the codes keep their ticking order and never hold duplicates.
    // An out-of-range k is ignored.
    if (isOrgan(organ) && !code.isEmpty() && !m_codes[organ].contains(code))
        m_codes[organ] += code;
}

void OrganSelection::removeDisease(int organ, int k)
{
    const QString code = DiseaseCodeAlphabet::codeOf(k);
    // QString::remove deletes every occurrence of the code. The organ's selected state is left as
    // it is.
    if (isOrgan(organ) && !code.isEmpty())
        m_codes[organ].remove(code);
}

// Replaces every organ's state with that of a freshly constructed selection.
void OrganSelection::clear()
{
    *this = OrganSelection();
}
