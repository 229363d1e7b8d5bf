#include "ExamFormPage.h"

#include "CanvasWidget.h"
#include "Controls.h"
#include "TextCodec.h"
#include "UserPrompt.h"
#include "Workstation.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

const QString kFile = QStringLiteral("记录备案");
const QString kFiled = QStringLiteral("记录成功！");

template<class T>
T *must(Controls &c, const char *name)
{
    return c.get<T>(QString::fromUtf8(name));
}

} // namespace

ExamFormPage::ExamFormPage(Controls &controls, Workstation &workstation, UserPrompt &prompt, QObject *parent)
    : QObject(parent)
    , m_c(controls)
    , m_ws(workstation)
    , m_prompt(prompt)
{
    connect(must<QPushButton>(m_c, "新建按钮"), &QPushButton::clicked, this, [this] { newExamination(false); });
    connect(must<QPushButton>(m_c, "记录备案按钮"), &QPushButton::clicked, this, [this] { fileExamination(); });
    for (const char *name : {"新建按钮", "记录备案按钮", "清空诊断透明标签", "性别编辑框", "性别标签", "年龄标签", "岁标签",
                             "地址标签", "超声所见透明标签", "超声提示透明标签", "备注透明标签"})
        m_c.widget(QString::fromUtf8(name))->installEventFilter(this);
    must<QComboBox>(m_c, "送检科室组合框")->installEventFilter(this);

    m_ageMenu = new QMenu(QStringLiteral("年龄单位右键"), m_c.widget(QStringLiteral("诊断页")));
    m_ageMenu->setObjectName(QStringLiteral("年龄单位右键"));
    for (const QString &unit : {QStringLiteral("岁"), QStringLiteral("月"), QStringLiteral("天")}) {
        connect(m_ageMenu->addAction(unit), &QAction::triggered, this, [this, unit] {
            must<QLabel>(m_c, "岁标签")->setText(unit);
        });
    }
    m_addressMenu = new QMenu(QStringLiteral("地址标识右键"), m_c.widget(QStringLiteral("诊断页")));
    m_addressMenu->setObjectName(QStringLiteral("地址标识右键"));
    const QStringList captions = {QStringLiteral("地址"), QStringLiteral("住院号"), QStringLiteral("门诊号"),
                                  QStringLiteral("床号"), QStringLiteral("部位")};
    for (int i = 0; i < captions.size(); ++i) {
        const QString caption = captions[i];
        connect(m_addressMenu->addAction(caption), &QAction::triggered, this, [this, caption, i] {
            setAddressCaption(caption);
            m_ws.settings().addressKind = i;
            m_ws.settings().addressCaption = caption;
            // A setting the file did not take is told by the profile's failure handler.
            (void)m_ws.profile().write(QStringLiteral("dz"), QStringLiteral("dzh"), QString::number(i));
        });
    }
    wireInputAids();
}

void ExamFormPage::setAddressCaption(const QString &caption)
{
    m_c.layOutAddressCaption(caption, QStringLiteral("地址标签"), QStringLiteral("地址编辑框"), QStringLiteral("科室标签"),
                             QStringLiteral("送检科室组合框"), 100);
}

void ExamFormPage::wireInputAids()
{
    for (const char *name : {"姓名编辑框", "性别编辑框", "年龄编辑框", "地址编辑框"})
        connect(must<QLineEdit>(m_c, name), &QLineEdit::textChanged, this, &ExamFormPage::markEdited);
    for (const char *name : {"超声所见编辑框", "超声提示编辑框", "备注编辑框"})
        connect(must<QPlainTextEdit>(m_c, name), &QPlainTextEdit::textChanged, this, &ExamFormPage::markEdited);
    connect(must<QDateTimeEdit>(m_c, "检查日期框"), &QDateTimeEdit::dateTimeChanged, this, &ExamFormPage::markEdited);
    for (const char *name : {"送检医师组合框", "检查医师组合框"}) {
        auto *c = must<QComboBox>(m_c, name);
        connect(c, &QComboBox::editTextChanged, this, &ExamFormPage::markEdited);
        connect(c, &QComboBox::activated, this, &ExamFormPage::markEdited);
    }
    auto *sex = must<QLineEdit>(m_c, "性别编辑框");
    sex->installEventFilter(this);

    auto *department = must<QComboBox>(m_c, "送检科室组合框");
    connect(department, &QComboBox::editTextChanged, this, [this, department](const QString &text) {
        if (department->count() == 0)
            return;
        const QString d = TextCodec::removeAllSpaces(text);
        if (!d.isEmpty() && !m_ws.settings().departments.contains(d))
            must<QComboBox>(m_c, "送检医师组合框")->clear();
        else
            fillReferringDoctors(d);
        showPaperHint();
        markEdited();
    });
    connect(department, &QComboBox::activated, this, [this, department](int index) {
        const QString picked = department->itemText(index);
        fillReferringDoctors(picked);
        if (!m_rememberedDepartment.isEmpty() && m_rememberedDepartment != picked)
            must<QComboBox>(m_c, "送检医师组合框")->setEditText(QString());
        showPaperHint();
        markEdited();
    });
}

