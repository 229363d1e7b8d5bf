/*
 * Keeps the examination records in a pair of SQLite files: the main file holds each record's tree
 * key (rec), its parent key and the main fields, and the companion, attached as "edt", holds the
 * fields marked inCompanion, joined to main by id. m_keys turns 1-based record numbers and 0-based
 * positions into rec keys and back, so a delete leaves later keys as they are while their
 * positions close up. open() checks, locks and verifies the pair before anything is written.
 * Deletes list companion ids in the Erased table, and eraseDeleted() removes those rows later.
 * Writes run in Transaction scopes.
 */
#include "RecordStore.h"

#include "ConditionSql.h"
#include "DatabasePair.h"
#include "LocalSchema.h"
#include "RecordColumns.h"
#include "SchemaUpgrade.h"

#include <QFile>
#include <QFileInfo>

#include <limits>

#include <unistd.h>

using Sqlite::quoteIdentifier;
using Sqlite::Statement;
using Sqlite::Transaction;
using namespace LocalSchema;

RecordStore::RecordStore() = default;

RecordStore::~RecordStore()
{
    // Closing here also removes an empty journal that this connection left beside a writable pair.
    close();
}

QString RecordStore::companionPath(const QString &path)
{
    return DatabasePair::companionPath(path);
}

bool RecordStore::create(const QString &path, const QList<FieldDef> &fields)
{
    return DatabasePair::create(path, fields);
}

bool RecordStore::open(const QString &path)
{
    close();
    // m_path later stores this absolute form, and close() builds the journal names from it.
    const QString absPath = QFileInfo(path).absoluteFilePath();
    const QString edt = companionPath(absPath);
    // SQLite names a super-journal after the file with 12 characters added,
    // and takes no path over 511 bytes.
    if (QFile::encodeName(QFileInfo(absPath).fileName()).size() > 243
        || QFile::encodeName(QFileInfo(edt).fileName()).size() > 243 || QFile::encodeName(absPath).size() > 511
        || QFile::encodeName(edt).size() > 511) {
        fail(OpenError::NameTooLong);
        return false;
    }
    // Recovering a replacement of the pair is tried only when the folder can be written.
    if (QFileInfo(QFileInfo(absPath).path()).isWritable())
        DatabasePair::recoverReplacement(absPath, true);
    if (!QFileInfo(absPath).isFile() || !QFileInfo(edt).isFile()) {
        fail(OpenError::Missing);
        return false;
    }
    // A pair with a journal is judged by its length only once SQLite has
    // rolled the journal back (below).
    const bool journalled = DatabasePair::hasJournal(absPath, edt);
    // A file that fails the length check is reported as NotADatabase before SQLite is asked to
    // open anything.
    if (!DatabasePair::looksComplete(absPath, !journalled) || !DatabasePair::looksComplete(edt, !journalled)) {
        fail(OpenError::NotADatabase);
        return false;
    }
    // Busy: another connection holds the files.
    auto why = [this] {
        const int code = m_db.lastErrorCode();
        return Sqlite::isBusy(code) ? OpenError::Locked
            : Sqlite::isDiskFull(code, m_db.lastSystemError()) ? OpenError::DiskFull
                                                               : OpenError::NotADatabase;
    };
    // The companion is attached under the schema name edt, which every statement below uses for
    // it.
    if (!m_db.open(DatabasePair::uriFor(absPath), false) || !DatabasePair::attach(m_db, edt, QStringLiteral("edt"))) {
        fail(why());
        return false;
    }
    // A file or storage that cannot be written opens read-only: it can be
    // read, and the login says that nothing can be filed.
    m_readOnly = m_db.isReadOnly(QStringLiteral("main")) || m_db.isReadOnly(QStringLiteral("edt"))
        || ::access(QFile::encodeName(QFileInfo(absPath).absolutePath()).constData(), W_OK) != 0;
    // A deleted record's pictures and texts are overwritten, not only
    // unlinked, whatever the SQLite build's default. The exclusive mode keeps
    // a journal between commits; emptied at each commit, it keeps no copy of
    // what a delete overwrote.
    bool ok = m_db.exec(QStringLiteral("PRAGMA main.locking_mode=EXCLUSIVE; PRAGMA edt.locking_mode=EXCLUSIVE; "
                                       "PRAGMA main.secure_delete=ON; PRAGMA edt.secure_delete=ON; "
                                       "PRAGMA main.journal_size_limit=0; PRAGMA edt.journal_size_limit=0"))
        // An empty write transaction takes the exclusive locks, which the
        // exclusive locking mode then keeps until the database is closed.
        && m_db.exec(QStringLiteral("BEGIN EXCLUSIVE; COMMIT"));
    if (!ok) {
        fail(why());
        return false;
    }
    // The journals are rolled back now, with both files locked: a file still
    // shorter than its header says is truncated, whatever stood beside it.
    if (journalled && (!DatabasePair::looksComplete(absPath) || !DatabasePair::looksComplete(edt))) {
        fail(OpenError::NotADatabase);
        return false;
    }
    // Orphan super-journals are removed only from a writable pair, and only after both files are
    // locked by this connection.
    if (!m_readOnly)
        DatabasePair::removeOrphanSuperJournals(absPath, edt);
    {
        // quick_check(1) stops at the first problem it finds and returns the text "ok" only when
        // it finds none. Only the main file is checked here.
        Statement check(m_db, QStringLiteral("PRAGMA main.quick_check(1)"));
        ok = check.step() && check.columnText(0) == QStringLiteral("ok");
    }
    // A main file whose field list reads empty is also treated as not being a database.
    if (!ok || !loadSchema()) {
        fail(OpenError::NotADatabase);
        return false;
    }
    // The pair is checked before anything is written to it.
    if (!checkPair())
        return false;
    const SchemaUpgrade::KeyedLayout layout = SchemaUpgrade::moveToKeyedLayout(m_db, m_fields);
    // When the layout was moved, the field list is read again so that it matches the new tables.
    if (layout == SchemaUpgrade::KeyedLayout::Failed || (layout == SchemaUpgrade::KeyedLayout::Moved && !loadSchema())) {
        fail(Sqlite::isDiskFull(m_db.lastFailureCode(), m_db.lastSystemError()) ? OpenError::DiskFull : OpenError::NotADatabase);
        return false;
    }
    // m_path is set only here. Until now close() never counted the pair as held, so a failed open
    // above never removed journals.
    m_path = absPath;
    m_activity = std::make_shared<Sqlite::WriteActivity>();
    m_db.setWriteActivity(m_activity);
    // Damage reported by any later statement marks the store damaged. A write that is refused on a
    // read-only or damaged pair calls the refusal handler instead. close() clears this observer
    // before it does anything else.
    m_db.setErrorObserver([this](int code, const QString &) {
        if (Sqlite::isDamage(code))
            markDamaged(m_path);
        else if (Sqlite::isWriteRefused(code) && (m_readOnly || isDamaged()) && m_refusalHandler)
            m_refusalHandler();
    });
    // Erasures a closed or killed program left are taken up again.
    if (!m_readOnly && erasuresPending() > 0)
        erasuresQueued();
    // Nothing is tried on a pair that cannot be written: a write that
    // reaches one file before the other refuses it would still change the
    // first file's header.
    if (m_readOnly)
        m_db.exec(QStringLiteral("PRAGMA query_only = 1"));
    return true;
}

