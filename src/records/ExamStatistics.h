#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

// The examinations a statistics read covers: those dated on one of the days
// first..last (both included, the two in either order), of one referring
// department or of all, filed in one room or in any (a department's
// database knows the room that filed each examination; a room's own file
// holds one room's only).
struct ExamStatisticsQuery
{
    QDate first;
    QDate last;
    QString department;  // empty: every department
    QString room;        // empty: every room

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
    // Per room that filed, of the range and department whatever the room
    // asked for; empty where the store keeps no rooms.
    QList<ExamTally> rooms;
};

// Reads the counts of a statistics query from an examination store, on a
// thread of its own: made by the store (ExamStore::statisticsSource()) on
// the widget thread, then used on another while the store's own
// connection goes on filing. A read that overlapped a write says nothing
// (Unsettled) and is repeated by the caller.
class ExamStatisticsSource
{
public:
    enum class Outcome { Done, Unsettled, Stopped, Failed };

    virtual ~ExamStatisticsSource() = default;

    // How many examinations the query covers.
    virtual Outcome count(const ExamStatisticsQuery &query, int *examinations) = 0;
    // Every count of the query; with datesOnly only the examinations and
    // their days. progress hears the examinations read so far now and then.
    virtual Outcome read(const ExamStatisticsQuery &query, bool datesOnly, ExamStatisticsCounts *counts,
                         const std::function<void(int)> &progress = {}) = 0;
    // Whether the store knows which room filed each examination (the room
    // filter means something).
    virtual bool knowsRooms() const = 0;

    // From any thread: the read under way ends as Stopped, and so does
    // every later one.
    virtual void stop() = 0;
    virtual bool stopRequested() const = 0;
    virtual QString lastError() const = 0;
};
