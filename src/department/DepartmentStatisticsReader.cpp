/*
 * Sums a department's examinations on the server for a day range, optionally narrowed to one
 * department and one room. whereClause builds the shared filter and its parameters. count runs a
 * single count. read opens a read-only REPEATABLE READ transaction, runs either a per-day grouping
 * or one GROUPING SETS pass plus a per-room count, closes the transaction through endOfRead, and
 * sorts the tallies on the client. exec publishes a canceller under m_mutex so that stop(), called
 * from another thread, can cancel the statement under way. m_stop is checked around every step, so
 * a stop ends as Stopped rather than Failed.
 */
#include "DepartmentStatisticsReader.h"

#include "ExamSchema.h"

#include <algorithm>
#include <tuple>

using Postgres::quoteIdentifier;

namespace {

// Midnight of d in the stored text form, "yyyy-MM-dd 00:00:00", so it compares as text against the
// stored times.
QString dayText(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

// The examinations of the query (not its room when withRoom is false), as
// the WHERE clause and its parameters: stored times are "yyyy-MM-dd
// HH:mm:ss" texts, so a day range is a text range.
QString whereClause(const ExamStatisticsQuery &q, bool withRoom, QList<QVariant> *params)
{
    *params = {dayText(q.from()), dayText(q.to().addDays(1)), NodeIcon::FolderCollapsed};
    // The range is half-open: from the first day's midnight up to, but not including, the midnight
    // after q.to(), so the whole last day counts. $3 keeps only rows whose image index is below
    // the collapsed-folder icon, which leaves out the year and month nodes that the store reads as
    // folders.
    QString where = QStringLiteral("%1 >= $1 AND %1 < $2 AND %2 < $3")
                        .arg(quoteIdentifier(ExamField::Time), quoteIdentifier(ExamField::ImageIndex));
    // Optional filters take the next parameter number. After the three fixed parameters the
    // department becomes $4, and a room becomes $5, or $4 when no department was given.
    if (!q.department.isEmpty()) {
        params->append(q.department);
        where += QStringLiteral(" AND %1 = $%2").arg(quoteIdentifier(ExamField::Department)).arg(params->size());
    }
    // The per-room tally passes withRoom false, so every room's count appears even when the page
    // asked about one room.
    if (withRoom && !q.room.isEmpty()) {
        params->append(q.room);
        where += QStringLiteral(" AND room = $%1").arg(params->size());
    }
    return where;
}

// Ascending by value. The list is taken by value, so the sorted copy is what the caller gets back.
QList<ExamTally> sortedTallies(QList<ExamTally> list)
{
    std::sort(list.begin(), list.end(), [](const ExamTally &a, const ExamTally &b) { return a.value < b.value; });
    return list;
}

} // namespace

DepartmentStatisticsReader::DepartmentStatisticsReader(const Postgres::Address &address)
    : m_address(address)
{
}

DepartmentStatisticsReader::~DepartmentStatisticsReader() = default;

// May run on a thread other than the reader's. The canceller is used under the same mutex that
// exec holds while setting and clearing it, so it cannot be reset between the check and the
// cancel.
void DepartmentStatisticsReader::stop()
{
    std::lock_guard lock(m_mutex);
    m_stop = true;
    if (m_canceller)
        m_canceller->cancel();
}

// Reuses an open connection unless it has broken. Otherwise it opens anew and keeps the server's
// message for lastError.
bool DepartmentStatisticsReader::connect()
{
    if (m_db.isOpen() && !m_db.isBroken())
        return true;
    if (!m_db.open(m_address)) {
        m_error = m_db.lastMessage();
        return false;
    }
    return true;
}

// A stop that arrives before the statement starts returns a default Result without reaching the
// server. The canceller exists only while the statement runs. An error is recorded only when no
// stop was asked for, so a cancelled statement does not overwrite lastError with the server's
// cancellation message.
Postgres::Result DepartmentStatisticsReader::exec(const QString &sql, const QList<QVariant> &params)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stop)
            return Postgres::Result();
        m_canceller = m_db.canceller();
    }
    Postgres::Result r = m_db.exec(sql, params);
    std::lock_guard lock(m_mutex);
    m_canceller.reset();
    if (!r.ok() && !m_stop)
        m_error = m_db.lastMessage();
    return r;
}

