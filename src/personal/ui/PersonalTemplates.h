#pragma once

#include <QObject>
#include <QPointer>

class Controls;
class PersonalTemplateWindow;
class PersonalView;
class QPlainTextEdit;
class QWidget;
class UserPrompt;
class Workstation;

// The personal templates and notes on the main window: the large layout's
// pages "个人模板" and "个人备注" of 大模板高级选择夹, the separate window
// opened by the 个人模板 button of either layout, and the link that keeps
// the two views current with each other.
class PersonalTemplates : public QObject
{
    Q_OBJECT

public:
    PersonalTemplates(Controls &controls, Workstation &workstation, UserPrompt &prompt, QWidget *mainWindow);
    // The window goes with the views it is linked to.
    ~PersonalTemplates() override;

    // The large layout's pages; null on the small layout.
    PersonalView *page() const { return m_page; }
    // The separate window while it is open.
    PersonalTemplateWindow *window() const;

    // Opens the window, or brings the open one to the front.
    void openWindow();
    // CollapseTemplateOrgans: every expanded organ of the large page's tree
    // and of the open window's tree is collapsed.
    void collapseTemplateOrgans();

private:
    void link(PersonalView *view, PersonalView *other);

    // The report boxes the templates and notes go into, looked up once.
    QPlainTextEdit *m_findings;
    QPlainTextEdit *m_conclusion;
    QPlainTextEdit *m_note;
    Workstation &m_ws;
    UserPrompt &m_prompt;
    QWidget *m_mainWindow;
    PersonalView *m_page = nullptr;
    QPointer<PersonalTemplateWindow> m_window;
};