bool RecordStore::ensureErasureList()
{
    // On a writable pair the Erased table is created in the companion when it is missing.
    // m_erasureList then records whether the table exists, and erasuresPending() reports 0 without
    // it.
    if (!m_readOnly && !m_db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS edt.%1(id INTEGER PRIMARY KEY)").arg(quoteIdentifier(Erased))))
        return false;
    m_erasureList = tableExists(m_db, QStringLiteral("edt"), Erased);
    return true;
}

void RecordStore::fail(OpenError error)
{
    // The store is closed first, because close() resets m_openError to None. Setting the error
    // afterwards keeps it readable by the caller.
    close();
    m_openError = error;
}

bool RecordStore::checkPair()
{
    // Paired files only need the stamp, which a read-only pair skips. Mismatched and Unreadable
    // close the store. An Untied pair is accepted as it is when read-only, and otherwise gets a
    // new identity in its own transaction, followed by the stamp.
    switch (DatabasePair::check(m_db)) {
    case DatabasePair::Verdict::Paired:
        return m_readOnly || installPairStamp();
    case DatabasePair::Verdict::Mismatched:
        fail(OpenError::Mismatched);
        return false;
    case DatabasePair::Verdict::Unreadable:
        fail(OpenError::NotADatabase);
        return false;
    case DatabasePair::Verdict::Untied:
        break;
    }
    if (m_readOnly)
        return true;
    Transaction tx(m_db);
    if (!DatabasePair::createIdentity(m_db, QStringLiteral("main"), QStringLiteral("edt")) || !tx.commit() || !installPairStamp()) {
        // The error code is read before fail() closes the connection, for the same reason as why()
        // in open().
        fail(Sqlite::isDiskFull(m_db.lastErrorCode(), m_db.lastSystemError()) ? OpenError::DiskFull : OpenError::NotADatabase);
        return false;
    }
    return true;
}

bool RecordStore::installPairStamp()
{
    if (!ensureErasureList())
        return false;
    // The stamp is told whether the erasure list exists, because a read-only pair may lack it.
    return DatabasePair::installStamp(m_db, m_erasureList);
}

void RecordStore::markDamaged(const QString &file)
{
    // Only the first damage is recorded and reported. Once isDamaged() holds, later calls return
    // at once, so the handler runs a single time per opening.
    if (!m_db.isOpen() || isDamaged())
        return;
    m_damagedFile = file;
    // Nothing more goes into a damaged pair: a write could spread the damage.
    m_db.exec(QStringLiteral("PRAGMA query_only = 1"));
    if (m_damageHandler)
        m_damageHandler(file);
}

void RecordStore::close()
{
    // The observer and write activity are detached first, so that closing reports neither errors
    // nor writes.
    m_db.setErrorObserver({});
    m_db.setWriteActivity({});
    // Dropping the open beginWrite() scopes destroys their transactions, which undoes their writes
    // before the connection closes.
    m_writes.clear();
    // This is decided before m_db.close(), because isOpen() is false afterwards.
    const bool held = m_db.isOpen() && !m_path.isEmpty() && !m_readOnly;
    m_db.close();
    // The exclusive mode keeps a journal from the first write, emptied at
    // each commit, until the connection closes. An empty one left now (one
    // a killed holder left, which this connection never wrote) would say the
    // pair was never closed (IntegrityWatch::leftOpen); empty, it holds
    // nothing. One with content is left to SQLite.
    if (held) {
        // Both the main and the companion journal are looked at, and only empty ones are removed.
        for (const QString &file : {m_path, companionPath(m_path)}) {
            const QFileInfo journal(file + QStringLiteral("-journal"));
            if (journal.exists() && journal.size() == 0)
                QFile::remove(journal.filePath());
        }
    }
    m_fields.clear();
    m_path.clear();
    // The cached keys belong to this pair. They are forgotten so that the next open reads its own.
    m_keys.forget();
    m_openError = OpenError::None;
    m_readOnly = false;
    m_damagedFile.clear();
    m_activity.reset();
    m_erasureList = false;
}

bool RecordStore::loadSchema()
{
    m_fields = loadFields(m_db);
    return !m_fields.isEmpty();
}

const FieldDef *RecordStore::fieldDef(const QString &name) const
{
    for (const FieldDef &f : m_fields) {
        if (f.name == name)
            return &f;
    }
    return nullptr;
}

QString RecordStore::tableOf(const FieldDef &def) const
{
    // Both files name the records table the same, so the schema prefix alone chooses between them.
    return def.inCompanion() ? QStringLiteral("edt.") + quoteIdentifier(Records) : QStringLiteral("main.") + quoteIdentifier(Records);
}

bool RecordStore::fieldExists(const QString &name) const
{
    return fieldDef(name) != nullptr;
}

bool RecordStore::renameField(const QString &oldName, const QString &newName)
{
    const FieldDef *def = fieldDef(oldName);
    // Position fields are refused on either side, because they are held as the rec and parent
    // columns rather than as named columns.
    if (!def || fieldExists(newName) || newName.isEmpty() || isPositionField(oldName) || isPositionField(newName))
        return false;
    Transaction tx(m_db);
    bool ok = m_db.exec(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
                            .arg(tableOf(*def), quoteIdentifier(oldName), quoteIdentifier(newName)));
    // The field list in the Fields table is renamed in the same transaction as the column, so the
    // two cannot disagree after a failure.
    Statement st(m_db, QStringLiteral("UPDATE main.%1 SET name = ? WHERE name = ?").arg(quoteIdentifier(Fields)));
    st.bindText(1, newName).bindText(2, oldName);
    ok = ok && st.run() && tx.commit();
    // The in-memory field list is reloaded only after the commit has succeeded.
    if (ok)
        loadSchema();
    return ok;
}

int RecordStore::recordCount() const
{
    return m_keys.count();
}

std::optional<ExamRecord> RecordStore::record(int number) const
{
    // keyOf() gives a negative key for a number outside the store, for example 0 or recordCount()
    // + 1.
    const qint64 key = m_keys.keyOf(number);
    if (key < 0)
        return std::nullopt;
    QStringList cols;
    for (const FieldDef &f : m_fields) {
        if (f.name == ExamField::ItemIndex)
            cols << QStringLiteral("m.rec");
        else if (f.name == ExamField::ParentIndex)
            cols << QStringLiteral("m.parent");
        else
            cols << (f.inCompanion() ? QStringLiteral("e.") : QStringLiteral("m.")) + quoteIdentifier(f.name);
    }
    // LEFT JOIN keeps a record whose companion row is missing; its companion fields then read as
    // null.
    Statement st(m_db, QStringLiteral("SELECT %1 FROM main.%2 m LEFT JOIN edt.%2 e ON e.id = m.id WHERE m.rec = ?")
                           .arg(cols.join(QStringLiteral(", ")), quoteIdentifier(Records)));
    st.bindInt(1, key);
    if (!st.step())
        return std::nullopt;
    ExamRecord r;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name == ExamField::ItemIndex)
            r.itemIndex = number - 1;
        else if (m_fields[i].name == ExamField::ParentIndex)
            r.parentIndex = m_keys.parentPosition(st.columnInt(i));
        else
            r.setValue(m_fields[i].name, RecordColumns::read(st, i, m_fields[i].type));
    }
    return r;
}

