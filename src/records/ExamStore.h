#pragma once

#include "ExamIdentities.h"
#include "ExamSchema.h"

#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class ExamStatisticsSource;

// One condition on a record's fields; several terms are joined with AND.
struct FieldTerm
{
    // Contains: the text holds the value, character for character.
    enum class Op { Eq, Ne, Lt, Le, Gt, Ge, StartsWith, Contains };
    QString field;
    Op op = Op::Eq;
    QVariant value;
    // More fields: the term holds when it holds for field or for any of them.
    QStringList orFields;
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

// Takes the tree rows one by one as they are read, for a reader that keeps
// them its own way (the tree model): nothing is kept per row on the way.
class TreeRowReader
{
public:
    virtual ~TreeRowReader() = default;
    // The record's 项目名称 as UTF-8, valid during the call only.
    virtual void row(int parentIndex, int imageIndex, QByteArrayView name) = 0;
};

// The examination database as the rest of the program sees it: records in a
// fixed pre-order (record numbers counted from 1, 项目索引 = number - 1), each
// with the fields of its schema; year and month nodes and examinations in
// one tree. How and where the records are kept (a local file pair, a
// department's server) is the implementation's business: nothing here names
// a table, a statement or a connection.
class ExamStore
{
public:
    virtual ~ExamStore() = default;

    virtual bool isOpen() const = 0;
    // Where the records are: a file path, or the server and database.
    virtual const QString &path() const = 0;
    virtual void close() = 0;
    // Nothing can be written: the files or the role allow reading only.
    virtual bool isReadOnly() const = 0;
    // Damage found: every later write is refused while the store stays open.
    virtual bool isDamaged() const = 0;
    virtual const QString &damagedFile() const = 0;
    virtual void setDamageHandler(std::function<void(const QString &)> handler) = 0;
    // Hears of every write refused because the store is read-only or damaged.
    virtual void setRefusalHandler(std::function<void()> handler) = 0;

    virtual QList<FieldDef> fields() const = 0;
    virtual bool fieldExists(const QString &name) const = 0;

    virtual int recordCount() const = 0;
    virtual std::optional<ExamRecord> record(int number) const = 0;
    virtual QVariant field(int number, const QString &name) const = 0;
    virtual bool setField(int number, const QString &name, const QVariant &value) = 0;
    // Writes several fields of one record in one transaction; all or none.
    virtual bool setFields(int number, const QList<std::pair<QString, QVariant>> &values) = 0;
    // Appends a whole record in one transaction; returns its record number, 0 on failure.
    virtual int append(const ExamRecord &record) = 0;
    // Deletes records first..last and closes the gap, keeping the order of the rest.
    virtual bool removeRange(int first, int last) = 0;

    // Record number of the first record meeting the condition, 0 when none.
    virtual int findFirst(const Condition &condition) const = 0;
    virtual int count(const Condition &condition = {}) const = 0;
    // Largest / smallest value of an integer field over matching records; 0 when none match.
    virtual int maxValue(const QString &field, const Condition &condition = {}) const = 0;
    virtual int minValue(const QString &field, const Condition &condition = {}) const = 0;

    // The examination with this 项目编号 and 项目名称: record number first,
    // searched for when a delete has moved another record there; 0 when gone.
    virtual int locate(int number, int itemNumber, const QString &itemName) const = 0;

    // An examination filed with this room identity (ExamRecord::roomUid) is
    // held; asked inside a write scope, the answer holds until its commit.
    // A store that keeps no room identities holds none.
    virtual bool holdsRoomUid(const QString &roomUid) const
    {
        (void)roomUid;
        return false;
    }

    // Tree operations over the pre-order records.
    virtual int recordNumberOfIndex(int itemIndex) const = 0;
    virtual int subtreeEnd(int itemIndex) const = 0;
    virtual int newItemNumber() const = 0;
    // Appends a year or month node; returns its 项目索引, -1 on failure.
    virtual int appendNode(const QString &name, int parentIndex, int icon) = 0;
    // Deletes the node and its subtree, renumbers the later records and
    // collapses the parent's icon; one transaction. Returns the last removed
    // index (the subtree end), -1 on failure.
    virtual int deleteSubtree(int itemIndex) = 0;
    virtual bool setExpanded(int itemIndex, bool expanded) = 0;
    // The tree fields of every record in order, in one pass.
    virtual QList<TreeRow> treeRows() const = 0;
    // The same rows, in the same order, handed to reader as they are read.
    virtual void readTreeRows(TreeRowReader &reader) const
    {
        for (const TreeRow &r : treeRows())
            reader.row(r.parentIndex, r.imageIndex, r.itemName.toUtf8());
    }

    // The years and months alone (the records that hold others), in order,
    // with their item indexes, for a tree that reads a month's examinations
    // only when it is opened: the item indexes between two of them are the
    // first one's examinations. Nothing when the store gives its whole tree
    // in one pass (readTreeRows) as cheaply.
    virtual std::optional<QList<TreeRow>> folderRows() const { return std::nullopt; }
    // The tree rows of the item indexes first..last (clamped), in order.
    virtual QList<TreeRow> treeRowsBetween(int first, int last) const
    {
        QList<TreeRow> out;
        const QStringList fields{ExamField::ItemIndex, ExamField::ParentIndex, ExamField::ImageIndex, ExamField::ItemName};
        for (const ExamRecord &r : records(first + 1, last + 1, fields))
            out.append(TreeRow{r.itemIndex, r.parentIndex, r.imageIndex, r.itemName});
        return out;
    }

    // Records first..last (record numbers, clamped) in record order with
    // only the named fields read, the others left blank. With a condition,
    // only the records meeting it.
    virtual QList<ExamRecord> records(int first, int last, const QStringList &fields, const Condition &condition = {}) const = 0;
    // Record numbers of the first and the last examination dated on one of
    // the days first..last (both included); {0, 0} when there is none.
    virtual std::pair<int, int> examinationSpan(const QDate &first, const QDate &last) const = 0;

    // Deleted records' pictures and texts still waiting to be erased.
    virtual int erasuresPending() const = 0;
    // Writes a consistent copy of the whole database as a local file pair at path.
    virtual bool copyTo(const QString &path) = 0;

    // Why the last write failed, in words for the user.
    virtual QString failureReason() const = 0;

    // The examinations' identities for the hospital's archive, kept beside
    // the records; valid while the store stays open.
    virtual std::unique_ptr<ExamIdentities> identities() = 0;
    // A reader of the statistics' counts that runs on a thread of its own
    // beside this store's work; null while the store is closed.
    virtual std::shared_ptr<ExamStatisticsSource> statisticsSource() const = 0;

    // Several writes that belong together. Write scopes nest; only the
    // outermost one commits, and one left without a commit undoes its writes.
    virtual bool beginWrite() = 0;
    virtual bool commitWrite() = 0;
    virtual void rollBackWrite() = 0;
};

// A write scope held for the length of a block: committed by commit(),
// undone when it goes out of scope without one.
class StoreTransaction
{
public:
    explicit StoreTransaction(ExamStore &store)
        : m_store(store)
        , m_active(store.beginWrite())
    {
    }
    ~StoreTransaction()
    {
        if (m_active)
            m_store.rollBackWrite();
    }
    StoreTransaction(const StoreTransaction &) = delete;
    StoreTransaction &operator=(const StoreTransaction &) = delete;

    bool isActive() const { return m_active; }
    bool commit()
    {
        if (!m_active)
            return false;
        m_active = false;
        return m_store.commitWrite();
    }

private:
    ExamStore &m_store;
    bool m_active;
};
