#pragma once

#include "Controls.h"
#include "LoginController.h"
#include "SettingsMessages.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class CapturePage;
class DicomActions;
class ReceiveActions;
class PersonalTemplates;
class ExamFormPage;
class GlobalHotKey;
class HelpPages;
class HintLine;
class QuickPanel;
class RecordPage;
class ReportActions;
class SettingsPage;
class StatisticsPage;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class UserPrompt;
class Workstation;

// The workstation's only top-level window, in the small or the large layout.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    MainWindow(Workstation &workstation, UserPrompt &prompt, QWidget *parent = nullptr);
    ~MainWindow() override;

    Controls &controls() { return *m_controls; }
    LoginController &login() { return m_login; }
    ExamFormPage &examForm() { return *m_form; }
    RecordPage &recordPage() { return *m_records; }
    ReportActions &reportActions() { return *m_report; }
    DicomActions &dicomActions() { return *m_dicom; }
    ReceiveActions &receiveActions() { return *m_receive; }
    CapturePage &capturePage() { return *m_capture; }
    HelpPages &helpPages() { return *m_helpPages; }
    PersonalTemplates &personalTemplates() { return *m_personal; }
    SettingsPage &settingsPage() { return *m_settings; }
    StatisticsPage &statisticsPage();
    HintLine &hintLine() { return *m_hints; }

    // The hint line, written only when the text differs.
    void showHint(const QString &text);

    // Hooks into parts of the workstation that plug in later.
    std::function<bool()> videoRunning = [] { return false; };
    std::function<void()> takeFrame = [] {};

    // Clock used by the desktop-folder reminder; replaceable in tests.
    std::function<int()> currentHour;

    void applyReportFontSize(int points);

    // Shows the window (restored when minimised) in front and active.
    void bringToFront();
    // Closes without asking about unfiled work (the system ends the program).
    void closeWithoutQuestion();

signals:
    void hotKeyHandled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setUpWindow();
    void setUpLoginPage();
    // The record tree's rows for the department's outbox: the server's
    // absence and the examinations waiting to be sent.
    void showDepartmentWaiting();
    // The login page's picture: the program's name on a pale blue ground.
    void paintHomePicture();
    void setUpFormLists();
    void setUpReportMenu();
    void setUpQuickPanel();
    void showReminder();
    // Every change of the settings file that fails is told, once for a
    // burst of them; so is a settings file that cannot be used at all.
    void watchSettingsFile();
    void tellSettingNotSaved(const SettingsMessages::Message &message);

    void onTabChanged(int index);
    void onLoginClicked();
    void onEnterInPasswordEdit();
    void onNewDatabase();
    void onBrowseDatabase();
    void onDepartmentDatabase();
    void onHotKey(int id);
    void setWorkTabsEnabled(bool enabled);
    // The main tab control's page at index is that page.
    bool isPage(int index, const QWidget *page) const;
    void afterLogin();
    void showLocked(bool locked);
    // Moves the window (with its frame) inside the screen's available area.
    void fitIntoScreen();
    // The work the start queues behind the first picture of the window: the
    // video, the desktop launcher.
    void startAfterFirstPicture();

    Workstation &m_ws;
    UserPrompt &m_prompt;
    std::unique_ptr<Controls> m_controls;
    // The window's own controls, looked up once when it is built.
    struct Window
    {
        QTabWidget *tabs;
        QWidget *examPage, *recordPage, *statisticsPage, *settingsPage, *knowledgePage, *helpPage;
        QLabel *home, *firstUse;
        QWidget *upgradeLabel, *upgradePicture;
        QLineEdit *password, *database;
        QWidget *databaseLabel;
        QPushButton *login, *newDatabase, *browseDatabase, *departmentDatabase;
        QPlainTextEdit *findings, *conclusion, *note;
        QWidget *recordTree;
        // The large layout's template tabs; none in the small layout.
        QTabWidget *templateTabs;
        // The record page's search, once the page has added it.
        QLineEdit *searchName = nullptr;
        QWidget *searchResults = nullptr;
    };
    static Window windowOf(const Controls &c);
    Window m_w;
    LoginController m_login;
    GlobalHotKey *m_hotKey = nullptr;
    QuickPanel *m_quickPanel = nullptr;
    std::function<void()> m_clearQuickSelection;
    ExamFormPage *m_form = nullptr;
    RecordPage *m_records = nullptr;
    ReportActions *m_report = nullptr;
    DicomActions *m_dicom = nullptr;
    ReceiveActions *m_receive = nullptr;
    CapturePage *m_capture = nullptr;
    HelpPages *m_helpPages = nullptr;
    PersonalTemplates *m_personal = nullptr;
    SettingsPage *m_settings = nullptr;
    StatisticsPage *m_statistics = nullptr;
    HintLine *m_hints = nullptr;
    QMenu *m_reportMenu = nullptr;
    QPlainTextEdit *m_reportMenuBox = nullptr;
    bool m_firstShow = true;
    bool m_closeWithoutQuestion = false;
    bool m_settingTellPending = false;
};