QVariant RecordStore::field(int number, const QString &name) const
{
    const FieldDef *def = fieldDef(name);
    const qint64 key = m_keys.keyOf(number);
    if (!def || key < 0)
        return {};
    // Position fields are answered from the keys without a query.
    if (name == ExamField::ItemIndex)
        return number - 1;
    if (name == ExamField::ParentIndex)
        return m_keys.parentPosition(m_keys.parentKeyOf(key));
    Statement st(m_db, QStringLiteral("SELECT %1 FROM %2 WHERE id = (SELECT id FROM main.%3 WHERE rec = ?)")
                           .arg(quoteIdentifier(name), tableOf(*def), quoteIdentifier(Records)));
    st.bindInt(1, key);
    if (!st.step())
        return {};
    return RecordColumns::read(st, 0, def->type);
}

bool RecordStore::setField(int number, const QString &name, const QVariant &value)
{
    const FieldDef *def = fieldDef(name);
    const qint64 key = m_keys.keyOf(number);
    if (!def || key < 0)
        return false;
    // A record's position is where it stands; it cannot be written.
    if (name == ExamField::ItemIndex)
        return value.toInt() == number - 1;
    if (name == ExamField::ParentIndex) {
        Statement st(m_db, QStringLiteral("UPDATE main.%1 SET parent = ? WHERE rec = ?").arg(quoteIdentifier(Records)));
        // The parent position is stored as the parent's key.
        st.bindInt(1, m_keys.parentKeyFor(value, -1)).bindInt(2, key);
        // A statement that matched no row counts as a failure, through changes() == 1.
        return st.run() && m_db.changes() == 1;
    }
    Statement st(m_db, QStringLiteral("UPDATE %1 SET %2 = ? WHERE id = (SELECT id FROM main.%3 WHERE rec = ?)")
                           .arg(tableOf(*def), quoteIdentifier(name), quoteIdentifier(Records)));
    RecordColumns::bind(st, 1, *def, value);
    st.bindInt(2, key);
    return st.run() && m_db.changes() == 1;
}

bool RecordStore::setFields(int number, const QList<std::pair<QString, QVariant>> &values)
{
    Transaction tx(m_db);
    if (!tx.isActive())
        return false;
    for (const auto &[name, value] : values) {
        // On the first failing field the function returns, and the Transaction's destructor undoes
        // the fields written before it.
        if (!setField(number, name, value))
            return false;
    }
    return tx.commit();
}

int RecordStore::locate(int number, int itemNumber, const QString &itemName) const
{
    // Finds a record again after other records moved it. The expected number is tried first, and
    // then the earliest record with the same item number and name. The result is 0 when none
    // matches.
    if (number <= 0 || !isOpen())
        return 0;
    auto matches = [&](int n) {
        return n > 0 && field(n, ExamField::ItemNumber).toInt() == itemNumber
            && field(n, ExamField::ItemName).toString() == itemName;
    };
    if (matches(number))
        return number;
    return findFirst({{ExamField::ItemNumber, FieldTerm::Op::Eq, itemNumber}, {ExamField::ItemName, FieldTerm::Op::Eq, itemName}});
}

