/*
 * Keeps the examination records in a shared department PostgreSQL database and shows them to the
 * workstation as a numbered, ordered list. Each record's key (rec) only grows. m_keys maps
 * positions to keys, either in runs read lazily from readFolders or whole from reloadKeys and
 * treeRows, and follow() brings it up to the server's version by erasing deleted key ranges and
 * appending newer keys. Writes nest through beginWrite, commitWrite and rollBackWrite: the
 * outermost one takes the department write lock and follows first, and on commit it raises the
 * version, records the removed ranges and notifies the channel. Notifications from other sessions,
 * caught by a socket notifier or a timer, lead to refresh() and changedElsewhere. Searches become
 * parameterised WHERE clauses, and newest-first stretches of a filtered list come from a held
 * cursor.
 */
#include "DepartmentStore.h"

#include "DepartmentIdentities.h"
#include "DepartmentSchema.h"
#include "DepartmentStatisticsReader.h"
#include "RecordStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QSysInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <limits>

using Postgres::quoteIdentifier;

namespace {

// The stored form of every time column. Statements compare times as text in this form, and
// readValue parses them back with it.
const QString DateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// open and connectAgain LISTEN on this channel, and every commit that wrote notifies it with the
// new version.
const QString Channel = QStringLiteral("qcws_changes");
// The department's write lock: one writer at a time, for one transaction.
const QString Lock = QStringLiteral("SELECT pg_advisory_xact_lock(7413, 2)");

// The two fields that are not columns of their own: both are derived from keys, the record's own
// rec and its parent's rec.
bool isPositionField(const QString &name)
{
    return name == ExamField::ItemIndex || name == ExamField::ParentIndex;
}

// A linear search over examFields. It returns nullptr for an unknown name, which callers turn into
// "false", an empty value or a skipped column.
const FieldDef *fieldDef(const QString &name)
{
    for (const FieldDef &f : examFields()) {
        if (f.name == name)
            return &f;
    }
    return nullptr;
}

// The column of a field: the picture in its own table (alias p), the rest
// in the records table (alias e); positions come from the keys.
QString columnOf(const QString &name)
{
    if (name == ExamField::Picture)
        return QStringLiteral("p.picture");
    // Positions are stored as keys: the record's rec for ItemIndex and its parent's rec for
    // ParentIndex. Callers translate them back with positionOfKey.
    if (name == ExamField::ItemIndex)
        return QStringLiteral("e.rec");
    if (name == ExamField::ParentIndex)
        return QStringLiteral("e.parent");
    return QStringLiteral("e.") + quoteIdentifier(name);
}

// A NULL becomes the type's blank value. Logical is true for any nonzero integer. A time whose
// text is not in DateFormat comes back as an invalid QDateTime.
QVariant readValue(const Postgres::Result &r, int row, int col, FieldType type)
{
    if (r.isNull(row, col))
        return blankValue(type);
    switch (type) {
    case FieldType::Integer: return int(r.integer(row, col));
    case FieldType::Logical: return r.integer(row, col) != 0;
    case FieldType::Text:
    case FieldType::Memo: return r.text(row, col);
    case FieldType::DateTime: return QDateTime::fromString(r.text(row, col), DateFormat);
    case FieldType::Bytes: return r.bytes(row, col);
    }
    return {};
}

// A value as the statement's parameter: blanks as the type's default, a
// time in the stored text form, an invalid time as NULL.
QVariant paramValue(const FieldDef &def, const QVariant &value)
{
    // Missing or null input falls back to the type's blank value, except for times and bytes. An
    // unset time therefore reaches the DateTime case invalid and is written as NULL, and unset
    // bytes become an empty array.
    const QVariant v = (value.isValid() && !value.isNull()) || def.type == FieldType::DateTime || def.type == FieldType::Bytes
        ? value
        : blankValue(def.type);
    switch (def.type) {
    case FieldType::Integer:
    case FieldType::Logical:
        // Integers and logicals both travel as 64-bit integers, so a bool is sent as 0 or 1.
        return v.toLongLong();
    case FieldType::Text:
    case FieldType::Memo:
        return v.toString();
    case FieldType::DateTime: {
        const QDateTime t = v.toDateTime();
        return t.isValid() ? QVariant(t.toString(DateFormat)) : QVariant();
    }
    case FieldType::Bytes:
        return v.toByteArray();
    }
    return {};
}

// The pictures table is joined only when a requested field or a search term names the picture, so
// most queries skip the join.
bool needsPictures(const Condition &condition, const QStringList &fields = {})
{
    if (fields.contains(ExamField::Picture))
        return true;
    return std::any_of(condition.begin(), condition.end(), [](const FieldTerm &t) { return t.field == ExamField::Picture; });
}

// A LEFT JOIN, so records without a picture still match and read a NULL picture.
QString pictureJoin(bool needed)
{
    return needed ? QStringLiteral(" LEFT JOIN qcws_pictures p ON p.exam_id = e.id") : QString();
}

} // namespace

// Sets up the author's default room and the three callbacks that tie the key order and the
// broken-connection signal to this store's connection. Every callback uses m_db, so each runs on
// the connection that the store owns.
DepartmentStore::DepartmentStore(QObject *parent)
    : QObject(parent)
{
    // The department's database knows the rooms by nothing of their own:
    // until the workstation names it, a room is its machine.
    m_author.room = QSysInfo::machineHostName();
    // A run of the order is read when a position or a key in it is first
    // asked for: its keys that this connection follows.
    m_keys.setReader([this](qint64 from, qint64 to, std::vector<qint64> *keys) {
        // When to < 0, the run reaches the end of the order. The bound rec <= m_lastKey leaves
        // newer keys to follow(), which appends them, so no key appears twice.
        const Postgres::Result r = to < 0
            ? m_db.exec(QStringLiteral("SELECT rec FROM qcws_exams WHERE rec >= $1 AND rec <= $2 ORDER BY rec"), {from, m_lastKey})
            : m_db.exec(QStringLiteral("SELECT rec FROM qcws_exams WHERE rec >= $1 AND rec < $2 AND rec <= $3 ORDER BY rec"),
                        {from, to, m_lastKey});
        if (!r.ok())
            return false;
        keys->reserve(size_t(r.rows()));
        for (int i = 0; i < r.rows(); ++i)
            keys->push_back(r.integer(i, 0));
        return true;
    });
    m_keys.setRereadHandler([this] {
        // A run that does not hold what its count says with no change
        // elsewhere to explain it: the records are not laid out as the rooms
        // file them (a year, its months, their examinations). The order is
        // read whole from now on.
        const Postgres::Result v = m_db.exec(QStringLiteral("SELECT version FROM qcws_state"));
        // The layout is given up only when the server's version still equals the one this
        // connection followed. Otherwise a change elsewhere may explain the mismatch, and runs
        // stay in use.
        if (v.ok() && v.rows() == 1 && v.integer(0, 0) == m_version)
            m_wholeOrder = true;
        // Queued, so views read again after the key reader has returned, not from inside it.
        QMetaObject::invokeMethod(this, &DepartmentStore::changedElsewhere, Qt::QueuedConnection);
    });
    // The socket is gone with the connection: stop watching it at once,
    // and say so once the statement under way has returned.
    m_db.setBrokenHandler([this] {
        if (m_notifier)
            m_notifier->setEnabled(false);
        QMetaObject::invokeMethod(this, [this] {
            // Checked again when the queued call runs. If close() or a successful reconnect came
            // in between, nothing is reported.
            if (m_open && m_db.isBroken())
                emit connectionLost();
        }, Qt::QueuedConnection);
    });
}

DepartmentStore::~DepartmentStore()
{
    close();
}

// The user-facing text for each open failure. Only OlderSchema carries a detail: the migration
// file for the administrator, put in place of %1.
QString DepartmentStore::openErrorText(OpenError error, const QString &pendingMigration)
{
    switch (error) {
    case OpenError::None: return {};
    case OpenError::Unreachable: return QStringLiteral("无法连接科室数据库服务器，请检查服务器地址、端口和网络是否正常。");
    case OpenError::Refused: return QStringLiteral("科室数据库服务器拒绝了本机的连接，请管理员检查服务器的访问设置（pg_hba.conf、SSL）。");
    case OpenError::WrongPassword: return QStringLiteral("用户名或密码不正确，请重新填写。");
    case OpenError::NoRights: return QStringLiteral("该用户没有使用科室数据库的权限，请管理员授予权限。");
    case OpenError::NoDatabase: return QStringLiteral("服务器上没有这个数据库，请检查数据库名称。");
    case OpenError::NewerSchema: return QStringLiteral("科室数据库已由更新版本的软件升级，请先升级本软件。");
    case OpenError::OlderSchema:
        return QStringLiteral("科室数据库需要升级，该用户没有升级的权限。请管理员用 psql 执行迁移文件 %1。").arg(pendingMigration);
    case OpenError::Other: return QStringLiteral("连接科室数据库失败。");
    }
    return {};
}

