#pragma once

#include "ExamStatistics.h"
#include "Sqlite.h"

#include <QDate>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

// Reads the counts of an examination database while the workstation's own
// connection keeps holding its files: through connections of its own that
// take no lock, so it can run on a thread of its own while filing goes on.
// A read that overlapped a write says nothing (Unsettled) and is repeated by
// the caller.
class ExamStatisticsReader : public ExamStatisticsSource
{
public:
    ExamStatisticsReader(const QString &edbPath, std::shared_ptr<const Sqlite::WriteActivity> activity);
    ~ExamStatisticsReader();
    ExamStatisticsReader(const ExamStatisticsReader &) = delete;
    ExamStatisticsReader &operator=(const ExamStatisticsReader &) = delete;

    // How many examinations the query covers (read from the index alone).
    Outcome count(const ExamStatisticsQuery &query, int *examinations) override;
    Outcome read(const ExamStatisticsQuery &query, bool datesOnly, ExamStatisticsCounts *counts,
                 const std::function<void(int)> &progress = {}) override;
    // One room's file: every examination is this room's.
    bool knowsRooms() const override { return false; }

    void stop() override;
    bool stopRequested() const override { return m_stop.load(); }
    QString lastError() const override { return m_error; }

private:
    bool openFiles(Sqlite::Connection &db);
    void setRunning(Sqlite::Connection *db);
    Outcome endOfRead(quint64 before, bool failed) const;

    QString m_edb;
    std::shared_ptr<const Sqlite::WriteActivity> m_activity;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;  // guards m_running
    Sqlite::Connection *m_running = nullptr;
    QString m_error;
};
