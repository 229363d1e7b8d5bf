/*
 * Keeps the quick-template panel's state over a shared OrganSelection. Box ticks and colours are
 * read from the selection, and clicks, pop-up edits and clears are written back to it, each
 * followed by changed() so the widgets redraw. The pop-up keeps three things: the organ it shows
 * (0 until the first opening), whether it is visible, and m_entryTicks, where entry k sits at
 * index k-1. Entry edits go straight into the selection, so confirming only decides whether the
 * organ gets ticked.
 */
#include "QuickPanel.h"

#include "DiseaseLists.h"

QuickPanel::QuickPanel(OrganSelection &selection, QObject *parent)
    : QObject(parent), m_selection(selection)
{
}

bool QuickPanel::isTicked(int box) const
{
    if (box == PleuralBox)
        return m_selection.pleuralEffusion();
    if (box == AbdominalBox)
        return m_selection.abdominalEffusion();
    return m_selection.isSelected(box);
}

// An effusion box has no disease codes, so its colour follows its tick. An organ box is blue while
// its codes are non-empty, ticked or not.
bool QuickPanel::isBlue(int box) const
{
    if (box == PleuralBox || box == AbdominalBox)
        return isTicked(box);
    return !m_selection.codes(box).isEmpty();
}

bool QuickPanel::hasList(int box)
{
    return !DiseaseLists::diseases(box).isEmpty();
}

void QuickPanel::tickOrgan(int organ)
{
    const QList<int> reset = m_selection.tick(organ);
    // The pop-up of an organ that was just reset would edit codes that no
    // longer count: it goes away unconfirmed.
    if (m_popupVisible && reset.contains(m_popupOrgan))
        m_popupVisible = false;
}

// Organ boxes are 1..OrganCount; the effusion boxes keep their own flags in the selection.
void QuickPanel::boxClicked(int box, bool ticked)
{
    if (box == PleuralBox) {
        m_selection.setPleuralEffusion(ticked);
    } else if (box == AbdominalBox) {
        m_selection.setAbdominalEffusion(ticked);
    } else if (box >= 1 && box <= OrganCount) {
        if (ticked) {
            tickOrgan(box);
        } else {
            // Unticking the organ whose pop-up is open clears the shown entry ticks, but the
            // pop-up stays visible.
            m_selection.untick(box);
            if (m_popupVisible && m_popupOrgan == box)
                m_entryTicks.fill(false);
        }
    } else {
        // Any other box number changes nothing and emits no signal.
        return;
    }
    emit changed();
}

bool QuickPanel::openPopup(int box)
{
    // A right click while the pop-up is open never reloads m_entryTicks for another organ.
    if (m_popupVisible || !hasList(box))
        return false;
    m_popupOrgan = box;
    const int count = int(DiseaseLists::diseases(box).size());
    m_entryTicks.clear();
    // For example, a 3-entry list with only entry 2 in the selection loads [false, true, false].
    for (int k = 1; k <= count; ++k)
        m_entryTicks << m_selection.hasDisease(box, k);
    m_popupVisible = true;
    emit changed();
    return true;
}

void QuickPanel::setEntryTicked(int k, bool ticked)
{
    // Nothing changes before the first opening, when m_popupOrgan is still 0, or for entry numbers
    // outside the loaded list.
    if (m_popupOrgan == 0 || k < 1 || k > m_entryTicks.size())
        return;
    m_entryTicks[k - 1] = ticked;
    if (ticked)
        m_selection.addDisease(m_popupOrgan, k);
    else
        m_selection.removeDisease(m_popupOrgan, k);
    emit changed();
}

void QuickPanel::confirmPopup()
{
    // The entries were already stored as they were ticked. Confirming ticks the organ only if at
    // least one disease remains, and it closes the pop-up either way.
    if (m_popupOrgan != 0 && !m_selection.codes(m_popupOrgan).isEmpty())
        tickOrgan(m_popupOrgan);
    m_popupVisible = false;
    emit changed();
}

void QuickPanel::clearPopupEntries()
{
    m_entryTicks.fill(false);
    // The empty codes string forgets all of the organ's diseases.
    if (m_popupOrgan != 0)
        m_selection.setCodes(m_popupOrgan, QString());
    emit changed();
}

void QuickPanel::clearSelection(bool hidePopup)
{
    m_selection.clear();
    if (hidePopup)
        m_popupVisible = false;
    emit changed();
}

QStringList QuickPanel::popupEntries() const
{
    return DiseaseLists::diseases(m_popupOrgan);
}

bool QuickPanel::isEntryTicked(int k) const
{
    // Entry numbers outside the loaded list read as unticked.
    return k >= 1 && k <= m_entryTicks.size() && m_entryTicks[k - 1];
}