// A stop wins over both failure and success. A COMMIT is sent only when the read neither failed
// nor was stopped.
DepartmentStatisticsReader::Outcome DepartmentStatisticsReader::endOfRead(bool failed)
{
    // The snapshot ends with the read; a cancelled statement left the
    // transaction aborted, which the rollback ends too.
    m_db.runScript(failed || m_stop ? QStringLiteral("ROLLBACK") : QStringLiteral("COMMIT"));
    if (m_stop)
        return Outcome::Stopped;
    return failed ? Outcome::Failed : Outcome::Done;
}

// An invalid query counts zero and reports Done, not Failed. m_stop is checked again after the
// statement, because a cancelled count comes back as an error.
DepartmentStatisticsReader::Outcome DepartmentStatisticsReader::count(const ExamStatisticsQuery &query, int *examinations)
{
    *examinations = 0;
    if (!query.isValid())
        return Outcome::Done;
    if (m_stop)
        return Outcome::Stopped;
    if (!connect())
        return m_stop ? Outcome::Stopped : Outcome::Failed;
    QList<QVariant> params;
    const QString where = whereClause(query, true, &params);
    const Postgres::Result r = exec(QStringLiteral("SELECT count(*) FROM qcws_exams WHERE ") + where, params);
    if (m_stop)
        return Outcome::Stopped;
    // count(*) always answers with one row, so any other row count is treated as a failure.
    if (!r.ok() || r.rows() != 1)
        return Outcome::Failed;
    *examinations = int(r.integer(0, 0));
    return Outcome::Done;
}

