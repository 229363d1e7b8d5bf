#include "SettingsPage.h"

#include "Controls.h"
#include "LoginController.h"
#include "PasswordChange.h"
#include "Profile.h"
#include "SettingsMessages.h"
#include "UserPrompt.h"
#include "Workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <list>

namespace {

using Outcome = SettingsLists::Outcome;

// Adds a name to a combo of another page without disturbing what it shows
// or waking its handlers: an editable combo keeps its typed text.
void appendItem(QComboBox *combo, const QString &name)
{
    if (!combo)
        return;
    const QString text = combo->currentText();
    const int current = combo->currentIndex();
    const QSignalBlocker block(combo);
    combo->addItem(name);
    if (combo->isEditable()) {
        combo->setEditText(text);
    } else {
        combo->setCurrentIndex(current);
    }
}

// Removes the item at index (or, should the combo be out of step, the item
// with that text) and leaves an editable combo's text alone.
void removeItem(QComboBox *combo, int index, const QString &name)
{
    if (!combo)
        return;
    if (combo->itemText(index) != name)
        index = combo->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return;
    const QString text = combo->currentText();
    const QSignalBlocker block(combo);
    combo->removeItem(index);
    if (combo->isEditable())
        combo->setEditText(text);
}

} // namespace

SettingsPage::SettingsPage(Controls &controls, Workstation &workstation, UserPrompt &prompt, LoginController &login,
                           QObject *parent)
    : QObject(parent)
    , m_c(controls)
    , m_ws(workstation)
    , m_prompt(prompt)
    , m_login(login)
    , m_lists(workstation.profile(), workstation.settings())
    , m_options(workstation.profile(), workstation.settings())
{
    fillControls();

    connect(m_c.get<QPushButton>(QStringLiteral("超声增删按钮")), &QPushButton::clicked, this,
            &SettingsPage::examiningDoctorConfirmed);
    connect(m_c.get<QPushButton>(QStringLiteral("送检科室增删按钮")), &QPushButton::clicked, this,
            &SettingsPage::departmentConfirmed);
    connect(m_c.get<QPushButton>(QStringLiteral("送检医师增删按钮")), &QPushButton::clicked, this,
            &SettingsPage::referringDoctorConfirmed);
    connect(m_c.get<QComboBox>(QStringLiteral("送检科室选择组合框")), &QComboBox::currentIndexChanged, this,
            &SettingsPage::chooserDepartmentChanged);

    connect(m_c.get<QComboBox>(QStringLiteral("报告类型组合框")), &QComboBox::activated, this,
            // A setting the file did not take is told by the profile's failure handler.
            [this](int index) { (void)m_options.setColourReport(index == 0); });
    // Success is said only of what reached the file.
    connect(m_c.get<QPushButton>(QStringLiteral("报告单标题按钮")), &QPushButton::clicked, this, [this] {
        const auto title = m_options.setTitle(m_c.must<QLineEdit>(QStringLiteral("报告单标题编辑框"))->text());
        if (title.written)
            say(SettingsMessages::title(title.set));
    });
    connect(m_c.get<QPushButton>(QStringLiteral("互认标识按钮")), &QPushButton::clicked, this, [this] {
        const auto mark = m_options.setMark(m_c.must<QLineEdit>(QStringLiteral("互认标识编辑框"))->text());
        if (mark.written)
            say(SettingsMessages::mark(mark.set));
    });
    connect(m_c.get<QComboBox>(QStringLiteral("字体大小组合框")), &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < ReportOptions::FontSizeCount)
            chooseReportFontSize(ReportOptions::FontSizes[index].points);
    });
    connect(m_c.get<QCheckBox>(QStringLiteral("启用审核选择框")), &QCheckBox::clicked, this,
            [this](bool on) { (void)m_options.setReviewLine(on); });
    connect(m_c.get<QCheckBox>(QStringLiteral("新建清空图片选择框")), &QCheckBox::clicked, this,
            [this](bool on) { (void)m_options.setClearCapturedOnNew(on); });
    connect(m_c.get<QCheckBox>(QStringLiteral("显示个人模板按钮选择框")), &QCheckBox::clicked, this, [this](bool on) {
        (void)m_options.setTemplateButtonShown(on);
        m_c.must<QWidget>(QStringLiteral("个人模板按钮"))->setVisible(on);
    });
    connect(m_c.get<QPushButton>(QStringLiteral("密码设置按钮")), &QPushButton::clicked, this,
            &SettingsPage::passwordConfirmed);
}

