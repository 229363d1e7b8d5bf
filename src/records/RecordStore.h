#pragma once

#include "ExamStore.h"
#include "OrderKeys.h"
#include "Sqlite.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The examination database of one room: a local file pair. The .edb file
// holds the small fields, the companion .edt file the memo and picture
// fields; both are one SQLite database (the companion attached), so a write
// spanning both files is still one transaction (DatabasePair). The files are
// held with an exclusive lock while open. Positions are derived from stable
// order keys (OrderKeys), so a delete costs the same whatever the size of
// the database. Callers only ever see positions.
class RecordStore : public ExamStore
{
public:
    RecordStore();
    ~RecordStore() override;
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
    void close() override;

    // NameTooLong: the file name or the path is longer than the files'
    // journals allow.
    enum class OpenError { None, Missing, NotADatabase, Locked, Mismatched, DiskFull, NameTooLong };
    // Why the last open failed.
    OpenError openError() const { return m_openError; }
    // The files (or the storage they are on) can only be read: every write fails.
    bool isReadOnly() const override { return m_readOnly; }

    // Damage found in a file of the open database, by a read that failed or
    // by the integrity check: every later write is refused for as long as
    // the database stays open. The handler hears of it once, with the file.
    void markDamaged(const QString &file);
    bool isDamaged() const override { return !m_damagedFile.isEmpty(); }
    const QString &damagedFile() const override { return m_damagedFile; }
    void setDamageHandler(std::function<void(const QString &)> handler) override { m_damageHandler = std::move(handler); }
    // Hears of every write refused because the database is read-only or damaged.
    void setRefusalHandler(std::function<void()> handler) override { m_refusalHandler = std::move(handler); }
    // Moves while this connection writes; a reader without locks checks it.
    std::shared_ptr<const Sqlite::WriteActivity> writeActivity() const { return m_activity; }
    bool isOpen() const override { return m_db.isOpen(); }
    const QString &path() const override { return m_path; }

    QList<FieldDef> fields() const override { return m_fields; }
    bool fieldExists(const QString &name) const override;
    bool renameField(const QString &oldName, const QString &newName);

    int recordCount() const override;
    std::optional<ExamRecord> record(int number) const override;
    QVariant field(int number, const QString &name) const override;
    bool setField(int number, const QString &name, const QVariant &value) override;
    bool setFields(int number, const QList<std::pair<QString, QVariant>> &values) override;
    int appendBlank();
    int append(const ExamRecord &record) override;
    bool removeRange(int first, int last) override;

    int findFirst(const Condition &condition) const override;
    int count(const Condition &condition = {}) const override;
    int maxValue(const QString &field, const Condition &condition = {}) const override;
    int minValue(const QString &field, const Condition &condition = {}) const override;

    // Appends every record of another open database, fields matched by name.
    bool appendFrom(const RecordStore &other);
    // Writes a consistent copy of this database (both files) to path; the
    // deleted records' companion rows are erased first.
    bool copyTo(const QString &path) override;

    int locate(int number, int itemNumber, const QString &itemName) const override;
    // The row id of a record: it stays with the record through deletes of
    // other records and the upgrade. 0 when there is none.
    qint64 recordId(int number) const;

    int recordNumberOfIndex(int itemIndex) const override;
    int subtreeEnd(int itemIndex) const override;
    int newItemNumber() const override;
    int appendNode(const QString &name, int parentIndex, int icon) override;
    int deleteSubtree(int itemIndex) override;
    bool setExpanded(int itemIndex, bool expanded) override;

    // Deleting lists the deleted records' companion rows (pictures, texts)
    // for erasure in the same transaction; erasing them overwrites every
    // page they held. With a handler, the handler hears after each delete
    // (and at open when erasures are left) and calls eraseDeleted in short
    // steps; without one, a delete erases at once.
    void setErasureHandler(std::function<void()> handler) { m_erasureHandler = std::move(handler); }
    // Erases up to maxRecords listed rows in one transaction; returns how
    // many are left, -1 on failure.
    int eraseDeleted(int maxRecords);
    int erasuresPending() const override;
    QList<TreeRow> treeRows() const override;
    void readTreeRows(TreeRowReader &reader) const override;

    // What a year of filings takes at the current rate: the bytes per record
    // of both files times the records dated in the last 365 days before now.
    qint64 bytesForAYear(const QDateTime &now) const;
    // The largest size either file may grow to; the size of the larger file.
    qint64 maximumFileSize() const;
    qint64 largestFileSize() const;

    // Read with only the named fields, the others left blank: a scan reads
    // no more than it tests and shows.
    QList<ExamRecord> records(int first, int last, const QStringList &fields, const Condition &condition = {}) const override;
    std::pair<int, int> examinationSpan(const QDate &first, const QDate &last) const override;

    // Old databases: 科别 / 住址 names, or no 地址标识 field.
    bool needsUpgrade() const;
    // Renames the old fields and rebuilds the records under the full schema
    // through the sort database at sortPath; one transaction on this file.
    bool upgrade(const QString &sortPath);

    QString failureReason() const override;
    // The identities in a table of this .edb file (ExamIdentityStore).
    std::unique_ptr<ExamIdentities> identities() override;
    // Reads the files through connections of its own (ExamStatisticsReader).
    std::shared_ptr<ExamStatisticsSource> statisticsSource() const override;
    bool beginWrite() override;
    bool commitWrite() override;
    void rollBackWrite() override;

    Sqlite::Connection &connection() { return m_db; }
    // The identity the pair was given when it was made (or first opened by
    // a program that ties the pairs): it stays with the files wherever they go.
    QString pairIdentity() const;

private:
    bool loadSchema();
    bool checkPair();
    bool installPairStamp();
    void fail(OpenError error);
    const FieldDef *fieldDef(const QString &name) const;
    int extremeValue(const char *function, const QString &field, const Condition &condition) const;
    QString tableOf(const FieldDef &def) const;
    bool insertRecord(const std::function<QVariant(const FieldDef &)> &valueOf);
    void erasuresQueued();
    bool ensureErasureList();
    // Takes the records with keys from..to out; part of the caller's transaction.
    bool removeKeys(qint64 from, qint64 to);

    mutable Sqlite::Connection m_db;
    OrderKeys m_keys{m_db};
    std::vector<std::unique_ptr<Sqlite::Transaction>> m_writes;
    QString m_path;
    QList<FieldDef> m_fields;
    OpenError m_openError = OpenError::None;
    bool m_readOnly = false;
    QString m_damagedFile;
    std::function<void(const QString &)> m_damageHandler;
    std::function<void()> m_refusalHandler;
    std::function<void()> m_erasureHandler;
    bool m_erasureList = false;  // the companion has its list of rows to erase
    std::shared_ptr<Sqlite::WriteActivity> m_activity;
};
