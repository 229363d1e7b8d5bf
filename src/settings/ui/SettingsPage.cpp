/*
 * Wires the settings page together. pageOf looks every control up by name once. The constructor
 * fills the controls from WorkstationSettings and connects each confirm button, combo and check
 * box to its handler. Handlers pass the typed text to SettingsLists, ReportOptions or
 * PasswordChange. An Added or Removed change is mirrored into every combo showing the same list,
 * including those of the examination form. List messages are shown only when the change reached
 * the settings file.
 */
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
    // The text and index are saved before adding because adding the first item to an empty combo
    // can make that item current.
    const QString text = combo->currentText();
    const int current = combo->currentIndex();
    // The blocker spans both the addition and the restore, so none of the combo's handlers sees
    // the intermediate state.
    const QSignalBlocker block(combo);
    combo->addItem(name);
    // An editable combo gets its typed text back, and a fixed one gets its old index back, which
    // may be -1 for nothing chosen.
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
    // Falls back to an exact, case-sensitive search for the name when the given row holds other
    // text; if the name is not found, nothing is removed.
    if (combo->itemText(index) != name)
        index = combo->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return;
    const QString text = combo->currentText();
    const QSignalBlocker block(combo);
    combo->removeItem(index);
    // Removing the current item changes an editable combo's text, so the text saved before the
    // removal is put back.
    if (combo->isEditable())
        combo->setEditText(text);
}

} // namespace

SettingsPage::Page SettingsPage::pageOf(const Controls &c)
{
    // Each control is looked up once by its name; the handlers use the pointers kept in Page.
    const auto combo = [&c](const char *name) { return c.must<QComboBox>(QString::fromUtf8(name)); };
    const auto button = [&c](const char *name) { return c.must<QPushButton>(QString::fromUtf8(name)); };
    const auto edit = [&c](const char *name) { return c.must<QLineEdit>(QString::fromUtf8(name)); };
    const auto check = [&c](const char *name) { return c.must<QCheckBox>(QString::fromUtf8(name)); };
    Page p;
    p.examinerName = combo("超声医师设置组合框");
    p.examinerMode = combo("超声增删组合框");
    p.examinerConfirm = button("超声增删按钮");
    p.departmentName = combo("送检科室设置组合框");
    p.departmentMode = combo("送检科室增删组合框");
    p.departmentConfirm = button("送检科室增删按钮");
    p.departmentChooser = combo("送检科室选择组合框");
    p.referringName = combo("送检医师选择组合框");
    p.referringMode = combo("送检医师增删组合框");
    p.referringConfirm = button("送检医师增删按钮");
    p.reportType = combo("报告类型组合框");
    p.paper = combo("报告纸张组合框");
    p.fontSize = combo("字体大小组合框");
    p.title = edit("报告单标题编辑框");
    p.mark = edit("互认标识编辑框");
    p.titleConfirm = button("报告单标题按钮");
    p.markConfirm = button("互认标识按钮");
    p.reviewLine = check("启用审核选择框");
    p.clearCapturedOnNew = check("新建清空图片选择框");
    p.showTemplateButton = check("显示个人模板按钮选择框");
    p.oldPassword = edit("原密码编辑框");
    p.newPassword = edit("新密码编辑框");
    p.passwordAgain = edit("再确认编辑框");
    p.passwordConfirm = button("密码设置按钮");
    p.formDepartment = combo("送检科室组合框");
    p.formReferringDoctor = combo("送检医师组合框");
    p.formExaminingDoctor = combo("检查医师组合框");
    p.exportDepartments = combo("导出科组合框");
    p.templateButton = c.must<QWidget>(QStringLiteral("个人模板按钮"));
    int i = 0;
    // Fixes the order of the three report text boxes whose font follows the size combo.
    for (const char *name : {"超声所见编辑框", "超声提示编辑框", "备注编辑框"})
        p.reportBoxes[i++] = c.must<QPlainTextEdit>(QString::fromUtf8(name));
    return p;
}

