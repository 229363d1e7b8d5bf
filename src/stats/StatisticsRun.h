#pragma once

#include "DepartmentStatistics.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <thread>

class ExamStatisticsSource;

// One computation of the statistics at a time, on a thread of its own: the
// reads of the record store and the building of the tables never hold the
// widget thread. It reads through the store's statistics source, beside the
// workstation's own connection; a read that overlapped a filing is repeated.
class StatisticsRun : public QObject
{
    Q_OBJECT
public:
    explicit StatisticsRun(QObject *parent = nullptr);
    ~StatisticsRun() override;

    // Starts a computation through source (made by the store for this run);
    // one still running is cancelled.
    void start(std::shared_ptr<ExamStatisticsSource> source, const ExamStatisticsQuery &query, StatisticsPeriod::Grouping grouping);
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
    void run(ExamStatisticsQuery query, StatisticsPeriod::Grouping grouping, quint64 generation,
             std::shared_ptr<ExamStatisticsSource> reader);
    void join();

    std::thread m_thread;
    std::shared_ptr<ExamStatisticsSource> m_reader;
    quint64 m_generation = 0;
    bool m_running = false;
};
