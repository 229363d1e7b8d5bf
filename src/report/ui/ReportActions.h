#pragma once

#include "ReportData.h"
#include "ReportPrinter.h"

#include <QObject>
#include <QPointer>

#include <functional>

class CanvasWidget;
class Controls;
class LogoSettingsWindow;
class QAction;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QMenu;
class QPushButton;
class Sound;
class Workstation;

// The report buttons of both pages: printing the current or the filed
// examination, the menu "打印右键" (export, paper), the paper combo box,
// and the logo check box with its window "选择医疗标志".
class ReportActions : public QObject
{
    Q_OBJECT
public:
    enum class Source { CurrentExam, FiledRecord };

    struct Hooks
    {
        std::function<void(const QString &)> showHint = [](const QString &) {};
        std::function<void()> clearQuickSelection = [] {};
        std::function<void()> collapseTemplates = [] {};
        std::function<bool()> videoRunning = [] { return false; };
        // Before the filed examination goes on paper: its unsaved edits are
        // settled; false stops the report.
        std::function<bool()> settleFiledEdits = [] { return true; };
        // A message box, and a Yes/No question with 否 preselected.
        std::function<void(const QString &)> showMessage = [](const QString &) {};
        std::function<bool(const QString &)> ask = [](const QString &) { return true; };
    };

    ReportActions(Controls &controls, Workstation &workstation, QObject *parent = nullptr);
    ~ReportActions() override;
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // The report as it stands now, taken on the widget thread.
    ReportData snapshot(Source source) const;
    // 打印报告: asks first when a text would run over the label below it or
    // past the paper.
    void print(Source source);
    // "打印预览": the page as it will print; its 打印 prints it.
    void preview(Source source);
    QWidget *previewWindow() const;
    // Saves the picture; returns the file written (empty when nothing was saved).
    QString exportReport(Source source);
    // Saves the report as PDF/A beside the exported pictures; returns the file
    // written (empty when nothing was saved).
    QString exportPdf(Source source);
    void setPaper(bool a4);
    void openLogoWindow();

    QMenu *printMenu() const { return m_menu; }

signals:
    void printFinished(ReportPrinter::Result result);
    void exportAnimationFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startPrinting(const ReportData &data);
    void animateExport(const QString &file, QPushButton *from, int step);
    void playSound();
    void logoCheckClicked(bool checked);

    // The controls the actions work with, looked up once when they are built.
    struct Particulars
    {
        // Text controls of any kind: line edits, labels, text boxes, combos.
        QWidget *name, *sex, *age, *ageUnit, *addressCaption, *address;
        QWidget *department, *referringDoctor, *examiningDoctor;
        QWidget *findings, *conclusion, *notes;
        QDateTimeEdit *date;
    };
    struct Page
    {
        QWidget *examPage, *settingsPage;
        QPushButton *printCurrent, *printFiled;
        QComboBox *paper;
        QCheckBox *logoCheck;
        CanvasWidget *composed;
        // The same particulars stand in other controls on 诊断页 and on the record page.
        Particulars current, filed;
    };
    static Page pageOf(const Controls &c);

    const Page m_page;
    Workstation &m_ws;
    Hooks m_hooks;
    QMenu *m_menu;
    QAction *m_preview;
    QAction *m_exportCurrent;
    QAction *m_exportFiled;
    QAction *m_exportPdfCurrent;
    QAction *m_exportPdfFiled;
    QPushButton *m_menuButton = nullptr;
    LogoSettingsWindow *m_logoWindow = nullptr;
    class ProfileWriter;
    ProfileWriter *m_writer;
    Sound *m_sound;
    QPointer<QWidget> m_previewWindow;
};
