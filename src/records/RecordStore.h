#pragma once

#include "ExamSchema.h"
#include "Sqlite.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// One condition on a record's fields; several terms are joined with AND.
struct FieldTerm
{
    // Contains: the text holds the value, character for character.
    enum class Op { Eq, Ne, Lt, Le, Gt, Ge, StartsWith, Contains };
    QString field;
    Op op = Op::Eq;
    QVariant value;
};
using Condition = QList<FieldTerm>;

// The fields of one record that the record tree needs.
struct TreeRow
{
    int itemIndex = 0;
    int parentIndex = 0;
    int imageIndex = 0;
    QString itemName;
};
// Moved by memcpy when a list of them grows: the login reads one per record.
Q_DECLARE_TYPEINFO(TreeRow, Q_RELOCATABLE_TYPE);

// An examination database: records in a fixed order (record numbers counted
// from 1), each with the fields of its schema. The .edb file holds the small
// fields, the companion .edt file the memo and picture fields; both are one
// SQLite database (the companion attached), so a write spanning both files is
// still one transaction. The files are held with an exclusive lock while open.
//
// Record numbers, 项目索引 and 父项索引 are positions, and deleting a record
// moves every later one up. So that a delete costs the same whatever the size
// of the database, the file does not store positions: each record keeps a
// stable order key (never renumbered, gaps allowed) and its parent's key, and
// the positions are derived from the keys when read. Callers only ever see
// positions.
class RecordStore
{
public:
    RecordStore();
    ~RecordStore();
    RecordStore(const RecordStore &) = delete;
    RecordStore &operator=(const RecordStore &) = delete;

    // The companion file: "edb" replaced by "edt" (any letter case) in the file name.
    static QString companionPath(const QString &path);
    // Creates an empty database (both files). An existing pair is replaced only
    // once the new one is complete, and stays as it was when creation fails.
    static bool create(const QString &path, const QList<FieldDef> &fields = examFields());

    // Opens an existing database exclusively. Fails, without changing the
    // files, for a missing file or companion, a file that is not one of our
    // databases, a truncated one, one that another connection holds, or a
    // companion that belongs to another database (or another moment of this
    // one). Leftover super-journals of ours are removed, and a replacement of
    // the pair that was cut short (create or copyTo over it) is finished or
    // undone first.
    bool open(const QString &path);
    void close();

    // NameTooLong: the file name or the path is longer than the files'
    // journals allow.
    enum class OpenError { None, Missing, NotADatabase, Locked, Mismatched, DiskFull, NameTooLong };
    // Why the last open failed.
    OpenError openError() const { return m_openError; }
    // The files (or the storage they are on) can only be read: every write fails.
    bool isReadOnly() const { return m_readOnly; }

    // Damage found in a file of the open database, by a read that failed or
    // by the integrity check: every later write is refused for as long as
    // the database stays open. The handler hears of it once, with the file.
    void markDamaged(const QString &file);
    bool isDamaged() const { return !m_damagedFile.isEmpty(); }
    const QString &damagedFile() const { return m_damagedFile; }
    void setDamageHandler(std::function<void(const QString &)> handler) { m_damageHandler = std::move(handler); }
    // Hears of every write refused because the database is read-only or damaged.
    void setRefusalHandler(std::function<void()> handler) { m_refusalHandler = std::move(handler); }
    // Moves while this connection writes; a reader without locks checks it.
    std::shared_ptr<const Sqlite::WriteActivity> writeActivity() const { return m_activity; }
    bool isOpen() const { return m_db.isOpen(); }
    const QString &path() const { return m_path; }

    QList<FieldDef> fields() const { return m_fields; }
    bool fieldExists(const QString &name) const;
    bool renameField(const QString &oldName, const QString &newName);

    int recordCount() const;
    std::optional<ExamRecord> record(int number) const;
    QVariant field(int number, const QString &name) const;
    bool setField(int number, const QString &name, const QVariant &value);
    // Writes several fields of one record in one transaction; all or none.
    bool setFields(int number, const QList<std::pair<QString, QVariant>> &values);
    int appendBlank();
    // Appends a whole record in one transaction; returns its record number, 0 on failure.
    int append(const ExamRecord &record);
    // Deletes records first..last and closes the gap, keeping the order of the rest.
    bool removeRange(int first, int last);

    // Record number of the first record meeting the condition, 0 when none.
    int findFirst(const Condition &condition) const;
    int count(const Condition &condition = {}) const;
    // Largest / smallest value of an integer field over matching records; 0 when none match.
    int maxValue(const QString &field, const Condition &condition = {}) const;
    int minValue(const QString &field, const Condition &condition = {}) const;

    // Appends every record of another open database, fields matched by name.
    bool appendFrom(const RecordStore &other);
    // Writes a consistent copy of this database (both files) to path; the
    // deleted records' companion rows are erased first.
    bool copyTo(const QString &path);

