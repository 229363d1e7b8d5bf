#pragma once

#include "OrganSelection.h"

#include <QList>
#include <QObject>
#include <QStringList>

// The behaviour of the quick-template panel and its pop-up disease list,
// apart from any widget: the boxes of either layout and the pop-up frame
// forward their events here and show what it reports after changed().
class QuickPanel : public QObject
{
    Q_OBJECT

public:
    // Box numbers: organs 1..32, then the two effusion boxes.
    static constexpr int PleuralBox = 33;
    static constexpr int AbdominalBox = 34;
    static constexpr int BoxCount = 34;

    explicit QuickPanel(OrganSelection &selection, QObject *parent = nullptr);

    const OrganSelection &selection() const { return m_selection; }

    bool isTicked(int box) const;
    // Blue while the organ has diseases (an effusion box: while ticked).
    bool isBlue(int box) const;
    // An organ box that has a disease list to open.
    static bool hasList(int box);

    // A left click left the box ticked or unticked.
    void boxClicked(int box, bool ticked);
    // A right click on a box: loads the organ's list and shows the pop-up.
    // Ignored (false) while the pop-up is visible or for a box without list.
    bool openPopup(int box);
    // The user changed the tick of entry k (1-based) of the pop-up's list.
    void setEntryTicked(int k, bool ticked);
    // "确认并退出": an organ with diseases is ticked; the pop-up closes.
    void confirmPopup();
    // "清空所有项": the list unticked and the organ's diseases forgotten.
    void clearPopupEntries();
    // ClearQuickSelection; the small layout also closes the pop-up.
    void clearSelection(bool hidePopup);

    bool isPopupVisible() const { return m_popupVisible; }
    int popupOrgan() const { return m_popupOrgan; }
    QStringList popupEntries() const;
    bool isEntryTicked(int k) const;

signals:
    // Any box or the pop-up changed: the widgets show the new state.
    void changed();

private:
    void tickOrgan(int organ);

    OrganSelection &m_selection;
    int m_popupOrgan = 0;
    bool m_popupVisible = false;
    QList<bool> m_entryTicks;
};
