// The page "设置" of the real main window: every message with its title and
// icon, the combos of the other pages kept in step, the password change,
// and the options reaching set.dll and the printed report at once.

#include "Controls.h"
#include "LoginController.h"
#include "ReportActions.h"
#include "SearchExportControlsTable.h"
#include "SettingsPage.h"
#include "WorkstationFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QInputMethodEvent>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using Icon = UserPrompt::Icon;
// Registers Icon as a metatype, so it can be a QTest data column and be compared with QTEST.
Q_DECLARE_METATYPE(UserPrompt::Icon)

namespace {

// Returns the combo's texts in their current order, so comparing the lists also checks the order.
QStringList items(QComboBox *combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// One press of a group's "确定": "doctor", "department" or "referring"
// with "+" or "-" and a name; "title", "mark" with a text; "password" with
// "old|new|again". A referring doctor's department comes before a "/".
void confirm(WorkstationFixture &f, const QString &step)
{
    // As after a login: the page can be used.
    f.get<QTabWidget>(QStringLiteral("主高级选择夹"))->setTabEnabled(f.get<QTabWidget>(QStringLiteral("主高级选择夹"))->indexOf(f.get<QWidget>(QStringLiteral("设置页"))), true);
    // The group is the first word and arg is everything after the first space. "doctor +甲" gives
    // group "doctor", arg "+甲", mode 0 and name "甲"; "doctor -甲" gives mode 1.
    const QString group = step.section(QLatin1Char(' '), 0, 0);
    const QString arg = step.section(QLatin1Char(' '), 1);
    // Any arg not starting with '-' counts as an add. The mode is used as the index of the group's
    // add/remove combo: 0 adds, 1 removes.
    const int mode = arg.startsWith(QLatin1Char('-')) ? 1 : 0;
    // Drops the sign. "doctor + " leaves a name of one space, which is how the empty-name cases
    // are driven. The title and mark groups use the whole arg instead.
    const QString name = arg.mid(1);
    if (group == QStringLiteral("doctor")) {
        f.get<QComboBox>(QStringLiteral("超声增删组合框"))->setCurrentIndex(mode);
        f.get<QComboBox>(QStringLiteral("超声医师设置组合框"))->setEditText(name);
        f.get<QPushButton>(QStringLiteral("超声增删按钮"))->click();
    } else if (group == QStringLiteral("department")) {
        f.get<QComboBox>(QStringLiteral("送检科室增删组合框"))->setCurrentIndex(mode);
        f.get<QComboBox>(QStringLiteral("送检科室设置组合框"))->setEditText(name);
        f.get<QPushButton>(QStringLiteral("送检科室增删按钮"))->click();
    } else if (group == QStringLiteral("referring")) {
        auto *chooser = f.get<QComboBox>(QStringLiteral("送检科室选择组合框"));
        // Selects the department written before '/'. A department that is not listed makes
        // findText return -1, so no department is chosen.
        chooser->setCurrentIndex(chooser->findText(name.section(QLatin1Char('/'), 0, 0)));
        f.get<QComboBox>(QStringLiteral("送检医师增删组合框"))->setCurrentIndex(mode);
        // The doctor is whatever follows '/'. "外科/" gives an empty name.
        f.get<QComboBox>(QStringLiteral("送检医师选择组合框"))->setEditText(name.section(QLatin1Char('/'), 1));
        f.get<QPushButton>(QStringLiteral("送检医师增删按钮"))->click();
    } else if (group == QStringLiteral("title")) {
        f.get<QLineEdit>(QStringLiteral("报告单标题编辑框"))->setText(arg);
        f.get<QPushButton>(QStringLiteral("报告单标题按钮"))->click();
    } else if (group == QStringLiteral("mark")) {
        f.get<QLineEdit>(QStringLiteral("互认标识编辑框"))->setText(arg);
        f.get<QPushButton>(QStringLiteral("互认标识按钮"))->click();
    } else if (group == QStringLiteral("password")) {
        // The arg holds old|new|again. "password |a|b" leaves the old password empty and the two
        // new ones different.
        f.get<QLineEdit>(QStringLiteral("原密码编辑框"))->setText(arg.section(QLatin1Char('|'), 0, 0));
        f.get<QLineEdit>(QStringLiteral("新密码编辑框"))->setText(arg.section(QLatin1Char('|'), 1, 1));
        f.get<QLineEdit>(QStringLiteral("再确认编辑框"))->setText(arg.section(QLatin1Char('|'), 2, 2));
        f.get<QPushButton>(QStringLiteral("密码设置按钮"))->click();
    } else {
        // An unknown group fails the running test function, naming the step.
        QFAIL(qPrintable(step));
    }
}

QString pdfText(const QString &pdf)
{
    // Runs the external pdftotext tool with "-" as the output file, so the text comes on standard
    // output. If the tool is missing or fails, the result is empty, and the checks on it fail.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestSettingsPage : public QObject
{
    Q_OBJECT
private slots:
    void messages_data();
    void messages();
    void combosOfOtherPagesInStep_data();
    void combosOfOtherPagesInStep();
    void departmentChooserShowsItsDoctors();
    void password_data();
    void password();
    void unsavedPasswordKeepsTheOld();
    void optionsReachTheProfileAndTheReport();
    void valuesShownAtStart();
    void departmentShownOnTheFormLeavesIt();
    void namesAreTakenAsTyped_data();
    void namesAreTakenAsTyped();
    void wholeControlToggles();
    void settingNotSavedIsTold();
    void misspeltControlStopsThePage_data();
    void misspeltControlStopsThePage();
};

void TestSettingsPage::messages_data()
{
    // The steps run in order through confirm(). Only the message raised by the last step is
    // compared; earlier steps only set up the state.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("shown");  // "title|text" of the last message; empty: none
    QTest::addColumn<Icon>("icon");

    // The name after "+" is a single space, so this is the empty-name case for the examining
    // doctor.
    QTest::newRow("doctor empty") << QStringList{"doctor + "} << "提示|请指定具体名单再操作。" << Icon::None;
    QTest::newRow("doctor listed") << QStringList{"doctor +甲", "doctor +甲"} << "提示|此名单于已存在于列表中，无需添加。"
                                   << Icon::None;
    QTest::newRow("doctor unlisted") << QStringList{"doctor -甲"} << "提示|此名单并不在列表中，无需删除。" << Icon::None;
    QTest::newRow("doctor added") << QStringList{"doctor +甲"} << "操作成功|此名单已加入检查医师列表中。"
                                  << Icon::Information;
    QTest::newRow("doctor removed") << QStringList{"doctor +甲", "doctor -甲"} << "操作成功|此名单已从列表中删除。"
                                    << Icon::Information;
    // A blank department name raises no message at all, unlike a blank doctor name.
    QTest::newRow("department empty") << QStringList{"department + "} << "" << Icon::None;
    // The second name, "外 科", has a space inside it and still counts as the listed 外科. Inner
    // spaces are dropped before names are compared.
    QTest::newRow("department listed") << QStringList{"department +外科", "department +外 科"}
                                       << "提示|此科室已存在于送检科室列表中，无需添加。" << Icon::None;
    QTest::newRow("department unlisted") << QStringList{"department -外科"} << "提示|此科室不在送检科室列表中，无需删除。"
                                         << Icon::None;
    QTest::newRow("department added") << QStringList{"department +外科"} << "操作成功|此科室已加入送检科室列表中。"
                                      << Icon::Information;
    QTest::newRow("department removed") << QStringList{"department +外科", "department -外科"}
                                        << "操作成功|此科室已从送检科室列表中删除。" << Icon::Information;
    // The department part before '/' is empty, so no department is chosen and the page asks for
    // one.
    QTest::newRow("no department") << QStringList{"referring +/赵"} << "提示|请选择一个科室。" << Icon::None;
    QTest::newRow("no doctor") << QStringList{"department +外科", "referring +外科/"} << "提示|请选择或填写医师姓名。"
                               << Icon::None;
    QTest::newRow("referring added") << QStringList{"department +外科", "referring +外科/赵"}
                                     << "操作成功|此名单已添加到当前科室中。" << Icon::Information;
    QTest::newRow("referring removed") << QStringList{"department +外科", "referring +外科/赵", "referring -外科/赵"}
                                       << "操作成功|此名单已从当前科室中删除。" << Icon::Information;
    // Adding a referring doctor already in the department, or removing one not in it, raises no
    // message.
    QTest::newRow("referring listed again") << QStringList{"department +外科", "referring +外科/赵", "referring +外科/赵"}
                                            << "" << Icon::None;
    QTest::newRow("referring unlisted") << QStringList{"department +外科", "referring -外科/赵"} << "" << Icon::None;
    QTest::newRow("title set") << QStringList{"title 晴川市人民医院超声影像报告单"} << "提示|报告单标题设置成功" << Icon::None;
    // The arg is a single space. The page answers with a message naming 超声影像报告单 instead of the
    // success text.
    QTest::newRow("title cleared") << QStringList{"title  "} << "提示|报告单标题：超声影像报告单 " << Icon::None;
    QTest::newRow("mark set") << QStringList{"mark 互认"} << "提示|互认标识设置成功" << Icon::None;
    QTest::newRow("mark cleared") << QStringList{"mark "} << "提示|取消互认标识成功" << Icon::None;
    // Both password errors use the Information icon; the successful change uses none.
    QTest::newRow("wrong old password") << QStringList{"password x|a|a"} << "提示|原密码不正确，请重新输入。"
                                        << Icon::Information;
    QTest::newRow("mismatch") << QStringList{"password |a|b"} << "提示|新密码与确认码不一致，请重新填写。"
                              << Icon::Information;
    QTest::newRow("password changed") << QStringList{"password |a|a"} << "提示|修改密码成功" << Icon::None;
}

void TestSettingsPage::messages()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, shown);
    WorkstationFixture f;
    // Every step except the last runs first. Messages they raise are counted into before, so they
    // do not affect the result.
    for (const QString &step : steps.mid(0, steps.size() - 1))
        confirm(f, step);
    const qsizetype before = f.prompt.shown.size();
    confirm(f, steps.last());
    // An empty expectation means the last step must add no message at all.
    if (shown.isEmpty()) {
        QCOMPARE(f.prompt.shown.size(), before);
        return;
    }
    QCOMPARE(f.prompt.shown.size(), before + 1);
    QCOMPARE(f.prompt.last(), shown);
    // QTEST compares lastIcon with the row's "icon" column, using the metatype declared above.
    QTEST(f.prompt.lastIcon, "icon");
}

void TestSettingsPage::combosOfOtherPagesInStep_data()
{
    QTest::addColumn<bool>("small");
    QTest::newRow("small") << true;
    QTest::newRow("large") << false;
}

void TestSettingsPage::combosOfOtherPagesInStep()
{
    QFETCH(bool, small);
    WorkstationFixture f(small);
    auto *examiner = f.get<QComboBox>(QStringLiteral("检查医师组合框"));
    auto *doctorNames = f.get<QComboBox>(QStringLiteral("超声医师设置组合框"));
    // Text typed into the examination form's combo must survive the list being rebuilt by the
    // doctor steps.
    examiner->setEditText(QStringLiteral("正在输入"));
    for (const char *step : {"doctor +甲", "doctor +乙", "doctor +丙", "doctor -乙"})
        confirm(f, QString::fromUtf8(step));
    QCOMPARE(items(examiner), QStringList({"甲", "丙"}));
    QCOMPARE(items(doctorNames), QStringList({"甲", "丙"}));
    QCOMPARE(examiner->currentText(), QStringLiteral("正在输入"));
    // The profile stores the doctors in list order, each name followed by §: after 甲, 乙 and 丙 are
    // added and 乙 is removed, that is "甲§丙§".
    QCOMPARE(Profile(f.paths.settingsFile).read(QStringLiteral("jcys"), QStringLiteral("jcysxm")), QStringLiteral("甲§丙§"));

    auto *formDepartment = f.get<QComboBox>(QStringLiteral("送检科室组合框"));
    auto *exportDepartment = f.get<QComboBox>(QStringLiteral("导出科组合框"));
    // "内 科" is typed with a space and listed as 内科, because inner spaces are dropped.
    for (const char *step : {"department +外科", "department +内 科", "department +儿科"})
        confirm(f, QString::fromUtf8(step));
    for (const char *name : {"送检科室组合框", "送检科室设置组合框", "送检科室选择组合框"})
        QCOMPARE(items(f.get<QComboBox>(QString::fromUtf8(name))), QStringList({"外科", "内科", "儿科"}));
    // The export combo keeps 所有科 in front of the departments.
    QCOMPARE(items(exportDepartment), QStringList({"所有科", "外科", "内科", "儿科"}));

    // A referring doctor added while the form shows the department is offered there at once.
    formDepartment->setCurrentIndex(1);
    QCOMPARE(formDepartment->currentText(), QStringLiteral("内科"));
    auto *formDoctors = f.get<QComboBox>(QStringLiteral("送检医师组合框"));
    confirm(f, QStringLiteral("referring +内科/钱医生"));
    // A doctor added to another department does not reach the form's list, which follows the
    // form's department, 内科.
    confirm(f, QStringLiteral("referring +外科/赵医生"));
    QCOMPARE(items(formDoctors), QStringList{"钱医生"});
    confirm(f, QStringLiteral("referring -内科/钱医生"));
    QVERIFY(items(formDoctors).isEmpty());

    // The department leaves every combo, with its doctors.
    confirm(f, QStringLiteral("department -外科"));
    for (const char *name : {"送检科室组合框", "送检科室设置组合框", "送检科室选择组合框"})
        QCOMPARE(items(f.get<QComboBox>(QString::fromUtf8(name))), QStringList({"内科", "儿科"}));
    QCOMPARE(items(exportDepartment), QStringList({"所有科", "内科", "儿科"}));
    QCOMPARE(formDepartment->currentText(), QStringLiteral("内科"));
    Profile profile(f.paths.settingsFile);
    // The profile's sjks keys, the workstation's settings and every combo must all lose 外科
    // together.
    QCOMPARE(profile.keyNames(QStringLiteral("sjks")), QStringList({"内科", "儿科"}));
    QVERIFY(!profile.contains(QStringLiteral("sjks"), QStringLiteral("外科")));
    QCOMPARE(f.ws->settings().departments, QStringList({"内科", "儿科"}));
}

void TestSettingsPage::departmentChooserShowsItsDoctors()
{
    // The profile lists department A with no doctors and department B with the doctors b1 and b2.
    WorkstationFixture f(false, QByteArray("[sjks]\r\nA=\r\nB=b1\xa1\xec" "b2\xa1\xec\r\n"));
    auto *chooser = f.get<QComboBox>(QStringLiteral("送检科室选择组合框"));
    auto *doctors = f.get<QComboBox>(QStringLiteral("送检医师选择组合框"));
    // No department is chosen at start, so the doctor list is empty.
    QCOMPARE(chooser->currentIndex(), -1);
    QVERIFY(items(doctors).isEmpty());
    chooser->setCurrentIndex(1);
    QCOMPARE(items(doctors), QStringList({"b1", "b2"}));
    // Choosing B lists its doctors but selects none of them and leaves the edit text empty.
    QCOMPARE(doctors->currentIndex(), -1);
    QCOMPARE(doctors->currentText(), QString());
    chooser->setCurrentIndex(0);
    QVERIFY(items(doctors).isEmpty());
    // Removing the chosen department empties the doctors shown.
    chooser->setCurrentIndex(1);
    // Removing B, the chosen department, moves the chooser to A. A has no doctors, so the doctor
    // list empties.
    confirm(f, QStringLiteral("department -B"));
    QCOMPARE(chooser->currentText(), QStringLiteral("A"));
    QVERIFY(items(doctors).isEmpty());
}

void TestSettingsPage::password_data()
{
    QTest::addColumn<QString>("before");  // the password set first; empty: none
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("now");     // a password that opens afterwards
    QTest::addColumn<QString>("focus");   // the box with the focus afterwards; empty: not moved

    QTest::newRow("from none") << "" << "password |abc|abc" << "abc" << "";
    // Clearing the new password and its confirmation removes the password: the workstation
    // afterwards opens with an empty one, and hasPassword is false.
    QTest::newRow("to empty") << "abc" << "password abc||" << "" << "";
    // Full-width digits are read as ASCII and inner spaces are dropped. "１２" matches 12, and "３ ４"
    // matches the confirmation 34.
    QTest::newRow("full-width digits") << "12" << "password １２|３ ４|34" << "34" << "";
    // A rejected change keeps the old password, puts the focus back in the box that was wrong and
    // clears it.
    QTest::newRow("wrong old keeps it") << "abc" << "password abd|x|x" << "abc" << "原密码编辑框";
    QTest::newRow("mismatch keeps it") << "abc" << "password abc|x|y" << "abc" << "新密码编辑框";
}

void TestSettingsPage::password()
{
    QFETCH(QString, before);
    QFETCH(QString, now);
    QFETCH(QString, focus);
    WorkstationFixture f;
    f.window->show();
    auto *tabs = f.get<QTabWidget>(QStringLiteral("主高级选择夹"));
    // Enables the settings tab as a login would, then brings it to the front so the focus checks
    // have a visible page.
    tabs->setTabEnabled(tabs->indexOf(f.get<QWidget>(QStringLiteral("设置页"))), true);
    tabs->setCurrentWidget(f.get<QWidget>(QStringLiteral("设置页")));
    f.window->login().setPassword(before);
    QFETCH(QString, step);
    confirm(f, step);
    // The password named in now must open the workstation. The profile's dlmm entry is empty
    // exactly when no password is left.
    QVERIFY(f.window->login().checkPassword(now));
    QCOMPARE(f.window->login().hasPassword(), !now.isEmpty());
    QCOMPARE(Profile(f.paths.settingsFile).read(QStringLiteral("jcys"), QStringLiteral("dlmm")).isEmpty(), now.isEmpty());
    if (!focus.isEmpty()) {
        QCOMPARE(f.window->focusWidget(), f.get<QWidget>(focus));
        QVERIFY(f.get<QLineEdit>(focus)->text().isEmpty());
    } else {
        // A change that goes through clears all three boxes.
        for (const char *box : {"原密码编辑框", "新密码编辑框", "再确认编辑框"})
            QVERIFY(f.get<QLineEdit>(QString::fromUtf8(box))->text().isEmpty());
    }
}

// A password that cannot be written is reported, and the old one still
// opens the workstation.
void TestSettingsPage::unsavedPasswordKeepsTheOld()
{
    WorkstationFixture f;
    f.window->show();
    auto *tabs = f.get<QTabWidget>(QStringLiteral("主高级选择夹"));
    tabs->setTabEnabled(tabs->indexOf(f.get<QWidget>(QStringLiteral("设置页"))), true);
    tabs->setCurrentWidget(f.get<QWidget>(QStringLiteral("设置页")));
    QVERIFY(f.window->login().setPassword(QStringLiteral("abc")));
    // The profile cannot be replaced: a folder has taken its name.
    QVERIFY(QFile::remove(f.paths.settingsFile));
    QVERIFY(QDir().mkdir(f.paths.settingsFile));
    confirm(f, QStringLiteral("password abc|xyz|xyz"));
    // A save that fails is reported with this text, and the check below shows the old password
    // still opens the workstation and the new one does not.
    QCOMPARE(f.prompt.last(), QStringLiteral("提示|密码未能保存，原密码仍然有效。"));
    QCOMPARE(f.prompt.lastIcon, UserPrompt::Icon::Information);
    QVERIFY(f.window->login().checkPassword(QStringLiteral("abc")));
    QVERIFY(!f.window->login().checkPassword(QStringLiteral("xyz")));
}

void TestSettingsPage::optionsReachTheProfileAndTheReport()
{
    WorkstationFixture f;
    f.window->show();
    confirm(f, QStringLiteral("title 晴川市人民医院超声影像报告单"));
    confirm(f, QStringLiteral("mark 互认"));
    confirm(f, QStringLiteral("doctor +赵医生"));
    confirm(f, QStringLiteral("department +外科"));
    Profile profile(f.paths.settingsFile);
    // The title and the mark are in the set section of the profile as soon as their buttons are
    // pressed.
    QCOMPARE(profile.read(QStringLiteral("set"), QStringLiteral("bgdbt")), QStringLiteral("晴川市人民医院超声影像报告单"));
    QCOMPARE(profile.read(QStringLiteral("set"), QStringLiteral("hrbs")), QStringLiteral("互认"));
    QVERIFY(profile.contains(QStringLiteral("sjks"), QStringLiteral("外科")));

    auto *type = f.get<QComboBox>(QStringLiteral("报告类型组合框"));
    type->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the signal is emitted here the way a user's
    // choice would emit it, and the page reacts to that signal.
    emit type->activated(1);
    QCOMPARE(profile.read(QStringLiteral("set"), QStringLiteral("bgdlx")), QStringLiteral("1"));
    // Report type 1 is saved as "1", and the workstation's settings then report no colour report.
    QVERIFY(!f.ws->settings().colourReport);
    auto *font = f.get<QComboBox>(QStringLiteral("字体大小组合框"));
    font->setCurrentIndex(4);
    emit font->activated(4);
    // Index 4 of the font combo saves 14; index 3 stands for 12. The new size reaches the three
    // report text boxes at once.
    QCOMPARE(profile.read(QStringLiteral("set"), QStringLiteral("ztdx")), QStringLiteral("14"));
    for (const char *box : {"超声所见编辑框", "超声提示编辑框", "备注编辑框"})
        QCOMPARE(f.get<QPlainTextEdit>(QString::fromUtf8(box))->font().pointSize(), 14);
    f.get<QCheckBox>(QStringLiteral("启用审核选择框"))->click();
    QCOMPARE(profile.read(QStringLiteral("set"), QStringLiteral("qybgsh")), QStringLiteral("真"));
    auto *buttonCheck = f.get<QCheckBox>(QStringLiteral("显示个人模板按钮选择框"));
    // The personal template button starts hidden. Checking the box saves 显示 and shows it;
    // unchecking saves 默认 and hides it again.
    QVERIFY(f.get<QWidget>(QStringLiteral("个人模板按钮"))->isHidden());
    buttonCheck->click();
    QCOMPARE(profile.read(QStringLiteral("set"), QStringLiteral("xsanniu")), QStringLiteral("显示"));
    QVERIFY(f.get<QWidget>(QStringLiteral("个人模板按钮"))->isHidden() == false);
    buttonCheck->click();
    QCOMPARE(profile.read(QStringLiteral("set"), QStringLiteral("xsanniu")), QStringLiteral("默认"));
    QVERIFY(f.get<QWidget>(QStringLiteral("个人模板按钮"))->isHidden());

    // The next printout carries the title, the mark and the review line.
    const QString pdf = f.db(QStringLiteral("out.pdf"));
    // The environment variable sends the next printout to this PDF path. It is removed once
    // printFinished has fired once.
    qputenv("QCWS_PRINT_TO_PDF", pdf.toLocal8Bit());
    QSignalSpy done(&f.window->reportActions(), &ReportActions::printFinished);
    f.window->reportActions().print(ReportActions::Source::CurrentExam);
    QTRY_COMPARE(done.count(), 1);
    qunsetenv("QCWS_PRINT_TO_PDF");
    // pdftotext gives some characters as radicals: fold them back.
    const QString text = pdfText(pdf)
                             .normalized(QString::NormalizationForm_KC)
                             .replace(QChar(0x2EA0), QChar(u'民'))
                             .replace(QChar(0x2EC5), QChar(u'见'));
    QVERIFY2(text.contains(QStringLiteral("晴川市人民医院超声影像报告单")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("互认")));
    // 审核 appears because review was enabled above.
    QVERIFY(text.contains(QStringLiteral("审核")));
}

void TestSettingsPage::valuesShownAtStart()
{
    // bgdlx=1, hrbs=互认, ztdx=12, qybgsh=真, xsanniu=显示, bgdzz=1
    WorkstationFixture f(true, QByteArray("[set]\r\nbgdlx=1\r\nhrbs=\xbb\xa5\xc8\xcf\r\nztdx=12\r\nqybgsh=\xd5\xe6\r\n"
                                          "xsanniu=\xcf\xd4\xca\xbe\r\nbgdzz=1\r\n"
                                          "[jcys]\r\njcysxm=A\xa1\xec" "B\xa1\xec\r\n"));
    // The profile has no bgdbt entry, so the default title XX医院超声影像报告单 is shown.
    QCOMPARE(f.get<QLineEdit>(QStringLiteral("报告单标题编辑框"))->text(), QStringLiteral("XX医院超声影像报告单"));
    QCOMPARE(f.get<QLineEdit>(QStringLiteral("互认标识编辑框"))->text(), QStringLiteral("互认"));
    QCOMPARE(f.get<QComboBox>(QStringLiteral("报告类型组合框"))->currentIndex(), 1);
    QCOMPARE(f.get<QComboBox>(QStringLiteral("字体大小组合框"))->currentIndex(), 3);
    // bgdzz=1 selects index 1 of the paper combo, and ztdx=12 selects index 3 of the font combo.
    QCOMPARE(f.get<QComboBox>(QStringLiteral("报告纸张组合框"))->currentIndex(), 1);
    QVERIFY(f.get<QCheckBox>(QStringLiteral("启用审核选择框"))->isChecked());
    QVERIFY(f.get<QCheckBox>(QStringLiteral("显示个人模板按钮选择框"))->isChecked());
    QVERIFY(f.get<QWidget>(QStringLiteral("个人模板按钮"))->isHidden() == false);
    QCOMPARE(items(f.get<QComboBox>(QStringLiteral("检查医师组合框"))), QStringList({"A", "B"}));
    // The examining doctors are listed, but none of them is preselected in the form.
    QCOMPARE(f.get<QComboBox>(QStringLiteral("检查医师组合框"))->currentText(), QString());
    QCOMPARE(f.get<QPlainTextEdit>(QStringLiteral("备注编辑框"))->font().pointSize(), 12);
}

// Deleting the department the examination form shows takes its name and
// its doctors out of the form as well.
void TestSettingsPage::departmentShownOnTheFormLeavesIt()
{
    WorkstationFixture f;
    for (const char *step : {"department +外科", "department +内科", "referring +外科/赵医生", "referring +外科/钱医生"})
        confirm(f, QString::fromUtf8(step));
    auto *formDepartment = f.get<QComboBox>(QStringLiteral("送检科室组合框"));
    auto *formDoctors = f.get<QComboBox>(QStringLiteral("送检医师组合框"));
    formDepartment->setCurrentIndex(0);
    // Emitted by hand, as above, so the form loads 外科's doctors the way a user's choice would.
    emit formDepartment->activated(0);
    QCOMPARE(formDepartment->currentText(), QStringLiteral("外科"));
    QCOMPARE(items(formDoctors), QStringList({"赵医生", "钱医生"}));
    formDoctors->setEditText(QStringLiteral("赵医生"));

    // "外 科" names 外科 once its space is dropped. The form then shows no department, no doctors and
    // no typed doctor.
    confirm(f, QStringLiteral("department -外 科"));
    QCOMPARE(items(formDepartment), QStringList{"内科"});
    QCOMPARE(formDepartment->currentText(), QString());
    QVERIFY(items(formDoctors).isEmpty());
    QCOMPARE(formDoctors->currentText(), QString());

    // Another department's removal leaves what the form shows alone.
    confirm(f, QStringLiteral("department +儿科"));
    // After 外科 is gone, index 0 is 内科. Removing 儿科 must leave it shown.
    formDepartment->setCurrentIndex(0);
    confirm(f, QStringLiteral("department -儿科"));
    QCOMPARE(formDepartment->currentText(), QStringLiteral("内科"));
}

// A name typed into an editable combo is taken as it is typed, even where
// a listed name starts with it: "外科" beside "外科一病区", "张" beside "张三".
void TestSettingsPage::namesAreTakenAsTyped_data()
{
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QString>("listed");  // a confirm step that lists the longer name
    QTest::addColumn<QString>("confirmStep");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("told");
    QTest::newRow("department") << "送检科室设置组合框" << "department +外科一病区" << "送检科室增删按钮" << "外科"
                                << "操作成功|此科室已加入送检科室列表中。";
    QTest::newRow("examining doctor") << "超声医师设置组合框" << "doctor +张三" << "超声增删按钮" << "张"
                                      << "操作成功|此名单已加入检查医师列表中。";
    // The examination form has no confirm button. Only the typed text is checked.
    QTest::newRow("examination form") << "检查医师组合框" << "doctor +张三" << "" << "张" << "";
}

void TestSettingsPage::namesAreTakenAsTyped()
{
    QFETCH(QString, combo);
    QFETCH(QString, listed);
    QFETCH(QString, confirmStep);
    QFETCH(QString, typed);
    QFETCH(QString, told);
    WorkstationFixture f;
    confirm(f, listed);
    auto *box = f.get<QComboBox>(combo);
    // Clears the edit text and focuses the combo's line edit, the widget that receives the commit
    // events below.
    box->setEditText(QString());
    box->lineEdit()->setFocus();
    // Typed as an input method commits it: one character after another.
    for (const QChar c : typed) {
        // Each character goes in as its own committed string, one after another, the way an input
        // method delivers text.
        QInputMethodEvent commit;
        commit.setCommitString(QString(c));
        QCoreApplication::sendEvent(box->lineEdit(), &commit);
    }
    // The combo keeps exactly what was typed and does not complete it to the longer listed name
    // (外科一病区, 张三).
    QCOMPARE(box->currentText(), typed);
    if (confirmStep.isEmpty())
        return;
    f.get<QPushButton>(confirmStep)->click();
    // The typed short name is added as a new entry, so it is not taken as the listed longer name.
    QCOMPARE(f.prompt.last(), told);
}

// A click anywhere on a check box's or radio button's rectangle toggles it,
// not only on its box and caption.
void TestSettingsPage::wholeControlToggles()
{
    WorkstationFixture f;
    f.get<QTabWidget>(QStringLiteral("主高级选择夹"))->setTabEnabled(f.get<QTabWidget>(QStringLiteral("主高级选择夹"))->indexOf(f.get<QWidget>(QStringLiteral("设置页"))), true);
    f.get<QTabWidget>(QStringLiteral("主高级选择夹"))->setCurrentWidget(f.get<QWidget>(QStringLiteral("设置页")));
    // The window is shown and exposed so the clicks below land on real geometry.
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    auto *review = f.get<QCheckBox>(QStringLiteral("启用审核选择框"));
    const bool before = review->isChecked();
    // Well right of the caption "启用审核" and its box.
    const QPoint farRight(review->width() - 2, review->height() / 2);
    // The click point must lie more than 40 pixels past the caption's width, so it cannot fall on
    // the box or the caption.
    QVERIFY(farRight.x() > review->fontMetrics().horizontalAdvance(review->text()) + 40);
    QTest::mouseClick(review, Qt::LeftButton, {}, farRight);
    QCOMPARE(review->isChecked(), !before);
    // Unchecking clears qybgsh and checking writes 真, so the click reaches the profile as well as
    // the box.
    QCOMPARE(Profile(f.paths.settingsFile).read(QStringLiteral("set"), QStringLiteral("qybgsh")),
             before ? QString() : QStringLiteral("真"));
    // Every check box and radio button of the layout table is pressed at
    // its far corner.
    int pressed = 0;
    for (QAbstractButton *button : f.window->findChildren<QAbstractButton *>()) {
        if (!qobject_cast<QCheckBox *>(button) && !qobject_cast<QRadioButton *>(button))
            continue;
        // Only buttons from the layout table count: their name minus the first character (the
        // layout prefix) must map back to the same widget. Disabled buttons are skipped.
        if (button->objectName().isEmpty() || f.window->controls().widget(button->objectName().mid(1)) != button
            || !button->isEnabled())
            continue;
        // The bottom-right pixel of the button's rectangle.
        const QPointF corner(button->width() - 1, button->height() - 1);
        // Only a press is sent. isDown shows the button accepted the press at that point.
        QMouseEvent press(QEvent::MouseButtonPress, corner, button->mapToGlobal(corner), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(button, &press);
        QVERIFY2(button->isDown(), qPrintable(button->objectName()));
        // Releasing with setDown(false) rather than a mouse release means no click follows, so
        // nothing toggles.
        button->setDown(false);
        ++pressed;
    }
    // More than three buttons must have been pressed, so an empty or nearly empty loop cannot
    // pass.
    QVERIFY(pressed > 3);
}

// A settings file that cannot be written: the page says no success, and
// the user is told once that the setting was not saved.
void TestSettingsPage::settingNotSavedIsTold()
{
    WorkstationFixture f;
    QVERIFY(QFile::remove(f.paths.settingsFile) || !QFile::exists(f.paths.settingsFile));
    // With a folder in its place, the settings file cannot be written. Messages from start-up are
    // cleared so that only the ones raised here are counted.
    QVERIFY(QDir().mkdir(f.paths.settingsFile));
    f.prompt.shown.clear();
    confirm(f, QStringLiteral("title 晴川市人民医院超声影像报告单"));
    confirm(f, QStringLiteral("doctor +甲"));
    // Two saves fail, but only one message may appear: no success message for either, and a single
    // notice that the setting was not saved. QTRY_COMPARE allows the notice to come after the
    // click returns.
    QTRY_COMPARE(f.prompt.shown.size(), 1);
    QCOMPARE(f.prompt.last(), SettingsMessages::notSaved(f.paths.settingsFile).title + QLatin1Char('|')
                                  + SettingsMessages::notSaved(f.paths.settingsFile).text);
    QCOMPARE(f.prompt.lastIcon, Icon::Exclamation);
    // The values hold for this run.
    QCOMPARE(f.ws->settings().reportTitle(), QStringLiteral("晴川市人民医院超声影像报告单"));
    QCOMPARE(items(f.get<QComboBox>(QStringLiteral("检查医师组合框"))), QStringList{"甲"});
}

void TestSettingsPage::misspeltControlStopsThePage_data()
{
    QTest::addColumn<bool>("small");
    QTest::addColumn<QString>("misspelt");  // the table's name for 报告单标题编辑框; itself when intact

    QTest::newRow("large, intact") << false << u"报告单标题编辑框"_qs;
    QTest::newRow("large, misspelt") << false << u"报告单题编辑框"_qs;
    QTest::newRow("small, misspelt") << true << u"报告单标题编辑匡"_qs;
}

// The page looks its controls up when it is built: a layout table whose name
// for one of them is misspelt stops the construction, naming the control,
// before anything is clicked.
void TestSettingsPage::misspeltControlStopsThePage()
{
    QFETCH(bool, small);
    QFETCH(QString, misspelt);
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("prog")));
    // Builds a workstation whose program, data and desktop paths all lie inside the temporary
    // folder.
    Workstation ws(WorkstationPaths::resolve(dir.filePath(QStringLiteral("prog/qcws")), dir.filePath(QStringLiteral("data")),
                                             dir.filePath(QStringLiteral("Desktop"))));
    ws.prepare();
    ScriptedUserPrompt prompt;
    LoginController login(ws, prompt);

