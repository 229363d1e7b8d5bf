#pragma once

#include <QObject>
#include <QStringList>

class Controls;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class UserPrompt;
class Workstation;

// The export group of the "记录" page: 导出全员 / 导出此人 with its switch,
// the department filter and the two date boxes, writing an .xls file.
class SpreadsheetExportPanel : public QObject
{
    Q_OBJECT
public:
    SpreadsheetExportPanel(Controls &controls, Workstation &workstation, UserPrompt &prompt, QObject *parent = nullptr);

    // "所有科" followed by the departments, in list order; the choice is
    // kept when it is still listed.
    void refillDepartments(const QStringList &departments);
    // The switch label: 导出全员 <-> 导出此人.
    void toggleScope();
    // The export button.
    void exportSpreadsheet();

signals:
    void hint(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Controls &m_c;
    Workstation &m_ws;
    UserPrompt &m_prompt;
    QPushButton *m_button;
    QComboBox *m_departments;
    QLabel *m_toggle;
    QDateTimeEdit *m_first;
    QDateTimeEdit *m_last;
    // "导出个人" exports the person the record page shows.
    QLineEdit *m_shownName;
    QLineEdit *m_shownSex;
    bool m_running = false;
};
