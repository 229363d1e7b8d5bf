/*
 * Builds the main window from controls looked up by object name, creates the page objects and ties
 * them together with hook structs and signals. The constructor's order matters: each page gets the
 * pages it needs already built, and hooks that reach later-built or optional pages (m_dicom,
 * m_receive, m_statistics) test them for null when called. Tab 0 is the login page; every other
 * page except help stays disabled until login, and returning to tab 0 while logged in locks them
 * again. On the first show the window is pushed back onto the screen, and capture starts only
 * after the first expose. The destructor deletes the pages before the controls go.
 */
#include "MainWindow.h"

#include "CanvasWidget.h"
#include "CapturePage.h"
#include "DicomActions.h"
#include "MeasurementPanel.h"
#include "ReceiveActions.h"
#include "ExamFormPage.h"
#include "RecordPage.h"
#include "RecordTreeModel.h"
#include "SpreadsheetExportPanel.h"
#include "ReportActions.h"
#include "FolderReminder.h"
#include "GlobalHotKey.h"
#include "HelpPages.h"
#include "HintLine.h"
#include "LargeQuickPage.h"
#include "PersonalTemplates.h"
#include "Profile.h"
#include "QcwsVersion.h"
#include "QuickPanel.h"
#include "ReportOptions.h"
#include "SettingsPage.h"
#include "SmallQuickGroup.h"
#include "StatisticsPage.h"
#include "TextCodec.h"
#include "UserPrompt.h"
#include "Workstation.h"
#include "WorkstationIcon.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTextCursor>
#include <QTimer>
#include <QWindow>
#include <QTreeView>

#include <list>

namespace {

constexpr unsigned F4KeySym = 0xFFC1;
// Screens at least this wide (available width) open the large layout maximised.
constexpr int LargeLayoutMaximisedFrom = 1600;


} // namespace

// Every control except 模板高级选择夹 is looked up with must; the template tabs go through maybe, and
// only the large layout's quick panel uses them. The search controls are added to the struct
// later, in the constructor.
MainWindow::Window MainWindow::windowOf(const Controls &c)
{
    const auto widget = [&c](const char *name) { return c.must<QWidget>(QString::fromUtf8(name)); };
    const auto box = [&c](const char *name) { return c.must<QPlainTextEdit>(QString::fromUtf8(name)); };
    const auto button = [&c](const char *name) { return c.must<QPushButton>(QString::fromUtf8(name)); };
    Window w;
    w.tabs = c.must<QTabWidget>(QStringLiteral("主高级选择夹"));
    w.examPage = widget("诊断页");
    w.recordPage = widget("记录页");
    w.statisticsPage = widget("统计页");
    w.settingsPage = widget("设置页");
    w.knowledgePage = widget("知识页");
    w.helpPage = widget("帮助页");
    w.home = c.must<QLabel>(QStringLiteral("首页图片框"));
    w.firstUse = c.must<QLabel>(QStringLiteral("首次使用提示标签"));
    w.upgradeLabel = widget("升级数据库标签");
    w.upgradePicture = widget("升级提醒图片框");
    w.password = c.must<QLineEdit>(QStringLiteral("登陆码编辑框"));
    w.database = c.must<QLineEdit>(QStringLiteral("数据库编辑框"));
    w.databaseLabel = widget("数据库标签");
    w.login = button("确定登录按钮");
    w.newDatabase = button("新建数据库按钮");
    w.browseDatabase = button("浏览数据库按钮");
    w.departmentDatabase = button("科室数据库按钮");
    w.findings = box("超声所见编辑框");
    w.conclusion = box("超声提示编辑框");
    w.note = box("备注编辑框");
    w.recordTree = widget("记录树型框");
    w.templateTabs = c.maybe<QTabWidget>(QStringLiteral("模板高级选择夹"));
    return w;
}