    // A copy of the layout table in which exactly one entry, the title box, is renamed to the
    // row's spelling.
    QList<ControlSpec> table = LayoutTable::controls();
    int renamed = 0;
    for (ControlSpec &spec : table) {
        if (spec.name == u"报告单标题编辑框"_qs) {
            spec.name = misspelt;
            ++renamed;
        }
    }
    QCOMPARE(renamed, 1);
    QWidget window;
    // The controls are built from the altered table, so the page's lookup of the title box fails
    // whenever the name is misspelt.
    Controls controls(&window, small, table);
    // The export group's department combo, which the page keeps in step, is added by the record page.
    controls.addControls(SearchExportControlsTable::exportControls());
    // The name the error must give: the layout prefix plus the correct control name.
    const QString wanted = LayoutTable::prefixed(u"报告单标题编辑框"_qs, small);
    try {
        // Building the page looks up its controls. A misspelt name throws MissingControl here,
        // before any click, and the catch below handles it.
        SettingsPage page(controls, ws, prompt, login);
        QVERIFY2(misspelt == u"报告单标题编辑框"_qs, "a page was built without its control");
        // With the table intact, the page is built and its title box shows the workstation's
        // report title.
        QCOMPARE(controls.must<QLineEdit>(u"报告单标题编辑框"_qs)->text(), ws.settings().reportTitle());
    } catch (const MissingControl &e) {
        const QString what = QString::fromUtf8(e.what());
        QVERIFY2(misspelt != u"报告单标题编辑框"_qs, qPrintable(what));
        // The error text must name both the prefixed control and the type QLineEdit.
        QVERIFY2(what.contains(wanted) && what.contains(u"QLineEdit"_qs), qPrintable(what));
    }
    ws.shutDown();
}

// QTEST_MAIN supplies main() and runs every private slot of TestSettingsPage in turn.
QTEST_MAIN(TestSettingsPage)
#include "tst_settingspage.moc"
