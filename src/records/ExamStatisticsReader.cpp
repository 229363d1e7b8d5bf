/*
 * Counts the examinations of a statistics query straight from an examination file pair, on a
 * connection opened afresh for each call. openFiles opens the .edb file and attaches the companion
 * read-only, and whereClause with bindQuery restricts the rows to examinations in the date range
 * and department. count and read then step through those rows, and read tallies them by their
 * stored bytes. A shared write sequence is sampled before a read and checked after it in
 * endOfRead, so a read that overlapped a write reports Unsettled. stop and setRunning share a
 * mutex so that a stop interrupts whichever connection is running.
 */
#include "ExamStatisticsReader.h"

#include "ExamSchema.h"
#include "RecordStore.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// The records table of both files; the small fields are in the .edb file,
// the memo fields (诊断 among them) in the companion, joined by id.
const QString Records = QStringLiteral("记录");

// Counting by the stored bytes: a read of a year meets the same few
// doctors and departments hundreds of thousands of times, and a lookup by
// a view of the bytes costs no allocation.
struct BytesHash
{
    using is_transparent = void;
    // With is_transparent here and std::equal_to<> in Tally, find accepts a string_view directly
    // (C++20 heterogeneous lookup), so no std::string is built to search.
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
using Tally = std::unordered_map<std::string, int, BytesHash, std::equal_to<>>;

// A key is copied into a std::string only when it is new; a repeated value costs a hash and a
// compare, not an allocation.
void add(Tally &tally, std::string_view key)
{
    if (auto it = tally.find(key); it != tally.end())
        ++it->second;
    else
        tally.emplace(std::string(key), 1);
}

std::string_view view(QByteArrayView bytes)
{
    return std::string_view(bytes.data(), size_t(bytes.size()));
}

// Keys hold the stored UTF-8 bytes, and each distinct value is decoded once, when the lists are
// built.
QString text(const std::string &bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// Sorting by QString order makes the result independent of the unordered_map's iteration order, so
// two reads of the same files give equal lists.
QList<ExamTally> sortedTallies(const Tally &tally)
{
    QList<ExamTally> out;
    out.reserve(qsizetype(tally.size()));
    for (const auto &[key, n] : tally)
        out.append({text(key), n});
    std::sort(out.begin(), out.end(), [](const ExamTally &a, const ExamTally &b) { return a.value < b.value; });
    return out;
}

// "yyyy-MM-dd" at the start of a stored time, as a day number; 0 when it is not one.
qint64 dayOf(QByteArrayView t)
{
    // Needs the ten characters "yyyy-MM-dd"; positions 4 and 7 are not checked, so any separator
    // passes.
    if (t.size() < 10)
        return 0;
    // A non-digit makes that part -1. In the month or day this gives an invalid QDate and so 0, as
    // does an impossible date such as February 30.
    auto num = [&](int at, int len) {
        int v = 0;
        for (int i = at; i < at + len; ++i) {
            const char c = t[i];
            if (c < '0' || c > '9')
                return -1;
            v = v * 10 + (c - '0');
        }
        return v;
    };
    const QDate d(num(0, 4), num(5, 2), num(8, 2));
    return d.isValid() ? d.toJulianDay() : 0;
}

QString dayText(const QDate &d)
{
    // Day bounds as text at midnight. For a range of the single day d, the query keeps times >= "d
    // 00:00:00" and < "(d+1) 00:00:00", so every time on d is included.
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

// The range of stored times and the department as the WHERE clause binds them.
QString whereClause(const ExamStatisticsQuery &q)
{
    // ImageIndex below FolderCollapsed is the same test as ExamRecord::isExamination, so year and
    // month nodes are never counted. ?3 is added only with a department, matching bindQuery.
    QString where = QStringLiteral("m.%1 >= ?1 AND m.%1 < ?2 AND m.%2 < %3")
                        .arg(Sqlite::quoteIdentifier(ExamField::Time), Sqlite::quoteIdentifier(ExamField::ImageIndex))
                        .arg(NodeIcon::FolderCollapsed);
    if (!q.department.isEmpty())
        where += QStringLiteral(" AND m.%1 = ?3").arg(Sqlite::quoteIdentifier(ExamField::Department));
    return where;
}

void bindQuery(Sqlite::Statement &st, const ExamStatisticsQuery &q)
{
    // Adding a day to the later date makes the exclusive upper bound cover the whole last day.
    st.bindText(1, dayText(q.from())).bindText(2, dayText(q.to().addDays(1)));
    if (!q.department.isEmpty())
        st.bindText(3, q.department);
}

} // namespace

ExamStatisticsReader::ExamStatisticsReader(const QString &edbPath, std::shared_ptr<const Sqlite::WriteActivity> activity)
    : m_edb(edbPath)
    , m_activity(std::move(activity))
{
}

ExamStatisticsReader::~ExamStatisticsReader() = default;

void ExamStatisticsReader::stop()
{
    // Taking the mutex that setRunning also takes means either the running connection is
    // interrupted here, or setRunning sees m_stop and interrupts the connection it registers.
    std::lock_guard lock(m_mutex);
    m_stop = true;
    if (m_running)
        m_running->interrupt();
}

// count and read clear this with nullptr before their local connection is destroyed, so stop never
// interrupts a connection that is gone.
void ExamStatisticsReader::setRunning(Sqlite::Connection *db)
{
    std::lock_guard lock(m_mutex);
    m_running = db;
    if (db && m_stop)
        db->interrupt();
}

bool ExamStatisticsReader::openFiles(Sqlite::Connection &db)
{
    if (!db.openUnlocked(m_edb)) {
        m_error = QStringLiteral("cannot open %1").arg(m_edb);
        return false;
    }
    const QString edt = RecordStore::companionPath(m_edb);
    // The companion is attached through a URI with mode=ro and immutable=1. The path is
    // percent-encoded, keeping '/', so spaces and non-ASCII characters survive inside the URI.
    Sqlite::Statement attach(db, QStringLiteral("ATTACH DATABASE ? AS edt"));
    attach.bindText(1, QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(edt).absoluteFilePath(), "/"))
                           + QStringLiteral("?mode=ro&immutable=1"));
    if (!attach.run()) {
        m_error = db.lastError();
        return false;
    }
    return true;
}

