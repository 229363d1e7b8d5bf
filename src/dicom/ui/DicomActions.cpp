/*
 * Connects the main window to the DICOM services. The constructor places the settings panel,
 * builds the PacsLink on its settings and hooks a state delegate and two menu items into the
 * record tree. A worklist choice fills the form through fillForm and is remembered in
 * m_fromWorklist. Each filing reaches handToLink, directly or after the outbox sends it.
 * handToLink gives the record an identity, taking the worklist's study data only while the filed
 * name still matches, and queues it through queue. keyOfItem and contentDigest tie tree rows and
 * record content to the link's queue entries.
 */
#include "DicomActions.h"

#include "Controls.h"
#include "DicomControlsTable.h"
#include "DicomSettingsPanel.h"
#include "ExamFormPage.h"
#include "ExamIdentities.h"
#include "PacsLink.h"
#include "PacsStateDelegate.h"
#include "RecordPage.h"
#include "ExamStore.h"
#include "ExamText.h"
#include "RecordTreeModel.h"
#include "ReportActions.h"
#include "ReportPdf.h"
#include "UserPrompt.h"
#include "Workstation.h"
#include "WorklistWindow.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The queue's folder, under the workstation's accessory directory.
const QString QueueFolder = QStringLiteral("PACS发送队列");

// Whether a record's name is what the form made of a worklist's whole name:
// cut to the database's field, spaces removed by the filing.
bool filedFromName(const QString &wholeName, const QString &recordName)
{
    // Cut with the same 30-byte limit formValuesFor uses, then ASCII and ideographic (U+3000)
    // spaces are removed. Example: "Zhang San" gives "ZhangSan", which matches a record filed as
    // "ZhangSan". An empty whole name never matches, even an empty record name.
    QString formName = cutToBytes(wholeName, 30);
    formName.remove(QLatin1Char(' ')).remove(QChar(0x3000));
    return !wholeName.isEmpty() && formName == recordName;
}

} // namespace

DicomActions::Page DicomActions::pageOf(Controls &c)
{
    // The DICOM controls are added before the lookups below, since the worklist button and the
    // settings area come from this table.
    c.addControls(DicomControlsTable::controls());
    Page p;
    p.examPage = c.must<QWidget>(QStringLiteral("诊断页"));
    p.settingsArea = c.must<QWidget>(QStringLiteral("DICOM设置区"));
    p.worklistButton = c.must<QPushButton>(QStringLiteral("工作列表按钮"));
    p.name = c.must<QLineEdit>(QStringLiteral("姓名编辑框"));
    p.sex = c.must<QLineEdit>(QStringLiteral("性别编辑框"));
    p.age = c.must<QLineEdit>(QStringLiteral("年龄编辑框"));
    p.address = c.must<QLineEdit>(QStringLiteral("地址编辑框"));
    p.ageUnit = c.must<QLabel>(QStringLiteral("岁标签"));
    p.department = c.must<QComboBox>(QStringLiteral("送检科室组合框"));
    p.referringDoctor = c.must<QComboBox>(QStringLiteral("送检医师组合框"));
    return p;
}

DicomActions::DicomActions(Controls &controls, Workstation &workstation, UserPrompt &prompt, Pages pages,
                           QObject *parent)
    : QObject(parent)
    , m_page(pageOf(controls))
    , m_ws(workstation)
    , m_prompt(prompt)
    , m_pages(pages)
{
    // The panel is built without a parent; the layout below puts it into the settings area, and
    // the destructor deletes it explicitly.
    m_panel = new DicomSettingsPanel(m_ws.profile(), m_prompt);
    auto *layout = new QVBoxLayout(m_page.settingsArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_panel);
    // The link starts on the panel's saved settings, and settingsChanged keeps it in step with
    // every later edit.
    m_link = new PacsLink(QDir(m_ws.paths().accessoryDir).filePath(QueueFolder), m_panel->settings(), this);
    connect(m_panel, &DicomSettingsPanel::settingsChanged, m_link, &PacsLink::setSettings);

    connect(m_page.worklistButton, &QPushButton::clicked, this, &DicomActions::openWorklist);
    // A new examination is no longer the worklist's patient.
    // (新建 may be refused by the user: the form, and its patient, then stay.)
    if (m_pages.form)
        connect(m_pages.form, &ExamFormPage::newExaminationStarted, this, [this] { m_fromWorklist.reset(); });

    if (QTreeView *view = m_pages.records->view()) {
        m_delegate = new PacsStateDelegate([this](int item) { return keyOfItem(item); },
                                           [this](const QString &key) { return m_link->stateTextOf(key); }, view);
        m_delegate->setDetails([this](int item) { return sendingDetailsOfItem(item); });
        view->setItemDelegate(m_delegate);
        QAbstractItemModel *model = view->model();
        // Every reset, layout change, removal or insertion of rows makes the delegate forget its
        // keys, since an item index may then name another record.
        connect(model, &QAbstractItemModel::modelReset, m_delegate, &PacsStateDelegate::forgetKeys);
        connect(model, &QAbstractItemModel::layoutChanged, m_delegate, &PacsStateDelegate::forgetKeys);
        connect(model, &QAbstractItemModel::rowsRemoved, m_delegate, &PacsStateDelegate::forgetKeys);
        connect(model, &QAbstractItemModel::rowsInserted, m_delegate, &PacsStateDelegate::forgetKeys);
        // Any change of a sending state repaints the whole tree.
        connect(m_link, &PacsLink::stateChanged, view->viewport(), [view] { view->viewport()->update(); });
        // The two menu items are added only when the tree's context menu is found by that object
        // name.
        if (auto *menu = view->findChild<QMenu *>(QStringLiteral("树形框右键"))) {
            menu->addSeparator();
            QAction *send = menu->addAction(QStringLiteral("发送到PACS"));
            send->setObjectName(QStringLiteral("发送到PACS菜单项"));
            connect(send, &QAction::triggered, this, &DicomActions::sendSelected);
            QAction *details = menu->addAction(QStringLiteral("发送详情"));
            details->setObjectName(QStringLiteral("发送详情菜单项"));
            connect(details, &QAction::triggered, this, &DicomActions::showSendingDetails);
        }
    }
}

