/*
 * Builds the large layout's quick-template page from the QuickPanelLayout tables: one
 * OrganCheckBox per box place and one push button per button entry. All of them are handed to a
 * QuickPanelControls, which links them and the pop-up to the QuickPanel. The page itself places
 * widgets, forwards the controls' three generated texts, and passes its slots on to the controls.
 */
#include "LargeQuickPage.h"

#include "DiseasePopup.h"
#include "OrganCheckBox.h"
#include "QuickPanelControls.h"
#include "QuickPanelLayout.h"

#include <QPushButton>

#include <algorithm>

using namespace Qt::StringLiterals;

LargeQuickPage::LargeQuickPage(QuickPanel &panel, QWidget *templateTabs, QWidget *popupHost, QWidget *parent)
    : PlacedPage(templateTabs, parent)
{
    using namespace QuickPanelLayout;
    const QString prefix = u"大"_s;
    setObjectName(u"大快捷模板页"_s);
    m_popup = new DiseasePopup(prefix, popupHost);

    // The frame's bottom edge sits just above the clicked box.
    const auto popupPlace = [this, templateTabs](const OrganCheckBox *box) {
        // With templateTabs, its position in the host is the origin; without it, the page's own
        // top-left is mapped into the pop-up's parent.
        const QPoint origin = templateTabs ? templateTabs->pos() : mapTo(m_popup->parentWidget(), QPoint());
        const QPoint at = shownPlaceOf(box);
        // Lifting by the frame height minus 4 overlaps the box by 4 pixels. For example, origin
        // (0, 30), box at (10, 200) and a 300-pixel frame give (10, -66).
        return QPoint(origin.x() + at.x(), origin.y() + at.y() - m_popup->height() + 4);
    };
    // The lambda reads positions each time it runs, so a placement after a relayout uses the
    // scaled places.
    m_controls = new QuickPanelControls(panel, m_popup, {prefix, false, popupPlace, templateTabs ? templateTabs : this}, this);

    QFont boxFont = font();
    boxFont.setPixelSize(12);
    for (const BoxPlace &p : largeBoxes()) {
        auto *box = new OrganCheckBox(p.box, boxCaption(p.box), this);
        box->setObjectName(prefix + boxName(p.box));
        // A box near the right edge is narrowed to end at the page width. For example, a box
        // placed 50 pixels from the edge is 50 wide when LargeBoxWidth is larger.
        box->resize(std::min(LargeBoxWidth, LargePageWidth - p.x), LargeBoxHeight);
        place(box, QPoint(p.x, p.y));
        box->setFont(boxFont);
        m_controls->addBox(box);
    }
    QList<QPushButton *> buttons;
    for (const ButtonPlace &b : QuickPanelLayout::buttons()) {
        auto *button = new QPushButton(QString::fromUtf8(b.caption), this);
        button->setObjectName(prefix + QString::fromUtf8(b.name));
        button->resize(b.large.size());
        place(button, b.large.topLeft());
        buttons << button;
    }
    // The four buttons go in the button table's order. Indexing needs that table to hold at least
    // four entries.
    m_controls->addButtons(buttons[0], buttons[1], buttons[2], buttons[3]);
    setFocusPolicy(Qt::StrongFocus);

    connect(m_controls, &QuickPanelControls::descriptionGenerated, this, &LargeQuickPage::descriptionGenerated);
    connect(m_controls, &QuickPanelControls::conclusionGenerated, this, &LargeQuickPage::conclusionGenerated);
    connect(m_controls, &QuickPanelControls::noteGenerated, this, &LargeQuickPage::noteGenerated);
}

void LargeQuickPage::setColourReportMode(std::function<bool()> source)
{
    m_controls->setColourReportMode(std::move(source));
}

void LargeQuickPage::followLayout()
{
    // Relayout comes first because the pop-up's place is computed from the boxes' shown places.
    relayout();
    m_controls->placePopup();
}

void LargeQuickPage::clearQuickSelection()
{
    m_controls->clearQuickSelection();
}
