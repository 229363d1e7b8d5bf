#pragma once

#include "RecordFiler.h"
#include "WorklistItem.h"

#include <QHash>
#include <QObject>

#include <optional>

class Controls;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class DicomSettingsPanel;
class ExamFormPage;
class PacsLink;
class PacsStateDelegate;
class RecordPage;
class ReportActions;
class UserPrompt;
class Workstation;
class WorklistWindow;
struct ExamRecord;
struct ReportData;

// The DICOM link in the main window: "工作列表" fills the examination form
// from the hospital's worklist, each filing (and "发送到PACS" in the record
// tree's menu) queues the report and picture for the archive, and the tree
// shows each examination's sending state.
class DicomActions : public QObject
{
    Q_OBJECT
public:
    struct Pages
    {
        ExamFormPage *form;
        RecordPage *records;
        ReportActions *report;
    };

    DicomActions(Controls &controls, Workstation &workstation, UserPrompt &prompt, Pages pages,
                 QObject *parent = nullptr);
    ~DicomActions() override;

    PacsLink &link() { return *m_link; }
    WorklistWindow *worklistWindow() const { return m_worklist; }
    DicomSettingsPanel *settingsPanel() const { return m_panel; }
    // The worklist patient the form was filled from, until 新建.
    const std::optional<WorklistItem> &worklistPatient() const { return m_fromWorklist; }
    ExamFormPage *examForm() const { return m_pages.form; }

    void openWorklist();
    // Writes a worklist line into the examination form.
    void fillForm(const WorklistItem &item);
    // After a successful filing: queue the examination when the archive is on.
    // A filing kept in the department's outbox goes to the link when the
    // outbox sends it (queuedFilingSent), with what the worklist said of it
    // when it was filed.
    void examinationFiled(const FilingOutcome &outcome);
    void queuedFilingSent(const FilingOutcome &outcome);
    // "发送到PACS" on the tree's selected examination.
    void sendSelected();
    // "发送详情": the selected examination's sending state and why it failed.
    void showSendingDetails();

    // The examination key of a tree item (its identity, or for one filed
    // before identities its time and name), empty for a folder node.
    QString keyOfItem(int itemIndex) const;
    // What the tree says of an item's sending: state and reason.
    QString sendingDetailsOfItem(int itemIndex) const;

    // What a record's report says, in short: the same digest, the same
    // instances in the archive.
    static QByteArray contentDigest(const ExamRecord &record);

private:
    bool queue(int recordNumber, const ExamRecord &record, const ReportData &report);
    void handToLink(const FilingOutcome &outcome, const std::optional<WorklistItem> &fromWorklist, bool reportFromForm);

    // The controls the actions work with, looked up once when they are built:
    // the worklist fills the patient's particulars of 诊断页.
    struct Page
    {
        QWidget *examPage, *settingsArea;
        QPushButton *worklistButton;
        QLineEdit *name, *sex, *age, *address;
        QLabel *ageUnit;
        QComboBox *department, *referringDoctor;
    };
    static Page pageOf(Controls &c);

    const Page m_page;
    Workstation &m_ws;
    UserPrompt &m_prompt;
    Pages m_pages;
    PacsLink *m_link;
    WorklistWindow *m_worklist = nullptr;
    DicomSettingsPanel *m_panel = nullptr;
    PacsStateDelegate *m_delegate = nullptr;
    // The worklist patient the current form was filled from, until 新建.
    std::optional<WorklistItem> m_fromWorklist;
    // Filings waiting in the outbox: the worklist patient each was filed
    // from, by room identity.
    QHash<QString, std::optional<WorklistItem>> m_queuedFromWorklist;
};
