/*
 * Drives the examination form page. It looks up the controls once, wires mouse shortcuts, context
 * menus and edit tracking, and files the typed examination. Edits call markEdited(), which resets
 * the file button's caption and sets m_workSinceReset. hasUnfiledWork() weighs that flag, the
 * caption and the picture key from m_hooks to decide whether a new examination must ask before
 * discarding. fileExamination() snapshots the form and files it through the department sender or
 * straight into the local database. On success it teaches new department and doctor names to the
 * settings, the profile and every list that shows them. Several program-set values go in with
 * signals blocked, so they are not taken for user edits.
 */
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
#include <QSignalBlocker>

namespace {

const QString FileCaption = QStringLiteral("记录备案");
const QString FiledCaption = QStringLiteral("记录成功！");
const QString Ask = QStringLiteral("询问");
const QString Discard = QStringLiteral("当前报告尚未记录备案，是否放弃？");
const QString FileAgain = QStringLiteral("此报告已记录备案，是否再次备案为一份新的检查记录？");

// Offers a name the form filed for the first time in the lists of every
// page, without waking their handlers or changing what they show.
void addQuietly(std::initializer_list<QComboBox *> combos, const QString &name)
{
    for (QComboBox *c : combos) {
        const QString text = c->currentText();
        const QSignalBlocker quiet(c);
        // Adding to an empty combo makes the new item current, so an editable box gets its former
        // text put back.
        c->addItem(name);
        if (c->isEditable())
            c->setEditText(text);
    }
}

// The form's controls, each looked up once: a name missing from the layout
// tables stops the page's construction and says which.
ExamFormPage::Form formOf(const Controls &c)
{
    ExamFormPage::Form f;
    f.page = c.must<QWidget>(QStringLiteral("诊断页"));
    f.newButton = c.must<QPushButton>(QStringLiteral("新建按钮"));
    f.fileButton = c.must<QPushButton>(QStringLiteral("记录备案按钮"));
    f.name = c.must<QLineEdit>(QStringLiteral("姓名编辑框"));
    f.sex = c.must<QLineEdit>(QStringLiteral("性别编辑框"));
    f.age = c.must<QLineEdit>(QStringLiteral("年龄编辑框"));
    f.ageUnit = c.must<QLabel>(QStringLiteral("岁标签"));
    f.addressCaption = c.must<QLabel>(QStringLiteral("地址标签"));
    f.address = c.must<QLineEdit>(QStringLiteral("地址编辑框"));
    f.departmentCaption = c.must<QLabel>(QStringLiteral("科室标签"));
    f.department = c.must<QComboBox>(QStringLiteral("送检科室组合框"));
    f.referringDoctor = c.must<QComboBox>(QStringLiteral("送检医师组合框"));
    f.examiningDoctor = c.must<QComboBox>(QStringLiteral("检查医师组合框"));
    f.date = c.must<QDateTimeEdit>(QStringLiteral("检查日期框"));
    f.findings = c.must<QPlainTextEdit>(QStringLiteral("超声所见编辑框"));
    f.conclusion = c.must<QPlainTextEdit>(QStringLiteral("超声提示编辑框"));
    f.note = c.must<QPlainTextEdit>(QStringLiteral("备注编辑框"));
    f.canvas = c.must<CanvasWidget>(QStringLiteral("诊断画板"));
    f.composed = c.must<CanvasWidget>(QStringLiteral("模拟诊断画板"));
    f.departmentSetting = c.must<QComboBox>(QStringLiteral("送检科室设置组合框"));
    f.departmentChooser = c.must<QComboBox>(QStringLiteral("送检科室选择组合框"));
    f.exportDepartments = c.must<QComboBox>(QStringLiteral("导出科组合框"));
    f.referringChooser = c.must<QComboBox>(QStringLiteral("送检医师选择组合框"));
    f.examinerSetting = c.must<QComboBox>(QStringLiteral("超声医师设置组合框"));
    return f;
}

} // namespace

