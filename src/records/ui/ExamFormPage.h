#pragma once

#include "ExamForm.h"
#include "RecordFiler.h"

#include <QObject>

#include <functional>

class CanvasWidget;
class Controls;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class UserPrompt;
class Workstation;

// The examination form on "诊断": new examination, filing, and the small
// input aids of its fields.
class ExamFormPage : public QObject
{
    Q_OBJECT
public:
    struct Hooks
    {
        std::function<void()> resetQuickPanel = [] {};
        std::function<void()> collapsePersonalTemplates = [] {};
        std::function<void(const QString &)> showHint = [](const QString &) {};
        std::function<bool()> videoRunning = [] { return false; };
        std::function<void()> takeFrame = [] {};
        // Empties the report picture: both pictures, or only the earlier one.
        std::function<void(bool onlyEarlier)> clearReportPicture = [](bool) {};
        // Every filing, also one kept in the outbox (outcome.queued).
        std::function<void(const FilingOutcome &)> filed = [](const FilingOutcome &) {};
        // Tells one report picture from another (0 while none is shown).
        std::function<qint64()> pictureKey = [] { return qint64(0); };
        // A new examination starts with an empty captured-image list.
        std::function<void()> clearCapturedImages = [] {};
    };

    ExamFormPage(Controls &controls, Workstation &workstation, UserPrompt &prompt, QObject *parent = nullptr);
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    ExamForm snapshot() const;
    // 新建: asks first when the form holds work that was never filed; false
    // when the user kept it.
    bool newExamination(bool rightButton);
    void clearReport(bool keepNote);
    // Files the form; a second filing cannot start while one runs. A failed
    // filing is reported and leaves the form as it was.
    bool fileExamination();
    bool filing() const { return m_filing; }
    // Something was typed or a picture shown since the last 新建 or filing,
    // and the form is not empty.
    bool hasUnfiledWork() const;
    // Asks whether unfiled work may go; true when there is none or the user
    // lets it go.
    bool mayDiscard();
    // The date box still holds the date the program gave it: filing takes
    // the moment of filing.
    bool dateSetByUser() const { return m_dateSetByUser; }
    // The examining doctor chosen last, chosen again (at start).
    void restoreExaminingDoctor();
    void setAddressCaption(const QString &caption);

    // The controls the form works with, looked up when the page is built.
    struct Form
    {
        QWidget *page;
        QPushButton *newButton, *fileButton;
        QLineEdit *name, *sex, *age, *address;
        QLabel *ageUnit, *addressCaption, *departmentCaption;
        QComboBox *department, *referringDoctor, *examiningDoctor;
        QDateTimeEdit *date;
        QPlainTextEdit *findings, *conclusion, *note;
        CanvasWidget *canvas, *composed;
        // The other pages' lists a name the form files for the first time joins.
        QComboBox *departmentSetting, *departmentChooser, *exportDepartments, *referringChooser, *examinerSetting;
    };

signals:
    // The form was emptied for the next patient.
    void newExaminationStarted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void wireInputAids();
    void markEdited();
    void fillReferringDoctors(const QString &department);
    void learnNames(const ExamForm &form);
    void showPaperHint();
    void startAfresh();
    void setDateQuietly(const QDateTime &when);
    void rememberExaminingDoctor(const QString &name);

    Controls &m_c;
    Workstation &m_ws;
    UserPrompt &m_prompt;
    const Form m_form;
    Hooks m_hooks;
    QMenu *m_ageMenu = nullptr;
    QMenu *m_addressMenu = nullptr;
    QString m_rememberedDepartment;
    bool m_filing = false;
    bool m_workSinceReset = false;
    qint64 m_pictureAtReset = 0;
    bool m_dateSetByUser = false;
};