// The hint line is built last, so showHint calls made while the pages are being built are dropped.
MainWindow::MainWindow(Workstation &workstation, UserPrompt &prompt, QWidget *parent)
    : QMainWindow(parent)
    , m_ws(workstation)
    , m_prompt(prompt)
    , m_login(workstation, prompt)
{
    // showReminder reads the hour through this member rather than from the clock directly.
    currentHour = [] { return QTime::currentTime().hour(); };
    // Runs first so that a settings file that is already unusable or failing is reported. The
    // message is queued, so it appears after construction.
    watchSettingsFile();
    auto *central = new QWidget(this);
    setCentralWidget(central);
    // The small flag chosen here is what m_controls->small() reports everywhere else in the
    // window.
    m_controls = std::make_unique<Controls>(central, workstation.layout() == Workstation::Layout::Small);
    m_w = windowOf(*m_controls);
    setUpWindow();
    setUpQuickPanel();
    m_personal = new PersonalTemplates(*m_controls, workstation, prompt, this);
    m_capture = new CapturePage(*m_controls, workstation, prompt, this);
    // The form and report hooks and onHotKey call these members rather than the capture page, so a
    // later reassignment of either member reaches all of them.
    videoRunning = [this] { return m_capture->isVideoRunning(); };
    takeFrame = [this] { m_capture->takeStill(); };
    connect(m_capture, &CapturePage::hint, this, &MainWindow::showHint);
    m_records = new RecordPage(*m_controls, workstation, prompt, this);
    // searchName gets the first focus at the end of the constructor; searchResults gets it
    // whenever the record tab is shown.
    m_w.searchName = m_controls->must<QLineEdit>(QStringLiteral("搜姓名编辑框"));
    m_w.searchResults = m_controls->must<QWidget>(QStringLiteral("搜索结果超级列表框"));
    connect(&m_records->exportPanel(), &SpreadsheetExportPanel::hint, this, &MainWindow::showHint);
    m_form = new ExamFormPage(*m_controls, workstation, prompt, this);
    ExamFormPage::Hooks formHooks;
    formHooks.videoRunning = [this] { return videoRunning(); };
    formHooks.takeFrame = [this] { takeFrame(); };
    // m_dicom is created further down and reset to null in the destructor, so the hook tests it
    // each time it runs.
    formHooks.filed = [this](const FilingOutcome &o) {
        // One kept in the outbox is in no tree yet: it shows as waiting.
        if (!o.queued)
            m_records->appendFiled(o);
        if (m_dicom)
            m_dicom->examinationFiled(o);
    };
    // setUpQuickPanel has already set m_clearQuickSelection for the small or the large layout.
    formHooks.resetQuickPanel = [this] { m_clearQuickSelection(); };
    formHooks.showHint = [this](const QString &text) { showHint(text); };
    formHooks.clearReportPicture = [this](bool onlyEarlier) { m_capture->clearReportPicture(onlyEarlier); };
    formHooks.collapsePersonalTemplates = [this] { m_personal->collapseTemplateOrgans(); };
    // 0 stands for no composed picture; otherwise the QImage cache key, which changes whenever the
    // image data changes.
    formHooks.pictureKey = [this] {
        const QImage &composed = m_capture->reportPicture().composed();
        return composed.isNull() ? qint64(0) : composed.cacheKey();
    };
    formHooks.clearCapturedImages = [this] { m_capture->images().clear(false); };
    m_form->setHooks(formHooks);
    m_report = new ReportActions(*m_controls, workstation, this);
    ReportActions::Hooks reportHooks;
    reportHooks.showHint = [this](const QString &text) { showHint(text); };
    reportHooks.clearQuickSelection = [this] { m_clearQuickSelection(); };
    reportHooks.videoRunning = [this] { return videoRunning(); };
    reportHooks.settleFiledEdits = [this] { return m_records->settleEditsForReport(); };
    reportHooks.collapseTemplates = [this] { m_personal->collapseTemplateOrgans(); };
    reportHooks.showMessage = [this](const QString &text) {
        m_prompt.message(QStringLiteral("提示"), text, UserPrompt::Icon::Exclamation);
    };
    reportHooks.ask = [this](const QString &text) {
        return m_prompt.question(QStringLiteral("询问"), text, UserPrompt::Icon::Exclamation, true);
    };
    m_report->setHooks(reportHooks);
    m_helpPages = new HelpPages(*m_controls, workstation.paths().helpFile, m_controls->small(), this);
    // DICOM actions take the form, records and report pages, and receive actions take DICOM and
    // capture, so these must be built after them.
    m_dicom = new DicomActions(*m_controls, workstation, prompt, {m_form, m_records, m_report}, this);
    m_receive = new ReceiveActions(*m_controls, workstation, *m_dicom, *m_capture, this);
    connect(m_receive, &ReceiveActions::hint, this, &MainWindow::showHint);
    setUpLoginPage();
    // Built after setUpLoginPage, once m_login has its hooks; setUpFormLists depends on the lists
    // this page fills.
    m_settings = new SettingsPage(*m_controls, workstation, prompt, m_login, this);
    setUpFormLists();
    setUpReportMenu();

    // The key is registered on this window and unregistered in the destructor; activations go to
    // onHotKey.
    m_hotKey = new GlobalHotKey(F4KeySym, Qt::Key_F4, this);
    m_hotKey->registerKey(this);
    connect(m_hotKey, &GlobalHotKey::activated, this, &MainWindow::onHotKey);

    // On the first show, showEvent moves the focus to the password box.
    m_w.searchName->setFocus();

    // Last, when every control of the window exists.
    m_hints = new HintLine(this, *m_controls, workstation, this);
    // Tool tips are applied again in showEvent once the window is shown.
    m_hints->applyToolTips();
}

