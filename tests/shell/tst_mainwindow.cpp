/*
 * Drives the real main window by object name through WorkstationFixture, whose scripted prompt
 * stands in for dialogs: fileNames feeds file choosers, answers feeds yes/no questions,
 * choosePassword and chosenPassword answer the password dialog, and shown, last and
 * passwordDialogs record what was asked. Tests create or browse a database, log in, lock and
 * unlock, and check the enabled tabs, settings keys, files on disk and the texts shown. Also
 * covered are the control set of both layouts, the old-schema upgrade, the address caption layout,
 * the font menus, the password change, the quick panel, work deferred until first show, and the
 * folder reminder.
 */
#include "DesktopLauncher.h"
#include "FileBytes.h"
#include "FolderReminder.h"
#include "LoginPasswordDialog.h"
#include "TextCodec.h"
#include "WorkstationFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Returns the enabled flag of every tab of the main tab control in tab order, for comparison with
// Locked or AllTabsOpen.
QList<bool> tabStates(WorkstationFixture &f)
{
    auto *tabs = f.get<QTabWidget>(QStringLiteral("主高级选择夹"));
    QList<bool> out;
    for (int i = 0; i < tabs->count(); ++i)
        out << tabs->isTabEnabled(i);
    return out;
}

// Only the first tab (登录) and the last (帮助) are open, out of seven.
const QList<bool> Locked = {true, false, false, false, false, false, true};
const QList<bool> AllTabsOpen = {true, true, true, true, true, true, true};