qint64 RecordStore::recordId(int number) const
{
    const qint64 key = m_keys.keyOf(number);
    if (key < 0)
        return 0;
    // id is the row's identity shared by both files, unlike rec, which is its tree key. The result
    // is 0 for a number outside the store.
    Statement st(m_db, QStringLiteral("SELECT id FROM main.%1 WHERE rec = ?").arg(quoteIdentifier(Records)));
    st.bindInt(1, key);
    return st.step() ? st.columnInt(0) : 0;
}

// Writes one record into both files. Every caller wraps it in a transaction so that the two
// inserts land together. The position fields are not columns: rec gets a fresh key past the last
// one, and parent gets the key of the given parent position.
bool RecordStore::insertRecord(const std::function<QVariant(const FieldDef &)> &valueOf)
{
    QStringList mainCols{QStringLiteral("rec"), QStringLiteral("parent")}, edtCols{QStringLiteral("id")};
    QList<const FieldDef *> mainDefs, edtDefs;
    const FieldDef *parentDef = nullptr;
    for (const FieldDef &f : m_fields) {
        if (isPositionField(f.name)) {
            if (f.name == ExamField::ParentIndex)
                parentDef = &f;
            continue;
        }
        (f.inCompanion() ? edtCols : mainCols).append(quoteIdentifier(f.name));
        (f.inCompanion() ? edtDefs : mainDefs).append(&f);
    }
    auto marks = [](qsizetype n) { return QStringList(n, QStringLiteral("?")).join(QStringLiteral(", ")); };
    // The new id is above every id of both files: a deleted record's
    // companion row may still wait for its erasure under its old id.
    const QString t = quoteIdentifier(Records);
    // If main's largest id is 10 and the companion still holds 12 for a record awaiting erasure,
    // the new id is 13.
    Statement m(m_db, QStringLiteral("INSERT INTO main.%1(id, %2) VALUES((SELECT max(ifnull((SELECT max(id) FROM main.%1), 0), "
                                     "ifnull((SELECT max(id) FROM edt.%1), 0)) + 1), %3)")
                          .arg(t, mainCols.join(QStringLiteral(", ")), marks(mainCols.size())));
    // Appended at the end: a key above every key there is.
    const qint64 key = m_keys.nextKey();
    m.bindInt(1, key);
    // Without a ParentIndex field the parent key is 0, which readTreeRows() treats as a root.
    m.bindInt(2, parentDef ? m_keys.parentKeyFor(valueOf(*parentDef), key) : 0);
    for (int i = 0; i < mainDefs.size(); ++i)
        RecordColumns::bind(m, i + 3, *mainDefs[i], valueOf(*mainDefs[i]));
    if (!m.run())
        return false;
    Statement e(m_db, QStringLiteral("INSERT INTO edt.%1(%2) VALUES(%3)").arg(t, edtCols.join(QStringLiteral(", ")), marks(edtCols.size())));
    // The companion row takes the id that was just inserted into main.
    e.bindInt(1, m_db.lastInsertRowId());
    for (int i = 0; i < edtDefs.size(); ++i)
        RecordColumns::bind(e, i + 2, *edtDefs[i], valueOf(*edtDefs[i]));
    if (!e.run())
        return false;
    // The key cache changes only after both inserts have succeeded. On failure the caller's
    // transaction rolls back, and the cache still matches the files.
    m_keys.appended(key);
    return true;
}

int RecordStore::appendBlank()
{
    Transaction tx(m_db);
    if (!insertRecord([](const FieldDef &) { return QVariant(); }) || !tx.commit())
        return 0;
    // The new record is the last one, so the new count is also its number. 0 means nothing was
    // added.
    return recordCount();
}

int RecordStore::append(const ExamRecord &record)
{
    Transaction tx(m_db);
    if (!insertRecord([&](const FieldDef &f) { return record.value(f.name); }) || !tx.commit())
        return 0;
    return recordCount();
}

bool RecordStore::removeRange(int first, int last)
{
    if (first < 1 || last < first)
        return false;
    // last is clamped to the count: removeRange(3, 999) on 10 records removes records 3..10.
    last = std::min(last, recordCount());
    if (last < first)
        return false;
    // The later records keep their keys: the gap closes by itself.
    Transaction tx(m_db);
    if (!removeKeys(m_keys.keyOf(first), m_keys.keyOf(last)) || !tx.commit())
        return false;
    // The cache is updated after the commit and takes 0-based positions.
    m_keys.removed(first - 1, last - 1);
    // The companion rows of the removed records were listed by removeKeys(). They are erased now,
    // or whenever the erasure handler decides.
    erasuresQueued();
    return true;
}

int RecordStore::findFirst(const Condition &condition) const
{
    QList<QVariant> binds;
    const QString where = ConditionSql::where(condition, m_fields, m_keys, &binds);
    // The companion is joined only when the condition reads one of its fields.
    const QString join = ConditionSql::needsCompanion(condition, m_fields) ? QStringLiteral(" JOIN edt.%1 e ON e.id = m.id").arg(quoteIdentifier(Records)) : QString();
    Statement st(m_db, QStringLiteral("SELECT m.rec FROM main.%1 m%2 WHERE %3 ORDER BY m.rec LIMIT 1").arg(quoteIdentifier(Records), join, where));
    for (int i = 0; i < binds.size(); ++i)
        st.bind(i + 1, binds[i]);
    // Ordering by rec gives the earliest matching record, returned as a 1-based number, or 0 when
    // none matches.
    return st.step() ? m_keys.positionOfKey(st.columnInt(0)) + 1 : 0;
}

int RecordStore::count(const Condition &condition) const
{
    QList<QVariant> binds;
    const QString where = ConditionSql::where(condition, m_fields, m_keys, &binds);
    const QString join = ConditionSql::needsCompanion(condition, m_fields) ? QStringLiteral(" JOIN edt.%1 e ON e.id = m.id").arg(quoteIdentifier(Records)) : QString();
    Statement st(m_db, QStringLiteral("SELECT count(*) FROM main.%1 m%2 WHERE %3").arg(quoteIdentifier(Records), join, where));
    for (int i = 0; i < binds.size(); ++i)
        st.bind(i + 1, binds[i]);
    return st.step() ? int(st.columnInt(0)) : 0;
}