SettingsPage::SettingsPage(Controls &controls, Workstation &workstation, UserPrompt &prompt, LoginController &login,
                           QObject *parent)
    : QObject(parent)
    , m_page(pageOf(controls))
    , m_ws(workstation)
    , m_prompt(prompt)
    , m_login(login)
    , m_lists(workstation.profile(), workstation.settings())
    , m_options(workstation.profile(), workstation.settings())
{
    // The controls are filled before any connection is made, so filling them runs none of the
    // handlers below.
    fillControls();

    connect(m_page.examinerConfirm, &QPushButton::clicked, this,
            &SettingsPage::examiningDoctorConfirmed);
    connect(m_page.departmentConfirm, &QPushButton::clicked, this,
            &SettingsPage::departmentConfirmed);
    connect(m_page.referringConfirm, &QPushButton::clicked, this,
            &SettingsPage::referringDoctorConfirmed);
    connect(m_page.departmentChooser, &QComboBox::currentIndexChanged, this,
            &SettingsPage::chooserDepartmentChanged);

    // activated fires only on a user's choice, not on the setCurrentIndex in fillControls; index 0
    // is 彩超报告.
    connect(m_page.reportType, &QComboBox::activated, this,
            // A setting the file did not take is told by the profile's failure handler.
            [this](int index) { (void)m_options.setColourReport(index == 0); });
    // Success is said only of what reached the file.
    connect(m_page.titleConfirm, &QPushButton::clicked, this, [this] {
        const auto title = m_options.setTitle(m_page.title->text());
        if (title.written)
            say(SettingsMessages::title(title.set));
    });
    connect(m_page.markConfirm, &QPushButton::clicked, this, [this] {
        const auto mark = m_options.setMark(m_page.mark->text());
        if (mark.written)
            say(SettingsMessages::mark(mark.set));
    });
    // The range check keeps the index inside the five-entry FontSizes table.
    connect(m_page.fontSize, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < ReportOptions::FontSizeCount)
            chooseReportFontSize(ReportOptions::FontSizes[index].points);
    });
    connect(m_page.reviewLine, &QCheckBox::clicked, this,
            [this](bool on) { (void)m_options.setReviewLine(on); });
    connect(m_page.clearCapturedOnNew, &QCheckBox::clicked, this,
            [this](bool on) { (void)m_options.setClearCapturedOnNew(on); });
    connect(m_page.showTemplateButton, &QCheckBox::clicked, this, [this](bool on) {
        (void)m_options.setTemplateButtonShown(on);
        // The template button's visibility follows the check box at once, whatever the write
        // returned.
        m_page.templateButton->setVisible(on);
    });
    connect(m_page.passwordConfirm, &QPushButton::clicked, this,
            &SettingsPage::passwordConfirmed);
}

