#include "SmallQuickGroup.h"

#include "DiseasePopup.h"
#include "OrganCheckBox.h"
#include "PlacedPage.h"
#include "QuickPanel.h"
#include "QuickPanelControls.h"
#include "QuickPanelLayout.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;

SmallQuickGroup::SmallQuickGroup(QuickPanel &panel, QWidget *parent)
    : QGroupBox(u"快捷"_s, parent), m_panel(panel)
{
    using namespace QuickPanelLayout;
    const QString prefix = u"小"_s;
    setObjectName(u"快捷分组框"_s);
    setGeometry(SmallGroup);

    // A stack of two pages rather than a tab control with its bar hidden:
    // the pages change only through the picture buttons, never by Ctrl+Tab,
    // and the stack can hold the keyboard focus the buttons give away.
    m_tabs = new QStackedWidget(this);
    m_tabs->setObjectName(u"小模板高级选择夹"_s);
    m_tabs->setGeometry(SmallTabs);
    m_tabs->setFrameShape(QFrame::StyledPanel);
    m_tabs->setFocusPolicy(Qt::ClickFocus);
    PlacedPage *pages[2];
    for (int page = 0; page < 2; ++page) {
        pages[page] = new PlacedPage(m_tabs);
        pages[page]->setObjectName(prefix + u"快捷模板页"_s + QString::number(page + 1));
        m_tabs->addWidget(pages[page]);
    }

    m_popup = new DiseasePopup(prefix, parent);
    const auto popupPlace = [this](const OrganCheckBox *box) {
        // The tab control's own top is not added: the frame ends a few
        // pixels into the row above the box.
        const QPoint at = static_cast<const PlacedPage *>(box->parentWidget())->placeOf(box);
        return QPoint(x() + m_tabs->x() + at.x() - 10, y() + at.y() - m_popup->height() + 5);
    };
    m_controls = new QuickPanelControls(panel, m_popup, {prefix, true, popupPlace, m_tabs}, this);

    QFont boxFont = font();
    boxFont.setPixelSize(11);
    for (const BoxPlace &p : smallBoxes()) {
        auto *box = new OrganCheckBox(p.box, boxCaption(p.box), pages[p.page]);
        box->setObjectName(prefix + boxName(p.box));
        box->resize(std::min(SmallBoxWidth, SmallPageWidth - p.x), SmallBoxHeight);
        pages[p.page]->place(box, QPoint(p.x, p.y));
        box->setFont(boxFont);
        m_controls->addBox(box);
    }
    for (int page = 0; page < 2; ++page) {
        // The button names the page it leads to: a bare arrow did not tell
        // that a second page of organs exists.
        auto *turn = new QToolButton(pages[page]);
        turn->setObjectName(u"图形按钮"_s + QString::number(page + 1));
        turn->setText(page == 0 ? smallPageName(1) + u" ▶"_s : u"◀ "_s + smallPageName(0));
        turn->setToolButtonStyle(Qt::ToolButtonTextOnly);
        turn->setAutoRaise(true);
        turn->resize(SmallPageButton.size());
        pages[page]->place(turn, SmallPageButton.topLeft());
        connect(turn, &QToolButton::clicked, this, [this, page] { switchPage(1 - page); });
    }

    QList<QPushButton *> buttons;
    for (const ButtonPlace &b : QuickPanelLayout::buttons()) {
        auto *button = new QPushButton(QString::fromUtf8(b.caption), this);
        button->setObjectName(prefix + QString::fromUtf8(b.name));
        button->setGeometry(b.small);
        buttons << button;
    }
    m_controls->addButtons(buttons[0], buttons[1], buttons[2], buttons[3]);

    connect(m_controls, &QuickPanelControls::descriptionGenerated, this, &SmallQuickGroup::descriptionGenerated);
    connect(m_controls, &QuickPanelControls::conclusionGenerated, this, &SmallQuickGroup::conclusionGenerated);
    connect(m_controls, &QuickPanelControls::noteGenerated, this, &SmallQuickGroup::noteGenerated);
}

void SmallQuickGroup::setColourReportMode(std::function<bool()> source)
{
    m_controls->setColourReportMode(std::move(source));
}

void SmallQuickGroup::clearQuickSelection()
{
    m_controls->clearQuickSelection();
}

void SmallQuickGroup::switchPage(int page)
{
    if (m_panel.isPopupVisible())
        return;
    m_tabs->setCurrentIndex(page);
    m_controls->moveFocusOff();
}
