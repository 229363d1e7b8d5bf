#pragma once

#include "DicomSettings.h"
#include "WorklistItem.h"

#include <QDialog>
#include <QFutureWatcher>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// "工作列表": the ultrasound procedures the hospital scheduled for this
// station. The query runs off the widget thread; a double click on a line
// hands its patient to the examination form.
class WorklistWindow : public QDialog
{
    Q_OBJECT
public:
    explicit WorklistWindow(QWidget *parent = nullptr);

    void setSettings(const DicomSettings &settings) { m_settings = settings; }
    // Starts a query for the date and name in the window's boxes.
    void query();
    bool busy() const { return m_watcher.isRunning(); }
    const QList<WorklistItem> &items() const { return m_items; }
    // Chooses line `row` as a double click does.
    void choose(int row);

signals:
    void chosen(const WorklistItem &item);
    void queryFinished(bool ok);

private:
    void showAnswer();

    DicomSettings m_settings;
    QDateEdit *m_date;
    QLineEdit *m_name;
    QPushButton *m_queryButton;
    QTreeWidget *m_list;
    QLabel *m_status;
    QFutureWatcher<WorklistAnswer> m_watcher;
    QList<WorklistItem> m_items;
};
