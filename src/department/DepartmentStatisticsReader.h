#pragma once

#include "ExamStatistics.h"
#include "Postgres.h"

#include <atomic>
#include <memory>
#include <mutex>

// The statistics of a department's database, summed by the server: each
// read is one snapshot (REPEATABLE READ), so the other rooms' filings never
// make it unsettled, and one pass over the range groups it every way the
// page needs (GROUPING SETS). It connects on the thread that reads, with
// the address of the store that made it.
class DepartmentStatisticsReader : public ExamStatisticsSource
{
public:
    explicit DepartmentStatisticsReader(const Postgres::Address &address);
    ~DepartmentStatisticsReader() override;
    DepartmentStatisticsReader(const DepartmentStatisticsReader &) = delete;
    DepartmentStatisticsReader &operator=(const DepartmentStatisticsReader &) = delete;

    Outcome count(const ExamStatisticsQuery &query, int *examinations) override;
    Outcome read(const ExamStatisticsQuery &query, bool datesOnly, ExamStatisticsCounts *counts,
                 const std::function<void(int)> &progress = {}) override;
    bool knowsRooms() const override { return true; }

    void stop() override;
    bool stopRequested() const override { return m_stop.load(); }
    QString lastError() const override { return m_error; }

private:
    bool connect();
    // Runs sql under the stop button: the server is asked to stop it when
    // the user cancels.
    Postgres::Result exec(const QString &sql, const QList<QVariant> &params);
    Outcome endOfRead(bool failed);

    Postgres::Address m_address;
    Postgres::Connection m_db;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;  // guards m_canceller
    std::shared_ptr<Postgres::Canceller> m_canceller;
    QString m_error;
};
