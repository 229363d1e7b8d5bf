/*
 * Builds the 知识 and 帮助 pages in the constructor. For each page, a group box holds one row of radio
 * buttons taken from HelpPageTable, and a HelpBrowser is placed below it. Clicking a button shows
 * its page at once. pageShown first lets HelpFileKeeper ensure the help file and records the
 * outcome, then shows the checked button's page. The small flag chooses one of two fixed
 * geometries.
 */
#include "HelpPages.h"

#include "Controls.h"
#include "HelpBrowser.h"
#include "HelpPageTable.h"

#include <QRadioButton>

namespace {

// Tab-control coordinates, as the rest of the layout table.
struct PageGeometry
{
    QRect group;
    QPoint firstButton;  // inside the group
    QSize button;
    int buttonStep;
    QRect browser;
};

PageGeometry geometry(bool small)
{
    // Each button's x advances by buttonStep; in the small layout the buttons start at x 10, so
    // the third sits at 10 + 2×90 = 190.
    if (small)
        return {{8, 28, 972, 46}, {10, 18}, {80, 22}, 90, {8, 78, 972, 596}};
    return {{10, 30, 1236, 52}, {12, 20}, {100, 24}, 112, {10, 88, 1236, 718}};
}

} // namespace

HelpPages::HelpPages(Controls &controls, QString helpFile, bool small, QObject *parent)
    : QObject(parent)
    , m_controls(controls)
    , m_helpFile(std::move(helpFile))
    , m_small(small)
{
    m_knowledge = addPage(QStringLiteral("知识页"), QStringLiteral("知识分组框"), QStringLiteral("选项"),
                          HelpPageTable::knowledge(), QStringLiteral("知识超文本浏览框"), m_knowledgeChoices);
    m_help = addPage(QStringLiteral("帮助页"), QStringLiteral("帮助分组框"), QStringLiteral("帮助"), HelpPageTable::help(),
                     QStringLiteral("帮助超文本浏览框"), m_helpChoices);
}

HelpBrowser *HelpPages::addPage(const QString &pageName, const QString &groupName, const QString &groupCaption,
                                const QList<HelpPageButton> &buttons, const QString &browserName,
                                QList<Choice> &choices)
{
    const PageGeometry g = geometry(m_small);
    QList<ControlSpec> specs;
    specs.append({groupName, ControlSpec::Kind::Group, pageName, g.group, g.group, groupCaption});
    QPoint at = g.firstButton;
    for (const HelpPageButton &b : buttons) {
        const QRect r(at, g.button);
        specs.append({b.control, ControlSpec::Kind::Radio, groupName, r, r, b.caption});
        at.rx() += g.buttonStep;
    }
    m_controls.addControls(specs);

    QWidget *page = m_controls.must<QWidget>(pageName);
    auto *browser = new HelpBrowser(page);
    browser->setObjectName(m_controls.fullName(browserName));
    // The browser rectangle is in tab-control coordinates, like the layout table; subtracting the
    // page origin places it inside the page widget.
    m_controls.place(browser, g.browser.translated(-LayoutTable::pageOrigin()));

    for (const HelpPageButton &b : buttons) {
        auto *radio = m_controls.must<QRadioButton>(b.control);
        // The page path is captured by value, so each button's lambda keeps its own page.
        const QString inner = b.page;
        connect(radio, &QRadioButton::clicked, browser, [this, browser, inner] { browser->showPage(m_helpFile, inner); });
        choices.append({radio, b.page});
    }
    // The first button of each group is chosen when the window opens.
    choices.first().button->setChecked(true);
    return browser;
}

void HelpPages::pageShown(Page page)
{
    m_lastRestore = HelpFileKeeper::ensure(m_helpFile, HelpFileKeeper::builtIn(m_small));
    showChosen(page);
}

void HelpPages::showChosen(Page page)
{
    for (const Choice &c : page == Page::Knowledge ? m_knowledgeChoices : m_helpChoices) {
        if (c.button->isChecked()) {
            browser(page)->showPage(m_helpFile, c.page);
            return;
        }
    }
}