int RecordStore::extremeValue(const char *function, const QString &field, const Condition &condition) const
{
    const FieldDef *def = fieldDef(field);
    // Only main-file fields are aggregated, so a companion field gives 0. 0 is also what no
    // matching row gives, so a real 0 cannot be told apart from either case.
    if (!def || def->inCompanion())
        return 0;
    QList<QVariant> binds;
    const QString where = ConditionSql::where(condition, m_fields, m_keys, &binds);
    const QString join = ConditionSql::needsCompanion(condition, m_fields) ? QStringLiteral(" JOIN edt.%1 e ON e.id = m.id").arg(quoteIdentifier(Records)) : QString();
    // Position fields are aggregated over their key columns and turned back into positions below.
    const QString column = field == ExamField::ItemIndex ? QStringLiteral("rec")
        : field == ExamField::ParentIndex                ? QStringLiteral("parent")
                                                         : quoteIdentifier(field);
    Statement st(m_db, QStringLiteral("SELECT %1(m.%2) FROM main.%3 m%4 WHERE %5")
                           .arg(QLatin1String(function), column, quoteIdentifier(Records), join, where));
    for (int i = 0; i < binds.size(); ++i)
        st.bind(i + 1, binds[i]);
    if (!st.step() || st.isNull(0))
        return 0;
    // Keys grow with position, so the largest key is also the largest position.
    if (field == ExamField::ItemIndex)
        return m_keys.positionOfKey(st.columnInt(0));
    if (field == ExamField::ParentIndex)
        return m_keys.parentPosition(st.columnInt(0));
    return int(st.columnInt(0));
}

int RecordStore::maxValue(const QString &field, const Condition &condition) const
{
    return extremeValue("max", field, condition);
}

int RecordStore::minValue(const QString &field, const Condition &condition) const
{
    return extremeValue("min", field, condition);
}

bool RecordStore::appendFrom(const RecordStore &other)
{
    // Copies every record of another open store in the source's order, one insertRecord() each,
    // all in one transaction. Fields are matched by name, so a field that the source lacks is
    // written as null. A failed insert returns while the transaction is still open, and it rolls
    // back when it goes out of scope.
    if (!other.isOpen())
        return false;
    QStringList cols;
    QList<FieldDef> sourceDefs;
    for (const FieldDef &f : other.m_fields) {
        if (f.name == ExamField::ItemIndex)
            cols << QStringLiteral("m.rec");
        else if (f.name == ExamField::ParentIndex)
            cols << QStringLiteral("m.parent");
        else
            cols << (f.inCompanion() ? QStringLiteral("e.") : QStringLiteral("m.")) + quoteIdentifier(f.name);
        sourceDefs << f;
    }
    Statement src(other.m_db, QStringLiteral("SELECT %1 FROM main.%2 m LEFT JOIN edt.%2 e ON e.id = m.id ORDER BY m.rec")
                                  .arg(cols.join(QStringLiteral(", ")), quoteIdentifier(Records)));
    Transaction tx(m_db);
    int position = 0;
    while (src.step()) {
        // Positions are copied as the source has them, as every other field.
        const bool ok = insertRecord([&](const FieldDef &f) -> QVariant {
            for (int i = 0; i < sourceDefs.size(); ++i) {
                if (sourceDefs[i].name != f.name)
                    continue;
                if (f.name == ExamField::ItemIndex)
                    return position;
                // The parent is handed over as a position in the source. insertRecord() turns it
                // into a key of this store.
                if (f.name == ExamField::ParentIndex)
                    return other.m_keys.parentPosition(src.columnInt(i));
                return RecordColumns::read(src, i, sourceDefs[i].type);
            }
            return {};
        });
        ++position;
        if (!ok)
            return false;
    }
    return tx.commit();
}

bool RecordStore::copyTo(const QString &path)
{
    const QString absPath = QFileInfo(path).absoluteFilePath();
    // Copying onto the open pair itself returns true and copies nothing.
    if (absPath == m_path)
        return true;
    // A copy takes no deleted record's pictures along.
    if (eraseDeleted(std::numeric_limits<int>::max()) != 0)
        return false;
    return DatabasePair::copy(m_db, absPath);
}

int RecordStore::recordNumberOfIndex(int itemIndex) const
{
    // Index 4 is record 5. Anything outside 0..count-1 gives 0.
    return itemIndex >= 0 && itemIndex < recordCount() ? itemIndex + 1 : 0;
}

int RecordStore::subtreeEnd(int a) const
{
    // a is a 0-based position and the result is the position of the subtree's last record. For
    // example, if a's key is 7 with parent 3 and the first later record with parent 3 has key 12
    // at position 9, the subtree ends at position 8.
    const qint64 ka = m_keys.keyOf(a + 1);
    if (ka < 0)
        return -1;
    // The subtree ends before the first later record whose parent is a's
    // parent or one of its ancestors: a's next sibling, else its parent's
    // next sibling, and so on up. One index lookup per level, however far
    // the subtree reaches.
    Statement next(m_db, QStringLiteral("SELECT min(rec) FROM main.%1 WHERE parent = ? AND rec > ?").arg(quoteIdentifier(Records)));
    qint64 ancestor = m_keys.parentKeyOf(ka);
    while (ancestor >= 0) {
        next.reset();
        next.bindInt(1, ancestor).bindInt(2, ka);
        if (next.step() && !next.isNull(0))
            return m_keys.positionOfKey(next.columnInt(0)) - 1;
        // Parent key 0 is the root level. After the roots have been checked there is nothing above
        // them.
        if (ancestor == 0)
            break;
        const qint64 up = m_keys.parentKeyOf(ancestor);
        if (up >= ancestor) // parents come first; anything else is no tree
            break;
        ancestor = up;
    }
    // No later sibling was found at any level, so the subtree runs to the last record.
    return recordCount() - 1;
}