MainWindow::~MainWindow()
{
    // The pages watch controls through event filters: they go before the controls do.
    m_ws.profile().setFailureHandler({});
    delete m_hints;
    delete m_settings;
    delete m_statistics;
    delete m_receive;
    // Hooks and sender slots test m_receive and m_dicom. Nulling them keeps any such call made
    // while the remaining pages are deleted from reaching a deleted object.
    m_receive = nullptr;
    delete m_dicom;
    m_dicom = nullptr;
    delete m_form;
    delete m_records;
    delete m_report;
    delete m_capture;
    delete m_personal;
    m_w.password->removeEventFilter(this);
    if (QWidget::mouseGrabber())
        QWidget::mouseGrabber()->releaseMouse();
    if (m_hotKey)
        m_hotKey->unregisterKey();
}

// The object name, size policy and position all depend on the layout. The tabs' change signal is
// connected only after tab 0 is selected, because m_settings and the other pages do not exist yet
// and onTabChanged would reach them.
void MainWindow::setUpWindow()
{
    const bool small = m_controls->small();
    setObjectName(small ? QStringLiteral("小主窗口") : QStringLiteral("大主窗口"));
    setWindowIcon(QIcon(WorkstationIcon::svgPath()));
    const QSize client = LayoutTable::clientSize(small);
    // Vertically centred in the work area; the horizontal place is the designed one.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, client.width(), client.height());
    // Example: with an available bottom of 1039 and a client height of 700, top = 519 - 350 = 169;
    // move then keeps it at or below area.top().
    const int top = area.bottom() / 2 - qRound(client.height() / 2.0);
    if (small) {
        setFixedSize(client);
    } else {
        // The large layout grows with its window (Controls scales its table)
        // and never shrinks below its design.
        setMinimumSize(client);
        resize(client);
    }
    // The designed place, as far as the screen allows: a 1024-pixel screen
    // cannot hold the small window at x = 50 (its close button would be
    // off the screen). The frame is known once shown (fitIntoScreen).
    const int left = small ? std::min(50, area.left() + (area.width() - client.width()) / 2)
                           : area.left() + std::max(0, (area.width() - client.width()) / 2);
    move(std::max(area.left(), left), std::max(area.top(), top));
    // A wide screen gets the large layout maximised; restored, it is the
    // designed window in the middle of the screen.
    if (!small && area.width() >= LargeLayoutMaximisedFrom)
        setWindowState(windowState() | Qt::WindowMaximized);
    setWindowTitle(QStringLiteral("晴川超声工作站 V" QCWS_VERSION_SHORT));

    // The connection below comes after this call, so selecting the login tab here does not run
    // onTabChanged.
    m_w.tabs->setCurrentIndex(0);
    setWorkTabsEnabled(false);
    connect(m_w.tabs, &QTabWidget::currentChanged, this, &MainWindow::onTabChanged);

    for (const char *hidden : {"模拟诊断画板", "合并图片画板"})
        m_controls->must<QWidget>(QString::fromUtf8(hidden))->hide();
    auto *video = m_controls->must<QLabel>(QStringLiteral("视频标签"));
    // Without autoFillBackground the black Window colour in the palette would not be painted
    // behind the label.
    video->setAutoFillBackground(true);
    QPalette pal = video->palette();
    pal.setColor(QPalette::Window, Qt::black);
    video->setPalette(pal);
    m_controls->must<QLabel>(QStringLiteral("清空诊断透明标签"))->setAttribute(Qt::WA_TranslucentBackground);
}