ExamFormPage::ExamFormPage(Controls &controls, Workstation &workstation, UserPrompt &prompt, QObject *parent)
    : QObject(parent)
    , m_c(controls)
    , m_ws(workstation)
    , m_prompt(prompt)
    , m_form(formOf(controls))
{
    // A left click starts a new examination that clears both canvases; the right-button variant is
    // handled in eventFilter.
    connect(m_form.newButton, &QPushButton::clicked, this, [this] { newExamination(false); });
    connect(m_form.fileButton, &QPushButton::clicked, this, [this] { fileExamination(); });
    // eventFilter tells these widgets apart by objectName() with its first character dropped,
    // which must then equal one of these names.
    for (const char *name : {"新建按钮", "记录备案按钮", "清空诊断透明标签", "性别编辑框", "性别标签", "年龄标签", "岁标签",
                             "地址标签", "超声所见透明标签", "超声提示透明标签", "备注透明标签"})
        m_c.must<QWidget>(QString::fromUtf8(name))->installEventFilter(this);
    // Presses on the department combo let eventFilter record the department in place before a pick
    // changes it.
    m_form.department->installEventFilter(this);

    m_ageMenu = new QMenu(QStringLiteral("年龄单位右键"), m_form.page);
    m_ageMenu->setObjectName(QStringLiteral("年龄单位右键"));
    for (const QString &unit : {QStringLiteral("岁"), QStringLiteral("月"), QStringLiteral("天")}) {
        connect(m_ageMenu->addAction(unit), &QAction::triggered, this, [this, unit] {
            m_form.ageUnit->setText(unit);
        });
    }
    m_addressMenu = new QMenu(QStringLiteral("地址标识右键"), m_form.page);
    m_addressMenu->setObjectName(QStringLiteral("地址标识右键"));
    const QStringList captions = {QStringLiteral("地址"), QStringLiteral("住院号"), QStringLiteral("门诊号"),
                                  QStringLiteral("床号"), QStringLiteral("部位")};
    for (int i = 0; i < captions.size(); ++i) {
        const QString caption = captions[i];
        // i is the address kind kept in settings and in the profile; this caption order matches
        // the five address columns of the spreadsheet export.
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
    m_c.layOutAddressCaption(caption, m_form.addressCaption, m_form.address, m_form.departmentCaption, m_form.department,
                             100);
}

void ExamFormPage::wireInputAids()
{
    // Every text change in these boxes, typed or set by code, goes through markEdited.
    for (QLineEdit *edit : {m_form.name, m_form.sex, m_form.age, m_form.address})
        connect(edit, &QLineEdit::textChanged, this, &ExamFormPage::markEdited);
    for (QPlainTextEdit *box : {m_form.findings, m_form.conclusion, m_form.note})
        connect(box, &QPlainTextEdit::textChanged, this, &ExamFormPage::markEdited);
    // The program sets the date only with the box's signals blocked: a
    // change seen here is the user's.
    connect(m_form.date, &QDateTimeEdit::dateTimeChanged, this, [this] {
        m_dateSetByUser = true;
        markEdited();
    });
    for (QComboBox *c : {m_form.referringDoctor, m_form.examiningDoctor}) {
        connect(c, &QComboBox::editTextChanged, this, &ExamFormPage::markEdited);
        connect(c, &QComboBox::activated, this, &ExamFormPage::markEdited);
    }
    auto *examiner = m_form.examiningDoctor;
    // activated fires only on a pick from the list, and the picked name becomes the remembered
    // examining doctor.
    connect(examiner, &QComboBox::activated, this,
            [this, examiner](int index) { rememberExaminingDoctor(examiner->itemText(index)); });
    auto *sex = m_form.sex;
    sex->installEventFilter(this);

    auto *department = m_form.department;
    connect(department, &QComboBox::editTextChanged, this, [this, department](const QString &text) {
        // With an empty department list the text change is ignored, and is not even counted as an
        // edit.
        if (department->count() == 0)
            return;
        const QString d = TextCodec::removeAllSpaces(text);
        // A typed department that is not in the settings empties the doctor list. An empty or
        // known one refills it; an empty name leaves the list empty.
        if (!d.isEmpty() && !m_ws.settings().departments.contains(d))
            m_form.referringDoctor->clear();
        else
            fillReferringDoctors(d);
        showPaperHint();
        markEdited();
    });
    connect(department, &QComboBox::activated, this, [this, department](int index) {
        const QString picked = department->itemText(index);
        fillReferringDoctors(picked);
        // m_rememberedDepartment was taken at the mouse press, before this pick; picking a
        // different department drops the doctor typed for the old one.
        if (!m_rememberedDepartment.isEmpty() && m_rememberedDepartment != picked)
            m_form.referringDoctor->setEditText(QString());
        showPaperHint();
        markEdited();
    });
}

void ExamFormPage::fillReferringDoctors(const QString &department)
{
    auto *doctors = m_form.referringDoctor;
    const QString text = doctors->currentText();
    // Signals are off so the refill does not count as an edit, and the text saved above is put
    // back after clear() and setCurrentIndex(-1), so a typed doctor survives a department change.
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
    // Ignored while m_filing is set, so changes arriving during a filing neither reset the caption
    // nor set the flag.
    if (!m_filing) {
        m_form.fileButton->setText(FileCaption);
        m_workSinceReset = true;
    }
}

bool ExamFormPage::hasUnfiledWork() const
{
    // After a filing the caption says so until the next change, a picture's
    // included.
    if (m_form.fileButton->text() == FiledCaption)
        return false;
    // A key of 0 means no picture. Any other key that differs from the one noted at the last reset
    // is a new picture and counts as unfiled work by itself.
    const qint64 picture = m_hooks.pictureKey();
    const bool newPicture = picture != 0 && picture != m_pictureAtReset;
    if (!m_workSinceReset && !newPicture)
        return false;
    if (newPicture)
        return true;
    // The flag alone is not enough: some box must still hold text, so typing and then deleting
    // back to empty leaves nothing to lose. Spaces alone count as empty.
    for (QLineEdit *edit : {m_form.name, m_form.sex, m_form.age, m_form.address}) {
        if (!TextCodec::removeAllSpaces(edit->text()).isEmpty())
            return true;
    }
    for (QPlainTextEdit *box : {m_form.findings, m_form.conclusion, m_form.note}) {
        if (!box->toPlainText().trimmed().isEmpty())
            return true;
    }
    return false;
}

bool ExamFormPage::mayDiscard()
{
    // The question is asked only when there is unfiled work; answering no keeps the form as it is.
    return !hasUnfiledWork() || m_prompt.question(Ask, Discard, UserPrompt::Icon::None, true);
}

void ExamFormPage::startAfresh()
{
    m_workSinceReset = false;
    // The current picture becomes the baseline that later pictures are compared with.
    m_pictureAtReset = m_hooks.pictureKey();
}

void ExamFormPage::setDateQuietly(const QDateTime &when)
{
    auto *date = m_form.date;
    // Blocked so that the dateTimeChanged handler does not take this change for the user's.
    const QSignalBlocker quiet(date);
    date->setDateTime(when);
}

void ExamFormPage::restoreExaminingDoctor()
{
    const QString name = m_ws.settings().lastExaminingDoctor;
    if (name.isEmpty())
        return;
    auto *examiner = m_form.examiningDoctor;
    // Blocked so that restoring neither counts as an edit nor writes the name back to the profile.
    const QSignalBlocker quiet(examiner);
    // A name in the list selects its item; any other name is set as edit text.
    const int i = examiner->findText(name);
    if (i >= 0)
        examiner->setCurrentIndex(i);
    else
        examiner->setEditText(name);
}

void ExamFormPage::rememberExaminingDoctor(const QString &name)
{
    const QString doctor = TextCodec::removeAllSpaces(name);
    WorkstationSettings &s = m_ws.settings();
    // An empty name, or one equal to the stored name, writes nothing.
    if (doctor.isEmpty() || doctor == s.lastExaminingDoctor)
        return;
    s.lastExaminingDoctor = doctor;
    // A setting the file did not take is told by the profile's failure handler.
    (void)m_ws.profile().write(QStringLiteral("jcys"), QStringLiteral("scjcys"), doctor);
}

bool ExamFormPage::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    // Only presses and double-clicks are handled; releases and other events pass through
    // untouched.
    const auto *mouse = (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        ? static_cast<QMouseEvent *>(event)
        : nullptr;
    const QString name = watched->objectName().mid(1);
    auto *sex = m_form.sex;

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
        // A double-click comes after a press that already toggled the box; the double-click then
        // sets 女 outright, whatever that press left.
        if (dbl && left)
            sex->setText(QStringLiteral("女"));
        else if (left)
            sex->setText(sex->text() != QStringLiteral("男") ? QStringLiteral("男") : QStringLiteral("女"));
    } else if ((name == QStringLiteral("年龄标签") || name == QStringLiteral("岁标签")) && right && !dbl) {
        m_ageMenu->popup(mouse->globalPosition().toPoint());
    } else if (name == QStringLiteral("地址标签") && right && !dbl) {
        m_addressMenu->popup(mouse->globalPosition().toPoint());
    } else if (dbl && left && name == QStringLiteral("超声所见透明标签")) {
        m_form.findings->clear();
    } else if (dbl && left && name == QStringLiteral("超声提示透明标签")) {
        m_form.conclusion->clear();
    } else if (dbl && left && name == QStringLiteral("备注透明标签")) {
        m_form.note->clear();
    } else if (name == QStringLiteral("新建按钮") && right && !dbl) {
        // A right click starts a new examination that keeps the canvases; returning true stops the
        // button from seeing the press.
        newExamination(true);
        return true;
    } else if (name == QStringLiteral("记录备案按钮") && right && !dbl) {
        // A right click resets the caption, so the next filing does not ask whether to file the
        // same report again.
        m_form.fileButton->setText(FileCaption);
        return true;
    } else if (name == QStringLiteral("清空诊断透明标签")) {
        // A left double-click clears the note too; a single right click keeps it.
        if (dbl && left)
            clearReport(false);
        else if (right && !dbl)
            clearReport(true);
    } else if (name == QStringLiteral("送检科室组合框") && !dbl) {
        // Any single press records the department shown before the drop-down opens, for the
        // activated handler to compare with.
        m_rememberedDepartment = TextCodec::removeAllSpaces(m_form.department->currentText());
    }
    return QObject::eventFilter(watched, event);
}

