#pragma once

#include "OrganComposer.h"

#include <QList>
#include <QString>

// What the quick-template panel holds: for each organ number 1..32 whether its
// box is ticked and which diseases are ticked in its list (one DiseaseCode
// character per disease, in ticking order), plus the two effusion boxes.
// One instance serves both layouts; the text generators read it and never
// change it.
class OrganSelection
{
public:
    // Code texts are kept for numbers 1..35; 33..35 belong to no box.
    static constexpr int CodeSlots = 35;

    // --- plain access (no exclusion rules) -------------------------------
    // Sets one organ's state as a whole; numbers outside 1..32 are ignored.
    void setOrgan(int organ, bool selected, const QString &codes);
    void setSelected(int organ, bool selected);
    void setCodes(int organ, const QString &codes);
    void setPleuralEffusion(bool selected) { m_pleural = selected; }
    void setAbdominalEffusion(bool selected) { m_abdominal = selected; }

    bool isSelected(int organ) const;
    bool isSelected(Organ organ) const { return isSelected(int(organ)); }
    QString codes(int organ) const;
    QString codes(Organ organ) const { return codes(int(organ)); }
    // Disease k (1-based) of the organ's list is among its codes.
    bool hasDisease(int organ, int k) const;
    bool hasDisease(Organ organ, int k) const { return hasDisease(int(organ), k); }
    // Selected with at least one disease.
    bool isAbnormal(Organ organ) const { return isSelected(organ) && !codes(organ).isEmpty(); }
    bool pleuralEffusion() const { return m_pleural; }
    bool abdominalEffusion() const { return m_abdominal; }

    // --- the panel's rules -----------------------------------------------
    // The box becomes ticked: selected, and the partners of its exclusion
    // group are reset (unselected, no codes). Returns the partners reset.
    QList<int> tick(int organ);
    // The box becomes unticked: unselected and its diseases forgotten.
    void untick(int organ);
    // Adds the code of disease k unless present / removes every occurrence.
    void addDisease(int organ, int k);
    void removeDisease(int organ, int k);
    // The boxes ticking this organ resets: the other members of the uterus
    // group, or the other side of the ovulation pair.
    static QList<int> partnersOf(int organ);
    // ClearQuickSelection: every code text emptied, every box unselected.
    void clear();

    friend bool operator==(const OrganSelection &, const OrganSelection &) = default;

private:
    static bool isOrgan(int organ) { return organ >= 1 && organ <= OrganCount; }

    bool m_selected[OrganCount + 1] = {};
    QString m_codes[CodeSlots + 1];
    bool m_pleural = false;
    bool m_abdominal = false;
};