DepartmentStatisticsReader::Outcome DepartmentStatisticsReader::read(const ExamStatisticsQuery &query, bool datesOnly,
                                                                     ExamStatisticsCounts *counts,
                                                                     const std::function<void(int)> &progress)
{
    *counts = ExamStatisticsCounts();
    if (!query.isValid())
        return Outcome::Done;
    if (m_stop)
        return Outcome::Stopped;
    if (!connect())
        return m_stop ? Outcome::Stopped : Outcome::Failed;
    // One snapshot for every statement of the read; the grouping of a year
    // by its conclusions needs more than the default memory to stay a hash.
    if (!m_db.runScript(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY; SET LOCAL work_mem = '64MB'"))) {
        // BEGIN may have succeeded while the SET failed, leaving an aborted transaction open. The
        // rollback ends it before the failure is reported.
        m_error = m_db.lastMessage();
        m_db.runScript(QStringLiteral("ROLLBACK"));
        return Outcome::Failed;
    }
    QList<QVariant> params;
    const QString where = whereClause(query, true, &params);
    // The first ten characters of the stored time text, its yyyy-MM-dd part, so that grouping by
    // this groups by day.
    const QString day = QStringLiteral("substr(%1, 1, 10)").arg(quoteIdentifier(ExamField::Time));
    ExamStatisticsCounts c;
    bool failed = false;
    // Dates only: one row per day. A day text that does not parse still adds to the total but gets
    // no perDay entry.
    if (datesOnly) {
        const Postgres::Result r = exec(QStringLiteral("SELECT %1, count(*) FROM qcws_exams WHERE %2 GROUP BY 1").arg(day, where), params);
        failed = !r.ok();
        for (int i = 0; !failed && i < r.rows(); ++i) {
            const int n = int(r.integer(i, 1));
            c.examinations += n;
            const QDate d = QDate::fromString(r.text(i, 0), QStringLiteral("yyyy-MM-dd"));
            if (d.isValid())
                c.perDay.append({d, n});
        }
    } else {
        // One pass, five groupings: GROUPING(x) is 0 in the rows grouped by x.
        const QString doctor = quoteIdentifier(ExamField::ExaminingDoctor), department = quoteIdentifier(ExamField::Department),
                      referring = quoteIdentifier(ExamField::ReferringDoctor), sex = quoteIdentifier(ExamField::Sex),
                      unit = quoteIdentifier(ExamField::AgeUnit), age = quoteIdentifier(ExamField::Age),
                      conclusion = quoteIdentifier(ExamField::Conclusion);
        // Column layout: 0–4 are the GROUPING flags of day, doctor, department, sex and
        // conclusion; 5–12 are the grouped values; 13 is the count. Sex and unit are clamped into
        // 0..9 before grouping. For example, a row of the (sex, unit, age) set has flags
        // 1,1,1,0,1.
        const QString sql = QStringLiteral(
            "SELECT GROUPING(d), GROUPING(%2), GROUPING(%3), GROUPING(%5), GROUPING(%8), "
            "d, %2, %3, %4, %5, %6, %7, %8, count(*) "
            "FROM (SELECT %1 AS d, %2, %3, %4, least(greatest(%5, 0), 9) AS %5, least(greatest(%6, 0), 9) AS %6, %7, %8 "
            "FROM qcws_exams WHERE %9) x "
            "GROUP BY GROUPING SETS ((d), (%2), (%3, %4), (%5, %6, %7), (%8))")
                                .arg(day, doctor, department, referring, sex, unit, age, conclusion, where);
        const Postgres::Result r = exec(sql, params);
        failed = !r.ok();
        // The flags are tested in order, and the first that is 0 names the row's set. Only the day
        // set adds to examinations, so each examination is counted once and not once per grouping.
        for (int i = 0; !failed && i < r.rows(); ++i) {
            const int n = int(r.integer(i, 13));
            if (r.integer(i, 0) == 0) {
                c.examinations += n;
                const QDate d = QDate::fromString(r.text(i, 5), QStringLiteral("yyyy-MM-dd"));
                if (d.isValid())
                    c.perDay.append({d, n});
            } else if (r.integer(i, 1) == 0) {
                c.examiningDoctors.append({r.text(i, 6), n});
            } else if (r.integer(i, 2) == 0) {
                c.referrals.append({r.text(i, 7), r.text(i, 8), n});
            } else if (r.integer(i, 3) == 0) {
                // Sex and unit as the room's own file's reader keys them: 0..9.
                c.patients.append({int(r.integer(i, 9)), int(r.integer(i, 10)), r.text(i, 11), n});
            } else if (r.integer(i, 4) == 0) {
                c.conclusions.append({r.text(i, 12), n});
            }
        }
        if (!failed) {
            // The rooms that filed in the range, whichever room was asked for.
            QList<QVariant> roomParams;
            // The room filter is left out here, so every room that filed in the range gets its own
            // tally.
            const QString roomWhere = whereClause(query, false, &roomParams);
            const Postgres::Result rooms = exec(QStringLiteral("SELECT room, count(*) FROM qcws_exams WHERE %1 GROUP BY room").arg(roomWhere),
                                                roomParams);
            failed = !rooms.ok();
            for (int i = 0; !failed && i < rooms.rows(); ++i)
                c.rooms.append({rooms.text(i, 0), int(rooms.integer(i, 1))});
        }
    }
    // On a stop or failure the counts stay the empty value set at the start, and nothing is
    // sorted.
    if (const Outcome o = endOfRead(failed); o != Outcome::Done)
        return o;
    // GROUP BY returns rows in no set order, so every list is sorted here, after the snapshot has
    // ended.
    std::sort(c.perDay.begin(), c.perDay.end());
    c.examiningDoctors = sortedTallies(c.examiningDoctors);
    c.conclusions = sortedTallies(c.conclusions);
    c.rooms = sortedTallies(c.rooms);
    std::sort(c.referrals.begin(), c.referrals.end(), [](const ReferralTally &a, const ReferralTally &b) {
        return std::tie(a.department, a.doctor) < std::tie(b.department, b.doctor);
    });
    std::sort(c.patients.begin(), c.patients.end(), [](const PatientTally &a, const PatientTally &b) {
        return std::tie(a.sex, a.ageUnit, a.age) < std::tie(b.sex, b.ageUnit, b.age);
    });
    // Progress is reported once, with the final total, after the work is done.
    if (progress)
        progress(c.examinations);
    *counts = std::move(c);
    return Outcome::Done;
}