int RecordStore::newItemNumber() const
{
    // With no records maxValue() gives 0, so the first item number is 1.
    return maxValue(ExamField::ItemNumber) + 1;
}

int RecordStore::appendNode(const QString &name, int parentIndex, int icon)
{
    Transaction tx(m_db);
    ExamRecord r;
    r.itemNumber = newItemNumber();
    // The count before the insert is the new node's 0-based index.
    r.itemIndex = recordCount();
    r.parentIndex = parentIndex;
    r.itemName = name;
    r.imageIndex = icon;
    // The selected icon is always the next one after the given icon.
    r.selectedImageIndex = icon + 1;
    const QList<QString> nodeFields = {ExamField::ItemNumber, ExamField::ItemIndex, ExamField::ParentIndex,
                                       ExamField::ImageIndex, ExamField::SelectedImageIndex, ExamField::ItemName};
    const bool ok = insertRecord([&](const FieldDef &f) { return nodeFields.contains(f.name) ? r.value(f.name) : QVariant(); });
    if (!ok || !tx.commit())
        return -1;
    // Returns the new node's index, or -1 when the insert or the commit fails.
    return r.itemIndex;
}

int RecordStore::deleteSubtree(int a)
{
    const qint64 ka = m_keys.keyOf(a + 1);
    if (ka < 0)
        return -1;
    Transaction tx(m_db);
    const qint64 parentKey = m_keys.parentKeyOf(ka);
    // subtreeEnd() runs inside the transaction, before any key is removed, so it sees the whole
    // subtree.
    const int e = subtreeEnd(a);
    const qint64 ke = m_keys.keyOf(e + 1);
    const QString t = quoteIdentifier(Records);
    // Every later record keeps its keys, so nothing after the subtree is
    // written: its positions and parent indexes move up by themselves.
    bool ok = e >= a && ke >= ka && removeKeys(ka, ke);
    // A root subtree has no parent to change.
    if (ok && parentKey > 0) {
        // Only a parent whose ImageIndex is 6 is rewritten, to 4 and 5 with Expanded set to 0. A
        // parent with any other icon keeps it.
        Statement collapse(m_db, QStringLiteral("UPDATE main.%1 SET %2 = 4, %3 = 5, %4 = 0 WHERE rec = ? AND %2 = 6")
                                     .arg(t, quoteIdentifier(ExamField::ImageIndex), quoteIdentifier(ExamField::SelectedImageIndex),
                                          quoteIdentifier(ExamField::Expanded)));
        collapse.bindInt(1, parentKey);
        ok = collapse.run();
    }
    if (!ok || !tx.commit())
        return -1;
    m_keys.removed(a, e);
    erasuresQueued();
    // Returns the position of the last removed record, so the caller knows the removed range a..e.
    return e;
}

bool RecordStore::removeKeys(qint64 from, qint64 to)
{
    // The records leave the main file; their companion rows are listed for
    // erasure in the same transaction.
    const QString t = quoteIdentifier(Records);
    // from and to are keys, and BETWEEN includes both ends. The ids are listed before the rows are
    // deleted, because the list reads them from main.
    Statement list(m_db, QStringLiteral("INSERT INTO edt.%2(id) SELECT id FROM main.%1 WHERE rec BETWEEN ? AND ?").arg(t, quoteIdentifier(Erased)));
    list.bindInt(1, from).bindInt(2, to);
    Statement remove(m_db, QStringLiteral("DELETE FROM main.%1 WHERE rec BETWEEN ? AND ?").arg(t));
    remove.bindInt(1, from).bindInt(2, to);
    return list.run() && remove.run();
}

void RecordStore::erasuresQueued()
{
    // Without a handler, everything listed is erased at once.
    if (m_erasureHandler)
        m_erasureHandler();
    else
        eraseDeleted(std::numeric_limits<int>::max());
}

int RecordStore::erasuresPending() const
{
    if (!m_db.isOpen() || !m_erasureList)
        return 0;
    Statement st(m_db, QStringLiteral("SELECT count(*) FROM edt.%1").arg(quoteIdentifier(Erased)));
    // -1 means the count itself failed, which is not the same as 0 pending.
    return st.step() ? int(st.columnInt(0)) : -1;
}

int RecordStore::eraseDeleted(int maxRecords)
{
    // A read-only or damaged pair erases nothing and only reports what is pending.
    if (maxRecords <= 0 || m_readOnly || isDamaged())
        return erasuresPending();
    const QString t = quoteIdentifier(Records), erased = quoteIdentifier(Erased);
    Transaction tx(m_db);
    // A listed id the main file still holds is never erased: its record lives.
    Statement rows(m_db, QStringLiteral("DELETE FROM edt.%1 WHERE id IN (SELECT id FROM edt.%2 ORDER BY id LIMIT ?) "
                                        "AND id NOT IN (SELECT id FROM main.%1)").arg(t, erased));
    rows.bindInt(1, maxRecords);
    Statement listed(m_db, QStringLiteral("DELETE FROM edt.%1 WHERE id IN (SELECT id FROM edt.%1 ORDER BY id LIMIT ?)").arg(erased));
    listed.bindInt(1, maxRecords);
    if (!rows.run() || !listed.run() || !tx.commit())
        return -1;
    return erasuresPending();
}

bool RecordStore::setExpanded(int itemIndex, bool expanded)
{
    const int n = recordNumberOfIndex(itemIndex);
    if (n == 0)
        return false;
    Transaction tx(m_db);
    // The icon is read before any change is written, to decide whether it shows the opposite
    // state.
    const int icon = field(n, ExamField::ImageIndex).toInt();
    bool ok = setField(n, ExamField::Expanded, expanded);
    const int from = expanded ? NodeIcon::FolderCollapsed : NodeIcon::FolderExpanded;
    const int to = expanded ? NodeIcon::FolderExpanded : NodeIcon::FolderCollapsed;
    // Only a folder icon that shows the opposite state is swapped. Any other icon keeps its value,
    // and only Expanded changes.
    if (ok && icon == from)
        ok = setField(n, ExamField::ImageIndex, to) && setField(n, ExamField::SelectedImageIndex, to + 1);
    return ok && tx.commit();
}