// QTabWidget::widget returns null for an index out of range, and the non-null test keeps a null
// page from matching such an index.
bool MainWindow::isPage(int index, const QWidget *page) const
{
    return m_w.tabs->widget(index) && m_w.tabs->widget(index) == page;
}

// Starts at 1, so the login tab is never disabled; the help page is skipped, so it keeps whatever
// state it has.
void MainWindow::setWorkTabsEnabled(bool enabled)
{
    // Every page but 登录 and 帮助 waits for the login.
    for (int i = 1; i < m_w.tabs->count(); ++i) {
        if (!isPage(i, m_w.helpPage))
            m_w.tabs->setTabEnabled(i, enabled);
    }
}

void MainWindow::setUpLoginPage()
{
    // Painted at the label's size whenever it is painted, so the title is
    // never stretched (and no picture of the whole page is kept).
    m_w.home->installEventFilter(this);
    for (QWidget *hidden : {m_w.upgradeLabel, m_w.upgradePicture})
        hidden->hide();
    QLineEdit *code = m_w.password;
    // Without a password the box shows NoPasswordText in clear. The event filter switches to
    // Password echo and clears that text on the first left click.
    if (m_login.hasPassword()) {
        code->setEchoMode(QLineEdit::Password);
    } else {
        code->setEchoMode(QLineEdit::Normal);
        code->setText(LoginController::NoPasswordText);
    }
    code->installEventFilter(this);
    connect(code, &QLineEdit::returnPressed, this, &MainWindow::onEnterInPasswordEdit);

    m_w.database->setText(m_login.databaseEditText());
    // The first-use hint shows only when no database path is stored and no department has been
    // chosen.
    m_w.firstUse->setVisible(m_ws.settings().databasePath.isEmpty() && !m_ws.settings().departmentChosen);

    connect(m_w.login, &QPushButton::clicked, this, &MainWindow::onLoginClicked);
    connect(m_w.newDatabase, &QPushButton::clicked, this, &MainWindow::onNewDatabase);
    connect(m_w.browseDatabase, &QPushButton::clicked, this, &MainWindow::onBrowseDatabase);
    connect(m_w.departmentDatabase, &QPushButton::clicked, this, &MainWindow::onDepartmentDatabase);

    LoginController::Hooks hooks;
    // The statistics page exists only once it has been shown, hence the null test.
    hooks.databaseClosed = [this] {
        m_ws.departmentSender().stop();
        m_records->clear();
        if (m_statistics)
            m_statistics->clear();
    };
    hooks.loggedIn = [this] {
        m_records->build();
        // What this room filed while the department's server was away goes
        // now, or waits on in the tree.
        if (m_ws.usesDepartmentDatabase())
            m_ws.departmentSender().start();
    };
    OutboxSender &sender = m_ws.departmentSender();
    connect(&sender, &OutboxSender::waitingChanged, this, &MainWindow::showDepartmentWaiting);
    // The waiting rows are re-rendered first so the tree's away line matches the hint shown below
    // it.
    connect(&sender, &OutboxSender::awayChanged, this, [this](bool away) {
        showDepartmentWaiting();
        showHint(away ? m_ws.departmentSender().awayText() : QStringLiteral("科室数据库服务器已恢复连接。"));
    });
    // The room's own filings reached the server: the tree shows them where
    // the department filed them.
    connect(&sender, &OutboxSender::sent, this, [this] { m_records->followOtherRooms(); });
    connect(&sender, &OutboxSender::filed, this, [this](const FilingOutcome &o) {
        if (m_dicom)
            m_dicom->queuedFilingSent(o);
    });
    connect(&sender, &OutboxSender::refused, this, [this](const QString &line) { showHint(line); });
    // processEvents lets pending events, such as the labels' repaint, run before the upgrade
    // continues. The override cursor set when on is true is restored when the notice turns off.
    hooks.upgradeNotice = [this](bool on) {
        m_w.upgradeLabel->setVisible(on);
        m_w.upgradePicture->setVisible(on);
        if (on) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            QApplication::processEvents();
        } else {
            QApplication::restoreOverrideCursor();
        }
    };
    m_login.setHooks(hooks);
}