DicomActions::~DicomActions()
{
    delete m_panel;
}

void DicomActions::openWorklist()
{
    // The window is built once, on the first click, and its chosen signal is connected only then.
    if (!m_worklist) {
        m_worklist = new WorklistWindow(m_page.examPage->window());
        connect(m_worklist, &WorklistWindow::chosen, this, &DicomActions::fillForm);
    }
    // The window gets the current settings on every opening, and it is shown even when the server
    // is unusable. In that case only the prompt follows, and no query is made.
    m_worklist->setSettings(m_panel->settings());
    m_worklist->show();
    m_worklist->raise();
    m_worklist->activateWindow();
    if (!m_panel->settings().worklist.usable()) {
        m_prompt.message(QStringLiteral("提示"), QStringLiteral("工作列表服务器未启用或设置不完整，请在“设置”页的“DICOM连接”中填写。"));
        return;
    }
    m_worklist->query();
}

void DicomActions::fillForm(const WorklistItem &item)
{
    const WorklistFormValues v = formValuesFor(item, QDate::currentDate());
    m_page.name->setText(v.name);
    m_page.sex->setText(v.sexText);
    m_page.age->setText(v.age);
    // An empty unit leaves the label's previous unit, while the age box is emptied.
    if (!v.ageUnit.isEmpty())
        m_page.ageUnit->setText(v.ageUnit);
    if (!v.addressCaption.isEmpty()) {
        m_pages.form->setAddressCaption(v.addressCaption);
        m_page.address->setText(v.address);
    }
    m_page.department->setEditText(v.department);
    m_page.referringDoctor->setEditText(v.referringDoctor);
    // Remembered after the form is filled; examinationFiled hands this item on with the filing.
    m_fromWorklist = item;
    if (!v.notes.isEmpty())
        m_prompt.message(QStringLiteral("提示"), QStringLiteral("已填入诊断页，以下内容请核对：\n") + v.notes.join(QLatin1Char('\n')));
}

QString DicomActions::keyOfItem(int itemIndex) const
{
    ExamStore &store = m_ws.examDatabase();
    // Empty for a closed store, an item with no record number, or a record that is not an
    // examination.
    if (!store.isOpen())
        return {};
    const int number = store.recordNumberOfIndex(itemIndex);
    if (number <= 0)
        return {};
    // The tree paints many rows: their three small fields, not the picture.
    const QList<ExamRecord> records = store.records(number, number, {ExamField::ImageIndex, ExamField::Time, ExamField::Name});
    if (records.size() != 1 || !records.first().isExamination())
        return {};
    // An examination with an identity is keyed by its uid; one filed before identities falls back
    // to its time and name.
    if (const std::optional<ExamIdentity> identity = store.identities()->find(number))
        return identity->uid;
    return PacsQueue::examKey(records.first().time, records.first().name);
}

QString DicomActions::sendingDetailsOfItem(int itemIndex) const
{
    const QString key = keyOfItem(itemIndex);
    if (key.isEmpty())
        return {};
    const int state = m_link->stateOf(key);
    // A negative state means the link has nothing for this key, so the tree shows no details.
    if (state < 0)
        return {};
    QString text = QStringLiteral("PACS：") + PacsQueue::stateText(PacsQueue::State(state));
    const QString message = m_link->messageOf(key);
    if (!message.isEmpty())
        text += (state == int(PacsQueue::State::Failed) ? QStringLiteral("\n原因：") : QStringLiteral("\n上次未成功：")) + message;
    if (state == int(PacsQueue::State::Failed))
        text += QStringLiteral("\n可在记录树的右键菜单中点“发送到PACS”重新发送。");
    return text;
}

