#include "DicomActions.h"

#include "Controls.h"
#include "DicomControlsTable.h"
#include "DicomSettingsPanel.h"
#include "ExamFormPage.h"
#include "PacsLink.h"
#include "PacsStateDelegate.h"
#include "RecordPage.h"
#include "ExamStore.h"
#include "RecordTreeModel.h"
#include "ReportActions.h"
#include "ReportPdf.h"
#include "UserPrompt.h"
#include "Workstation.h"
#include "WorklistWindow.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString kQueueFolder = QStringLiteral("PACS发送队列");

} // namespace

DicomActions::DicomActions(Controls &controls, Workstation &workstation, UserPrompt &prompt, Pages pages,
                           QObject *parent)
    : QObject(parent)
    , m_c((controls.addControls(DicomControlsTable::controls()), controls))
    , m_ws(workstation)
    , m_prompt(prompt)
    , m_pages(pages)
{
    m_panel = new DicomSettingsPanel(m_ws.profile(), m_prompt);
    if (QWidget *area = m_c.widget(QStringLiteral("DICOM设置区"))) {
        auto *layout = new QVBoxLayout(area);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_panel);
    }
    m_link = new PacsLink(QDir(m_ws.paths().accessoryDir).filePath(kQueueFolder), m_panel->settings(), this);
    connect(m_panel, &DicomSettingsPanel::settingsChanged, m_link, &PacsLink::setSettings);

    if (auto *button = m_c.get<QPushButton>(QStringLiteral("工作列表按钮")))
        connect(button, &QPushButton::clicked, this, &DicomActions::openWorklist);
    // A new examination is no longer the worklist's patient.
    if (auto *button = m_c.get<QPushButton>(QStringLiteral("新建按钮")))
        connect(button, &QPushButton::clicked, this, [this] { m_fromWorklist.reset(); });

    if (QTreeView *view = m_pages.records->view()) {
        m_delegate = new PacsStateDelegate([this](int item) { return keyOfItem(item); },
                                           [this](const QString &key) { return m_link->stateTextOf(key); }, view);
        view->setItemDelegate(m_delegate);
        QAbstractItemModel *model = view->model();
        connect(model, &QAbstractItemModel::modelReset, m_delegate, &PacsStateDelegate::forgetKeys);
        connect(model, &QAbstractItemModel::layoutChanged, m_delegate, &PacsStateDelegate::forgetKeys);
        connect(model, &QAbstractItemModel::rowsRemoved, m_delegate, &PacsStateDelegate::forgetKeys);
        connect(model, &QAbstractItemModel::rowsInserted, m_delegate, &PacsStateDelegate::forgetKeys);
        connect(m_link, &PacsLink::stateChanged, view->viewport(), [view] { view->viewport()->update(); });
        if (auto *menu = view->findChild<QMenu *>(QStringLiteral("树形框右键"))) {
            menu->addSeparator();
            QAction *send = menu->addAction(QStringLiteral("发送到PACS"));
            send->setObjectName(QStringLiteral("发送到PACS菜单项"));
            connect(send, &QAction::triggered, this, &DicomActions::sendSelected);
        }
    }
}

DicomActions::~DicomActions()
{
    delete m_panel;
}

void DicomActions::openWorklist()
{
    if (!m_worklist) {
        m_worklist = new WorklistWindow(m_c.widget(QStringLiteral("诊断页"))->window());
        connect(m_worklist, &WorklistWindow::chosen, this, &DicomActions::fillForm);
    }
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
    auto setEdit = [this](const char *name, const QString &text) {
        if (auto *edit = m_c.get<QLineEdit>(QString::fromUtf8(name)))
            edit->setText(text);
    };
    setEdit("姓名编辑框", v.name);
    setEdit("性别编辑框", v.sexText);
    setEdit("年龄编辑框", v.age);
    if (!v.ageUnit.isEmpty()) {
        if (auto *unit = m_c.get<QLabel>(QStringLiteral("岁标签")))
            unit->setText(v.ageUnit);
    }
    if (!v.addressCaption.isEmpty()) {
        m_pages.form->setAddressCaption(v.addressCaption);
        setEdit("地址编辑框", v.address);
    }
    if (auto *department = m_c.get<QComboBox>(QStringLiteral("送检科室组合框")))
        department->setEditText(v.department);
    if (auto *doctor = m_c.get<QComboBox>(QStringLiteral("送检医师组合框")))
        doctor->setEditText(v.referringDoctor);
    m_fromWorklist = item;
    if (!v.notes.isEmpty())
        m_prompt.message(QStringLiteral("提示"), QStringLiteral("已填入诊断页，以下内容请核对：\n") + v.notes.join(QLatin1Char('\n')));
}