// Outside a logged-in session on the department database the list stays empty, which clears the
// extra rows. Example: away with two waiting filings gives three rows, the away text in full-width
// brackets first.
void MainWindow::showDepartmentWaiting()
{
    OutboxSender &sender = m_ws.departmentSender();
    QStringList rows;
    if (m_ws.loggedIn() && m_ws.usesDepartmentDatabase()) {
        if (sender.away())
            rows << QStringLiteral("（") + sender.awayText() + QStringLiteral("）");
        rows << sender.waitingLines();
    }
    m_records->model().setExtraRows(rows);
}

// Called from eventFilter, which then swallows the paint, so the label's own painting never runs.
// Example: a 700-pixel-high label gives a 50-pixel font in a 116-pixel band starting at y = 140.
void MainWindow::paintHomePicture()
{
    QLabel *home = m_w.home;
    QPainter p(home);
    p.fillRect(home->rect(), QColor(226, 238, 248));
    p.setPen(QColor(0, 82, 140));
    QFont f = p.font();
    f.setPixelSize(home->height() / 14);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, home->height() / 5, home->width(), home->height() / 6), Qt::AlignCenter,
               QStringLiteral("晴川超声工作站"));
}

void MainWindow::setUpFormLists()
{
    m_form->setAddressCaption(m_ws.settings().addressCaption);
    // After the settings page has filled the lists.
    m_form->restoreExaminingDoctor();
}

void MainWindow::applyReportFontSize(int points)
{
    m_settings->applyReportFontSize(points);
}

// One menu serves all three report boxes. m_reportMenuBox records which box asked for it, so 清空
// clears that box, and each size entry stores and applies its points through the settings page.
void MainWindow::setUpReportMenu()
{
    m_reportMenu = new QMenu(QStringLiteral("报告右键"), this);
    m_reportMenu->setObjectName(QStringLiteral("报告右键"));
    QAction *clear = m_reportMenu->addAction(QStringLiteral("清空"));
    connect(clear, &QAction::triggered, this, [this] {
        if (m_reportMenuBox)
            m_reportMenuBox->clear();
    });
    QMenu *sizes = m_reportMenu->addMenu(QStringLiteral("字体大小"));
    for (const ReportOptions::FontSize &e : ReportOptions::FontSizes) {
        QAction *a = sizes->addAction(QString::fromUtf8(e.menuText));
        const int points = e.points;
        // points is captured by value, so each action keeps its own size after the loop moves on.
        connect(a, &QAction::triggered, this, [this, points] { m_settings->chooseReportFontSize(points); });
    }
    for (QPlainTextEdit *box : {m_w.findings, m_w.conclusion, m_w.note}) {
        connect(box, &QPlainTextEdit::customContextMenuRequested, this, [this, box](const QPoint &pos) {
            m_reportMenuBox = box;
            m_reportMenu->popup(box->mapToGlobal(pos));
        });
    }

}

// Builds the quick-template panel for the layout and routes its generated texts into the report
// boxes. It also sets m_clearQuickSelection, which the form and report hooks call later.
void MainWindow::setUpQuickPanel()
{
    m_quickPanel = new QuickPanel(m_ws.organSelection(), this);
    QWidget *page = m_w.examPage;
    // Read on each use, so a change to colourReport takes effect without rebuilding the panel.
    auto colour = [this] { return m_ws.settings().colourReport; };
    // Generated findings and conclusion are appended as they are, the note replaces.
    auto append = [this](QPlainTextEdit *edit) {
        return [this, edit](const QString &text) {
            QTextCursor c(edit->document());
            c.movePosition(QTextCursor::End);
            c.insertText(text);
            // The machine's measurements go straight into the new text's blanks.
            if (m_receive && edit == m_receive->measurements()->findings())
                m_receive->measurements()->fillIfAny();
        };
    };
    auto replaceNote = [this](const QString &text) {
        m_w.note->setPlainText(text);
    };
    if (m_controls->small()) {
        auto *group = new SmallQuickGroup(*m_quickPanel, page);
        // The group is a child of the exam page, so the designed point is shifted by
        // LayoutTable::pageOrigin().
        group->move(QPoint(10, 517) - LayoutTable::pageOrigin());
        group->setColourReportMode(colour);
        connect(group, &SmallQuickGroup::descriptionGenerated, this, append(m_w.findings));
        connect(group, &SmallQuickGroup::conclusionGenerated, this, append(m_w.conclusion));
        connect(group, &SmallQuickGroup::noteGenerated, this, replaceNote);
        m_clearQuickSelection = [group] { group->clearQuickSelection(); };
    } else {
        QTabWidget *tabs = m_w.templateTabs;
        auto *quick = new LargeQuickPage(*m_quickPanel, tabs, page);
        // The organ boxes and buttons grow with the template tab control.
        quick->setPlacement([this, tabs](const QRect &r) { return m_controls->scaler().mapRect(tabs, r); });
        connect(&m_controls->scaler(), &LayoutScaler::applied, quick, &LargeQuickPage::followLayout);
        // Inserted at index 0 and selected, so the quick templates are the first and current
        // template tab.
        tabs->insertTab(0, quick, QStringLiteral("快捷模板"));
        tabs->setCurrentIndex(0);
        quick->setColourReportMode(colour);
        connect(quick, &LargeQuickPage::descriptionGenerated, this, append(m_w.findings));
        connect(quick, &LargeQuickPage::conclusionGenerated, this, append(m_w.conclusion));
        connect(quick, &LargeQuickPage::noteGenerated, this, replaceNote);
        m_clearQuickSelection = [quick] { quick->clearQuickSelection(); };
    }
}

