#pragma once

#include "DepartmentStatistics.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <thread>

namespace Sqlite { struct WriteActivity; }
class ExamStatisticsReader;

// One computation of the statistics at a time, on a thread of its own: the
// reads of the record store and the building of the tables never hold the
// widget thread. It reads the database's files beside the workstation's
// connection; a read that overlapped a filing is repeated.
class StatisticsRun : public QObject
{
    Q_OBJECT
public:
    explicit StatisticsRun(QObject *parent = nullptr);
    ~StatisticsRun() override;

    // Starts a computation over the database at edbPath (whose connection
    // reports its writes through activity); one still running is cancelled.
    void start(const QString &edbPath, std::shared_ptr<const Sqlite::WriteActivity> activity,
               const ExamStatisticsQuery &query, StatisticsPeriod::Grouping grouping);
    // The computation under way ends without a result (cancelled()).
    void cancel();
    bool isRunning() const { return m_running; }

    // Pause between reads that overlapped a write, and their number.
    int retryDelayMs = 30;
    int attempts = 100;

signals:
    // Examinations read so far of the total in the range.
    void progress(int done, int total);
    void finished(const DepartmentStatistics &statistics);
    void failed(const QString &reason);
    void cancelled();

private:
    void run(QString edb, std::shared_ptr<const Sqlite::WriteActivity> activity, ExamStatisticsQuery query,
             StatisticsPeriod::Grouping grouping, quint64 generation, std::shared_ptr<ExamStatisticsReader> reader);
    void join();

    std::thread m_thread;
    std::shared_ptr<ExamStatisticsReader> m_reader;
    quint64 m_generation = 0;
    bool m_running = false;
};