void SettingsPage::fillControls()
{
    const WorkstationSettings &s = m_ws.settings();
    // Filling the form's lists is no edit by the user: their handlers (the
    // paper hint among them) must not run before anyone touched the form.
    std::list<QSignalBlocker> quiet;
    for (const char *name : {"送检科室组合框", "送检医师组合框", "检查医师组合框"})
        quiet.emplace_back(m_c.get<QComboBox>(QString::fromUtf8(name)));
    for (const char *name : {"送检科室组合框", "送检科室设置组合框", "送检科室选择组合框"})
        m_c.must<QComboBox>(QString::fromUtf8(name))->addItems(s.departments);
    // 导出科组合框 ("所有科" and the departments) is filled by the record page's export group.
    for (const char *name : {"检查医师组合框", "超声医师设置组合框"})
        m_c.must<QComboBox>(QString::fromUtf8(name))->addItems(s.examiningDoctors);
    // Nothing is chosen until the user chooses.
    for (const char *name : {"送检科室组合框", "送检医师组合框", "检查医师组合框", "送检科室选择组合框"})
        m_c.must<QComboBox>(QString::fromUtf8(name))->setCurrentIndex(-1);
    quiet.clear();
    for (const char *name : {"超声增删组合框", "送检科室增删组合框", "送检医师增删组合框"})
        m_c.must<QComboBox>(QString::fromUtf8(name))->addItems({QStringLiteral("增加"), QStringLiteral("删除")});

    auto *fontCombo = m_c.get<QComboBox>(QStringLiteral("字体大小组合框"));
    for (const ReportOptions::FontSize &size : ReportOptions::FontSizes)
        fontCombo->addItem(QString::fromUtf8(size.comboText));
    applyReportFontSize(s.reportFontSize);

    m_c.must<QLineEdit>(QStringLiteral("报告单标题编辑框"))->setText(s.reportTitle());
    m_c.must<QLineEdit>(QStringLiteral("互认标识编辑框"))->setText(s.mark);
    auto *type = m_c.get<QComboBox>(QStringLiteral("报告类型组合框"));
    type->addItems({QStringLiteral("彩超报告"), QStringLiteral("B超报告")});
    type->setCurrentIndex(s.colourReport ? 0 : 1);
    auto *paper = m_c.get<QComboBox>(QStringLiteral("报告纸张组合框"));
    paper->addItems({QStringLiteral("16开纸"), QStringLiteral(" A4纸")});
    paper->setCurrentIndex(s.a4Paper ? 1 : 0);
    m_c.must<QCheckBox>(QStringLiteral("启用审核选择框"))->setChecked(s.reviewLine);
    m_c.must<QCheckBox>(QStringLiteral("新建清空图片选择框"))->setChecked(s.clearCapturedOnNew);
    const bool showButton = s.templateButton == QStringLiteral("显示");
    m_c.must<QCheckBox>(QStringLiteral("显示个人模板按钮选择框"))->setChecked(showButton);
    m_c.must<QWidget>(QStringLiteral("个人模板按钮"))->setVisible(showButton);
    for (const char *name : {"原密码编辑框", "新密码编辑框", "再确认编辑框"})
        m_c.must<QLineEdit>(QString::fromUtf8(name))->setEchoMode(QLineEdit::Password);
}

void SettingsPage::pageShown()
{
    m_c.must<QComboBox>(QStringLiteral("报告纸张组合框"))->setCurrentIndex(m_ws.settings().a4Paper ? 1 : 0);
}

void SettingsPage::applyReportFontSize(int points)
{
    m_ws.settings().reportFontSize = points;
    for (const char *name : {"超声所见编辑框", "超声提示编辑框", "备注编辑框"}) {
        auto *box = m_c.get<QPlainTextEdit>(QString::fromUtf8(name));
        QFont f = box->font();
        f.setPointSize(points);
        box->setFont(f);
    }
    const int index = ReportOptions::fontSizeIndex(points);
    if (index >= 0)
        m_c.must<QComboBox>(QStringLiteral("字体大小组合框"))->setCurrentIndex(index);
}

void SettingsPage::chooseReportFontSize(int points)
{
    (void)m_options.setReportFontSize(points);
    applyReportFontSize(points);
}

bool SettingsPage::adding(const char *modeCombo) const
{
    return m_c.must<QComboBox>(QString::fromUtf8(modeCombo))->currentIndex() != 1;
}

void SettingsPage::say(const SettingsMessages::Message &message)
{
    if (!message.isEmpty())
        m_prompt.message(message.title, message.text, message.icon);
}

void SettingsPage::examiningDoctorConfirmed()
{
    const QString typed = m_c.must<QComboBox>(QStringLiteral("超声医师设置组合框"))->currentText();
    const bool add = adding("超声增删组合框");
    const SettingsLists::Change change = add ? m_lists.addExaminingDoctor(typed) : m_lists.removeExaminingDoctor(typed);
    for (const char *name : {"检查医师组合框", "超声医师设置组合框"}) {
        auto *combo = m_c.get<QComboBox>(QString::fromUtf8(name));
        if (change.outcome == Outcome::Added)
            appendItem(combo, change.name);
        else if (change.outcome == Outcome::Removed)
            removeItem(combo, change.index, change.name);
    }
    if (change.saved)
        say(SettingsMessages::examiningDoctor(change.outcome));
}

