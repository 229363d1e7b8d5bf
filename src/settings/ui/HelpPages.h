#pragma once

#include "HelpFileKeeper.h"

#include <QList>
#include <QObject>
#include <QString>

class Controls;
class HelpBrowser;
class QRadioButton;
struct HelpPageButton;

// The 知识 and 帮助 pages: a group of radio buttons above a browser of the
// help file. Bringing a page to the front restores the help file when needed
// and shows the page of the first selected button; a click on a button shows
// its page at once.
class HelpPages : public QObject
{
    Q_OBJECT
public:
    enum class Page { Knowledge, Help };

    HelpPages(Controls &controls, QString helpFile, bool small, QObject *parent = nullptr);

    // The page was brought to the front.
    void pageShown(Page page);
    // What the last restore did (for the tests and the hint line).
    HelpFileKeeper::Outcome lastRestore() const { return m_lastRestore; }
    HelpBrowser *browser(Page page) const { return page == Page::Knowledge ? m_knowledge : m_help; }

private:
    // A page's radio button, looked up when the page is built, and the
    // page of the help file it shows.
    struct Choice
    {
        QRadioButton *button;
        QString page;
    };
    HelpBrowser *addPage(const QString &pageName, const QString &groupName, const QString &groupCaption,
                         const QList<HelpPageButton> &buttons, const QString &browserName, QList<Choice> &choices);
    void showChosen(Page page);

    Controls &m_controls;
    QString m_helpFile;
    bool m_small;
    HelpFileKeeper::Outcome m_lastRestore = HelpFileKeeper::Outcome::Unchanged;
    HelpBrowser *m_knowledge = nullptr;
    HelpBrowser *m_help = nullptr;
    QList<Choice> m_knowledgeChoices;
    QList<Choice> m_helpChoices;
};
