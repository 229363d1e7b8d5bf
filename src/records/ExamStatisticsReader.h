#pragma once

#include "Sqlite.h"

#include <QDate>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

// The examinations a statistics read covers: those dated on one of the days
// first..last (both included, the two in either order), of one referring
// department or of all.
struct ExamStatisticsQuery
{
    QDate first;
    QDate last;
    QString department;  // empty: every department

    QDate from() const { return first <= last ? first : last; }
    QDate to() const { return first <= last ? last : first; }
    bool isValid() const { return first.isValid() && last.isValid(); }
};

// One stored value and how many examinations carry it.
struct ExamTally
{
    QString value;
    int count = 0;
    bool operator==(const ExamTally &) const = default;
};

struct ReferralTally
{
    QString department;
    QString doctor;
    int count = 0;
    bool operator==(const ReferralTally &) const = default;
};

struct PatientTally
{
    int sex = 0;      // as stored: 1 男, 2 女
    int ageUnit = 0;  // 0 岁, 1 月, 2 天
    QString age;      // as typed
    int count = 0;
    bool operator==(const PatientTally &) const = default;
};

// The counts of a read, grouped by the stored values as they are: what they
// mean (age groups, conclusion lines, body parts) is the caller's business.
// Every list is sorted by its value(s), so two reads of the same files
// compare equal.
struct ExamStatisticsCounts
{
    int examinations = 0;
    QList<std::pair<QDate, int>> perDay;  // days with examinations, in date order
    QList<ExamTally> examiningDoctors;
    QList<ReferralTally> referrals;       // per referring department and doctor
    QList<PatientTally> patients;
    QList<ExamTally> conclusions;         // whole 诊断 texts
};

// Reads the counts of an examination database while the workstation's own
// connection keeps holding its files: through connections of its own that
// take no lock, so it can run on a thread of its own while filing goes on.
// A read that overlapped a write says nothing (Unsettled) and is repeated by
// the caller.
class ExamStatisticsReader
{
public:
    enum class Outcome { Done, Unsettled, Stopped, Failed };

    ExamStatisticsReader(const QString &edbPath, std::shared_ptr<const Sqlite::WriteActivity> activity);
    ~ExamStatisticsReader();
    ExamStatisticsReader(const ExamStatisticsReader &) = delete;
    ExamStatisticsReader &operator=(const ExamStatisticsReader &) = delete;

    // How many examinations the query covers (read from the index alone).
    Outcome count(const ExamStatisticsQuery &query, int *examinations);
    // Every count of the query; with datesOnly only the examinations and
    // their days. progress hears the examinations read so far now and then.
    Outcome read(const ExamStatisticsQuery &query, bool datesOnly, ExamStatisticsCounts *counts,
                 const std::function<void(int)> &progress = {});

    // From any thread: the read under way ends as Stopped, and so does
    // every later one.
    void stop();
    bool stopRequested() const { return m_stop.load(); }
    QString lastError() const { return m_error; }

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