namespace {

// Failures that have no OpenError of their own, such as Lost or Conflict, become Other.
DepartmentStore::OpenError openErrorOf(Postgres::Failure failure)
{
    using E = DepartmentStore::OpenError;
    switch (failure) {
    case Postgres::Failure::Unreachable: return E::Unreachable;
    case Postgres::Failure::WrongPassword: return E::WrongPassword;
    case Postgres::Failure::Refused: return E::Refused;
    case Postgres::Failure::NoDatabase: return E::NoDatabase;
    case Postgres::Failure::NoRights: return E::NoRights;
    default: return E::Other;
    }
}

} // namespace

// With apply true (open), missing migrations are applied. With apply false (probe), the version is
// only read. The table rights are checked only once the schema is Current or Applied. Example:
// probing an older database whose role may create in both the public schema and the database
// returns None with upgradeDue true. Without those rights it falls through to OlderSchema, or to
// NoRights when no pending file is named.
DepartmentStore::OpenError DepartmentStore::connectAndCheck(Postgres::Connection &db, const Postgres::Address &address, bool apply,
                                                            QString *pendingMigration, bool *upgradeDue)
{
    if (upgradeDue)
        *upgradeDue = false;
    if (!db.open(address))
        return openErrorOf(db.lastFailure());
    const DepartmentSchema::Check check = DepartmentSchema::bringUpToDate(db, apply);
    switch (check.state) {
    case DepartmentSchema::State::Current:
    case DepartmentSchema::State::Applied:
        break;
    case DepartmentSchema::State::Newer:
        return OpenError::NewerSchema;
    case DepartmentSchema::State::Older:
        if (!apply) {
            // Only looking: whether this role could bring it up to date at the login.
            const Postgres::Result may = db.exec(QStringLiteral(
                "SELECT has_schema_privilege('public', 'CREATE') AND has_database_privilege(current_database(), 'CREATE')"));
            // The answer is read only when the query succeeded. A false or failed answer falls
            // through to the no-rights case.
            if (may.ok() && may.integer(0, 0) != 0) {
                if (upgradeDue)
                    *upgradeDue = true;
                if (pendingMigration)
                    *pendingMigration = check.pendingFile;
                return OpenError::None;
            }
        }
        [[fallthrough]];
    case DepartmentSchema::State::NoRights:
        if (pendingMigration)
            *pendingMigration = check.pendingFile;
        // With no pending file there is nothing to name, so the case is reported as a lack of
        // rights rather than an older schema.
        return check.pendingFile.isEmpty() ? OpenError::NoRights : OpenError::OlderSchema;
    case DepartmentSchema::State::Failed:
        return OpenError::Other;
    }
    // The daily work's rights: reading and writing the records.
    const Postgres::Result rights = db.exec(QStringLiteral(
        "SELECT has_table_privilege('qcws_exams', 'SELECT, INSERT, UPDATE, DELETE') "
        "AND has_table_privilege('qcws_pictures', 'SELECT, INSERT, UPDATE, DELETE') "
        "AND has_table_privilege('qcws_state', 'SELECT, UPDATE') AND has_table_privilege('qcws_removals', 'SELECT, INSERT') "
        "AND has_table_privilege('qcws_exam_identities', 'SELECT, INSERT, UPDATE') "
        "AND has_sequence_privilege('qcws_exams_id_seq', 'USAGE')"));
    // The check covers every table and the sequence that the store's statements touch, so missing
    // rights show up at open and not at the first write.
    if (!rights.ok() || rights.integer(0, 0) == 0)
        return OpenError::NoRights;
    return OpenError::None;
}

// Runs on a local connection of its own, so the store's session and state are left alone.
DepartmentStore::OpenError DepartmentStore::probe(const Postgres::Address &address, QString *pendingMigration, bool *upgradeDue)
{
    Postgres::Connection db;
    return connectAndCheck(db, address, false, pendingMigration, upgradeDue);
}