void SettingsPage::fillControls()
{
    const WorkstationSettings &s = m_ws.settings();
    // Filling the form's lists is no edit by the user: their handlers (the
    // paper hint among them) must not run before anyone touched the form.
    std::list<QSignalBlocker> quiet;
    const Page &p = m_page;
    for (QComboBox *combo : {p.formDepartment, p.formReferringDoctor, p.formExaminingDoctor})
        quiet.emplace_back(combo);
    for (QComboBox *combo : {p.formDepartment, p.departmentName, p.departmentChooser})
        combo->addItems(s.departments);
    // 导出科组合框 ("所有科" and the departments) is filled by the record page's export group.
    for (QComboBox *combo : {p.formExaminingDoctor, p.examinerName})
        combo->addItems(s.examiningDoctors);
    // Nothing is chosen until the user chooses.
    for (QComboBox *combo : {p.formDepartment, p.formReferringDoctor, p.formExaminingDoctor, p.departmentChooser})
        combo->setCurrentIndex(-1);
    // Clearing the list ends the blocking before the remaining controls are filled.
    quiet.clear();
    for (QComboBox *combo : {p.examinerMode, p.departmentMode, p.referringMode})
        combo->addItems({QStringLiteral("增加"), QStringLiteral("删除")});

    QComboBox *fontCombo = m_page.fontSize;
    for (const ReportOptions::FontSize &size : ReportOptions::FontSizes)
        fontCombo->addItem(QString::fromUtf8(size.comboText));
    // Applies the stored size to the report boxes; a size not in the table leaves the combo
    // without a selection.
    applyReportFontSize(s.reportFontSize);

    m_page.title->setText(s.reportTitle());
    m_page.mark->setText(s.mark);
    QComboBox *type = m_page.reportType;
    type->addItems({QStringLiteral("彩超报告"), QStringLiteral("B超报告")});
    // Index 0 means colour, matching setColourReport(index == 0) in the handler.
    type->setCurrentIndex(s.colourReport ? 0 : 1);
    QComboBox *paper = m_page.paper;
    paper->addItems({QStringLiteral("16开纸"), QStringLiteral(" A4纸")});
    paper->setCurrentIndex(s.a4Paper ? 1 : 0);
    m_page.reviewLine->setChecked(s.reviewLine);
    m_page.clearCapturedOnNew->setChecked(s.clearCapturedOnNew);
    const bool showButton = s.templateButton == QStringLiteral("显示");
    m_page.showTemplateButton->setChecked(showButton);
    m_page.templateButton->setVisible(showButton);
    for (QLineEdit *box : {p.oldPassword, p.newPassword, p.passwordAgain})
        box->setEchoMode(QLineEdit::Password);
}

void SettingsPage::pageShown()
{
    // Only the paper choice is refreshed each time the page is shown; the other controls keep what
    // this page set.
    m_page.paper->setCurrentIndex(m_ws.settings().a4Paper ? 1 : 0);
}

void SettingsPage::applyReportFontSize(int points)
{
    // Changes memory only; chooseReportFontSize writes the file before calling this.
    m_ws.settings().reportFontSize = points;
    for (QPlainTextEdit *box : m_page.reportBoxes) {
        QFont f = box->font();
        f.setPointSize(points);
        box->setFont(f);
    }
    const int index = ReportOptions::fontSizeIndex(points);
    if (index >= 0)
        m_page.fontSize->setCurrentIndex(index);
}

void SettingsPage::chooseReportFontSize(int points)
{
    (void)m_options.setReportFontSize(points);
    applyReportFontSize(points);
}

bool SettingsPage::adding(const QComboBox *modeCombo)
{
    // Any index other than 1 counts as adding, including -1 when no mode is chosen.
    return modeCombo->currentIndex() != 1;
}

void SettingsPage::say(const SettingsMessages::Message &message)
{
    if (!message.isEmpty())
        m_prompt.message(message.title, message.text, message.icon);
}

void SettingsPage::examiningDoctorConfirmed()
{
    const QString typed = m_page.examinerName->currentText();
    const bool add = adding(m_page.examinerMode);
    const SettingsLists::Change change = add ? m_lists.addExaminingDoctor(typed) : m_lists.removeExaminingDoctor(typed);
    // Only Added and Removed change the combos; every other outcome leaves both combos as they
    // are.
    for (QComboBox *combo : {m_page.formExaminingDoctor, m_page.examinerName}) {
        if (change.outcome == Outcome::Added)
            appendItem(combo, change.name);
        else if (change.outcome == Outcome::Removed)
            removeItem(combo, change.index, change.name);
    }
    // A Change that was never written keeps saved true, so refusals such as NotListed are still
    // reported.
    if (change.saved)
        say(SettingsMessages::examiningDoctor(change.outcome));
}