void ExamFormPage::fillReferringDoctors(const QString &department)
{
    auto *doctors = must<QComboBox>(m_c, "送检医师组合框");
    const QString text = doctors->currentText();
    doctors->blockSignals(true);
    doctors->clear();
    if (!department.isEmpty())
        doctors->addItems(splitNameList(m_ws.profile().read(QStringLiteral("sjks"), department)));
    doctors->setCurrentIndex(-1);
    doctors->setEditText(text);
    doctors->blockSignals(false);
}

void ExamFormPage::showPaperHint()
{
    m_hooks.showHint(paperHint(m_ws.settings().a4Paper));
}

void ExamFormPage::markEdited()
{
    if (!m_filing)
        must<QPushButton>(m_c, "记录备案按钮")->setText(kFile);
}

bool ExamFormPage::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    const auto *mouse = (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        ? static_cast<QMouseEvent *>(event)
        : nullptr;
    const QString name = watched->objectName().mid(1);
    auto *sex = must<QLineEdit>(m_c, "性别编辑框");

    // Tabbing into an empty box gives "男". A click gives it through the
    // press that follows the focus, which toggles an empty box to "男"; were
    // the focus to fill it first, that press would turn it into "女".
    if (name == QStringLiteral("性别编辑框") && type == QEvent::FocusIn
        && static_cast<QFocusEvent *>(event)->reason() != Qt::MouseFocusReason
        && TextCodec::removeAllSpaces(sex->text()).isEmpty()) {
        sex->setText(QStringLiteral("男"));
    }
    if (!mouse)
        return QObject::eventFilter(watched, event);

    const bool left = mouse->button() == Qt::LeftButton;
    const bool right = mouse->button() == Qt::RightButton;
    const bool dbl = type == QEvent::MouseButtonDblClick;
    if (name == QStringLiteral("性别编辑框") || name == QStringLiteral("性别标签")) {
        if (dbl && left)
            sex->setText(QStringLiteral("女"));
        else if (left)
            sex->setText(sex->text() != QStringLiteral("男") ? QStringLiteral("男") : QStringLiteral("女"));
    } else if ((name == QStringLiteral("年龄标签") || name == QStringLiteral("岁标签")) && right && !dbl) {
        m_ageMenu->popup(mouse->globalPosition().toPoint());
    } else if (name == QStringLiteral("地址标签") && right && !dbl) {
        m_addressMenu->popup(mouse->globalPosition().toPoint());
    } else if (dbl && left && name == QStringLiteral("超声所见透明标签")) {
        must<QPlainTextEdit>(m_c, "超声所见编辑框")->clear();
    } else if (dbl && left && name == QStringLiteral("超声提示透明标签")) {
        must<QPlainTextEdit>(m_c, "超声提示编辑框")->clear();
    } else if (dbl && left && name == QStringLiteral("备注透明标签")) {
        must<QPlainTextEdit>(m_c, "备注编辑框")->clear();
    } else if (name == QStringLiteral("新建按钮") && right && !dbl) {
        newExamination(true);
        return true;
    } else if (name == QStringLiteral("记录备案按钮") && right && !dbl) {
        must<QPushButton>(m_c, "记录备案按钮")->setText(kFile);
        return true;
    } else if (name == QStringLiteral("清空诊断透明标签")) {
        if (dbl && left)
            clearReport(false);
        else if (right && !dbl)
            clearReport(true);
    } else if (name == QStringLiteral("送检科室组合框") && !dbl) {
        m_rememberedDepartment = TextCodec::removeAllSpaces(must<QComboBox>(m_c, "送检科室组合框")->currentText());
    }
    return QObject::eventFilter(watched, event);
}

void ExamFormPage::newExamination(bool rightButton)
{
    m_hooks.resetQuickPanel();
    m_hooks.clearReportPicture(rightButton);
    if (!rightButton) {
        for (const char *name : {"诊断画板", "模拟诊断画板"})
            must<CanvasWidget>(m_c, name)->clear();
    }
    for (const char *name : {"姓名编辑框", "性别编辑框", "年龄编辑框", "地址编辑框"})
        must<QLineEdit>(m_c, name)->clear();
    for (const char *name : {"超声所见编辑框", "超声提示编辑框", "备注编辑框"})
        must<QPlainTextEdit>(m_c, name)->clear();
    must<QPushButton>(m_c, "记录备案按钮")->setText(kFile);
    must<QLineEdit>(m_c, "姓名编辑框")->setFocus();
    if (rightButton && m_hooks.videoRunning()) {
        m_hooks.takeFrame();
        m_hooks.showHint(QStringLiteral("如果对所采集的图像位置不满意，可点击<采集区域>按钮重新设置。"));
    }
}

void ExamFormPage::clearReport(bool keepNote)
{
    m_hooks.clearReportPicture(false);
    for (const char *name : {"诊断画板", "模拟诊断画板"})
        must<CanvasWidget>(m_c, name)->clear();
    must<QPlainTextEdit>(m_c, "超声所见编辑框")->clear();
    must<QPlainTextEdit>(m_c, "超声提示编辑框")->clear();
    if (!keepNote)
        must<QPlainTextEdit>(m_c, "备注编辑框")->clear();
    must<QPushButton>(m_c, "记录备案按钮")->setText(kFile);
}

