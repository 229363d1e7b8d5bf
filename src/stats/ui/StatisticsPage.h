#pragma once

#include "DepartmentStatistics.h"

#include <QWidget>

class Controls;
class QChart;
class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class StatisticsRun;
class UserPrompt;
class Workstation;

// The 统计 page: a date range (本月, 上月, 本年 or one chosen), a
// department, on a department's database a room (all rooms' or the one
// that filed), and the department's numbers for it as charts and tables,
// computed on a thread of their own while a progress bar runs. The charts
// are saved as PNG pictures, the tables as one .xls workbook, the whole
// page printed on A4.
class StatisticsPage : public QWidget
{
    Q_OBJECT
public:
    StatisticsPage(Controls &controls, Workstation &workstation, UserPrompt &prompt, QWidget *page);
    ~StatisticsPage() override;

    // The tab became the current one: the department list is brought up to
    // date, and the first visit after a login computes the preset range.
    void pageShown();
    // The database was closed: the numbers shown belong to no database any more.
    void clear();

    // "统计": computes the range of the two date boxes (in either order).
    void start();
    void cancel();
    bool isRunning() const;
    // The numbers shown; empty before the first computation.
    const DepartmentStatistics &shown() const { return m_shown; }
    bool hasResult() const { return m_hasResult; }
    StatisticsRun &run() { return *m_run; }

    // The buttons: the current chart as a PNG, all tables as .xls, the page on A4.
    void exportChart();
    void exportTables();
    void print();

signals:
    void hint(const QString &text);

private:
    struct Section
    {
        QString title;
        QChartView *view = nullptr;
        QList<QTableWidget *> tables;
        QStringList tableTitles;
    };

    void presetChosen(int index);
    void show(const DepartmentStatistics &s);
    void setRunning(bool running);
    QChart *chartFor(int section, const DepartmentStatistics &s) const;
    QString summary(const DepartmentStatistics &s) const;
    // The rooms the choice offers: those of the last result, and the one chosen.
    void offerRooms(const QStringList &rooms);

    Controls &m_c;
    Workstation &m_ws;
    UserPrompt &m_prompt;
    StatisticsRun *m_run;
    QComboBox *m_preset;
    QDateEdit *m_first;
    QDateEdit *m_last;
    QComboBox *m_department;
    QLabel *m_roomLabel;
    QComboBox *m_room;
    QComboBox *m_grouping;
    QPushButton *m_start;
    QPushButton *m_cancel;
    QProgressBar *m_progress;
    QLabel *m_summary;
    QTabWidget *m_tabs;
    QPushButton *m_exportChart;
    QPushButton *m_exportTables;
    QPushButton *m_print;
    QList<Section> m_sections;
    DepartmentStatistics m_shown;
    bool m_hasResult = false;
    bool m_settingRange = false;
};