bool ExamFormPage::newExamination(bool rightButton)
{
    if (!mayDiscard())
        return false;
    m_hooks.resetQuickPanel();
    m_hooks.clearReportPicture(rightButton);
    // Only the left button clears both canvases; the right button keeps them for the next
    // examination.
    if (!rightButton) {
        for (CanvasWidget *canvas : {m_form.canvas, m_form.composed})
            canvas->clear();
    }
    // These clears fire markEdited; startAfresh below clears the flag they set.
    for (QLineEdit *edit : {m_form.name, m_form.sex, m_form.age, m_form.address})
        edit->clear();
    for (QPlainTextEdit *box : {m_form.findings, m_form.conclusion, m_form.note})
        box->clear();
    m_form.fileButton->setText(FileCaption);
    m_form.name->setFocus();
    if (m_ws.settings().clearCapturedOnNew)
        m_hooks.clearCapturedImages();
    // A date the user set was for the examination just ended; the next one
    // takes the moment it is filed.
    m_dateSetByUser = false;
    setDateQuietly(QDateTime::currentDateTime());
    // What is left of the earlier examination (the picture a right-button
    // 新建 keeps) is no new work.
    startAfresh();
    emit newExaminationStarted();
    // With video running, a right-button start grabs a frame at once for the new examination.
    if (rightButton && m_hooks.videoRunning()) {
        m_hooks.takeFrame();
        m_hooks.showHint(QStringLiteral("如果对所采集的图像位置不满意，可点击<采集区域>按钮重新设置。"));
    }
    return true;
}