void DicomActions::showSendingDetails()
{
    QTreeView *view = m_pages.records->view();
    const QModelIndex current = view ? view->currentIndex() : QModelIndex();
    // With no current row, the item index is -1.
    const int itemIndex = current.isValid() ? current.data(RecordTreeModel::ItemIndexRole).toInt() : -1;
    if (keyOfItem(itemIndex).isEmpty()) {
        m_prompt.message(QStringLiteral("提示"), QStringLiteral("请先选择一条检查记录。"));
        return;
    }
    const QString details = sendingDetailsOfItem(itemIndex);
    m_prompt.message(QStringLiteral("提示"), details.isEmpty() ? QStringLiteral("这条检查记录还没有发送到PACS。") : details);
}

QByteArray DicomActions::contentDigest(const ExamRecord &record)
{
    // SHA-1 over twelve fields in a fixed order, then the time with milliseconds, then the picture
    // bytes. Changing the order or the set of fields changes every record's digest.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QString &field : {ExamField::Name, ExamField::Sex, ExamField::AgeUnit, ExamField::Age, ExamField::AddressKind,
                                 ExamField::Address, ExamField::Department, ExamField::Findings, ExamField::Conclusion,
                                 ExamField::Note, ExamField::ReferringDoctor, ExamField::ExaminingDoctor}) {
        hash.addData(record.value(field).toString().toUtf8());
        // The NUL after each field keeps "ab"+"c" apart from "a"+"bc".
        hash.addData(QByteArrayView("\0", 1));
    }
    hash.addData(record.time.toString(Qt::ISODateWithMs).toUtf8());
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(record.picture);
    return hash.result();
}

bool DicomActions::queue(int recordNumber, const ExamRecord &record, const ReportData &report)
{
    const std::unique_ptr<ExamIdentities> identities = m_ws.examDatabase().identities();
    std::optional<ExamIdentity> identity = identities->obtain(recordNumber);
    // The new study uid is stored at once, so later sends of this record reuse the same study.
    if (identity && identity->studyInstanceUid.isEmpty()) {
        // Filed before identities: its study is made now and kept.
        identity->studyInstanceUid = newDicomUid();
        identities->assign(recordNumber, *identity);
    }
    PacsExamination exam;
    exam.examUid = identity ? identity->uid : QString();
    exam.contentDigest = contentDigest(record);
    exam.name = record.name;
    // The form keeps what the database's field holds; the archive gets the
    // whole name the worklist gave, unless the name was changed since.
    if (identity && filedFromName(identity->patientName, record.name))
        exam.name = identity->patientName;
    exam.sex = report.sex;
    exam.age = report.age;
    exam.ageUnit = report.ageUnit;
    exam.referringPhysician = record.referringDoctor;
    exam.department = record.department;
    exam.examTime = record.time;
    // The form's address goes out as the patient ID only under the two number captions; a nonempty
    // worklist patient ID below replaces it.
    if (report.addressCaption == QStringLiteral("住院号") || report.addressCaption == QStringLiteral("门诊号"))
        exam.patientId = record.address;
    if (identity) {
        exam.birthDate = identity->birthDate;
        exam.accessionNumber = identity->accessionNumber;
        exam.studyInstanceUid = identity->studyInstanceUid;
        if (!identity->patientId.isEmpty())
            exam.patientId = identity->patientId;
    }
    // The record's own picture bytes come first; when they do not decode, the report's picture is
    // used.
    exam.picture = QImage::fromData(record.picture);
    if (exam.picture.isNull())
        exam.picture = report.picture;
    exam.reportPdf = ReportPdf::render(report);
    QString error;
    if (exam.reportPdf.isEmpty() || !m_link->enqueue(exam, &error)) {
        // An empty error here is taken as a failed PDF rendering.
        if (error.isEmpty())
            error = QStringLiteral("报告PDF生成失败");
        m_prompt.message(QStringLiteral("提示"), QStringLiteral("未能加入PACS发送队列：%1").arg(error));
        return false;
    }
    return true;
}

void DicomActions::examinationFiled(const FilingOutcome &outcome)
{
    if (!outcome.ok)
        return;
    if (outcome.queued) {
        // The form moves on before the outbox sends it: what the worklist
        // said of this patient is kept for then.
        if (!outcome.roomUid.isEmpty())
            m_queuedFromWorklist.insert(outcome.roomUid, m_fromWorklist);
        return;
    }
    handToLink(outcome, m_fromWorklist, true);
}