// A read that was stopped, overlapped a write of the store, or failed is not
// a result, in that order of precedence.
ExamStatisticsReader::Outcome ExamStatisticsReader::endOfRead(quint64 before, bool failed) const
{
    // Stop comes first because an interrupted statement also fails, and such a read should report
    // Stopped, not Failed.
    if (m_stop)
        return Outcome::Stopped;
    // Any change from the sampled value, even to another even number, means a write began after
    // the read started.
    if (m_activity && m_activity->sequence.load(std::memory_order_acquire) != before)
        return Outcome::Unsettled;
    return failed ? Outcome::Failed : Outcome::Done;
}

ExamStatisticsReader::Outcome ExamStatisticsReader::count(const ExamStatisticsQuery &query, int *examinations)
{
    *examinations = 0;
    // An invalid query is answered with zero examinations as Done, before a stop is even checked.
    if (!query.isValid())
        return Outcome::Done;
    if (m_stop)
        return Outcome::Stopped;
    const quint64 before = m_activity ? m_activity->sequence.load(std::memory_order_acquire) : 0;
    // An odd sequence means a write is under way, so the read gives up before any file is opened.
    if (before % 2 != 0)
        return Outcome::Unsettled;
    Sqlite::Connection db;
    if (!openFiles(db))
        return Outcome::Failed;
    setRunning(&db);
    int n = 0;
    bool failed = false;
    {
        Sqlite::Statement st(db, QStringLiteral("SELECT count(*) FROM main.%1 m WHERE %2").arg(Sqlite::quoteIdentifier(Records), whereClause(query)));
        bindQuery(st, query);
        if (st.step())
            n = int(st.columnInt(0));
        failed = st.failed();
        if (failed)
            m_error = db.lastError();
    }
    setRunning(nullptr);
    // n is stored only on Done, so on every other outcome *examinations stays 0.
    if (const Outcome o = endOfRead(before, failed); o != Outcome::Done)
        return o;
    *examinations = n;
    return Outcome::Done;
}