void ExamFormPage::clearReport(bool keepNote)
{
    // A cleared report keeps the patient's fields and does not call startAfresh, so earlier edits
    // still count as work.
    m_hooks.clearReportPicture(false);
    for (CanvasWidget *canvas : {m_form.canvas, m_form.composed})
        canvas->clear();
    m_form.findings->clear();
    m_form.conclusion->clear();
    if (!keepNote)
        m_form.note->clear();
    m_form.fileButton->setText(FileCaption);
}

ExamForm ExamFormPage::snapshot() const
{
    ExamForm f;
    f.name = m_form.name->text();
    f.sexText = m_form.sex->text();
    f.age = m_form.age->text();
    f.ageUnitCaption = m_form.ageUnit->text();
    f.addressCaption = m_form.addressCaption->text();
    f.address = m_form.address->text();
    f.department = m_form.department->currentText();
    f.referringDoctor = m_form.referringDoctor->currentText();
    f.examiningDoctor = m_form.examiningDoctor->currentText();
    f.findings = m_form.findings->toPlainText();
    f.conclusion = m_form.conclusion->toPlainText();
    f.note = m_form.note->toPlainText();
    // The date is taken as the box holds it, which fileExamination has set to the present moment
    // unless the user chose a date.
    f.date = m_form.date->dateTime();
    // The filed picture comes from the composed canvas, not from the drawing canvas.
    f.picture = m_form.composed->image();
    return f;
}