void DicomActions::queuedFilingSent(const FilingOutcome &outcome)
{
    if (!outcome.ok || outcome.queued)
        return;
    // Kept since it was filed in this run; after a restart nothing is
    // known of a worklist, as for a form typed by hand.
    handToLink(outcome, m_queuedFromWorklist.take(outcome.roomUid), false);
}

void DicomActions::handToLink(const FilingOutcome &outcome, const std::optional<WorklistItem> &fromWorklist, bool reportFromForm)
{
    ExamStore &store = m_ws.examDatabase();
    const int number = store.recordNumberOfIndex(outcome.examIndex);
    const std::optional<ExamRecord> record = store.record(number);
    if (!record)
        return;
    // Every filing is an examination of its own from this moment, with what
    // the worklist said of it while the form still shows that patient (a
    // corrected report filed again belongs to the same requested study).
    ExamIdentity identity;
    // A fresh study uid is made for every filing. The worklist's uid replaces it only when the
    // filed name still matches the worklist's name and that uid is nonempty.
    identity.studyInstanceUid = newDicomUid();
    if (fromWorklist && filedFromName(fromWorklist->name, record->name)) {
        if (!fromWorklist->studyInstanceUid.isEmpty())
            identity.studyInstanceUid = fromWorklist->studyInstanceUid;
        identity.accessionNumber = fromWorklist->accessionNumber;
        identity.patientId = fromWorklist->patientId;
        identity.patientName = fromWorklist->name;
        identity.birthDate = fromWorklist->birthDate;
    }
    QString error;
    const bool assigned = store.identities()->assign(number, identity, &error);
    // Until now the row was keyed by time and name; the assigned identity gives it a new key.
    if (m_delegate)
        m_delegate->forgetKeys(); // the new row's key is its identity now
    // A failed assignment is reported only when the archive is enabled. With the archive off, the
    // method returns here either way.
    if (!assigned && m_panel->settings().pacs.enabled) {
        m_prompt.message(QStringLiteral("提示"), QStringLiteral("检查记录已保存，但无法记下它发送到PACS所用的标识：%1").arg(error));
        return;
    }
    if (!m_panel->settings().pacs.enabled)
        return;
    if (reportFromForm) {
        // The form still shows the filed examination, so its current report is sent.
        queue(number, *record, m_pages.report->snapshot(ReportActions::Source::CurrentExam));
        return;
    }
    // The form shows another examination by now: the report is the filed
    // record's own, on the page settings of the moment.
    ReportData report = m_pages.report->snapshot(ReportActions::Source::CurrentExam);
    report.name = record->name;
    report.sex = ExamText::sex(record->sex);
    report.age = record->age;
    report.ageUnit = ExamText::ageUnit(record->ageUnit);
    report.addressCaption = addressCaptionFor(record->addressKind);
    report.address = record->address;
    report.department = record->department;
    report.referringDoctor = record->referringDoctor;
    report.examiningDoctor = record->examiningDoctor;
    report.date = record->time.date();
    report.findings = record->findings;
    report.conclusion = record->conclusion;
    report.notes = record->note;
    report.picture = QImage::fromData(record->picture, "JPEG");
    queue(number, *record, report);
}

void DicomActions::sendSelected()
{
    QTreeView *view = m_pages.records->view();
    const QModelIndex current = view ? view->currentIndex() : QModelIndex();
    // The selected row must name an examination before the settings are checked.
    const QString key = current.isValid() ? keyOfItem(current.data(RecordTreeModel::ItemIndexRole).toInt()) : QString();
    if (key.isEmpty()) {
        m_prompt.message(QStringLiteral("提示"), QStringLiteral("请先选择一条检查记录。"));
        return;
    }
    if (!m_panel->settings().pacs.usable()) {
        m_prompt.message(QStringLiteral("提示"), QStringLiteral("PACS未启用或设置不完整，请在“设置”页的“DICOM连接”中填写。"));
        return;
    }
    const int itemIndex = current.data(RecordTreeModel::ItemIndexRole).toInt();
    ExamStore &store = m_ws.examDatabase();
    const int number = store.recordNumberOfIndex(itemIndex);
    const std::optional<ExamRecord> record = store.record(number);
    if (!record)
        return;
    // The same content still queued goes again as it is; changed content
    // (保存修改 after the sending) is a new instance of the same study.
    if (m_link->resend(key, contentDigest(*record)))
        return;
    // The report is drawn from the record page, so the record is shown first.
    if (m_pages.records->loadedRecord() != number)
        m_pages.records->loadItem(itemIndex);
    // A snapshot of the filed record is taken after the record page shows it, so the report is
    // built from that record.
    queue(number, *record, m_pages.report->snapshot(ReportActions::Source::FiledRecord));
}