// Creates a database through 新建 and logs in with the edit untouched.
void createAndLogIn(WorkstationFixture &f, const QString &name = QStringLiteral("exams"))
{
    // The queued name answers the file chooser opened by 新建. Whether a password gets set depends
    // on the prompt settings made before this call.
    f.prompt.fileNames.enqueue(f.db(name));
    QTest::mouseClick(f.get<QPushButton>(QStringLiteral("新建数据库按钮")), Qt::LeftButton);
    QTest::mouseClick(f.get<QPushButton>(QStringLiteral("确定登录按钮")), Qt::LeftButton);
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void everyControlExistsInBothLayouts_data()
    {
        QTest::addColumn<bool>("small");
        QTest::newRow("small") << true;
        QTest::newRow("large") << false;
    }
    void everyControlExistsInBothLayouts()
    {
        QFETCH(bool, small);
        WorkstationFixture f(small);
        // findChild needs the full name, so each listed name is given the layout's prefix 小 or 大.
        const QString p = small ? QStringLiteral("小") : QStringLiteral("大");
        QStringList names = {"主高级选择夹", "登录码标签", "登陆码编辑框", "数据库标签", "数据库编辑框", "新建数据库按钮",
                             "浏览数据库按钮", "科室数据库按钮", "确定登录按钮", "首次使用提示标签", "升级数据库标签", "升级提醒图片框", "反射标签",
                             "地址编辑框", "送检科室组合框", "地址标签", "超声所见编辑框", "超声提示编辑框", "备注编辑框",
                             "字体大小组合框", "报告单标题编辑框", "互认标识编辑框", "报告纸张组合框", "报告类型组合框",
                             "启用审核选择框", "显示个人模板按钮选择框", "个人模板按钮", "送检科室设置组合框",
                             "送检科室选择组合框", "导出科组合框", "检查医师组合框", "超声医师设置组合框", "搜姓名编辑框",
                             "搜索结果超级列表框", "视频标签", "诊断画板", "拖放对象", "通用对话框", "记录树型框", "记录画板"};
        // 科室标签 is required only in the small layout.
        if (small)
            names << "科室标签";
        for (const QString &n : names)
            QVERIFY2(f.window->findChild<QWidget *>(p + n), qPrintable(p + n));
        QVERIFY(f.window->findChild<QWidget *>(small ? QStringLiteral("小首页图片框") : QStringLiteral("大图片框")));
        QCOMPARE(f.window->windowTitle(), QStringLiteral("晴川超声工作站 V4.3"));
        auto *tabs = f.get<QTabWidget>(QStringLiteral("主高级选择夹"));
        QStringList captions;
        for (int i = 0; i < tabs->count(); ++i)
            captions << tabs->tabText(i);
        QCOMPARE(captions, QStringList({"登录", "诊断", "记录", "统计", "设置", "知识", "帮助"}));
        QCOMPARE(tabStates(f), Locked);
        // The designed window sizes: 996 × 687 small, 1266 × 822 large.
        QCOMPARE(f.window->size(), small ? QSize(996, 687) : QSize(1266, 822));
    }

    // A second start asks the running window to come to the front: a
    // minimised window is restored, in either layout.
    void bringToFrontRestoresAMinimisedWindow_data()
    {
        QTest::addColumn<bool>("small");
        QTest::newRow("small") << true;
        QTest::newRow("large") << false;
    }
    void bringToFrontRestoresAMinimisedWindow()
    {
        QFETCH(bool, small);
        WorkstationFixture f(small);
        f.window->showMinimized();
        QVERIFY(f.window->isMinimized());
        f.window->bringToFront();
        QVERIFY(!f.window->isMinimized());
        QVERIFY(f.window->isVisible());
    }

    void noPasswordLoginUntouchedAndTouched()
    {
        // Runs twice. The first time the code edit keeps its preset text in Normal echo. The
        // second time a click empties it and switches it to Password echo. Both log in, because no
        // password was chosen.
        for (bool touch : {false, true}) {
            WorkstationFixture f;
            auto *code = f.get<QLineEdit>(QStringLiteral("登陆码编辑框"));
            QCOMPARE(code->text(), QStringLiteral("未设密码可直接登录"));
            QCOMPARE(code->echoMode(), QLineEdit::Normal);
            f.prompt.fileNames.enqueue(f.db(QStringLiteral("NewDB")));
            QTest::mouseClick(f.get<QPushButton>(QStringLiteral("新建数据库按钮")), Qt::LeftButton);
            // The large layout lower-cases the name; ".edb" is appended.
            QCOMPARE(f.get<QLineEdit>(QStringLiteral("数据库编辑框"))->text(), f.db(QStringLiteral("newdb.edb")));
            QVERIFY(QFile::exists(f.db(QStringLiteral("newdb.edb"))));
            // 新建 shows the password dialog exactly once; the default prompt declines to set a
            // password.
            QCOMPARE(f.prompt.passwordDialogs, 1);
            QVERIFY(f.prompt.shown.contains(QStringLiteral("新建数据库")));
            if (touch) {
                QTest::mouseClick(code, Qt::LeftButton);
                QCOMPARE(code->text(), QString());
                QCOMPARE(code->echoMode(), QLineEdit::Password);
            }
            QTest::mouseClick(f.get<QPushButton>(QStringLiteral("确定登录按钮")), Qt::LeftButton);
            QVERIFY(f.ws->loggedIn());
            QCOMPARE(tabStates(f), AllTabsOpen);
            // Login opens every tab, moves to 诊断 (index 1) and hides the database controls.
            QCOMPARE(f.get<QTabWidget>(QStringLiteral("主高级选择夹"))->currentIndex(), 1);
            for (const char *hidden : {"首次使用提示标签", "数据库标签", "数据库编辑框", "新建数据库按钮", "浏览数据库按钮", "科室数据库按钮"})
                QVERIFY(f.get<QWidget>(QString::fromUtf8(hidden))->isHidden());
        }
    }

    void passwordIsStoredAsAHashAndNormalised()
    {
        WorkstationFixture f(true);
        f.prompt.choosePassword = true;
        f.prompt.chosenPassword = QStringLiteral("1234");
        f.prompt.fileNames.enqueue(f.db(QStringLiteral("Small")));
        QTest::mouseClick(f.get<QPushButton>(QStringLiteral("新建数据库按钮")), Qt::LeftButton);
        // The small layout keeps the letter case.
        QCOMPARE(f.get<QLineEdit>(QStringLiteral("数据库编辑框"))->text(), f.db(QStringLiteral("Small.edb")));
        // The password is kept in the settings file under [jcys] dlmm, as an Argon2id string.
        const QString stored = Profile(f.paths.settingsFile).read(QStringLiteral("jcys"), QStringLiteral("dlmm"));
        QVERIFY(stored.startsWith(QStringLiteral("$argon2id$")));
        // The plain password is in no file the workstation wrote.
        QDirIterator it(f.dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            QVERIFY2(!readAll(it.next()).contains("1234"), qPrintable(it.filePath()));
        auto *code = f.get<QLineEdit>(QStringLiteral("登陆码编辑框"));
        QCOMPARE(code->echoMode(), QLineEdit::Password);
        // Wrong password first, then full-width digits with spaces.
        code->setText(QStringLiteral("1235"));
        QTest::mouseClick(f.get<QPushButton>(QStringLiteral("确定登录按钮")), Qt::LeftButton);
        QCOMPARE(f.prompt.last(), QStringLiteral("提示|密码有误，请重新填写。"));
        QVERIFY(!f.ws->loggedIn());
        // Full-width digits with an ASCII space and an ideographic space (U+3000) normalise to
        // 1234 and log in.
        code->setText(QStringLiteral("１２ ３\u3000４"));
        QTest::mouseClick(f.get<QPushButton>(QStringLiteral("确定登录按钮")), Qt::LeftButton);
        QVERIFY(f.ws->loggedIn());
    }

    void lockAndUnlock()
    {
        WorkstationFixture f;
        f.prompt.choosePassword = true;
        f.prompt.chosenPassword = QStringLiteral("abc");
        createAndLogIn(f);
        QVERIFY(f.ws->loggedIn());
        auto *tabs = f.get<QTabWidget>(QStringLiteral("主高级选择夹"));
        auto *code = f.get<QLineEdit>(QStringLiteral("登陆码编辑框"));
        auto *locked = f.get<QLabel>(QStringLiteral("首次使用提示标签"));
        QVERIFY(locked->isHidden());
        // Going back to tab 0 locks the window again: only the Locked tabs stay open.
        tabs->setCurrentIndex(0);
        QCOMPARE(tabStates(f), Locked);
        // The page says what it is.
        QVERIFY(!locked->isHidden());
        QVERIFY(locked->text().startsWith(QStringLiteral("已锁定")));
        // Enter with a wrong password: refused, still locked, edit emptied.
        code->setText(QStringLiteral("abd"));
        QTest::keyClick(code, Qt::Key_Return);
        QCOMPARE(f.prompt.last(), QStringLiteral("提示|您输入的密码不正确。"));
        QCOMPARE(tabStates(f), Locked);
        // A refused Return empties the code edit.
        QCOMPARE(code->text(), QString());
        // Enter removes spaces and then converts full-width letters.
        code->setText(QStringLiteral("ａ b\u3000ｃ"));
        QTest::keyClick(code, Qt::Key_Return);
        // Unlocking opens every tab, returns to 诊断 and hides the lock label.
        QCOMPARE(tabStates(f), AllTabsOpen);
        QCOMPARE(tabs->currentIndex(), 1);
        QVERIFY(locked->isHidden());
        // The button unlocks as well.
        tabs->setCurrentIndex(0);
        code->setText(QStringLiteral("abc"));
        // Setting the text alone does not unlock; the label stays until the button is clicked.
        QVERIFY(!locked->isHidden());
        QTest::mouseClick(f.get<QPushButton>(QStringLiteral("确定登录按钮")), Qt::LeftButton);
        QCOMPARE(tabStates(f), AllTabsOpen);
        QVERIFY(locked->isHidden());
    }

    void enterDoesNothingBeforeLogin()
    {
        WorkstationFixture f;
        auto *code = f.get<QLineEdit>(QStringLiteral("登陆码编辑框"));
        // Before any login, Return in the code edit shows no prompt at all.
        QTest::keyClick(code, Qt::Key_Return);
        QVERIFY(f.prompt.shown.isEmpty());
        QVERIFY(!f.ws->loggedIn());
    }

    void loginRefusals()
    {
        WorkstationFixture f;
        QCOMPARE(f.get<QLineEdit>(QStringLiteral("数据库编辑框"))->text(), QStringLiteral("数据库未指定"));
        QTest::mouseClick(f.get<QPushButton>(QStringLiteral("确定登录按钮")), Qt::LeftButton);
        // With no database chosen, login only tells the user to create or browse one.
        QCOMPARE(f.prompt.last(), QStringLiteral("提示|请点击新建按钮新建一数据库，或点击浏览按钮指定本软件以前创建的数据库。"));
        // A file that is not a database: refused, nothing changed on disk.
        const QString bad = f.db(QStringLiteral("bad.edb"));
        QFile b(bad);
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.write("not a database");
        b.close();
        f.prompt.fileNames.enqueue(bad);
        QTest::mouseClick(f.get<QPushButton>(QStringLiteral("浏览数据库按钮")), Qt::LeftButton);
        // Browsing shows the 打开数据库 chooser; the file is not checked until login.
        QCOMPARE(f.prompt.last(), QStringLiteral("打开数据库"));
        QTest::mouseClick(f.get<QPushButton>(QStringLiteral("确定登录按钮")), Qt::LeftButton);
        // Not sent to 新建 over a file that is there: told what is wrong with it.
        QCOMPARE(f.prompt.last(), QStringLiteral("提示|数据库不正确！\r\n数据库的附属文件“%1”不存在。数据库由 .edb 和 .edt 两个文件组成，"
                                                 "请从备份中把附属文件复制回原位置后再登录。")
                                      .arg(QDir::toNativeSeparators(RecordStore::companionPath(bad))));
        // The refusal changes nothing: the file keeps its bytes, the tabs stay locked, and the
        // browsed path is still saved in [sjk] sjkdz.
        QVERIFY(!f.ws->loggedIn());
        QCOMPARE(readAll(bad), QByteArray("not a database"));
        QCOMPARE(tabStates(f), Locked);
        QCOMPARE(Profile(f.paths.settingsFile).read(QStringLiteral("sjk"), QStringLiteral("sjkdz")), bad);
    }

    void oldDatabaseIsUpgradedOnlyAfterYes()
    {
        WorkstationFixture f;
        QList<FieldDef> old;
        // Builds an older schema from examFields: AddressKind is left out and Department is
        // renamed 科别.
        for (const FieldDef &d : examFields()) {
            if (d.name == ExamField::AddressKind)
                continue;
            FieldDef g = d;
            if (d.name == ExamField::Department)
                g.name = QStringLiteral("科别");
            old << g;
        }
        const QString path = f.db(QStringLiteral("old.edb"));
        QVERIFY(RecordStore::create(path, old));
        f.prompt.fileNames.enqueue(path);
        QTest::mouseClick(f.get<QPushButton>(QStringLiteral("浏览数据库按钮")), Qt::LeftButton);
        const QString question = QStringLiteral("提示：|当前数据库需要升级以适应新版软件，升级过程可能要几分钟至十几分钟，请问是否升级？");
        // Answering no keeps the user logged out, but the database stays open and keeps its old
        // field 科别.
        f.prompt.answers.enqueue(false);
        QTest::mouseClick(f.get<QPushButton>(QStringLiteral("确定登录按钮")), Qt::LeftButton);
        QCOMPARE(f.prompt.last(), question);
        QVERIFY(!f.ws->loggedIn());
        QVERIFY(f.ws->examDatabase().isOpen());
        QVERIFY(f.ws->examDatabase().fieldExists(QStringLiteral("科别")));
        f.prompt.answers.enqueue(true);
        // Answering yes upgrades the fields to exactly examFields() and logs in; the upgrade label
        // is then hidden.
        QTest::mouseClick(f.get<QPushButton>(QStringLiteral("确定登录按钮")), Qt::LeftButton);
        QVERIFY(f.ws->loggedIn());
        QCOMPARE(f.ws->examDatabase().fields(), examFields());
        QVERIFY(f.get<QWidget>(QStringLiteral("升级数据库标签"))->isHidden());
    }

    // The old engine's 2 GB limit is not our store's: a companion past it
    // logs in without a question (the real limits are the disk's free space
    // and the store's own maximum, see tst_storagecheck).
    void companionPastTheOldLimitLogsIn()
    {
        WorkstationFixture f;
        f.prompt.fileNames.enqueue(f.db(QStringLiteral("big")));
        QTest::mouseClick(f.get<QPushButton>(QStringLiteral("新建数据库按钮")), Qt::LeftButton);
        // Whole pages past 2,144,000,000 bytes (a cut page would be damage).
        QVERIFY(QFile::resize(f.db(QStringLiteral("big.edt")), 523438LL * 4096));
        const qsizetype asked = f.prompt.shown.size();
        QTest::mouseClick(f.get<QPushButton>(QStringLiteral("确定登录按钮")), Qt::LeftButton);
        // No new prompt is recorded between the click and the login, so nothing was asked.
        QCOMPARE(f.prompt.shown.size(), asked);
        QVERIFY(f.ws->loggedIn());
    }

    void storedPathWithoutSuffixIsShownWithIt()
    {
        // The stored path has no suffix, and the profile is encoded through TextCodec as the
        // settings file expects.
        const QByteArray profile = TextCodec::encode(QStringLiteral("[sjk]\r\nsjkdz=/tmp/超声库\r\n"));
        WorkstationFixture f(false, profile);
        QCOMPARE(f.get<QLineEdit>(QStringLiteral("数据库编辑框"))->text(), QStringLiteral("/tmp/超声库.edb"));
        QVERIFY(f.get<QWidget>(QStringLiteral("首次使用提示标签"))->isHidden());
        // The settings file is byte for byte what was given, so adding .edb for display does not
        // write it back.
        QCOMPARE(readAll(f.paths.settingsFile), profile);
    }

    void addressCaptionLaysOutItsNeighbours_data()
    {
        QTest::addColumn<bool>("small");
        QTest::addColumn<QString>("dzh");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("editLeft");
        QTest::addColumn<int>("editWidth");
        // The dzh values 0 to 3 give 地址, 住院号, 门诊号 and 床号. A three-character caption widens the
        // label from 26 to 36 and pushes the edit 10 right and 10 narrower: large 351/100 becomes
        // 361/90, small 282/92 becomes 292/82.
        QTest::newRow("large 地址") << false << "0" << "地址" << 351 << 100;
        QTest::newRow("large 住院号") << false << "1" << "住院号" << 361 << 90;
        QTest::newRow("small 床号") << true << "3" << "床号" << 282 << 92;
        QTest::newRow("small 门诊号") << true << "2" << "门诊号" << 292 << 82;
    }
    void addressCaptionLaysOutItsNeighbours()
    {
        QFETCH(bool, small);
        QFETCH(QString, dzh);
        QFETCH(QString, caption);
        QFETCH(int, editLeft);
        QFETCH(int, editWidth);
        WorkstationFixture f(small, QByteArray("[dz]\r\ndzh=") + dzh.toLatin1() + "\r\n");
        auto *label = f.get<QLabel>(QStringLiteral("地址标签"));
        QCOMPARE(label->text(), caption);
        QCOMPARE(label->width(), caption.size() == 3 ? 36 : 26);
        auto *edit = f.get<QWidget>(QStringLiteral("地址编辑框"));
        const QPoint origin = LayoutTable::pageOrigin();
        // Edit and combo positions are compared in page terms, adding LayoutTable::pageOrigin() to
        // the child's x.
        QCOMPARE(edit->x() + origin.x(), editLeft);
        QCOMPARE(edit->width(), editWidth);
        if (small) {
            auto *combo = f.get<QWidget>(QStringLiteral("送检科室组合框"));
            // In the small layout the department combo moves the same way: 404/82 becomes 414/72
            // for a three-character caption.
            QCOMPARE(combo->x() + origin.x(), caption.size() == 3 ? 414 : 404);
            QCOMPARE(combo->width(), caption.size() == 3 ? 72 : 82);
        }
    }

    void reportFontMenuWritesTheSize()
    {
        WorkstationFixture f;
        // The report font combo starts at index 1, the 10-point default.
        QCOMPARE(f.get<QComboBox>(QStringLiteral("字体大小组合框"))->currentIndex(), 1);
        auto *menu = f.window->findChild<QMenu *>(QStringLiteral("报告右键"));
        QVERIFY(menu);
        QMenu *sizes = nullptr;
        // The size submenu is the menu of the last action that has one.
        for (QAction *a : menu->actions()) {
            if (a->menu())
                sizes = a->menu();
        }
        QVERIFY(sizes);
        QStringList texts;
        for (QAction *a : sizes->actions())
            texts << a->text();
        QCOMPARE(texts, QStringList({"小五9磅", "默认10磅", "五号11磅", "小四12磅", "四号14磅"}));
        // Index 3 is 小四12磅: the conclusion box gets 12 points, the combo follows to index 3, and
        // [set] ztdx is written as 12.
        sizes->actions()[3]->trigger();
        QCOMPARE(f.get<QPlainTextEdit>(QStringLiteral("超声提示编辑框"))->font().pointSize(), 12);
        QCOMPARE(f.get<QComboBox>(QStringLiteral("字体大小组合框"))->currentIndex(), 3);
        QCOMPARE(Profile(f.paths.settingsFile).read(QStringLiteral("set"), QStringLiteral("ztdx")), QStringLiteral("12"));

        // The template boxes' menu of the large layout writes its own key.
        auto *templateMenu = f.window->findChild<QMenu *>(QStringLiteral("大夹输入右键"));
        QVERIFY(templateMenu);
        // The first action's submenu, index 4, sets 14 points on the four template boxes and
        // writes [set] mbjztdx.
        templateMenu->actions()[0]->menu()->actions()[4]->trigger();
        for (const char *name : {"个人模板器官编辑框", "个人模板描述编辑框", "个人备注名称编辑框", "个人备注内容编辑框"})
            QCOMPARE(f.get<QWidget>(QString::fromUtf8(name))->font().pointSize(), 14);
        QCOMPARE(Profile(f.paths.settingsFile).read(QStringLiteral("set"), QStringLiteral("mbjztdx")), QStringLiteral("14"));
        // The report box keeps its 12 points, so the two size settings do not affect each other.
        QCOMPARE(f.get<QPlainTextEdit>(QStringLiteral("超声提示编辑框"))->font().pointSize(), 12);
    }

    void passwordChangeVerifiesTheOldOne()
    {
        WorkstationFixture f;
        f.window->login().setPassword(QStringLiteral("old"));
        // The 设置 tab is opened directly, without logging in, so its password controls can be used.
        f.get<QTabWidget>(QStringLiteral("主高级选择夹"))->setTabEnabled(f.get<QTabWidget>(QStringLiteral("主高级选择夹"))->indexOf(f.get<QWidget>(QStringLiteral("设置页"))), true);
        auto *oldBox = f.get<QLineEdit>(QStringLiteral("原密码编辑框"));
        auto *newBox = f.get<QLineEdit>(QStringLiteral("新密码编辑框"));
        auto *again = f.get<QLineEdit>(QStringLiteral("再确认编辑框"));
        auto *ok = f.get<QPushButton>(QStringLiteral("密码设置按钮"));
        oldBox->setText(QStringLiteral("wrong"));
        ok->click();
        QCOMPARE(f.prompt.last(), QStringLiteral("提示|原密码不正确，请重新输入。"));
        // The full-width old password passes the first check; the test reaches the mismatch
        // message only because ｏｌｄ matched old.
        oldBox->setText(QStringLiteral("ｏｌｄ"));
        newBox->setText(QStringLiteral("n1"));
        again->setText(QStringLiteral("n2"));
        ok->click();
        QCOMPARE(f.prompt.last(), QStringLiteral("提示|新密码与确认码不一致，请重新填写。"));
        oldBox->setText(QStringLiteral("old"));
        // Spaces are removed before the new password and its confirmation are compared, so "n 1"
        // and "n1" agree and n1 becomes the password.
        newBox->setText(QStringLiteral("n 1"));
        again->setText(QStringLiteral("n1"));
        ok->click();
        QCOMPARE(f.prompt.last(), QStringLiteral("提示|修改密码成功"));
        QVERIFY(f.window->login().checkPassword(QStringLiteral("n1")));
        QVERIFY(!f.window->login().checkPassword(QStringLiteral("old")));
    }

    void loginPasswordDialog()
    {
        LoginPasswordDialog d;
        auto *newBox = d.findChild<QLineEdit *>(QStringLiteral("新密码编辑框"));
        auto *again = d.findChild<QLineEdit *>(QStringLiteral("新密码确认编辑框"));
        auto *ok = d.findChild<QPushButton *>(QStringLiteral("确认登录密码按钮"));
        auto *set = d.findChild<QRadioButton *>(QStringLiteral("我要设置密码单选框"));
        QVERIFY(newBox && again && ok && set);
        // Clicking the new-password box checks the set-password radio button.
        QTest::mouseClick(newBox, Qt::LeftButton);
        QVERIFY(set->isChecked());
        newBox->setText(QStringLiteral("12"));
        again->setText(QStringLiteral("13"));
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(!d.passwordChosen());
        QCOMPARE(newBox->text(), QString());
        // A mismatch clears the new box and leaves the dialog open, with result 0 and no password
        // chosen.
        QCOMPARE(d.result(), 0);
        // "１2" and "1 2" both normalise to 12.
        newBox->setText(QStringLiteral("１2"));
        again->setText(QStringLiteral("1 2"));
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(d.passwordChosen());
        QCOMPARE(d.password(), QStringLiteral("12"));
    }

    void quickPanelWritesIntoTheReportBoxes_data()
    {
        QTest::addColumn<bool>("small");
        QTest::newRow("small") << true;
        QTest::newRow("large") << false;
    }
    void quickPanelWritesIntoTheReportBoxes()
    {
        QFETCH(bool, small);
        WorkstationFixture f(small);
        f.window->show();
        // Only 诊断 is opened so the quick panel can be shown.
        f.get<QTabWidget>(QStringLiteral("主高级选择夹"))->setTabEnabled(1, true);
        f.get<QTabWidget>(QStringLiteral("主高级选择夹"))->setCurrentIndex(1);
        const QString p = small ? QStringLiteral("小") : QStringLiteral("大");
        auto *liver = f.window->findChild<QCheckBox *>(p + QStringLiteral("肝脏选择框"));
        QVERIFY(liver);
        QTest::mouseClick(liver, Qt::LeftButton);
        QVERIFY(liver->isChecked());
        auto *findings = f.get<QPlainTextEdit>(QStringLiteral("超声所见编辑框"));
        findings->setPlainText(QStringLiteral("前文"));
        auto *describe = f.window->findChild<QPushButton *>(p + QStringLiteral("快速描述按钮"));
        QTest::mouseClick(describe, Qt::LeftButton);
        QTest::mouseClick(describe, Qt::LeftButton);
        const QString liverText = QStringLiteral("肝脏形态大小正常，被膜光滑连续，实质回声均匀，肝脏管状结构无扩张。"
                                                 "CDFI：上述脏器未探及异常血流信号。");
        // Each click of the describe button appends the liver text after the existing text, so two
        // clicks add it twice.
        QCOMPARE(findings->toPlainText(), QStringLiteral("前文") + liverText + liverText);
        // "新建" resets the panel (once the unfiled findings may go).
        f.prompt.answers.enqueue(true);
        QTest::mouseClick(f.get<QPushButton>(QStringLiteral("新建按钮")), Qt::LeftButton);
        QCOMPARE(f.prompt.last(), QStringLiteral("询问|当前报告尚未记录备案，是否放弃？"));
        // Once the discard question is answered yes, 新建 unchecks the box and clears the
        // workstation's organ selection.
        QVERIFY(!liver->isChecked());
        QVERIFY(!f.ws->organSelection().isSelected(Organ::Liver));
    }

    void noHintBeforeTheUserMoves_data()
    {
        QTest::addColumn<bool>("small");
        QTest::newRow("small") << true;
        QTest::newRow("large") << false;
    }
    void noHintBeforeTheUserMoves()
    {
        QFETCH(bool, small);
        // Departments and doctors listed: filling the lists is no edit.
        WorkstationFixture f(small, TextCodec::encode(QStringLiteral("[sjks]\r\n心内科=李四§\r\n外科=\r\n"
                                                                     "[jcys]\r\njcysxm=赵医生§\r\n")));
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QCoreApplication::processEvents();
        // The combo holds both departments, yet nothing is selected and the hint line stays empty
        // after show, so filling the lists counts as no edit.
        QCOMPARE(f.get<QComboBox>(QStringLiteral("送检科室组合框"))->count(), 2);
        QCOMPARE(f.get<QComboBox>(QStringLiteral("送检科室组合框"))->currentText(), QString());
        QCOMPARE(f.get<QLabel>(QStringLiteral("提示透明标签"))->text(), QString());
    }

    // The desktop launcher and the 统计 page are not made before the
    // window's first picture: the launcher comes right after it, the page
    // when it is first shown.
    void laterWorkWaitsForTheWindow()
    {
        WorkstationFixture f(false);
        const QString statistics = QStringLiteral("大统计面板");
        // Before show there is neither a desktop launcher nor a statistics panel.
        QVERIFY(!DesktopLauncher::existsFor(f.paths.desktopDir, f.paths.programFile));
        QVERIFY(!f.window->findChild<QWidget *>(statistics));
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        // QTRY_VERIFY polls, because the launcher is made just after the first picture.
        QTRY_VERIFY(DesktopLauncher::existsFor(f.paths.desktopDir, f.paths.programFile));
        QVERIFY(!f.window->findChild<QWidget *>(statistics));
        auto *tabs = f.get<QTabWidget>(QStringLiteral("主高级选择夹"));
        tabs->setCurrentWidget(f.get<QWidget>(QStringLiteral("统计页")));
        // Only making 统计页 current builds the panel and its 统计 button.
        QWidget *page = f.window->findChild<QWidget *>(statistics);
        QVERIFY(page);
        QVERIFY(page->isVisible());
        QVERIFY(f.window->findChild<QPushButton *>(QStringLiteral("大统计按钮")));
    }

    void folderReminder_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<qint64>("pictures");
        QTest::addColumn<qint64>("exports");
        QTest::addColumn<QString>("starts");
        const qint64 mib = 1048576;
        // At 10 o'clock there is no message, even with 500 MiB in each folder. Earlier hours alert
        // at 150.0 MiB of pictures or 50.0 MiB of exports.
        QTest::newRow("10 o'clock: never") << 10 << 500 * mib << 500 * mib << "";
        QTest::newRow("9:59, 150.0 and 49.9") << 9 << 150 * mib << qint64(49.9 * mib) << "电脑桌面“超声检查图片”文件夹";
        // Sizes are rounded to one decimal of a MiB: 149.94 gives 149.9, under the limit, and
        // 149.96 gives 150.0, which reaches it.
        QTest::newRow("149.9 rounds down") << 0 << qint64(149.94 * mib) << 0LL << "";
        QTest::newRow("149.95 rounds to 150.0") << 0 << qint64(149.96 * mib) << 0LL << "电脑桌面“超声检查图片”文件夹";
        QTest::newRow("export only") << 8 << 0LL << 50 * mib << "电脑桌面“导出报告”文件夹";
        QTest::newRow("both") << 8 << 150 * mib << 50 * mib << "电脑桌面“超声检查图片”及“导出报告”两个";
    }
    void folderReminder()
    {
        QFETCH(int, hour);
        QFETCH(qint64, pictures);
        QFETCH(qint64, exports);
        QFETCH(QString, starts);
        // An empty starts column means the message must be empty.
        const QString m = FolderReminder::message(hour, pictures, exports);
        if (starts.isEmpty())
            QCOMPARE(m, QString());
        else
            QVERIFY2(m.startsWith(starts), qPrintable(m));
    }

    void reminderMeasuresTheDesktopFolders()
    {
        WorkstationFixture f;
        const QString pictures = f.paths.desktopDir + QStringLiteral("/超声检查图片/张三");
        QDir().mkpath(pictures);
        QFile big(pictures + QStringLiteral("/a.bmp"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // The 151 MiB file sits one folder down, so folderSize counts subfolders; a folder that is
        // not there measures 0.
        QVERIFY(big.resize(151LL * 1048576));
        big.close();
        QCOMPARE(FolderReminder::folderSize(f.paths.desktopDir + QStringLiteral("/超声检查图片")), 151LL * 1048576);
        QCOMPARE(FolderReminder::folderSize(f.paths.desktopDir + QStringLiteral("/导出报告")), 0LL);
        // currentHour is fixed at 7, before 10 o'clock, so showing the window brings up the
        // pictures reminder; QTRY waits for it.
        f.window->currentHour = [] { return 7; };
        f.window->show();
        QTRY_VERIFY(f.prompt.last().startsWith(QStringLiteral("提示|电脑桌面“超声检查图片”文件夹中图片过多")));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