ExamForm ExamFormPage::snapshot() const
{
    ExamForm f;
    f.name = must<QLineEdit>(m_c, "姓名编辑框")->text();
    f.sexText = must<QLineEdit>(m_c, "性别编辑框")->text();
    f.age = must<QLineEdit>(m_c, "年龄编辑框")->text();
    f.ageUnitCaption = must<QLabel>(m_c, "岁标签")->text();
    f.addressCaption = must<QLabel>(m_c, "地址标签")->text();
    f.address = must<QLineEdit>(m_c, "地址编辑框")->text();
    f.department = must<QComboBox>(m_c, "送检科室组合框")->currentText();
    f.referringDoctor = must<QComboBox>(m_c, "送检医师组合框")->currentText();
    f.examiningDoctor = must<QComboBox>(m_c, "检查医师组合框")->currentText();
    f.findings = must<QPlainTextEdit>(m_c, "超声所见编辑框")->toPlainText();
    f.conclusion = must<QPlainTextEdit>(m_c, "超声提示编辑框")->toPlainText();
    f.note = must<QPlainTextEdit>(m_c, "备注编辑框")->toPlainText();
    f.date = must<QDateTimeEdit>(m_c, "检查日期框")->dateTime();
    f.picture = must<CanvasWidget>(m_c, "模拟诊断画板")->image();
    return f;
}

bool ExamFormPage::fileExamination()
{
    // Filing lets window events run; clicks meanwhile must not start another
    // filing, or the two would interleave their record indices.
    if (m_filing)
        return false;
    m_filing = true;
    auto *button = must<QPushButton>(m_c, "记录备案按钮");
    button->setEnabled(false);
    QApplication::processEvents();
    const ExamForm form = snapshot();
    const FilingOutcome outcome = RecordFiler::file(m_ws.examDatabase(), form);
    QApplication::processEvents();
    if (outcome.ok) {
        m_hooks.filed(outcome);
        learnNames(form);
        button->setText(kFiled);
        m_hooks.resetQuickPanel();
        m_hooks.collapsePersonalTemplates();
    }
    button->setEnabled(true);
    m_filing = false;
    // Nothing of the form is touched: what was typed can be filed again.
    if (!outcome.ok)
        m_prompt.message(QStringLiteral("提示"), QStringLiteral("记录备案失败，检查记录未保存：") + outcome.error);
    return outcome.ok;
}

void ExamFormPage::learnNames(const ExamForm &form)
{
    WorkstationSettings &s = m_ws.settings();
    Profile &profile = m_ws.profile();
    // The department is a key of the profile: kept in the form the profile
    // stores, so that the list matches what the next start reads.
    const QString department = Profile::safeName(TextCodec::removeAllSpaces(form.department));
    const QString doctor = TextCodec::removeAllSpaces(form.referringDoctor);
    const QString examiner = TextCodec::removeAllSpaces(form.examiningDoctor);
    auto *referring = must<QComboBox>(m_c, "送检医师组合框");
    if (!department.isEmpty() && !s.departments.contains(department)) {
        s.departments << department;
        for (const char *name : {"送检科室组合框", "送检科室设置组合框", "送检科室选择组合框", "导出科组合框"}) {
            if (auto *c = m_c.get<QComboBox>(QString::fromUtf8(name))) {
                const QString text = c->currentText();
                c->blockSignals(true);
                c->addItem(department);
                if (c->isEditable())
                    c->setEditText(text);
                c->blockSignals(false);
            }
        }
        if (!doctor.isEmpty())
            referring->addItem(doctor);
        (void)profile.write(QStringLiteral("sjks"), department, doctor.isEmpty() ? QString() : doctor + QStringLiteral("§"));
    } else if (!department.isEmpty()) {
        const QString stored = profile.read(QStringLiteral("sjks"), department);
        if (!doctor.isEmpty() && !splitNameList(stored).contains(doctor)) {
            referring->addItem(doctor);
            auto *chooser = m_c.get<QComboBox>(QStringLiteral("送检科室选择组合框"));
            if (chooser && chooser->currentText() == department) {
                if (auto *c = m_c.get<QComboBox>(QStringLiteral("送检医师选择组合框")))
                    c->addItem(doctor);
            }
            (void)profile.write(QStringLiteral("sjks"), department, stored + doctor + QStringLiteral("§"));
        }
    }
    if (!examiner.isEmpty() && !s.examiningDoctors.contains(examiner)) {
        s.examiningDoctors << examiner;
        for (const char *name : {"检查医师组合框", "超声医师设置组合框"}) {
            if (auto *c = m_c.get<QComboBox>(QString::fromUtf8(name))) {
                const QString text = c->currentText();
                c->blockSignals(true);
                c->addItem(examiner);
                if (c->isEditable())
                    c->setEditText(text);
                c->blockSignals(false);
            }
        }
        (void)profile.write(QStringLiteral("jcys"), QStringLiteral("jcysxm"), joinNameList(s.examiningDoctors));
    }
}
