#pragma once

#include "ReportOptions.h"
#include "SettingsLists.h"

#include <QObject>

#include <functional>

class Controls;
class LoginController;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class UserPrompt;
class Workstation;

namespace SettingsMessages {
struct Message;
}

// The page "设置": the name lists with the combos of the other pages that
// offer them, the report options, the personal template button and the
// password change. The paper combo, the capture-mode buttons and the logo
// check box on this page belong to the report and capture pages.
class SettingsPage : public QObject
{
    Q_OBJECT
public:
    struct Hooks
    {
        // Fills the spreadsheet export's department combo afresh; by
        // default the page keeps 导出科组合框 in step itself.
        std::function<void()> departmentsChanged;
    };

    SettingsPage(Controls &controls, Workstation &workstation, UserPrompt &prompt, LoginController &login,
                 QObject *parent = nullptr);
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    SettingsLists &lists() { return m_lists; }
    ReportOptions &options() { return m_options; }

    // The three report boxes of the layout in that size, and the combo.
    void applyReportFontSize(int points);
    // Stored and applied, as by the combo or a box's "字体大小" menu.
    void chooseReportFontSize(int points);
    // The page came to the front.
    void pageShown();

private:
    void fillControls();
    void examiningDoctorConfirmed();
    void departmentConfirmed();
    void referringDoctorConfirmed();
    void chooserDepartmentChanged();
    void passwordConfirmed();
    void say(const SettingsMessages::Message &message);
    static bool adding(const QComboBox *modeCombo);

    // The controls the page works with, looked up once when it is built.
    struct Page
    {
        // Each list's name box, 增加/删除 and 确定.
        QComboBox *examinerName, *examinerMode;
        QPushButton *examinerConfirm;
        QComboBox *departmentName, *departmentMode;
        QPushButton *departmentConfirm;
        QComboBox *departmentChooser, *referringName, *referringMode;
        QPushButton *referringConfirm;
        QComboBox *reportType, *paper, *fontSize;
        QLineEdit *title, *mark;
        QPushButton *titleConfirm, *markConfirm;
        QCheckBox *reviewLine, *clearCapturedOnNew, *showTemplateButton;
        QLineEdit *oldPassword, *newPassword, *passwordAgain;
        QPushButton *passwordConfirm;
        // The other pages' controls the options and lists reach.
        QComboBox *formDepartment, *formReferringDoctor, *formExaminingDoctor, *exportDepartments;
        QWidget *templateButton;
        QPlainTextEdit *reportBoxes[3];
    };
    static Page pageOf(const Controls &c);

    const Page m_page;
    Workstation &m_ws;
    UserPrompt &m_prompt;
    LoginController &m_login;
    SettingsLists m_lists;
    ReportOptions m_options;
    Hooks m_hooks;
};