QList<TreeRow> RecordStore::treeRows() const
{
    struct Collector : TreeRowReader
    {
        QList<TreeRow> rows;
        void row(int parentIndex, int imageIndex, QByteArrayView name) override
        {
            // Positions are counted as rows arrive, which readTreeRows() delivers in rec order.
            rows.append(TreeRow{int(rows.size()), parentIndex, imageIndex, QString::fromUtf8(name)});
        }
    } collector;
    // The number of keys already held sizes the list in advance; a negative count means none are
    // held.
    if (const qint64 held = m_keys.heldCount(); held >= 0)
        collector.rows.reserve(qsizetype(held));
    readTreeRows(collector);
    return std::move(collector.rows);
}

void RecordStore::readTreeRows(TreeRowReader &reader) const
{
    // Read from the tree index alone; the keys come along and are kept.
    Statement st(m_db, QStringLiteral("SELECT rec, parent, %1, %2 FROM main.%3 ORDER BY rec")
                           .arg(quoteIdentifier(ExamField::ImageIndex), quoteIdentifier(ExamField::ItemName), quoteIdentifier(Records)));
    std::vector<qint64> keys;
    if (const qint64 held = m_keys.heldCount(); held >= 0)
        keys.reserve(size_t(held));
    // The parent of a record in pre-order is on the path from the root to
    // the record before it.
    std::vector<std::pair<qint64, int>> path;
    // For keys 1 (root), 2 (parent 1), 3 (parent 2) and 4 (parent 1), the path at key 4 is [1, 2,
    // 3]. Keys 3 and 2 are popped because they are above 1, which leaves 1 at position 0 as the
    // parent.
    while (st.step()) {
        const qint64 key = st.columnInt(0);
        const qint64 parentKey = st.columnInt(1);
        int parent = -1;
        // A key of 0 or below marks a root, and nothing before it can be its parent.
        if (parentKey <= 0) {
            path.clear();
        } else {
            while (!path.empty() && path.back().first > parentKey)
                path.pop_back();
            if (!path.empty() && path.back().first == parentKey) {
                parent = path.back().second;
            } else {
                // A parent that is off the path is found by binary search. This works because keys
                // arrive ascending; a parent that is not found gives -1.
                const auto it = std::lower_bound(keys.begin(), keys.end(), parentKey);
                parent = it != keys.end() && *it == parentKey ? int(it - keys.begin()) : -1;
            }
        }
        const int position = int(keys.size());
        reader.row(parent, int(st.columnInt(2)), st.columnUtf8(3));
        path.emplace_back(key, position);
        keys.push_back(key);
    }
    // The keys read along the way replace the cache, so later lookups need no query of their own.
    m_keys.adopt(std::move(keys));
}

qint64 RecordStore::bytesForAYear(const QDateTime &now) const
{
    const int records = recordCount();
    if (records == 0)
        return 0;
    const qint64 bytes = QFileInfo(m_path).size() + QFileInfo(companionPath(m_path)).size();
    const int lastYear = count({{ExamField::Time, FieldTerm::Op::Gt, now.addDays(-365)}, {ExamField::Time, FieldTerm::Op::Le, now}});
    // Average bytes per record times the records dated in the last 365 days: 100 MB over 1000
    // records with 300 in the year gives about 30 MB. The division is integral and comes first.
    return bytes / records * lastYear;
}

qint64 RecordStore::maximumFileSize() const
{
    qint64 smallest = -1;
    for (const QString &schema : {QStringLiteral("main"), QStringLiteral("edt")}) {
        Statement pages(m_db, QStringLiteral("PRAGMA %1.max_page_count").arg(schema));
        Statement size(m_db, QStringLiteral("PRAGMA %1.page_size").arg(schema));
        if (!pages.step() || !size.step())
            return 0;
        const qint64 most = pages.columnInt(0) * size.columnInt(0);
        smallest = smallest < 0 ? most : std::min(smallest, most);
    }
    return std::max<qint64>(smallest, 0);
}

qint64 RecordStore::largestFileSize() const
{
    return std::max(QFileInfo(m_path).size(), QFileInfo(companionPath(m_path)).size());
}

QList<ExamRecord> RecordStore::records(int first, int last, const QStringList &fields, const Condition &condition) const
{
    QList<ExamRecord> out;
    first = std::max(first, 1);
    // The range is clamped to 1..count, and an empty range returns no rows without a query.
    last = std::min(last, recordCount());
    if (last < first)
        return out;
    // 项目索引 is the position of the key; 父项索引 comes from the parent's key.
    bool withIndex = false, withParent = false;
    QStringList cols{QStringLiteral("m.rec"), QStringLiteral("m.parent")};
    QList<RecordColumns::Setter> setters;
    bool companion = ConditionSql::needsCompanion(condition, m_fields);
    for (const QString &name : fields) {
        const FieldDef *def = fieldDef(name);
        if (def && name == ExamField::ItemIndex) {
            withIndex = true;
            continue;
        }
        if (def && name == ExamField::ParentIndex) {
            withParent = true;
            continue;
        }
        // Unknown fields and fields without a setter are skipped, and so is a second request for
        // the same setter. The setters' column numbers then match the selected columns, which
        // start at 2 after rec and parent.
        const RecordColumns::Setter set = def ? RecordColumns::setterFor(name) : nullptr;
        if (!set || setters.contains(set))
            continue;
        cols << (def->inCompanion() ? QStringLiteral("e.") : QStringLiteral("m.")) + quoteIdentifier(name);
        setters << set;
        companion = companion || def->inCompanion();
    }
    QList<QVariant> binds;
    const QString where = ConditionSql::where(condition, m_fields, m_keys, &binds);
    const QString join = companion ? QStringLiteral(" LEFT JOIN edt.%1 e ON e.id = m.id").arg(quoteIdentifier(Records)) : QString();
    Statement st(m_db, QStringLiteral("SELECT %1 FROM main.%2 m%3 WHERE m.rec BETWEEN ? AND ? AND %4 ORDER BY m.rec")
                           .arg(cols.join(QStringLiteral(", ")), quoteIdentifier(Records), join, where));
    // The range is bound by the keys of first and last, so records deleted in between leave no
    // gap.
    st.bindInt(1, m_keys.keyOf(first)).bindInt(2, m_keys.keyOf(last));
    for (int i = 0; i < binds.size(); ++i)
        st.bind(i + 3, binds[i]);
    if (condition.isEmpty())
        out.reserve(last - first + 1);
    // The parents of a stretch of records are few: each is looked up once.
    qint64 lastParentKey = -2;
    int lastParent = -1;
    while (st.step()) {
        ExamRecord r;
        if (withIndex)
            r.itemIndex = condition.isEmpty() ? first - 1 + int(out.size()) : m_keys.positionOfKey(st.columnInt(0));
        if (withParent) {
            const qint64 parentKey = st.columnInt(1);
            // Neighbouring records mostly share a parent, so a change of parent key is the only
            // time a lookup runs.
            if (parentKey != lastParentKey) {
                lastParentKey = parentKey;
                lastParent = m_keys.parentPosition(parentKey);
            }
            r.parentIndex = lastParent;
        }
        for (int i = 0; i < setters.size(); ++i)
            setters[i](r, st, i + 2);
        out.append(std::move(r));
    }
    return out;
}