void MainWindow::bringToFront()
{
    // Only the minimised flag is cleared, so a maximised window comes back maximised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void MainWindow::showHint(const QString &text)
{
    // Pages built before the hint line say nothing at start-up.
    if (m_hints)
        m_hints->show(text);
}

// Failures reported later go through the handler; the state the profile is already in is reported
// once here, with unusable taking precedence over a failed write.
void MainWindow::watchSettingsFile()
{
    Profile &profile = m_ws.profile();
    profile.setFailureHandler([this](const QString &path) { tellSettingNotSaved(SettingsMessages::notSaved(path)); });
    if (profile.isUnusable())
        tellSettingNotSaved(SettingsMessages::unusable(profile.path()));
    else if (profile.hasFailed())
        tellSettingNotSaved(SettingsMessages::notSaved(profile.path()));
}

// Only the first message of a burst is shown: the flag stays set until the queued call runs.
// Example: three keys failing in one save queue one box, carrying the first key's message.
void MainWindow::tellSettingNotSaved(const SettingsMessages::Message &message)
{
    // Told once the work that wrote is done, and once for all its keys.
    if (m_settingTellPending)
        return;
    m_settingTellPending = true;
    QTimer::singleShot(0, this, [this, message] {
        m_settingTellPending = false;
        m_prompt.message(message.title, message.text, message.icon);
    });
}

// Reports the sizes of the two desktop folders together with the hour; FolderReminder decides the
// text, and an empty text shows nothing.
void MainWindow::showReminder()
{
    const QDir desktop(m_ws.paths().desktopDir);
    const QString text = FolderReminder::message(currentHour(),
                                                 FolderReminder::folderSize(desktop.filePath(QStringLiteral("超声检查图片"))),
                                                 FolderReminder::folderSize(desktop.filePath(QStringLiteral("导出报告"))));
    if (!text.isEmpty())
        m_prompt.message(QStringLiteral("提示"), text);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Everything below runs on the first show only; later shows, such as after a restore, skip it.
    if (!m_firstShow)
        return;
    m_firstShow = false;
    fitIntoScreen();
    // The window manager adds its frame after the window is mapped.
    QTimer::singleShot(200, this, &MainWindow::fitIntoScreen);
    m_hints->applyToolTips();
    // The video starts once the window is on the screen: the first picture
    // of the window does not wait for the multimedia backend and the device.
    if (QWindow *w = windowHandle(); w && !w->isExposed())
        w->installEventFilter(this);
    else
        QTimer::singleShot(0, this, &MainWindow::startAfterFirstPicture);
    m_w.password->setFocus();
    // Queued so the reminder box opens after the window has appeared.
    QTimer::singleShot(0, this, &MainWindow::showReminder);
}

// m_statistics stays null until this is first called, which happens when its tab is shown. Other
// code tests it for null. The page is parented to the statistics page widget.
StatisticsPage &MainWindow::statisticsPage()
{
    // Made when the page is first shown: its charts and tables are the
    // largest part of the window that the start would otherwise build.
    if (!m_statistics) {
        m_statistics = new StatisticsPage(*m_controls, m_ws, m_prompt, m_w.statisticsPage);
        connect(m_statistics, &StatisticsPage::hint, this, &MainWindow::showHint);
        m_statistics->setVisible(true);
    }
    return *m_statistics;
}

void MainWindow::startAfterFirstPicture()
{
    // Capture starts before the workstation finishes its start.
    m_capture->start();
    m_ws.finishStart();
}

// Skipped when maximised or full screen, where the window manager places the window. When the
// frame is larger than the area, the left and top edges win. Example: area 0..1023 and frame
// 10..1040 give dx = -17, but the left edge would reach -7, so dx becomes -10.
void MainWindow::fitIntoScreen()
{
    if (isMaximized() || isFullScreen() || !screen())
        return;
    const QRect area = screen()->availableGeometry();
    const QRect frame = frameGeometry();
    int dx = 0;
    int dy = 0;
    if (frame.right() > area.right())
        dx = area.right() - frame.right();
    if (frame.left() + dx < area.left())
        dx = area.left() - frame.left();
    if (frame.bottom() > area.bottom())
        dy = area.bottom() - frame.bottom();
    if (frame.top() + dy < area.top())
        dy = area.top() - frame.top();
    if (dx != 0 || dy != 0)
        move(pos() + QPoint(dx, dy));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The system ending the session does not wait for an answer.
    if (!m_closeWithoutQuestion && m_ws.loggedIn() && !m_form->mayDiscard()) {
        event->ignore();
        return;
    }
    event->accept();
}

void MainWindow::closeWithoutQuestion()
{
    // The flag is never reset; this path is the last close.
    m_closeWithoutQuestion = true;
    close();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The window's first expose is painted before the queued start runs.
    if (watched == windowHandle() && event->type() == QEvent::Expose) {
        // Removed at once, so only the first expose queues the start.
        watched->removeEventFilter(this);
        QTimer::singleShot(0, this, &MainWindow::startAfterFirstPicture);
        return QMainWindow::eventFilter(watched, event);
    }
    if (watched == m_w.home && event->type() == QEvent::Paint) {
        paintHomePicture();
        return true;
    }
    QLineEdit *code = m_w.password;
    if (watched == code && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // The press is not swallowed, so the edit still places its cursor after switching to
        // hidden input.
        code->setEchoMode(QLineEdit::Password);
        if (code->text() == LoginController::NoPasswordText)
            code->clear();
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::onTabChanged(int index)
{
    // Returning to the login tab while logged in locks the workstation: work tabs disabled and the
    // locked text shown. Before login, tab 0 only clears the hint.
    if (m_ws.loggedIn() && index == 0) {
        setWorkTabsEnabled(false);
        showLocked(true);
        m_w.password->setFocus();
    } else if (isPage(index, m_w.recordPage)) {
        m_w.searchResults->setFocus();
    } else if (isPage(index, m_w.statisticsPage)) {
        statisticsPage().pageShown();
    } else if (isPage(index, m_w.settingsPage)) {
        m_settings->pageShown();
    } else if (isPage(index, m_w.knowledgePage)) {
        m_helpPages->pageShown(HelpPages::Page::Knowledge);
    } else if (isPage(index, m_w.helpPage)) {
        m_helpPages->pageShown(HelpPages::Page::Help);
    }
    // Every tab change clears the hint line.
    showHint(QString());
}

void MainWindow::showLocked(bool locked)
{
    // The first-use hint's place is free once logged in: it says what the
    // page is while the workstation waits for its password.
    QLabel *label = m_w.firstUse;
    // The same label serves as the first-use hint, so the text is set every time.
    label->setText(QStringLiteral("已锁定：输入登录密码后点击<登录>或按回车键解锁。"));
    label->setVisible(locked);
}

void MainWindow::onLoginClicked()
{
    QLineEdit *code = m_w.password;
    // A logged-in workstation is locked here, so the button unlocks instead of logging in again.
    // The box is cleared whether or not the password is accepted.
    if (m_ws.loggedIn()) {
        if (m_login.unlockByButton(code->text())) {
            code->clear();
            showLocked(false);
            setWorkTabsEnabled(true);
            m_w.tabs->setCurrentIndex(1);
        } else {
            code->clear();
            code->setFocus();
        }
        return;
    }
    // Only a LoggedIn result moves on; any other result leaves the login page as it is.
    const auto result = m_login.login(code->text(), m_w.database->text());
    if (result == LoginController::Result::LoggedIn)
        afterLogin();
}

void MainWindow::afterLogin()
{
    m_w.password->clear();
    // The database choices are hidden for the rest of the session; nothing here shows them again.
    for (QWidget *w : std::initializer_list<QWidget *>{m_w.firstUse, m_w.databaseLabel, m_w.database, m_w.newDatabase,
                                                       m_w.browseDatabase, m_w.departmentDatabase})
        w->hide();
    setWorkTabsEnabled(true);
    m_w.tabs->setCurrentIndex(1);
}

void MainWindow::onEnterInPasswordEdit()
{
    // Before login, Enter in the password box does nothing; only the button logs in.
    if (!m_ws.loggedIn())
        return;
    QLineEdit *code = m_w.password;
    const bool ok = m_login.unlockByEnter(code->text());
    code->clear();
    if (ok) {
        showLocked(false);
        setWorkTabsEnabled(true);
        m_w.tabs->setCurrentIndex(1);
    } else {
        code->setFocus();
    }
}

namespace {
QString startFolder(const QString &databasePath)
{
    const QFileInfo info(databasePath);
    // Example: an empty path, or one whose folder is gone, starts the dialog in the home folder.
    return !databasePath.isEmpty() && info.dir().exists() ? info.absolutePath() : QDir::homePath();
}
} // namespace

void MainWindow::onNewDatabase()
{
    QWidget *tree = m_w.recordTree;
    // The record tree is hidden while the dialog is open and shown again on every path out.
    tree->hide();
    const QString chosen = m_prompt.newFileName(QStringLiteral("新建数据库"), LoginController::DatabaseFilter,
                                                 startFolder(m_ws.settings().databasePath));
    if (!chosen.isEmpty()) {
        // The flag passed is true for the large layout.
        const QString path = m_login.createDatabase(chosen, !m_controls->small());
        if (!path.isEmpty()) {
            m_w.database->setText(path);
            if (!m_login.hasPassword()) {
                QString password;
                // If the password cannot be saved, a message says so. Cancelling the dialog leaves
                // hasPassword false, so neither branch runs. Once a password is saved it is put in
                // the hidden box, ready for the login.
                if (m_prompt.chooseLoginPassword(&password) && !m_login.setPassword(password)) {
                    m_prompt.message(QStringLiteral("提示"), QStringLiteral("登录密码未能保存，软件仍无登录密码。"));
                } else if (m_login.hasPassword()) {
                    QLineEdit *code = m_w.password;
                    code->setEchoMode(QLineEdit::Password);
                    code->setText(password);
                }
            }
        }
    }
    tree->show();
}

void MainWindow::onBrowseDatabase()
{
    const QString chosen = m_prompt.openFileName(QStringLiteral("打开数据库"), LoginController::DatabaseFilter,
                                                 startFolder(m_ws.settings().databasePath));
    // A cancelled dialog still goes through chooseDatabase; the box changes only when a non-empty
    // path comes back.
    const QString path = m_login.chooseDatabase(chosen);
    if (!path.isEmpty())
        m_w.database->setText(path);
}

void MainWindow::onDepartmentDatabase()
{
    Postgres::Address address = m_login.departmentAddress();
    QString password;
    // The dialog tests the connection through m_login before it is accepted.
    const auto test = [this](const Postgres::Address &a, const QString &p) { return m_login.testDepartment(a, p); };
    if (!m_prompt.chooseDepartmentDatabase(&address, &password, test))
        return;
    const QString text = m_login.chooseDepartment(address, password);
    if (text.isEmpty())
        return;
    m_w.database->setText(text);
    // With a department chosen, the first-use hint no longer applies.
    m_w.firstUse->hide();
}

void MainWindow::onHotKey(int id)
{
    // Emitted for every activation, including the ones ignored below.
    emit hotKeyHandled();
    QTabWidget *tabs = m_w.tabs;
    // A frame is taken only while video runs and the exam tab is enabled, that is, logged in and
    // not locked.
    if (id != m_hotKey->id() || !videoRunning() || !tabs->isTabEnabled(1))
        return;
    if (tabs->currentIndex() != 1) {
        // About 50 ms of event processing, in steps of at most 10 ms, lets the tab switch show
        // before the frame is taken.
        tabs->setCurrentIndex(1);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 50)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    takeFrame();
}