    // The examination with this 项目编号 and 项目名称: record number first,
    // searched for when a delete has moved another record there; 0 when gone.
    int locate(int number, int itemNumber, const QString &itemName) const;
    // The row id of a record: it stays with the record through deletes of
    // other records and the upgrade. 0 when there is none.
    qint64 recordId(int number) const;

    // Tree operations over the pre-order records.
    int recordNumberOfIndex(int itemIndex) const;
    int subtreeEnd(int itemIndex) const;
    int newItemNumber() const;
    // Appends a year or month node; returns its 项目索引, -1 on failure.
    int appendNode(const QString &name, int parentIndex, int icon);
    // Deletes the node and its subtree, renumbers the later records and
    // collapses the parent's icon; one transaction. Returns the last removed
    // index (the subtree end), -1 on failure.
    int deleteSubtree(int itemIndex);
    bool setExpanded(int itemIndex, bool expanded);

    // Deleting lists the deleted records' companion rows (pictures, texts)
    // for erasure in the same transaction; erasing them overwrites every
    // page they held. With a handler, the handler hears after each delete
    // (and at open when erasures are left) and calls eraseDeleted in short
    // steps; without one, a delete erases at once.
    void setErasureHandler(std::function<void()> handler) { m_erasureHandler = std::move(handler); }
    // Erases up to maxRecords listed rows in one transaction; returns how
    // many are left, -1 on failure.
    int eraseDeleted(int maxRecords);
    int erasuresPending() const;
    // The tree fields of every record in order, in one pass.
    QList<TreeRow> treeRows() const;

    // What a year of filings takes at the current rate: the bytes per record
    // of both files times the records dated in the last 365 days before now.
    qint64 bytesForAYear(const QDateTime &now) const;
    // The largest size either file may grow to; the size of the larger file.
    qint64 maximumFileSize() const;
    qint64 largestFileSize() const;

    // Records first..last (record numbers, clamped to the file) in record
    // order with only the named fields read, the others left blank: a scan
    // reads no more than it tests and shows. With a condition, only the
    // records meeting it.
    QList<ExamRecord> records(int first, int last, const QStringList &fields, const Condition &condition = {}) const;
    // Record numbers of the first and the last examination dated on one of
    // the days first..last (both included); {0, 0} when there is none.
    std::pair<int, int> examinationSpan(const QDate &first, const QDate &last) const;

    // Old databases: 科别 / 住址 names, or no 地址标识 field.
    bool needsUpgrade() const;
    // Renames the old fields and rebuilds the records under the full schema
    // through the sort database at sortPath; one transaction on this file.
    bool upgrade(const QString &sortPath);

    Sqlite::Connection &connection() { return m_db; }

private:
    bool loadSchema();
    bool moveToKeyedLayout();
    // The order keys of all records in order; read again after a rollback.
    const std::vector<qint64> &keys() const;
    qint64 keyOf(int number) const;
    int positionOfKey(qint64 key) const;
    int parentPosition(qint64 parentKey) const;
    qint64 parentKeyOf(qint64 key) const;
    // A position or a parent index on the key scale, order kept.
    qint64 onKeyScale(qint64 position, bool parent) const;
    qint64 parentKeyFor(const QVariant &parentIndex, qint64 ownKey) const;
    bool checkPair();
    bool installPairStamp();
    void fail(OpenError error);
    const FieldDef *fieldDef(const QString &name) const;
    int extremeValue(const char *function, const QString &field, const Condition &condition) const;
    QString tableOf(const FieldDef &def) const;
    QString whereClause(const Condition &condition, QList<QVariant> *binds) const;
    QVariant readColumn(const Sqlite::Statement &st, int col, FieldType type) const;
    void bindValue(Sqlite::Statement &st, int index, const FieldDef &def, const QVariant &value) const;
    bool insertRecord(const std::function<QVariant(const FieldDef &)> &valueOf);
    void erasuresQueued();
    bool ensureErasureList();
    // Takes the records with keys from..to out; part of the caller's transaction.
    bool removeKeys(qint64 from, qint64 to);

    mutable Sqlite::Connection m_db;
    QString m_path;
    QList<FieldDef> m_fields;
    mutable std::vector<qint64> m_keys;
    mutable bool m_keysRead = false;
    mutable quint64 m_keysRollbacks = 0;
    OpenError m_openError = OpenError::None;
    bool m_readOnly = false;
    QString m_damagedFile;
    std::function<void(const QString &)> m_damageHandler;
    std::function<void()> m_refusalHandler;
    std::function<void()> m_erasureHandler;
    bool m_erasureList = false;  // the companion has its list of rows to erase
    std::shared_ptr<Sqlite::WriteActivity> m_activity;
};