std::pair<int, int> RecordStore::examinationSpan(const QDate &first, const QDate &last) const
{
    if (!first.isValid() || !last.isValid() || last < first || !fieldExists(ExamField::Time))
        return {0, 0};
    // The stored times sort as text; the index on 时间 finds the range.
    Statement st(m_db, QStringLiteral("SELECT min(rec), max(rec) FROM main.%1 WHERE %2 >= ? AND %2 < ? AND %3 < ?")
                           .arg(quoteIdentifier(Records), quoteIdentifier(ExamField::Time), quoteIdentifier(ExamField::ImageIndex)));
    const QString midnight = QStringLiteral(" 00:00:00");
    st.bindText(1, first.toString(QStringLiteral("yyyy-MM-dd")) + midnight)
        .bindText(2, last.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) + midnight)
        .bindInt(3, NodeIcon::FolderCollapsed);
    if (!st.step() || st.isNull(0))
        return {0, 0};
    return {m_keys.positionOfKey(st.columnInt(0)) + 1, m_keys.positionOfKey(st.columnInt(1)) + 1};
}

bool RecordStore::needsUpgrade() const
{
    return SchemaUpgrade::needsUpgrade(m_fields);
}

bool RecordStore::upgrade(const QString &sortPath)
{
    // A rebuild creates a pair at sortPath and attaches it as sm and se for
    // SchemaUpgrade::rebuild().
    const bool rebuild = SchemaUpgrade::needsRebuild(m_fields);
    if (rebuild) {
        if (!create(sortPath, examFields()))
            return false;
        if (!DatabasePair::attach(m_db, sortPath, QStringLiteral("sm")) || !DatabasePair::attach(m_db, companionPath(sortPath), QStringLiteral("se")))
            return false;
    }
    bool ok = true;
    {
        Transaction tx(m_db);
        // The fields still under their older names are renamed in the same transaction as the
        // rebuild.
        if (fieldExists(QStringLiteral("科别")))
            ok = ok && renameField(QStringLiteral("科别"), ExamField::Department);
        if (fieldExists(QStringLiteral("住址")))
            ok = ok && renameField(QStringLiteral("住址"), ExamField::Address);
        if (ok && rebuild)
            ok = SchemaUpgrade::rebuild(m_db, m_fields);
        ok = ok && tx.commit();
    }
    // The sort pair is detached whether or not the upgrade succeeded.
    if (rebuild)
        m_db.exec(QStringLiteral("DETACH DATABASE sm; DETACH DATABASE se"));
    loadSchema();
    m_keys.forget(); // the tables were rebuilt: read the keys afresh
    // The rebuild dropped the companion's table and the triggers on it.
    return installPairStamp() && ok;
}

QString RecordStore::failureReason() const
{
    if (!isOpen())
        return QStringLiteral("数据库未打开");
    // Only the low byte is compared, so extended result codes fall under their primary code.
    switch (m_db.lastFailureCode() & 0xff) {
    case 13: return QStringLiteral("磁盘空间已满");                 // SQLITE_FULL
    case 10: return QStringLiteral("读写数据库文件出错");           // SQLITE_IOERR
    case 8: return QStringLiteral("数据库文件只读，不能写入");     // SQLITE_READONLY
    case 5:                                                         // SQLITE_BUSY
    case 6: return QStringLiteral("数据库正被占用");               // SQLITE_LOCKED
    case 11:                                                        // SQLITE_CORRUPT
    case 26: return QStringLiteral("数据库文件已损坏");             // SQLITE_NOTADB
    case 14: return QStringLiteral("无法打开数据库文件");           // SQLITE_CANTOPEN
    case 0: return QStringLiteral("数据库写入失败");
    default: return QStringLiteral("数据库写入失败（") + m_db.lastFailureMessage() + QStringLiteral("）");
    }
}

bool RecordStore::beginWrite()
{
    // beginWrite() and commitWrite() form a stack: each commit takes the most recently begun
    // scope.
    auto tx = std::make_unique<Transaction>(m_db);
    if (!tx->isActive())
        return false;
    m_writes.push_back(std::move(tx));
    return true;
}

bool RecordStore::commitWrite()
{
    if (m_writes.empty())
        return false;
    std::unique_ptr<Transaction> tx = std::move(m_writes.back());
    m_writes.pop_back();
    // The scope is taken off the stack before the commit, so a failed commit leaves it to its
    // destructor.
    return tx->commit();
}

void RecordStore::rollBackWrite()
{
    // The scope's destructor undoes its writes.
    if (!m_writes.empty())
        m_writes.pop_back();
}