void SettingsPage::departmentConfirmed()
{
    const QString typed = m_c.must<QComboBox>(QStringLiteral("送检科室设置组合框"))->currentText();
    const bool add = adding("送检科室增删组合框");
    const SettingsLists::Change change = add ? m_lists.addDepartment(typed) : m_lists.removeDepartment(typed);
    if (change.outcome == Outcome::Added || change.outcome == Outcome::Removed) {
        for (const char *name : {"送检科室组合框", "送检科室设置组合框", "送检科室选择组合框"}) {
            auto *combo = m_c.get<QComboBox>(QString::fromUtf8(name));
            if (change.outcome == Outcome::Added)
                appendItem(combo, change.name);
            else
                removeItem(combo, change.index, change.name);
        }
        if (m_hooks.departmentsChanged) {
            m_hooks.departmentsChanged();
        } else if (auto *exportCombo = m_c.get<QComboBox>(QStringLiteral("导出科组合框"))) {
            // "所有科" comes first: the departments sit one place further down.
            if (change.outcome == Outcome::Added)
                appendItem(exportCombo, change.name);
            else
                removeItem(exportCombo, change.index + 1, change.name);
        }
        // The chooser may have lost the department it showed.
        chooserDepartmentChanged();
        // So may the examination form: neither the name nor its doctors stay offered there.
        auto *form = m_c.get<QComboBox>(QStringLiteral("送检科室组合框"));
        if (change.outcome == Outcome::Removed && form
            && Profile::safeName(SettingsLists::cleanName(form->currentText())).compare(change.name, Qt::CaseInsensitive) == 0) {
            const QSignalBlocker block(form);
            form->setCurrentIndex(-1);
            form->setEditText(QString());
            if (auto *doctors = m_c.get<QComboBox>(QStringLiteral("送检医师组合框"))) {
                const QSignalBlocker quiet(doctors);
                doctors->clear();
                doctors->setEditText(QString());
            }
        }
    }
    if (change.saved)
        say(SettingsMessages::department(change.outcome));
}

void SettingsPage::chooserDepartmentChanged()
{
    auto *doctors = m_c.get<QComboBox>(QStringLiteral("送检医师选择组合框"));
    const QString department = m_c.must<QComboBox>(QStringLiteral("送检科室选择组合框"))->currentText();
    doctors->clear();
    doctors->setCurrentIndex(-1);
    doctors->addItems(m_lists.referringDoctors(department));
    doctors->setCurrentIndex(-1);
    doctors->setEditText(QString());
}

void SettingsPage::referringDoctorConfirmed()
{
    const QString department = m_c.must<QComboBox>(QStringLiteral("送检科室选择组合框"))->currentText();
    auto *doctors = m_c.get<QComboBox>(QStringLiteral("送检医师选择组合框"));
    const bool add = adding("送检医师增删组合框");
    const SettingsLists::Change change = add ? m_lists.addReferringDoctor(department, doctors->currentText())
                                             : m_lists.removeReferringDoctor(department, doctors->currentText());
    // The form offers the doctors of the department it shows.
    auto *form = m_c.get<QComboBox>(QStringLiteral("送检科室组合框"));
    QComboBox *formDoctors = form->currentText() == department ? m_c.get<QComboBox>(QStringLiteral("送检医师组合框")) : nullptr;
    if (change.outcome == Outcome::Added) {
        appendItem(doctors, change.name);
        appendItem(formDoctors, change.name);
    } else if (change.outcome == Outcome::Removed) {
        removeItem(doctors, change.index, change.name);
        removeItem(formDoctors, change.index, change.name);
    }
    if (change.saved)
        say(SettingsMessages::referringDoctor(change.outcome));
}

void SettingsPage::passwordConfirmed()
{
    auto *oldBox = m_c.get<QLineEdit>(QStringLiteral("原密码编辑框"));
    auto *newBox = m_c.get<QLineEdit>(QStringLiteral("新密码编辑框"));
    auto *again = m_c.get<QLineEdit>(QStringLiteral("再确认编辑框"));
    const auto outcome = PasswordChange::change(m_login, oldBox->text(), newBox->text(), again->text());
    say(SettingsMessages::password(outcome));
    switch (outcome) {
    case SettingsMessages::Password::WrongOld:
        oldBox->clear();
        oldBox->setFocus();
        break;
    case SettingsMessages::Password::Mismatch:
        newBox->clear();
        again->clear();
        newBox->setFocus();
        break;
    case SettingsMessages::Password::Changed:
        oldBox->clear();
        newBox->clear();
        again->clear();
        break;
    case SettingsMessages::Password::Failed:
        // Not stored: what was typed stays for another try.
        break;
    }
}