void SettingsPage::departmentConfirmed()
{
    const QString typed = m_page.departmentName->currentText();
    const bool add = adding(m_page.departmentMode);
    const SettingsLists::Change change = add ? m_lists.addDepartment(typed) : m_lists.removeDepartment(typed);
    if (change.outcome == Outcome::Added || change.outcome == Outcome::Removed) {
        for (QComboBox *combo : {m_page.formDepartment, m_page.departmentName, m_page.departmentChooser}) {
            if (change.outcome == Outcome::Added)
                appendItem(combo, change.name);
            else
                removeItem(combo, change.index, change.name);
        }
        // When a departmentsChanged hook is set, it replaces the direct edit of the export combo.
        if (m_hooks.departmentsChanged) {
            m_hooks.departmentsChanged();
        } else {
            QComboBox *exportCombo = m_page.exportDepartments;
            // "所有科" comes first: the departments sit one place further down.
            if (change.outcome == Outcome::Added)
                appendItem(exportCombo, change.name);
            else
                removeItem(exportCombo, change.index + 1, change.name);
        }
        // The chooser may have lost the department it showed.
        chooserDepartmentChanged();
        // So may the examination form: neither the name nor its doctors stay offered there.
        QComboBox *form = m_page.formDepartment;
        // Compares the form's text in stored form and without regard to case, the way
        // departmentIndex does.
        if (change.outcome == Outcome::Removed
            && Profile::safeName(SettingsLists::cleanName(form->currentText())).compare(change.name, Qt::CaseInsensitive) == 0) {
            const QSignalBlocker block(form);
            form->setCurrentIndex(-1);
            form->setEditText(QString());
            QComboBox *doctors = m_page.formReferringDoctor;
            const QSignalBlocker quiet(doctors);
            doctors->clear();
            doctors->setEditText(QString());
        }
    }
    if (change.saved)
        say(SettingsMessages::department(change.outcome));
}

void SettingsPage::chooserDepartmentChanged()
{
    QComboBox *doctors = m_page.referringName;
    const QString department = m_page.departmentChooser->currentText();
    // Rebuilds the doctor list each time; for an empty or unlisted department it stays empty.
    doctors->clear();
    doctors->setCurrentIndex(-1);
    doctors->addItems(m_lists.referringDoctors(department));
    doctors->setCurrentIndex(-1);
    // Both the selection and the typed text are cleared, so no name from the previous department
    // remains.
    doctors->setEditText(QString());
}

void SettingsPage::referringDoctorConfirmed()
{
    const QString department = m_page.departmentChooser->currentText();
    QComboBox *doctors = m_page.referringName;
    const bool add = adding(m_page.referringMode);
    const SettingsLists::Change change = add ? m_lists.addReferringDoctor(department, doctors->currentText())
                                             : m_lists.removeReferringDoctor(department, doctors->currentText());
    // The form offers the doctors of the department it shows.
    QComboBox *form = m_page.formDepartment;
    // The form combo is updated only when its text equals the chosen department exactly; a null
    // combo makes appendItem and removeItem do nothing.
    QComboBox *formDoctors = form->currentText() == department ? m_page.formReferringDoctor : nullptr;
    if (change.outcome == Outcome::Added) {
        appendItem(doctors, change.name);
        appendItem(formDoctors, change.name);
    } else if (change.outcome == Outcome::Removed) {
        removeItem(doctors, change.index, change.name);
        // The same index is used for the form combo; removeItem finds the name by text if the rows
        // differ.
        removeItem(formDoctors, change.index, change.name);
    }
    if (change.saved)
        say(SettingsMessages::referringDoctor(change.outcome));
}

void SettingsPage::passwordConfirmed()
{
    auto *oldBox = m_page.oldPassword;
    auto *newBox = m_page.newPassword;
    auto *again = m_page.passwordAgain;
    const auto outcome = PasswordChange::change(m_login, oldBox->text(), newBox->text(), again->text());
    // The message is shown for every outcome before the boxes are changed.
    say(SettingsMessages::password(outcome));
    switch (outcome) {
    case SettingsMessages::Password::WrongOld:
        // Only the old password is cleared, and the new entries stay for the next try.
        oldBox->clear();
        oldBox->setFocus();
        break;
    case SettingsMessages::Password::Mismatch:
        // Both new boxes are cleared so the password is typed twice again.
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