ExamStatisticsReader::Outcome ExamStatisticsReader::read(const ExamStatisticsQuery &query, bool datesOnly,
                                                         ExamStatisticsCounts *counts, const std::function<void(int)> &progress)
{
    *counts = ExamStatisticsCounts();
    if (!query.isValid())
        return Outcome::Done;
    if (m_stop)
        return Outcome::Stopped;
    // An odd sequence means a write is under way; a changed one, that a
    // write came and went while the files were read.
    const quint64 before = m_activity ? m_activity->sequence.load(std::memory_order_acquire) : 0;
    if (before % 2 != 0)
        return Outcome::Unsettled;
    Sqlite::Connection db;
    if (!openFiles(db))
        return Outcome::Failed;

    using Sqlite::quoteIdentifier;
    // The column order fixes the indexes used in the loop: 0 time, 1 sex, 2 age unit, 3 age, 4
    // department, 5 referring doctor, 6 examining doctor, 7 conclusion.
    QStringList cols{QStringLiteral("m.") + quoteIdentifier(ExamField::Time)};
    if (!datesOnly) {
        for (const QString &f : {ExamField::Sex, ExamField::AgeUnit, ExamField::Age, ExamField::Department,
                                 ExamField::ReferringDoctor, ExamField::ExaminingDoctor})
            cols << QStringLiteral("m.") + quoteIdentifier(f);
        cols << QStringLiteral("e.") + quoteIdentifier(ExamField::Conclusion);
    }
    // A LEFT JOIN keeps examinations that have no companion row, so they are still counted.
    const QString join = datesOnly ? QString() : QStringLiteral(" LEFT JOIN edt.%1 e ON e.id = m.id").arg(quoteIdentifier(Records));

    std::unordered_map<qint64, int> days;
    Tally doctors, referrals, patients, conclusions;
    // Reused across rows so that its capacity is kept and building a key needs no new allocation.
    std::string key;
    int n = 0;
    bool failed = false;
    setRunning(&db);
    {
        Sqlite::Statement st(db, QStringLiteral("SELECT %1 FROM main.%2 m%3 WHERE %4")
                                     .arg(cols.join(QStringLiteral(", ")), quoteIdentifier(Records), join, whereClause(query)));
        bindQuery(st, query);
        while (st.step()) {
            // A time that does not parse counts under day 0; it is included in n but left out of
            // perDay.
            ++days[dayOf(st.columnUtf8(0))];
            if (!datesOnly) {
                add(doctors, view(st.columnUtf8(6)));
                // Department and doctor apart by a byte no text holds.
                key.assign(view(st.columnUtf8(4)));
                key += '\x1f';
                key += view(st.columnUtf8(5));
                add(referrals, key);
                key.clear();
                // Sex and age unit are clamped to 0..9 so each fits one digit character, and a
                // stored 12 becomes 9. For example, sex 2, unit 0 and age "35" give the key
                // "2035".
                key += char('0' + std::clamp(int(st.columnInt(1)), 0, 9));
                key += char('0' + std::clamp(int(st.columnInt(2)), 0, 9));
                key += view(st.columnUtf8(3));
                add(patients, key);
                add(conclusions, view(st.columnUtf8(7)));
            }
            // Stop and progress are checked only every 8192 rows; between checks, a stop relies on
            // the connection's interrupt.
            if (++n % 8192 == 0) {
                if (m_stop)
                    break;
                if (progress)
                    progress(n);
            }
        }
        // An interrupt also sets failed; endOfRead then turns it into Stopped.
        failed = st.failed();
        if (failed)
            m_error = db.lastError();
    }
    setRunning(nullptr);
    if (const Outcome o = endOfRead(before, failed); o != Outcome::Done)
        return o;

    counts->examinations = n;
    // Days come out of the unordered_map in no order; the sort below orders the pairs by date.
    for (const auto &[day, c] : days) {
        if (day != 0)
            counts->perDay.append({QDate::fromJulianDay(day), c});
    }
    std::sort(counts->perDay.begin(), counts->perDay.end());
    if (datesOnly)
        return Outcome::Done;
    counts->examiningDoctors = sortedTallies(doctors);
    counts->conclusions = sortedTallies(conclusions);
    for (const auto &[k, c] : referrals) {
        // The key is split at its first 0x1f: the department comes before it and the doctor after.
        const size_t cut = k.find('\x1f');
        counts->referrals.append({text(k.substr(0, cut)), text(k.substr(cut + 1)), c});
    }
    std::sort(counts->referrals.begin(), counts->referrals.end(), [](const ReferralTally &a, const ReferralTally &b) {
        return std::tie(a.department, a.doctor) < std::tie(b.department, b.doctor);
    });
    for (const auto &[k, c] : patients)
        counts->patients.append({k[0] - '0', k[1] - '0', text(k.substr(2)), c});
    std::sort(counts->patients.begin(), counts->patients.end(), [](const PatientTally &a, const PatientTally &b) {
        return std::tie(a.sex, a.ageUnit, a.age) < std::tie(b.sex, b.ageUnit, b.age);
    });
    return Outcome::Done;
}