bool ExamFormPage::fileExamination()
{
    // Filing lets window events run; clicks meanwhile must not start another
    // filing, or the two would interleave their record indices.
    if (m_filing)
        return false;
    auto *button = m_form.fileButton;
    // The same form filed again is a second examination: on purpose only.
    if (button->text() == FiledCaption && !m_prompt.question(Ask, FileAgain, UserPrompt::Icon::None, true))
        return false;
    // m_filing is set and the button disabled before pending events run, so any click among them
    // meets the guard above.
    m_filing = true;
    button->setEnabled(false);
    QApplication::processEvents();
    // The examination happens now unless the user dated it.
    if (!m_dateSetByUser)
        setDateQuietly(QDateTime::currentDateTime());
    const ExamForm form = snapshot();
    // The department's database takes it through the room's outbox, which
    // keeps it while the server cannot be reached.
    const FilingOutcome outcome = m_ws.usesDepartmentDatabase()
        ? m_ws.departmentSender().file(RecordFiler::examinationOf(form))
        : RecordFiler::file(m_ws.examDatabase(), form);
    QApplication::processEvents();
    if (outcome.ok) {
        // A queued filing succeeded locally but waits in the outbox; the sender's away text tells
        // the user so.
        if (outcome.queued)
            m_hooks.showHint(m_ws.departmentSender().awayText());
        m_hooks.filed(outcome);
        // Names are learned only after a success, so a failed filing adds nothing to the lists or
        // the profile.
        learnNames(form);
        rememberExaminingDoctor(form.examiningDoctor);
        // The caption marks the form as filed until the next edit or a right click on the button,
        // and startAfresh makes the current picture the baseline.
        button->setText(FiledCaption);
        startAfresh();
        m_hooks.resetQuickPanel();
        m_hooks.collapsePersonalTemplates();
    }
    // Both are restored on either outcome, so a failure leaves the button usable.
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
    auto *referring = m_form.referringDoctor;
    // A new department is added to the settings and to all four department lists. Its profile
    // entry lists the doctor followed by §, or is empty when no doctor was typed.
    if (!department.isEmpty() && !s.departments.contains(department)) {
        s.departments << department;
        addQuietly({m_form.department, m_form.departmentSetting, m_form.departmentChooser, m_form.exportDepartments},
                   department);
        if (!doctor.isEmpty())
            referring->addItem(doctor);
        (void)profile.write(QStringLiteral("sjks"), department, doctor.isEmpty() ? QString() : doctor + QStringLiteral("§"));
    } else if (!department.isEmpty()) {
        // For a known department the stored list grows by one entry: "A§" plus doctor B gives
        // "A§B§".
        const QString stored = profile.read(QStringLiteral("sjks"), department);
        if (!doctor.isEmpty() && !splitNameList(stored).contains(doctor)) {
            referring->addItem(doctor);
            // The settings page's doctor chooser shows the same department, so it gets the name
            // too.
            if (m_form.departmentChooser->currentText() == department)
                m_form.referringChooser->addItem(doctor);
            (void)profile.write(QStringLiteral("sjks"), department, stored + doctor + QStringLiteral("§"));
        }
    }
    // The examiner list is written back whole, joined from the settings, rather than appended.
    if (!examiner.isEmpty() && !s.examiningDoctors.contains(examiner)) {
        s.examiningDoctors << examiner;
        addQuietly({m_form.examiningDoctor, m_form.examinerSetting}, examiner);
        (void)profile.write(QStringLiteral("jcys"), QStringLiteral("jcysxm"), joinNameList(s.examiningDoctors));
    }
}