// close() first, so no state from an earlier database survives. fail() keeps the error and closes
// the connection.
bool DepartmentStore::open(const Postgres::Address &address)
{
    close();
    m_wholeOrder = false;
    m_openError = OpenError::None;
    m_pendingMigration.clear();
    auto fail = [this](OpenError e) {
        m_openError = e;
        m_db.close();
        return false;
    };
    const OpenError checked = connectAndCheck(m_db, address, true, &m_pendingMigration, nullptr);
    if (checked != OpenError::None)
        return fail(checked);
    // LISTEN comes before the keys are read. Any commit after that snapshot therefore also sends a
    // notification, and none falls in a gap between the two.
    if (!m_db.runScript(QStringLiteral("LISTEN ") + Channel))
        return fail(OpenError::Other);
    m_address = address;
    m_display = address.display();
    m_open = true;
    // -1 marks that no version has been followed yet. reloadKeys sets the server's version.
    m_version = -1;
    if (!reloadKeys()) {
        close();
        return fail(OpenError::Other);
    }
    // The socket becomes readable when the server sends something unasked, such as a notification
    // from another room's commit.
    m_notifier = new QSocketNotifier(m_db.socket(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &DepartmentStore::notificationsArrived);
    // Notifications read off the socket while a statement was running wait in the connection's
    // queue and trigger no new socket activation. This timer looks at that queue every 250 ms, but
    // only outside a write.
    m_queuedCheck = new QTimer(this);
    m_queuedCheck->setInterval(250);
    connect(m_queuedCheck, &QTimer::timeout, this, [this] {
        if (m_depth == 0 && m_db.hasQueuedNotifications())
            notificationsArrived();
    });
    m_queuedCheck->start();
    return true;
}

// Every pointer is nulled after delete, so close can run more than once, as open and the
// destructor both call it. A held search cursor goes with the closed session, so m_scan is simply
// reset.
void DepartmentStore::close()
{
    delete m_notifier;
    m_notifier = nullptr;
    delete m_queuedCheck;
    m_queuedCheck = nullptr;
    m_db.close();
    m_open = false;
    m_display.clear();
    m_keys.clear();
    m_scan = {};
    m_version = -1;
    m_lastKey = 0;
    m_depth = 0;
    m_removed.clear();
}

// Only notifications from another backend count. Commits on this session notify this session too,
// because it listens on the same channel.
void DepartmentStore::notificationsArrived()
{
    bool elsewhere = false;
    for (const Postgres::Notification &n : m_db.takeNotifications())
        elsewhere = elsewhere || n.pid != m_db.backendPid();
    if (m_db.isBroken()) {
        // The server went away (the broken handler has said so): nothing
        // more to hear until the connection is made again (reconnect(),
        // or the next write).
        return;
    }
    // During a write nothing is followed here, since beginWrite of the next write follows anyway.
    // changedElsewhere is emitted only when the version actually moved.
    if (elsewhere && m_depth == 0 && refresh())
        emit changedElsewhere();
}

// True only when following moved the version. A closed store or an open write answers false
// without asking the server.
bool DepartmentStore::refresh()
{
    if (!m_open || m_depth > 0)
        return false;
    const qint64 before = m_version;
    return follow() && m_version != before;
}

// Uses runs unless the layout was found not to fit them. Outside a write it opens its own
// snapshot; inside one, the statements already share the write's transaction.
bool DepartmentStore::reloadKeys() const
{
    if (!m_wholeOrder)
        return readFolders(nullptr);
    // One snapshot for the version and the keys.
    const bool own = m_depth == 0;
    if (own && !m_db.runScript(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")))
        return false;
    const Postgres::Result state = m_db.exec(QStringLiteral("SELECT version, last_key FROM qcws_state"));
    const Postgres::Result keys = m_db.exec(QStringLiteral("SELECT rec FROM qcws_exams ORDER BY rec"));
    if (own)
        m_db.runScript(state.ok() && keys.ok() ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
    if (!state.ok() || !keys.ok() || state.rows() != 1)
        return false;
    std::vector<qint64> all;
    all.reserve(size_t(keys.rows()));
    for (int i = 0; i < keys.rows(); ++i)
        all.push_back(keys.integer(i, 0));
    m_keys.assignAll(std::move(all));
    m_version = state.integer(0, 0);
    // m_lastKey only grows. The max keeps a key this connection gave in insertRecord from going
    // back to an older server value.
    m_lastKey = std::max(m_lastKey, state.integer(0, 1));
    return true;
}

bool DepartmentStore::readFolders(QList<TreeRow> *rows) const
{
    // One snapshot for the version, the years and months and their counts.
    const bool own = m_depth == 0;
    if (own && !m_db.runScript(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")))
        return false;
    const Postgres::Result state = m_db.exec(QStringLiteral("SELECT version, last_key FROM qcws_state"));
    // Only folder rows are read: those whose image index is at or above the collapsed-folder icon.
    // Each comes with the count of examinations under it, or 0 when qcws_folder_sizes has no row
    // for it.
    const Postgres::Result r = m_db.exec(QStringLiteral("SELECT e.rec, e.parent, e.%1, e.%2, coalesce(s.examinations, 0) "
                                                        "FROM qcws_exams e LEFT JOIN qcws_folder_sizes s ON s.parent = e.rec "
                                                        "WHERE e.%1 >= %3 ORDER BY e.rec")
                                             .arg(quoteIdentifier(ExamField::ImageIndex), quoteIdentifier(ExamField::ItemName))
                                             .arg(NodeIcon::FolderCollapsed));
    // The key ranges ever deleted: with the counts they tell the keys of
    // every run that lost nothing else.
    const Postgres::Result removals = m_db.exec(QStringLiteral("SELECT from_key, to_key FROM qcws_removals"));
    if (own)
        m_db.runScript(state.ok() && r.ok() && removals.ok() ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
    if (!state.ok() || !r.ok() || !removals.ok() || state.rows() != 1)
        return false;
    // Each year or month node begins a run: itself and the examinations it
    // holds, which follow it in the order.
    std::vector<DepartmentKeys::Run> runs;
    runs.reserve(size_t(r.rows()));
    std::vector<std::pair<qint64, int>> positions; // key, position
    int position = 0;
    for (int i = 0; i < r.rows(); ++i) {
        const qint64 key = r.integer(i, 0);
        // A run is the node plus its examinations. A month with 12 examinations makes a run of 13
        // starting at its key, and the next node's position is 13 further on.
        const qint64 count = 1 + r.integer(i, 4);
        runs.push_back({key, count});
        if (rows) {
            const qint64 parentKey = r.integer(i, 1);
            // positions stays sorted by key because rows come in key order. Pairing with -1 finds
            // the entry for parentKey, since every stored position is at least 0. A parent key of
            // 0 or below, or one not yet seen, gives -1.
            const auto p = std::lower_bound(positions.begin(), positions.end(), std::make_pair(parentKey, -1));
            const int parent = parentKey > 0 && p != positions.end() && p->first == parentKey ? p->second : -1;
            rows->append(TreeRow{position, parent, int(r.integer(i, 2)), r.text(i, 3)});
            positions.emplace_back(key, position);
        }
        position += int(count);
    }
    std::vector<std::pair<qint64, qint64>> removed;
    removed.reserve(size_t(removals.rows()));
    for (int i = 0; i < removals.rows(); ++i)
        removed.emplace_back(removals.integer(i, 0), removals.integer(i, 1));
    m_keys.assignRuns(runs, std::move(removed));
    m_version = state.integer(0, 0);
    m_lastKey = std::max(m_lastKey, state.integer(0, 1));
    return true;
}

// nullopt means runs are not in use (the store is closed, or the order is read whole), so callers
// use treeRows instead. An empty list means the read failed.
std::optional<QList<TreeRow>> DepartmentStore::folderRows() const
{
    if (!m_open || m_wholeOrder)
        return std::nullopt;
    QList<TreeRow> rows;
    if (!readFolders(&rows))
        return QList<TreeRow>();
    return rows;
}

// first and last are 0-based positions, which map to record numbers first+1 and last+1. One range
// query by key fetches them all.
QList<TreeRow> DepartmentStore::treeRowsBetween(int first, int last) const
{
    QList<TreeRow> rows;
    first = std::max(first, 0);
    last = std::min(last, recordCount() - 1);
    if (!m_open || last < first)
        return rows;
    const qint64 from = keyOf(first + 1), to = keyOf(last + 1);
    if (from < 0 || to < 0)
        return rows;
    const Postgres::Result r = m_db.exec(QStringLiteral("SELECT rec, parent, %1, %2 FROM qcws_exams WHERE rec BETWEEN $1 AND $2 ORDER BY rec")
                                             .arg(quoteIdentifier(ExamField::ImageIndex), quoteIdentifier(ExamField::ItemName)),
                                         {from, to});
    // -2 makes the first row always look its parent up. After that the lookup repeats only when
    // the parent key changes between neighbouring rows.
    qint64 lastParentKey = -2;
    int lastParent = -1;
    for (int i = 0; r.ok() && i < r.rows(); ++i) {
        const int position = positionOfKey(r.integer(i, 0));
        if (position < 0)
            continue; // filed elsewhere since this connection last followed
        const qint64 parentKey = r.integer(i, 1);
        if (parentKey != lastParentKey) {
            lastParentKey = parentKey;
            lastParent = parentPosition(parentKey);
        }
        rows.append(TreeRow{position, lastParent, int(r.integer(i, 2)), r.text(i, 3)});
    }
    return rows;
}

// With no version followed yet, the whole order is read instead.
bool DepartmentStore::follow() const
{
    if (m_version < 0)
        return reloadKeys();
    // One statement, one snapshot: the state, the key ranges deleted since
    // this connection's version, the keys given since.
    const Postgres::Result r = m_db.exec(
        QStringLiteral("SELECT 0, 0, version, last_key FROM qcws_state "
                       "UNION ALL SELECT 1, version, from_key, to_key FROM qcws_removals WHERE version > $1 "
                       "UNION ALL SELECT 2, rec, rec, 0 FROM qcws_exams WHERE rec > $2 ORDER BY 1, 2"),
        {m_version, m_lastKey});
    // The ORDER BY puts the state row (tag 0) first. Without it there is nothing to follow from.
    if (!r.ok() || r.rows() < 1 || r.integer(0, 0) != 0)
        return false;
    const qint64 version = r.integer(0, 2);
    // An unchanged version means no commit has happened, so there are neither removals nor new
    // keys to apply.
    if (version == m_version)
        return true;
    // Tag 1 rows are removals sorted by version; tag 2 rows are new keys in ascending order.
    // Example: followed version 10, server at 12, one removal in version 11 and keys 501 and 502
    // filed. The rows are the state, the version-11 range, then 501 and 502, so the deletes apply
    // before the appends.
    for (int i = 1; i < r.rows(); ++i) {
        const qint64 a = r.integer(i, 2), b = r.integer(i, 3);
        if (r.integer(i, 0) == 1) {
            m_keys.eraseKeys(a, b);
        } else {
            m_keys.append(a);
        }
    }
    m_version = version;
    m_lastKey = std::max(m_lastKey, r.integer(0, 3));
    return true;
}

// A nested write becomes a savepoint named by its depth. The mark records how many removals
// existed, so rolling this level back drops only its own.
bool DepartmentStore::beginWrite()
{
    if (!m_open)
        return false;
    if (m_depth > 0) {
        if (!m_db.runScript(QStringLiteral("SAVEPOINT w%1").arg(m_depth)))
            return false;
        m_removedMarks.push_back(m_removed.size());
        ++m_depth;
        return true;
    }
    // A connection the server dropped is tried once more before a write,
    // and listens again on its new session.
    if (m_db.isBroken() && !connectAgain())
        return false;
    // The lock is taken inside the transaction and held until COMMIT or ROLLBACK. Each failure
    // path saves the failure before ROLLBACK and restores it after, so the reported failure is the
    // one that caused it.
    if (!m_db.runScript(QStringLiteral("BEGIN; ") + Lock)) {
        const Postgres::Connection::FailureNote why = m_db.failureNote();
        m_db.runScript(QStringLiteral("ROLLBACK"));
        m_db.restoreFailure(why);
        return false;
    }
    const qint64 before = m_version;
    // Following under the lock means no other writer can commit before this one ends, so the keys
    // and the version stay current for the whole write.
    if (!follow()) {
        const Postgres::Connection::FailureNote why = m_db.failureNote();
        m_db.runScript(QStringLiteral("ROLLBACK"));
        m_db.restoreFailure(why);
        return false;
    }
    // Who writes, for the trace the database keeps of edits and deletes;
    // for this transaction only.
    if (!m_db.run(QStringLiteral("SELECT set_config('qcws.room', $1, true), set_config('qcws.doctor', $2, true)"),
                  {m_author.room, m_author.doctor})) {
        const Postgres::Connection::FailureNote why = m_db.failureNote();
        m_db.runScript(QStringLiteral("ROLLBACK"));
        m_db.restoreFailure(why);
        return false;
    }
    // Other rooms changed the records since the last follow. Views hear about it after beginWrite
    // has returned.
    if (before != m_version)
        QMetaObject::invokeMethod(this, &DepartmentStore::changedElsewhere, Qt::QueuedConnection);
    // m_wrote starts false, so a write that changes nothing raises no version and notifies no one.
    m_depth = 1;
    m_wrote = false;
    m_removed.clear();
    m_removedMarks.clear();
    return true;
}

bool DepartmentStore::commitWrite()
{
    if (m_depth <= 0)
        return false;
    // An inner commit releases its savepoint. Its removals stay in m_removed for the outermost
    // commit to record.
    --m_depth;
    if (m_depth > 0) {
        m_removedMarks.pop_back();
        return m_db.runScript(QStringLiteral("RELEASE SAVEPOINT w%1").arg(m_depth));
    }
    bool ok = true;
    if (m_wrote) {
        // The version, the deleted ranges and the word to the other rooms
        // go with the write itself.
        QStringList ranges;
        for (const auto &[a, b] : m_removed)
            ranges << QStringLiteral("(%1::bigint, %2::bigint)").arg(a).arg(b);
        // The ranges are formatted from integer keys into a VALUES list, and each one is stored
        // under the version that this same statement raises.
        const QString removals = ranges.isEmpty()
            ? QString()
            : QStringLiteral(", r AS (INSERT INTO qcws_removals (version, from_key, to_key) SELECT s.version, x.f, x.t "
                             "FROM s, (VALUES %1) AS x(f, t))").arg(ranges.join(QStringLiteral(", ")));
        // One statement raises the version, moves last_key up to at least this connection's
        // highest key, stores the removals, and calls pg_notify. PostgreSQL delivers the
        // notification only when the transaction commits.
        const Postgres::Result r = m_db.exec(
            QStringLiteral("WITH s AS (UPDATE qcws_state SET version = version + 1, last_key = greatest(last_key, %1) "
                           "RETURNING version)%2 SELECT version, pg_notify('%3', version::text) FROM s")
                .arg(m_lastKey).arg(removals, Channel));
        ok = r.ok() && r.rows() == 1;
        if (ok)
            m_version = r.integer(0, 0);
    }
    ok = ok && m_db.runScript(QStringLiteral("COMMIT"));
    // m_depth is already 0 here. The local order had already taken the write's appends and erases,
    // so it is read anew, unless the session is gone, in which case connectAgain reloads it later.
    if (!ok) {
        const Postgres::Connection::FailureNote why = m_db.failureNote();
        m_db.runScript(QStringLiteral("ROLLBACK"));
        m_version = -1;
        if (!m_db.isBroken())
            reloadKeys();
        m_db.restoreFailure(why);
    }
    m_removed.clear();
    return ok;
}

void DepartmentStore::rollBackWrite()
{
    if (m_depth <= 0)
        return;
    // The failure that caused the rollback stays the one reported.
    const Postgres::Connection::FailureNote why = m_db.failureNote();
    // An inner level rolls back to its savepoint and releases it, so the outer transaction goes
    // on. Its removals are cut back to the mark.
    --m_depth;
    if (m_depth > 0) {
        m_db.runScript(QStringLiteral("ROLLBACK TO SAVEPOINT w%1; RELEASE SAVEPOINT w%1").arg(m_depth));
        m_removed.resize(m_removedMarks.back());
        m_removedMarks.pop_back();
    } else {
        // The outermost rollback undoes everything. -1 drops the followed version, because m_keys
        // had already taken the undone writes.
        m_db.runScript(QStringLiteral("ROLLBACK"));
        m_removed.clear();
        m_version = -1;
    }
    // What the undone writes did to the order is read again.
    if (!m_db.isBroken())
        reloadKeys();
    m_db.restoreFailure(why);
}

// Translates the connection's last failure into a user-facing reason. Failure::None gets the
// general write-failure text, and any other unlisted failure adds the server's message in
// brackets.
QString DepartmentStore::failureReason() const
{
    if (!m_open)
        return QStringLiteral("数据库未打开");
    switch (m_db.lastFailure()) {
    case Postgres::Failure::Lost:
    case Postgres::Failure::Unreachable:
        return QStringLiteral("与科室数据库服务器的连接已断开");
    case Postgres::Failure::NoRights:
        return QStringLiteral("没有写入科室数据库的权限");
    case Postgres::Failure::Conflict:
        return QStringLiteral("数据库正被占用");
    case Postgres::Failure::None:
        return QStringLiteral("数据库写入失败");
    default:
        return QStringLiteral("数据库写入失败（") + m_db.lastMessage() + QStringLiteral("）");
    }
}

bool DepartmentStore::fieldExists(const QString &name) const
{
    return fieldDef(name) != nullptr;
}

// number is 1-based. Example: with three keys, number 3 reads index 2 and number 4 gives -1.
qint64 DepartmentStore::keyOf(int number) const
{
    return number >= 1 && size_t(number) <= m_keys.size() ? m_keys.at(size_t(number - 1)) : -1;
}

int DepartmentStore::positionOfKey(qint64 key) const
{
    return m_keys.positionOf(key);
}

// A parent key of 0 or below marks a top-level record, so its parent position is -1.
int DepartmentStore::parentPosition(qint64 parentKey) const
{
    return parentKey <= 0 ? -1 : positionOfKey(parentKey);
}

// -1 both when the record is gone and when the query fails.
qint64 DepartmentStore::parentKeyOf(qint64 key) const
{
    const Postgres::Result r = m_db.exec(QStringLiteral("SELECT parent FROM qcws_exams WHERE rec = $1"), {key});
    return r.ok() && r.rows() == 1 ? r.integer(0, 0) : -1;
}

// Turns a position in a search term into a key, so comparisons on rec keep the order of positions.
// Example: keys [10, 20, 35] with m_lastKey 35. Position 1 gives 20, position 3 gives 36, so
// "ItemIndex < 3" becomes "rec < 36". A ParentIndex of -1 gives 0, the stored parent of top-level
// records.
qint64 DepartmentStore::onKeyScale(qint64 position, bool parent) const
{
    if (parent && position == -1)
        return 0;
    if (position < 0)
        return parent ? -1 : 0;
    if (size_t(position) >= m_keys.size())
        return std::max(m_lastKey, m_keys.largest()) + 1;
    return m_keys.at(size_t(position));
}

// A parent index equal to the record count names the record being written, which takes ownKey. Any
// other index out of range becomes 0, top level.
qint64 DepartmentStore::parentKeyFor(const QVariant &parentIndex, qint64 ownKey) const
{
    const qint64 p = parentIndex.toLongLong();
    const qint64 count = qint64(m_keys.size());
    if (p == count)
        return ownKey;
    return p >= 0 && p < count ? m_keys.at(size_t(p)) : 0;
}

int DepartmentStore::recordCount() const
{
    return int(m_keys.size());
}

// Turns a 0-based index into a 1-based number; 0 for an index out of range.
int DepartmentStore::recordNumberOfIndex(int itemIndex) const
{
    return itemIndex >= 0 && itemIndex < recordCount() ? itemIndex + 1 : 0;
}

// Column i of the result matches examFields()[i]. The join is always added because the column list
// includes the picture. The two position fields are derived: the index from number, and the parent
// from the stored parent key.
std::optional<ExamRecord> DepartmentStore::record(int number) const
{
    const qint64 key = keyOf(number);
    if (key < 0)
        return std::nullopt;
    QStringList cols;
    for (const FieldDef &f : examFields())
        cols << columnOf(f.name);
    const Postgres::Result r = m_db.exec(QStringLiteral("SELECT %1 FROM qcws_exams e%2 WHERE e.rec = $1")
                                             .arg(cols.join(QStringLiteral(", ")), pictureJoin(true)),
                                         {key});
    if (!r.ok() || r.rows() != 1)
        return std::nullopt;
    ExamRecord out;
    const QList<FieldDef> &fields = examFields();
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].name == ExamField::ItemIndex)
            out.itemIndex = number - 1;
        else if (fields[i].name == ExamField::ParentIndex)
            out.parentIndex = parentPosition(r.integer(0, i));
        else
            out.setValue(fields[i].name, readValue(r, 0, i, fields[i].type));
    }
    return out;
}

// ItemIndex needs no query, and ParentIndex needs only the parent key. Other fields read one
// column, joining pictures only for the picture itself.
QVariant DepartmentStore::field(int number, const QString &name) const
{
    const FieldDef *def = fieldDef(name);
    const qint64 key = keyOf(number);
    if (!def || key < 0)
        return {};
    if (name == ExamField::ItemIndex)
        return number - 1;
    if (name == ExamField::ParentIndex)
        return parentPosition(parentKeyOf(key));
    const Postgres::Result r = m_db.exec(QStringLiteral("SELECT %1 FROM qcws_exams e%2 WHERE e.rec = $1")
                                             .arg(columnOf(name), pictureJoin(name == ExamField::Picture)),
                                         {key});
    if (!r.ok() || r.rows() != 1)
        return {};
    return readValue(r, 0, 0, def->type);
}

// ItemIndex cannot be written: the call succeeds only when the value already equals the position.
// The parent's key is resolved before the write begins, from the positions the caller saw.
bool DepartmentStore::setField(int number, const QString &name, const QVariant &value)
{
    const FieldDef *def = fieldDef(name);
    const qint64 key = keyOf(number);
    if (!def || key < 0)
        return false;
    if (name == ExamField::ItemIndex)
        return value.toInt() == number - 1;
    const qint64 parentKey = name == ExamField::ParentIndex ? parentKeyFor(value, -1) : 0;
    StoreTransaction tx(*this);
    if (!tx.isActive())
        return false;
    Postgres::Result r;
    if (name == ExamField::ParentIndex) {
        r = m_db.exec(QStringLiteral("UPDATE qcws_exams SET parent = $1, revision = revision + 1 WHERE rec = $2 RETURNING 1"), {parentKey, key});
    } else if (name == ExamField::Picture) {
        const QByteArray bytes = value.toByteArray();
        // Empty bytes delete the picture row; other bytes insert or replace it. Either way the
        // record's revision is raised, and RETURNING 1 counts the record row, so a record that is
        // gone yields 0 rows.
        r = bytes.isEmpty()
            ? m_db.exec(QStringLiteral("WITH x AS (DELETE FROM qcws_pictures WHERE exam_id = (SELECT id FROM qcws_exams WHERE rec = $1)) "
                                       "UPDATE qcws_exams SET revision = revision + 1 WHERE rec = $1 RETURNING 1"),
                        {key})
            : m_db.exec(QStringLiteral("WITH x AS (INSERT INTO qcws_pictures (exam_id, picture) SELECT id, $2 FROM qcws_exams WHERE rec = $1 "
                                       "ON CONFLICT (exam_id) DO UPDATE SET picture = excluded.picture) "
                                       "UPDATE qcws_exams SET revision = revision + 1 WHERE rec = $1 RETURNING 1"),
                        {key, bytes});
    } else {
        r = m_db.exec(QStringLiteral("UPDATE qcws_exams SET %1 = $1, revision = revision + 1 WHERE rec = $2 RETURNING 1").arg(quoteIdentifier(name)),
                      {paramValue(*def, value), key});
    }
    // A record deleted in another room meanwhile is not written.
    if (!r.ok() || r.rows() != 1)
        return false;
    // Marks the outermost commit to raise the version and notify the other rooms.
    m_wrote = true;
    return tx.commit();
}

// One outer transaction, so each setField nests as a savepoint and the values are committed
// together or not at all.
bool DepartmentStore::setFields(int number, const QList<std::pair<QString, QVariant>> &values)
{
    StoreTransaction tx(*this);
    if (!tx.isActive())
        return false;
    for (const auto &[name, value] : values) {
        if (!setField(number, name, value))
            return false;
    }
    return tx.commit();
}

// The number is tried first. Only when it no longer holds the item is the first record with the
// same item number and name looked up; 0 when none is found.
int DepartmentStore::locate(int number, int itemNumber, const QString &itemName) const
{
    if (number <= 0 || !isOpen())
        return 0;
    auto matches = [&](int n) {
        return n > 0 && field(n, ExamField::ItemNumber).toInt() == itemNumber && field(n, ExamField::ItemName).toString() == itemName;
    };
    if (matches(number))
        return number;
    return findFirst({{ExamField::ItemNumber, FieldTerm::Op::Eq, itemNumber}, {ExamField::ItemName, FieldTerm::Op::Eq, itemName}});
}

bool DepartmentStore::insertRecord(const ExamRecord &record, const QStringList &only)
{
    // Appended at the end: a key above every key ever given.
    const qint64 key = std::max(m_lastKey, m_keys.largest()) + 1;
    // The room that files it, for the statistics of one room.
    QStringList cols{QStringLiteral("rec"), QStringLiteral("parent"), QStringLiteral("room")};
    // The key is one above both m_lastKey and the largest known key. Example: m_lastKey 500 and
    // largest 498 give 501. Under the write lock follow() has brought m_lastKey up to the server's
    // last_key, so no other room gives the same key meanwhile.
    QList<QVariant> params{key, parentKeyFor(record.parentIndex, key), m_author.room};
    QByteArray picture;
    for (const FieldDef &f : examFields()) {
        if (isPositionField(f.name))
            continue;
        // With only given, the fields not listed are written as their type's blank value.
        const QVariant v = only.isEmpty() || only.contains(f.name) ? record.value(f.name) : QVariant();
        if (f.name == ExamField::Picture) {
            picture = v.toByteArray();
            continue;
        }
        cols << quoteIdentifier(f.name);
        params << paramValue(f, v);
    }
    // room_uid is written only when the record carries one.
    if (!record.roomUid.isEmpty()) {
        cols << QStringLiteral("room_uid");
        params << record.roomUid;
    }
    // Placeholders $1..$n follow the columns in order.
    QStringList marks;
    for (int i = 1; i <= params.size(); ++i)
        marks << QStringLiteral("$%1").arg(i);
    QString sql = QStringLiteral("INSERT INTO qcws_exams (%1) VALUES (%2) RETURNING id").arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    if (!picture.isEmpty()) {
        // The record and its picture in one statement.
        sql = QStringLiteral("WITH n AS (%1) INSERT INTO qcws_pictures (exam_id, picture) SELECT id, $%2 FROM n")
                  .arg(sql).arg(params.size() + 1);
        // The picture is the parameter after the last column, numbered params.size() + 1 before it
        // is appended.
        params << picture;
    }
    if (!m_db.run(sql, params))
        return false;
    // The new key is the largest, so appending it keeps m_keys in key order.
    m_keys.append(key);
    m_lastKey = key;
    m_wrote = true;
    return true;
}

int DepartmentStore::append(const ExamRecord &record)
{
    // The parent is taken as this connection saw it when the caller chose it.
    const qint64 count = qint64(m_keys.size());
    // -2 marks "the record itself" (p equal to the count) and 0 marks top level. Positions are
    // turned into a key before beginWrite, because its follow may move them.
    const qint64 p = record.parentIndex;
    const qint64 parentKey = p >= 0 && p < count ? m_keys.at(size_t(p)) : (p == count ? -2 : 0);
    StoreTransaction tx(*this);
    if (!tx.isActive())
        return 0;
    ExamRecord r = record;
    // After following, the parent's position is looked up again. Example: the caller chose
    // position 5 with key 120; another room deleted two records before it; positionOfKey(120) now
    // gives 3.
    const int at = parentKey > 0 ? positionOfKey(parentKey) : -1;
    if (parentKey > 0 && at < 0)
        return 0; // the parent was deleted in another room meanwhile
    // For -2 the parent is the position the new record will take: the current count.
    r.parentIndex = parentKey == -2 ? int(m_keys.size()) : (parentKey == 0 ? -1 : at);
    if (!insertRecord(r) || !tx.commit())
        return 0;
    // The new record's number, which equals the new count.
    return recordCount();
}

// The parent index becomes a key before the write, and back into a position after beginWrite has
// followed. The item number is taken inside the lock, so two rooms cannot take the same maximum at
// once. Returns the new node's 0-based position, or -1.
int DepartmentStore::appendNode(const QString &name, int parentIndex, int icon)
{
    const qint64 parentKey = parentIndex >= 0 ? keyOf(parentIndex + 1) : 0;
    StoreTransaction tx(*this);
    if (!tx.isActive())
        return -1;
    ExamRecord r;
    r.itemNumber = newItemNumber();
    r.itemIndex = recordCount();
    r.parentIndex = parentKey > 0 ? positionOfKey(parentKey) : parentIndex;
    if (parentKey > 0 && r.parentIndex < 0)
        return -1;
    r.itemName = name;
    r.imageIndex = icon;
    r.selectedImageIndex = icon + 1;
    // The other fields of a node are written as blank values.
    const QStringList nodeFields = {ExamField::ItemNumber, ExamField::ItemIndex, ExamField::ParentIndex,
                                    ExamField::ImageIndex, ExamField::SelectedImageIndex, ExamField::ItemName};
    if (!insertRecord(r, nodeFields) || !tx.commit())
        return -1;
    return r.itemIndex;
}

bool DepartmentStore::holdsRoomUid(const QString &roomUid) const
{
    // A text that does not parse as a UUID is answered false without a query.
    if (!m_open || QUuid::fromString(roomUid).isNull())
        return false;
    const Postgres::Result r = m_db.exec(QStringLiteral("SELECT 1 FROM qcws_exams WHERE room_uid = $1"), {roomUid});
    return r.ok() && r.rows() > 0;
}

bool DepartmentStore::serverAway() const
{
    if (!m_open)
        return false;
    const Postgres::Failure f = m_db.lastFailure();
    // The connection may be broken even when the last recorded failure is another kind, so both
    // are checked.
    return m_db.isBroken() || f == Postgres::Failure::Lost || f == Postgres::Failure::Unreachable;
}

bool DepartmentStore::refusedWhatWasWritten() const
{
    if (!m_open || serverAway())
        return false;
    // Data exceptions (22), integrity constraints (23), a trigger's own
    // refusal (P0001). The room identity taken means the examination is
    // there already: the resend finds it.
    const QString state = m_db.lastSqlState();
    // SQLSTATE 23505 is a unique violation. When the message names the room-identity constraint,
    // the record is already stored, so the write is not treated as refused.
    if (state == QLatin1String("23505") && m_db.lastMessage().contains(QLatin1String("qcws_exams_room_uid")))
        return false;
    return state.startsWith(QLatin1String("22")) || state.startsWith(QLatin1String("23")) || state == QLatin1String("P0001");
}

// Refused during a write, since a new session would lose the open transaction. The notifier may
// have been disabled by the broken handler and is turned back on once the server answers.
bool DepartmentStore::reconnect()
{
    if (!m_open || m_depth > 0)
        return false;
    if (!m_db.isBroken()) {
        // A statement failed but the session stands: the server answers
        // when a plain question gets its answer.
        if (!m_db.runScript(QStringLiteral("SELECT 1")))
            return false;
        if (m_notifier)
            m_notifier->setEnabled(true);
        return true;
    }
    return connectAgain();
}

bool DepartmentStore::connectAgain()
{
    // The address may list several servers: libpq tries them in turn and
    // takes the one that accepts writes, so a standby promoted meanwhile is
    // found here.
    delete m_notifier;
    // The old socket goes with the reset, so its notifier is removed first and a new one is made
    // on the new socket.
    m_notifier = nullptr;
    // A search's cursor went with the old session.
    m_scan = {};
    // Listening belongs to a session, so the new session must LISTEN again.
    if (!m_db.reset() || !m_db.runScript(QStringLiteral("LISTEN ") + Channel))
        return false;
    m_notifier = new QSocketNotifier(m_db.socket(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &DepartmentStore::notificationsArrived);
    // Another server, or the same one after a crash: the order is read
    // anew rather than followed from a version it may never have had.
    m_version = -1;
    if (!reloadKeys())
        return false;
    // Queued, so views read the freshly loaded order after this returns.
    QMetaObject::invokeMethod(this, &DepartmentStore::changedElsewhere, Qt::QueuedConnection);
    return true;
}

// Deletes the inclusive key range. m_removed collects the range for commitWrite to record under
// the new version, which other rooms then follow.
bool DepartmentStore::removeKeys(qint64 from, qint64 to)
{
    // The pictures go with their records (ON DELETE CASCADE).
    if (!m_db.run(QStringLiteral("DELETE FROM qcws_exams WHERE rec BETWEEN $1 AND $2"), {from, to}))
        return false;
    m_removed.emplace_back(from, to);
    m_wrote = true;
    return true;
}

// first and last are 1-based and inclusive, and last is clamped to the count. The local order is
// changed only after the commit succeeds.
bool DepartmentStore::removeRange(int first, int last)
{
    if (first < 1 || last < first)
        return false;
    last = std::min(last, recordCount());
    if (last < first)
        return false;
    const qint64 from = keyOf(first), to = keyOf(last);
    StoreTransaction tx(*this);
    if (!tx.isActive() || !removeKeys(from, to) || !tx.commit())
        return false;
    m_keys.eraseKeys(from, to);
    return true;
}

// Returns the last position of the subtree at position a. It looks for the smallest key above a
// with the same parent as a, then the same above a among the siblings of each ancestor in turn,
// and the subtree ends just before the first one found. Example: a has key 40 under a month with
// key 30; a sibling with key 55 at position 9 gives 8. With no such record at any level, the
// subtree runs to the end.
int DepartmentStore::subtreeEnd(int a) const
{
    const qint64 ka = keyOf(a + 1);
    if (ka < 0)
        return -1;
    qint64 ancestor = parentKeyOf(ka);
    while (ancestor >= 0) {
        const Postgres::Result next = m_db.exec(QStringLiteral("SELECT min(rec) FROM qcws_exams WHERE parent = $1 AND rec > $2"), {ancestor, ka});
        if (next.ok() && !next.isNull(0, 0)) {
            const int at = positionOfKey(next.integer(0, 0));
            if (at >= 0)
                return at - 1;
            // A record this connection has not followed yet: the subtree
            // ends before the first key above it that it knows.
            return int(m_keys.lowerBound(next.integer(0, 0))) - 1;
        }
        if (ancestor == 0)
            break;
        const qint64 up = parentKeyOf(ancestor);
        // A parent key never lies below its child's, so a parent that does not go down stops the
        // climb.
        if (up >= ancestor)
            break;
        ancestor = up;
    }
    return recordCount() - 1;
}

int DepartmentStore::newItemNumber() const
{
    // extremeValue gives 0 when there are no records or the query fails, so the first number is 1.
    return maxValue(ExamField::ItemNumber) + 1;
}

int DepartmentStore::deleteSubtree(int a)
{
    const qint64 ka = keyOf(a + 1);
    if (ka < 0)
        return -1;
    StoreTransaction tx(*this);
    if (!tx.isActive())
        return -1;
    // Other rooms' deletes may have moved the node since it was chosen.
    a = positionOfKey(ka);
    // Other rooms' deletes may remove the node itself, and then nothing is deleted.
    if (a < 0)
        return -1;
    const qint64 parentKey = parentKeyOf(ka);
    const int e = subtreeEnd(a);
    const qint64 ke = keyOf(e + 1);
    bool ok = e >= a && ke >= ka && removeKeys(ka, ke);
    if (ok && parentKey > 0) {
        // The parent's icons and expanded flag are reset only while its image index still holds
        // the value named in the statement. The parent is not deleted.
        ok = m_db.run(QStringLiteral("UPDATE qcws_exams SET %1 = 4, %2 = 5, %3 = 0, revision = revision + 1 WHERE rec = $1 AND %1 = 6")
                          .arg(quoteIdentifier(ExamField::ImageIndex), quoteIdentifier(ExamField::SelectedImageIndex),
                               quoteIdentifier(ExamField::Expanded)),
                      {parentKey});
    }
    if (!ok || !tx.commit())
        return -1;
    m_keys.eraseKeys(ka, ke);
    // The last position deleted. Positions after it move down by the number of records removed.
    return e;
}

bool DepartmentStore::setExpanded(int itemIndex, bool expanded)
{
    const int n = recordNumberOfIndex(itemIndex);
    if (n == 0)
        return false;
    StoreTransaction tx(*this);
    if (!tx.isActive())
        return false;
    // Opening or closing a folder is this room's view, not a change of the
    // records: it raises no version, so no other room reads its tree anew.
    const bool wroteBefore = m_wrote;
    // The icon is read before the write, so only a folder showing the opposite state has its icon
    // swapped. The selected icon is always the icon plus one.
    const int icon = field(n, ExamField::ImageIndex).toInt();
    bool ok = setField(n, ExamField::Expanded, expanded);
    const int from = expanded ? NodeIcon::FolderCollapsed : NodeIcon::FolderExpanded;
    const int to = expanded ? NodeIcon::FolderExpanded : NodeIcon::FolderCollapsed;
    if (ok && icon == from)
        ok = setField(n, ExamField::ImageIndex, to) && setField(n, ExamField::SelectedImageIndex, to + 1);
    // m_wrote is restored, so these updates raise no version and notify no one.
    m_wrote = wroteBefore;
    return ok && tx.commit();
}

QString DepartmentStore::termSql(const FieldTerm &term, const QString &field, QList<QVariant> *params) const
{
    // An unknown field matches nothing.
    const FieldDef *def = fieldDef(field);
    if (!def)
        return QStringLiteral("false");
    QString col = columnOf(field);
    QVariant v = term.value;
    // Values are brought into the stored form: times as DateFormat text, integers and logicals as
    // 64-bit numbers.
    if (def->type == FieldType::DateTime)
        v = v.toDateTime().toString(DateFormat);
    else if (def->type == FieldType::Integer || def->type == FieldType::Logical)
        v = v.toLongLong();
    // Positions have no text form to search, and their values become keys through onKeyScale.
    if (isPositionField(field)) {
        if (term.op == FieldTerm::Op::StartsWith || term.op == FieldTerm::Op::Contains)
            return QStringLiteral("false");
        v = onKeyScale(v.toLongLong(), field == ExamField::ParentIndex);
    }
    // Each term appends its own parameter and uses that parameter's number, so the numbering
    // follows whatever parameters the caller placed first.
    params->append(v);
    const QString mark = QStringLiteral("$%1").arg(params->size());
    switch (term.op) {
    case FieldTerm::Op::Eq: return col + QStringLiteral(" = ") + mark;
    case FieldTerm::Op::Ne: return col + QStringLiteral(" <> ") + mark;
    case FieldTerm::Op::Lt: return col + QStringLiteral(" < ") + mark;
    case FieldTerm::Op::Le: return col + QStringLiteral(" <= ") + mark;
    case FieldTerm::Op::Gt: return col + QStringLiteral(" > ") + mark;
    case FieldTerm::Op::Ge: return col + QStringLiteral(" >= ") + mark;
    // starts_with and strpos take the value literally, so no LIKE wildcards need escaping here.
    case FieldTerm::Op::StartsWith: return QStringLiteral("starts_with(%1::text, %2::text)").arg(col, mark);
    case FieldTerm::Op::Contains:
        // Whole characters: the database is UTF-8 and compares characters.
        return QStringLiteral("strpos(%1::text, %2::text) > 0").arg(col, mark);
    }
    return QStringLiteral("false");
}

QString DepartmentStore::wordsIndexTerm(const FieldTerm &term, const QStringList &fields, QList<QVariant> *params) const
{
    // The fields of the trigram index (0001_examinations.sql), in its order:
    // a term over exactly these is first narrowed by the index, then
    // decided by the exact test beside it.
    static const QStringList indexed{ExamField::Name,    ExamField::ReferringDoctor, ExamField::ExaminingDoctor, ExamField::ItemName,
                                     ExamField::Age,     ExamField::Address,         ExamField::Department,      ExamField::Findings,
                                     ExamField::Conclusion, ExamField::Note};
    // Applies only to a Contains term over exactly the indexed fields. The exact test stays beside
    // it, so this LIKE only narrows the search and never decides it.
    if (term.op != FieldTerm::Op::Contains || fields.size() != indexed.size()
        || !std::all_of(indexed.begin(), indexed.end(), [&](const QString &f) { return fields.contains(f); }))
        return {};
    QStringList concat;
    // chr(1) separates the fields, so a match cannot run across the end of one field into the
    // next.
    for (const QString &f : indexed)
        concat << columnOf(f);
    QString pattern = term.value.toString().toLower();
    // The backslash is escaped first, so the escapes added after it are not doubled. Example: 5%_
    // becomes 5\%\_, and the parameter is %5\%\_%.
    pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('%'), QStringLiteral("\\%")).replace(QLatin1Char('_'), QStringLiteral("\\_"));
    params->append(QLatin1Char('%') + pattern + QLatin1Char('%'));
    return QStringLiteral("lower(%1) LIKE $%2").arg(concat.join(QStringLiteral(" || chr(1) || ")), QString::number(params->size()));
}

// Terms are ANDed together. A term with orFields is tested on its field or any of them. No terms
// gives "true".
QString DepartmentStore::where(const Condition &condition, QList<QVariant> *params) const
{
    QStringList parts;
    for (const FieldTerm &term : condition) {
        if (term.orFields.isEmpty()) {
            parts << termSql(term, term.field, params);
            continue;
        }
        QStringList any;
        const QStringList fields = QStringList{term.field} + term.orFields;
        for (const QString &field : fields)
            any << termSql(term, field, params);
        QString sql = QLatin1Char('(') + any.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        if (const QString words = wordsIndexTerm(term, fields, params); !words.isEmpty())
            sql = QStringLiteral("(%1 AND %2)").arg(words, sql);
        parts << sql;
    }
    return parts.isEmpty() ? QStringLiteral("true") : parts.join(QStringLiteral(" AND "));
}

int DepartmentStore::findFirst(const Condition &condition) const
{
    QList<QVariant> params;
    const QString w = where(condition, &params);
    // At most 64 matches are looked at. If all of them have keys this connection does not know
    // yet, the answer is 0.
    const Postgres::Result r = m_db.exec(
        QStringLiteral("SELECT e.rec FROM qcws_exams e%1 WHERE %2 ORDER BY e.rec").arg(pictureJoin(needsPictures(condition)), w)
            + QStringLiteral(" LIMIT 64"),
        params);
    // The first that this connection knows: a record filed elsewhere since
    // the last follow has no position here yet.
    for (int i = 0; r.ok() && i < r.rows(); ++i) {
        const int at = positionOfKey(r.integer(i, 0));
        if (at >= 0)
            return at + 1;
    }
    return 0;
}

// A failed query also counts 0.
int DepartmentStore::count(const Condition &condition) const
{
    QList<QVariant> params;
    const QString w = where(condition, &params);
    const Postgres::Result r = m_db.exec(
        QStringLiteral("SELECT count(*) FROM qcws_exams e%1 WHERE %2").arg(pictureJoin(needsPictures(condition)), w), params);
    return r.ok() ? int(r.integer(0, 0)) : 0;
}

int DepartmentStore::extremeValue(const char *function, const QString &field, const Condition &condition) const
{
    const FieldDef *def = fieldDef(field);
    // Fields in the companion are not read here and answer 0.
    if (!def || def->inCompanion())
        return 0;
    QList<QVariant> params;
    const QString w = where(condition, &params);
    const Postgres::Result r = m_db.exec(QStringLiteral("SELECT %1(%2) FROM qcws_exams e%3 WHERE %4")
                                             .arg(QLatin1String(function), columnOf(field), pictureJoin(needsPictures(condition)), w),
                                         params);
    if (!r.ok() || r.isNull(0, 0))
        return 0;
    // The two position fields come back as keys and are turned into positions.
    if (field == ExamField::ItemIndex)
        return positionOfKey(r.integer(0, 0));
    if (field == ExamField::ParentIndex)
        return parentPosition(r.integer(0, 0));
    return int(r.integer(0, 0));
}

int DepartmentStore::maxValue(const QString &field, const Condition &condition) const
{
    return extremeValue("max", field, condition);
}

int DepartmentStore::minValue(const QString &field, const Condition &condition) const
{
    return extremeValue("min", field, condition);
}

// Reads the whole order and the tree in one snapshot, and replaces m_keys with every key. The
// ORDER BY rec puts a parent before its children.
QList<TreeRow> DepartmentStore::treeRows() const
{
    QList<TreeRow> rows;
    if (!m_open)
        return rows;
    const bool own = m_depth == 0;
    if (own && !m_db.runScript(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")))
        return rows;
    const Postgres::Result state = m_db.exec(QStringLiteral("SELECT version, last_key FROM qcws_state"));
    const Postgres::Result r = m_db.exec(QStringLiteral("SELECT rec, parent, %1, %2 FROM qcws_exams ORDER BY rec")
                                             .arg(quoteIdentifier(ExamField::ImageIndex), quoteIdentifier(ExamField::ItemName)));
    if (own)
        m_db.runScript(state.ok() && r.ok() ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
    if (!state.ok() || !r.ok() || state.rows() != 1)
        return rows;
    std::vector<qint64> keys;
    keys.reserve(size_t(r.rows()));
    rows.reserve(r.rows());
    std::vector<std::pair<qint64, int>> path;
    for (int i = 0; i < r.rows(); ++i) {
        const qint64 key = r.integer(i, 0);
        const qint64 parentKey = r.integer(i, 1);
        int parent = -1;
        if (parentKey <= 0) {
            path.clear();
        } else {
            // path holds the keys of the current row's ancestors, ascending. Entries above
            // parentKey cannot be the parent and are dropped. When the parent is not on the path,
            // a binary search over all keys read so far finds its position, or -1.
            while (!path.empty() && path.back().first > parentKey)
                path.pop_back();
            if (!path.empty() && path.back().first == parentKey) {
                parent = path.back().second;
            } else {
                const auto it = std::lower_bound(keys.begin(), keys.end(), parentKey);
                parent = it != keys.end() && *it == parentKey ? int(it - keys.begin()) : -1;
            }
        }
        const int position = int(keys.size());
        rows.append(TreeRow{position, parent, int(r.integer(i, 2)), r.text(i, 3)});
        path.emplace_back(key, position);
        keys.push_back(key);
    }
    m_keys.assignAll(std::move(keys));
    m_version = state.integer(0, 0);
    m_lastKey = std::max(m_lastKey, state.integer(0, 1));
    return rows;
}

// first and last are 1-based numbers, clamped to the order. rec and parent come first, so the data
// columns start at column 2. Unknown fields and repeats are skipped.
QList<ExamRecord> DepartmentStore::records(int first, int last, const QStringList &fields, const Condition &condition) const
{
    QList<ExamRecord> out;
    first = std::max(first, 1);
    last = std::min(last, recordCount());
    if (last < first)
        return out;
    bool withIndex = false, withParent = false;
    QStringList cols{QStringLiteral("e.rec"), QStringLiteral("e.parent")};
    QList<const FieldDef *> defs;
    QStringList read;
    for (const QString &name : fields) {
        const FieldDef *def = fieldDef(name);
        if (!def || read.contains(name))
            continue;
        if (name == ExamField::ItemIndex) {
            withIndex = true;
            continue;
        }
        if (name == ExamField::ParentIndex) {
            withParent = true;
            continue;
        }
        cols << columnOf(name);
        defs << def;
        read << name;
    }
    const qint64 fromKey = keyOf(first), toKey = keyOf(last);
    qint64 lastParentKey = -2;
    int lastParent = -1;
    // Keys unknown to this connection are skipped. The parent's position is looked up again only
    // when the parent key changes between rows.
    auto take = [&](const Postgres::Result &r, int i, QList<ExamRecord> *into) {
        const int position = positionOfKey(r.integer(i, 0));
        if (position < 0)
            return; // filed elsewhere since this connection last followed
        ExamRecord rec;
        if (withIndex)
            rec.itemIndex = position;
        if (withParent) {
            const qint64 parentKey = r.integer(i, 1);
            if (parentKey != lastParentKey) {
                lastParentKey = parentKey;
                lastParent = parentPosition(parentKey);
            }
            rec.parentIndex = lastParent;
        }
        for (int c = 0; c < defs.size(); ++c)
            rec.setValue(defs[c]->name, readValue(r, i, c + 2, defs[c]->type));
        into->append(std::move(rec));
    };
    if (!condition.isEmpty()) {
        QList<ExamRecord> newestFirst;
        // With a condition, stretches come newest first from the held cursor and are reversed into
        // key order. If the cursor cannot be used, the direct query below runs.
        if (scanMatching(condition, cols, needsPictures(condition, read), fromKey, toKey, [&](const Postgres::Result &r, int i) { take(r, i, &newestFirst); })) {
            out.reserve(newestFirst.size());
            std::move(newestFirst.rbegin(), newestFirst.rend(), std::back_inserter(out));
            return out;
        }
    }
    // $1 and $2 are the key bounds, so the condition's parameters are numbered from $3.
    QList<QVariant> params{fromKey, toKey};
    const QString w = where(condition, &params);
    const Postgres::Result r = m_db.exec(QStringLiteral("SELECT %1 FROM qcws_exams e%2 WHERE e.rec BETWEEN $1 AND $2 AND %3 ORDER BY e.rec")
                                             .arg(cols.join(QStringLiteral(", ")), pictureJoin(needsPictures(condition, read)), w),
                                         params);
    if (!r.ok())
        return out;
    out.reserve(r.rows());
    for (int i = 0; i < r.rows(); ++i)
        take(r, i, &out);
    return out;
}

bool DepartmentStore::scanMatching(const Condition &condition, const QStringList &cols, bool pictures, qint64 fromKey, qint64 toKey,
                                   const std::function<void(const Postgres::Result &, int)> &take) const
{
    // Inside a write the records change under the reader: read directly.
    if (condition.isEmpty() || m_depth > 0 || !m_open || fromKey < 0 || toKey < fromKey)
        return false;
    // toKey is $1, so the condition's parameters start at $2. The signature joins the columns, the
    // WHERE text and those parameters, so the same search finds its cursor again.
    QList<QVariant> params{toKey};
    const QString w = where(condition, &params);
    QStringList signature{cols.join(QLatin1Char(',')), w};
    for (qsizetype i = 1; i < params.size(); ++i)
        signature << params[i].toString();
    const QString key = signature.join(QChar(0x1F));
    MatchingScan &s = m_scan;
    // The stretches come from the newest down; anything else (another
    // search, a change followed, a stretch asked again) starts anew from
    // the stretch asked for.
    if (!s.valid || s.signature != key || s.version != m_version || toKey >= s.below) {
        // A cursor is reused only for the same search at the same version, and only when the
        // stretch asked for lies wholly below the last one. Otherwise it is declared anew from
        // toKey downward.
        endScan();
        // Held past its transaction: the server keeps the answer, and the
        // connection stays free for everything else meanwhile.
        const QString sql = QStringLiteral("DECLARE qcws_search NO SCROLL CURSOR WITH HOLD FOR "
                                           "SELECT %1 FROM qcws_exams e%2 WHERE e.rec <= $1 AND %3 ORDER BY e.rec DESC")
                                .arg(cols.join(QStringLiteral(", ")), pictureJoin(pictures), w);
        if (!m_db.run(sql, params))
            return false;
        s.valid = true;
        s.held = true;
        s.exhausted = false;
        s.signature = key;
        s.version = m_version;
        s.below = toKey + 1;
        s.batch = Postgres::Result();
        s.next = 0;
    }
    // Example: numbers 901–1000 are asked for, then 801–900. The first call declares the cursor at
    // key(1000) and stops at the first key below key(901) without consuming it. The second call's
    // toKey is then below s.below and carries on from that row.
    constexpr int Batch = 2000;
    for (;;) {
        if (s.next >= s.batch.rows()) {
            if (s.exhausted)
                break;
            s.batch = m_db.exec(QStringLiteral("FETCH FORWARD %1 FROM qcws_search").arg(Batch));
            s.next = 0;
            if (!s.batch.ok()) {
                endScan();
                return false;
            }
            // A short batch means the cursor is exhausted.
            if (s.batch.rows() < Batch) {
                s.exhausted = true;
                // Every row is here: the server need hold nothing more.
                m_db.run(QStringLiteral("CLOSE qcws_search"));
                s.held = false;
            }
            if (s.batch.rows() == 0)
                break;
        }
        const qint64 k = s.batch.integer(s.next, 0);
        // Stops without advancing, so the next stretch begins at this row.
        if (k < fromKey)
            break; // the next stretch's
        if (k <= toKey)
            take(s.batch, s.next);
        ++s.next;
    }
    s.below = fromKey;
    return true;
}

void DepartmentStore::endScan() const
{
    // A WITH HOLD cursor stays on the server until it is closed or the session ends. On a closed
    // or broken session there is nothing to close.
    if (m_scan.held && m_open && !m_db.isBroken())
        m_db.run(QStringLiteral("CLOSE qcws_search"));
    m_scan = {};
}

// The numbers of the first and last examination filed in the day range, with folder rows left out;
// {0, 0} when there is none. A key not yet followed gives position -1 and so number 0.
std::pair<int, int> DepartmentStore::examinationSpan(const QDate &first, const QDate &last) const
{
    if (!first.isValid() || !last.isValid() || last < first)
        return {0, 0};
    const QString midnight = QStringLiteral(" 00:00:00");
    const Postgres::Result r = m_db.exec(
        QStringLiteral("SELECT min(rec), max(rec) FROM qcws_exams WHERE %1 >= $1 AND %1 < $2 AND %2 < $3")
            .arg(quoteIdentifier(ExamField::Time), quoteIdentifier(ExamField::ImageIndex)),
        {first.toString(QStringLiteral("yyyy-MM-dd")) + midnight, last.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) + midnight,
         NodeIcon::FolderCollapsed});
    if (!r.ok() || r.isNull(0, 0))
        return {0, 0};
    return {positionOfKey(r.integer(0, 0)) + 1, positionOfKey(r.integer(0, 1)) + 1};
}

// Copies every field of every record into a new RecordStore file, 500 records at a time, inside
// one transaction on the copy. It stops at the first append that fails.
bool DepartmentStore::copyTo(const QString &path)
{
    if (!m_open || !RecordStore::create(path))
        return false;
    RecordStore copy;
    if (!copy.open(path))
        return false;
    QStringList all;
    for (const FieldDef &f : examFields())
        all << f.name;
    StoreTransaction tx(copy);
    if (!tx.isActive())
        return false;
    const int n = recordCount();
    for (int first = 1; first <= n; first += 500) {
        for (const ExamRecord &r : records(first, std::min(n, first + 499), all)) {
            if (copy.append(r) == 0)
                return false;
        }
    }
    return tx.commit();
}

// What the pages beside the records read: the examinations' identities
// and the statistics, each on its own terms.

std::unique_ptr<ExamIdentities> DepartmentStore::identities()
{
    return std::make_unique<DepartmentIdentities>(*this);
}

// Each source gets its own connection from the stored address, so a statistics read never uses
// this store's m_db.
std::shared_ptr<ExamStatisticsSource> DepartmentStore::statisticsSource() const
{
    if (!m_open)
        return nullptr;
    return std::make_shared<DepartmentStatisticsReader>(m_address);
}

namespace {

// The column order matches the indices that readChanges reads. NULL field, values and particulars
// become empty text.
const QString HistoryColumns = QStringLiteral(
    "h.action, to_char(h.changed_at, 'YYYY-MM-DD HH24:MI:SS'), h.room, h.doctor, h.db_user, "
    "h.item_number, h.item_name, coalesce(h.field, ''), coalesce(h.old_value, ''), coalesce(h.new_value, ''), "
    "coalesce(h.particulars::text, '')");

// Any action other than "delete" is taken as an edit. Particulars that do not parse as a JSON
// object add nothing. A non-string value is stored as its variant's text, so a number 3 becomes
// "3".
QList<ExamChange> readChanges(const Postgres::Result &r)
{
    QList<ExamChange> out;
    for (int i = 0; i < r.rows(); ++i) {
        ExamChange c;
        c.kind = r.text(i, 0) == QLatin1String("delete") ? ExamChange::Kind::Delete : ExamChange::Kind::Edit;
        c.at = QDateTime::fromString(r.text(i, 1), DateFormat);
        c.room = r.text(i, 2);
        c.doctor = r.text(i, 3);
        c.user = r.text(i, 4);
        c.itemNumber = int(r.integer(i, 5));
        c.itemName = r.text(i, 6);
        c.field = r.text(i, 7);
        c.oldValue = r.text(i, 8);
        c.newValue = r.text(i, 9);
        const QJsonObject particulars = QJsonDocument::fromJson(r.text(i, 10).toUtf8()).object();
        for (auto it = particulars.begin(); it != particulars.end(); ++it)
            c.particulars.insert(it.key(), it.value().isString() ? it.value().toString() : it.value().toVariant().toString());
        out.append(std::move(c));
    }
    return out;
}

} // namespace

// A number with no key answers with a default Result. *ok reports whether the query itself
// succeeded.
QList<ExamChange> DepartmentStore::history(int number, bool *ok) const
{
    const qint64 key = keyOf(number);
    const Postgres::Result r = key < 0
        ? Postgres::Result()
        : m_db.exec(QStringLiteral("SELECT %1 FROM qcws_history h JOIN qcws_exams e ON e.id = h.exam_id WHERE e.rec = $1 ORDER BY h.id")
                        .arg(HistoryColumns),
                    {key});
    if (ok)
        *ok = r.ok();
    return r.ok() ? readChanges(r) : QList<ExamChange>();
}

// Every delete in the trace, across all records, oldest first.
QList<ExamChange> DepartmentStore::deletions(bool *ok) const
{
    const Postgres::Result r = m_open
        ? m_db.exec(QStringLiteral("SELECT %1 FROM qcws_history h WHERE h.action = 'delete' ORDER BY h.id").arg(HistoryColumns))
        : Postgres::Result();
    if (ok)
        *ok = r.ok();
    return r.ok() ? readChanges(r) : QList<ExamChange>();
}

// The numbers travel as one array literal cast to integer[]. An empty list answers true with
// nothing found.
bool DepartmentStore::importedAlready(const QString &source, const QList<int> &itemNumbers, QList<int> *found) const
{
    found->clear();
    if (itemNumbers.isEmpty())
        return true;
    QStringList numbers;
    for (int n : itemNumbers)
        numbers << QString::number(n);
    const Postgres::Result r = m_db.exec(
        QStringLiteral("SELECT item_number FROM qcws_imports WHERE source = $1 AND item_number = ANY ($2::integer[])"),
        {source, QLatin1Char('{') + numbers.join(QLatin1Char(',')) + QLatin1Char('}')});
    for (int i = 0; r.ok() && i < r.rows(); ++i)
        found->append(int(r.integer(i, 0)));
    return r.ok();
}

bool DepartmentStore::noteImported(const QString &source, int itemNumber)
{
    // Inside the write that appended the record: its key is the last one.
    if (m_depth <= 0 || m_keys.empty())
        return false;
    // Returns false outside a write. The record is found by m_keys.largest(), the key that
    // insertRecord gave it.
    return m_db.run(QStringLiteral("INSERT INTO qcws_imports (source, item_number, exam_id) SELECT $1, $2, id FROM qcws_exams WHERE rec = $3"),
                    {source, itemNumber, m_keys.largest()});
}
