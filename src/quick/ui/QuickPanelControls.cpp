/*
 * Wires one layout's organ boxes, four buttons and disease pop-up to the shared QuickPanel: widget
 * clicks become panel calls, and each changed signal from the panel runs show, which copies ticks,
 * colours and pop-up entries back onto the widgets. The m_showing flag marks that copying, so the
 * itemChanged signals it causes are not fed back to the panel. Generated texts leave as signals.
 */
#include "QuickPanelControls.h"

#include "DiseasePopup.h"
#include "OrganCheckBox.h"
#include "QuickGenerator.h"
#include "QuickPanel.h"

#include <QListWidget>
#include <QPushButton>

QuickPanelControls::QuickPanelControls(QuickPanel &panel, DiseasePopup *popup, Layout layout, QObject *parent)
    : QObject(parent), m_panel(panel), m_popup(popup), m_layout(std::move(layout))
{
    connect(&m_panel, &QuickPanel::changed, this, &QuickPanelControls::show);
    connect(m_popup->list(), &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        // List rows count from 0 and panel entries from 1, hence the +1; changes made by show
        // itself are skipped.
        if (!m_showing)
            m_panel.setEntryTicked(m_popup->list()->row(item) + 1, item->checkState() == Qt::Checked);
    });
    // A click on a disease's name ticks it as a click on its square does;
    // the square has already changed its state by the time of the click.
    connect(m_popup->list(), &QListWidget::itemPressed, this, [this](QListWidgetItem *item) {
        // The state is recorded at the press so the click handler can tell whether the square
        // already toggled the item.
        m_pressedEntry = item;
        m_pressedState = item->checkState();
    });
    connect(m_popup->list(), &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // An unchanged state means the click landed on the name, so it is toggled here; if the
        // square changed it, the states differ and nothing more happens.
        if (item == m_pressedEntry && item->checkState() == m_pressedState)
            item->setCheckState(m_pressedState == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        m_pressedEntry = nullptr;
    });
    connect(m_popup->clearButton(), &QPushButton::clicked, &m_panel, &QuickPanel::clearPopupEntries);
    connect(m_popup->confirmButton(), &QPushButton::clicked, &m_panel, &QuickPanel::confirmPopup);
}

void QuickPanelControls::addBox(OrganCheckBox *box)
{
    m_boxes.insert(box->box(), box);
    // clicked, unlike toggled, is not emitted by setChecked, so show's updates do not call back
    // into the panel.
    connect(box, &QCheckBox::clicked, this, [this, box](bool ticked) { m_panel.boxClicked(box->box(), ticked); });
    connect(box, &OrganCheckBox::rightClicked, this, &QuickPanelControls::rightClicked);
    // The box starts from the panel's present state rather than waiting for the next changed
    // signal.
    box->setChecked(m_panel.isTicked(box->box()));
    box->setBlue(m_panel.isBlue(box->box()));
}

void QuickPanelControls::addButtons(QPushButton *clear, QPushButton *describe, QPushButton *conclude,
                                    QPushButton *note)
{
    connect(clear, &QPushButton::clicked, this, [this] {
        clearQuickSelection();
        moveFocusOff();
    });
    connect(describe, &QPushButton::clicked, this, [this] {
        emit descriptionGenerated(generateQuickDescription(m_panel.selection(), m_colour()));
        moveFocusOff();
    });
    connect(conclude, &QPushButton::clicked, this, [this] {
        emit conclusionGenerated(generateQuickConclusion(m_panel.selection(), m_colour()));
        moveFocusOff();
    });
    connect(note, &QPushButton::clicked, this, [this] {
        emit noteGenerated(generateQuickNote(m_panel.selection(), m_colour()));
        moveFocusOff();
    });
}

void QuickPanelControls::clearQuickSelection()
{
    m_panel.clearSelection(m_layout.clearHidesPopup);
}

void QuickPanelControls::moveFocusOff()
{
    if (m_layout.focusTarget)
        m_layout.focusTarget->setFocus(Qt::OtherFocusReason);
}

void QuickPanelControls::rightClicked(int box)
{
    // A right click does nothing while a pop-up is open or when the box has no disease list, so it
    // cannot take over an open pop-up.
    if (m_panel.isPopupVisible() || !QuickPanel::hasList(box))
        return;
    m_popup->move(m_layout.popupPlace(m_boxes.value(box)));
    m_panel.openPopup(box);
}

void QuickPanelControls::placePopup()
{
    // Only moves the frame when the open pop-up's organ has a box in this layout.
    if (m_panel.isPopupVisible() && m_boxes.contains(m_panel.popupOrgan()))
        m_popup->move(m_layout.popupPlace(m_boxes.value(m_panel.popupOrgan())));
}

// Brings the boxes and the pop-up in line with the panel's state.
void QuickPanelControls::show()
{
    m_showing = true;
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        it.value()->setChecked(m_panel.isTicked(it.key()));
        it.value()->setBlue(m_panel.isBlue(it.key()));
    }
    QListWidget *list = m_popup->list();
    if (!m_panel.isPopupVisible()) {
        m_popup->hide();
    } else {
        // The list is rebuilt only when the pop-up is newly shown or shows another organ;
        // otherwise its items stay and only their tick states are synced below.
        if (m_popup->isHidden() || m_listedOrgan != m_panel.popupOrgan()) {
            // A newly opened pop-up lists the organ's diseases afresh.
            m_pressedEntry = nullptr;
            // clear deletes the items, which is why the pressed item was forgotten just before.
            list->clear();
            for (const QString &name : m_panel.popupEntries()) {
                auto *item = new QListWidgetItem(name, list);
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Unchecked);
            }
            m_listedOrgan = m_panel.popupOrgan();
            m_popup->show();
            m_popup->raise();
        }
    }
    for (int row = 0; row < list->count(); ++row) {
        const Qt::CheckState state = m_panel.isEntryTicked(row + 1) ? Qt::Checked : Qt::Unchecked;
        // Only rows whose state differs are set, so unchanged rows emit no itemChanged.
        if (list->item(row)->checkState() != state)
            list->item(row)->setCheckState(state);
    }
    m_showing = false;
}