QString DicomActions::keyOfItem(int itemIndex) const
{
    ExamStore &store = m_ws.examDatabase();
    if (!store.isOpen())
        return {};
    const int number = store.recordNumberOfIndex(itemIndex);
    if (number <= 0)
        return {};
    // The tree paints many rows: their three small fields, not the picture.
    const QList<ExamRecord> records = store.records(number, number, {ExamField::ImageIndex, ExamField::Time, ExamField::Name});
    if (records.size() != 1 || !records.first().isExamination())
        return {};
    return PacsQueue::examKey(records.first().time, records.first().name);
}

bool DicomActions::queue(const ExamRecord &record, const ReportData &report, const std::optional<WorklistItem> &fromWorklist)
{
    PacsExamination exam;
    exam.name = record.name;
    exam.sex = report.sex;
    exam.age = report.age;
    exam.ageUnit = report.ageUnit;
    exam.referringPhysician = record.referringDoctor;
    exam.department = record.department;
    exam.examTime = record.time;
    if (report.addressCaption == QStringLiteral("住院号") || report.addressCaption == QStringLiteral("门诊号"))
        exam.patientId = record.address;
    if (fromWorklist) {
        exam.birthDate = fromWorklist->birthDate;
        exam.accessionNumber = fromWorklist->accessionNumber;
        exam.studyInstanceUid = fromWorklist->studyInstanceUid;
        if (!fromWorklist->patientId.isEmpty())
            exam.patientId = fromWorklist->patientId;
    }
    exam.picture = QImage::fromData(record.picture);
    if (exam.picture.isNull())
        exam.picture = report.picture;
    exam.reportPdf = ReportPdf::render(report);
    QString error;
    if (exam.reportPdf.isEmpty() || !m_link->enqueue(exam, &error)) {
        if (error.isEmpty())
            error = QStringLiteral("报告PDF生成失败");
        m_prompt.message(QStringLiteral("提示"), QStringLiteral("未能加入PACS发送队列：%1").arg(error));
        return false;
    }
    return true;
}

void DicomActions::examinationFiled(const FilingOutcome &outcome)
{
    if (!m_panel->settings().pacs.enabled || !outcome.ok)
        return;
    ExamStore &store = m_ws.examDatabase();
    const std::optional<ExamRecord> record = store.record(store.recordNumberOfIndex(outcome.examIndex));
    if (!record)
        return;
    queue(*record, m_pages.report->snapshot(ReportActions::Source::CurrentExam), m_fromWorklist);
    m_fromWorklist.reset();
}

void DicomActions::sendSelected()
{
    QTreeView *view = m_pages.records->view();
    const QModelIndex current = view ? view->currentIndex() : QModelIndex();
    const QString key = current.isValid() ? keyOfItem(current.data(RecordTreeModel::ItemIndexRole).toInt()) : QString();
    if (key.isEmpty()) {
        m_prompt.message(QStringLiteral("提示"), QStringLiteral("请先选择一条检查记录。"));
        return;
    }
    if (!m_panel->settings().pacs.usable()) {
        m_prompt.message(QStringLiteral("提示"), QStringLiteral("PACS未启用或设置不完整，请在“设置”页的“DICOM连接”中填写。"));
        return;
    }
    if (m_link->resend(key))
        return;
    const int itemIndex = current.data(RecordTreeModel::ItemIndexRole).toInt();
    ExamStore &store = m_ws.examDatabase();
    const int number = store.recordNumberOfIndex(itemIndex);
    const std::optional<ExamRecord> record = store.record(number);
    if (!record)
        return;
    // The report is drawn from the record page, so the record is shown first.
    if (m_pages.records->loadedRecord() != number)
        m_pages.records->loadItem(itemIndex);
    queue(*record, m_pages.report->snapshot(ReportActions::Source::FiledRecord), std::nullopt);
}
