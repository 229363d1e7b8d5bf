/*
 * Forwards every ExamStore call to whichever store it currently targets, so pages holding a
 * reference to this object follow a switch of the underlying database. Its only state is the
 * target and the damage and refusal handlers given to it, which it keeps so setTarget can move
 * them to a new target; every other call passes straight through.
 */
#pragma once

#include "ExamStore.h"

// The examination database every page holds on to: the room's own file
// pair or the department's server, whichever the login opened. Pages keep a
// reference to this one object; what it forwards to changes only while no
// database is open.
class ActiveExamStore : public ExamStore
{
public:
    // The initial store must outlive this object; no handlers are installed on it here.
    explicit ActiveExamStore(ExamStore &initial)
        : m_target(&initial)
    {
    }

    // The store behind it from now on; the handlers go with it.
    void setTarget(ExamStore &store)
    {
        // Retargeting to the same store returns early, leaving its handlers in place.
        if (&store == m_target)
            return;
        // The old store gets empty handlers so it no longer reports into the pages' callbacks.
        m_target->setDamageHandler({});
        m_target->setRefusalHandler({});
        m_target = &store;
        // The new store receives the handlers last given to this object, which are empty functions
        // if none were set yet.
        m_target->setDamageHandler(m_damageHandler);
        m_target->setRefusalHandler(m_refusalHandler);
    }
    // The store currently forwarded to.
    ExamStore &target() const { return *m_target; }

    bool isOpen() const override { return m_target->isOpen(); }
    const QString &path() const override { return m_target->path(); }
    void close() override { m_target->close(); }
    bool isReadOnly() const override { return m_target->isReadOnly(); }
    bool isDamaged() const override { return m_target->isDamaged(); }
    const QString &damagedFile() const override { return m_target->damagedFile(); }
    void setDamageHandler(std::function<void(const QString &)> handler) override
    {
        // A copy is kept before the handler moves on, so setTarget can install it on a later
        // target.
        m_damageHandler = handler;
        m_target->setDamageHandler(std::move(handler));
    }
    void setRefusalHandler(std::function<void()> handler) override
    {
        m_refusalHandler = handler;
        m_target->setRefusalHandler(std::move(handler));
    }

    QList<FieldDef> fields() const override { return m_target->fields(); }
    bool fieldExists(const QString &name) const override { return m_target->fieldExists(name); }

    int recordCount() const override { return m_target->recordCount(); }
    std::optional<ExamRecord> record(int number) const override { return m_target->record(number); }
    QVariant field(int number, const QString &name) const override { return m_target->field(number, name); }
    bool setField(int number, const QString &name, const QVariant &value) override { return m_target->setField(number, name, value); }
    bool setFields(int number, const QList<std::pair<QString, QVariant>> &values) override { return m_target->setFields(number, values); }
    int append(const ExamRecord &record) override { return m_target->append(record); }
    bool removeRange(int first, int last) override { return m_target->removeRange(first, last); }

    int findFirst(const Condition &condition) const override { return m_target->findFirst(condition); }
    // Default arguments on virtual functions follow the caller's static type: calls through an
    // ExamStore reference use ExamStore's defaults, not these.
    int count(const Condition &condition = {}) const override { return m_target->count(condition); }
    int maxValue(const QString &field, const Condition &condition = {}) const override { return m_target->maxValue(field, condition); }
    int minValue(const QString &field, const Condition &condition = {}) const override { return m_target->minValue(field, condition); }
    int locate(int number, int itemNumber, const QString &itemName) const override { return m_target->locate(number, itemNumber, itemName); }

    bool holdsRoomUid(const QString &roomUid) const override { return m_target->holdsRoomUid(roomUid); }

    int recordNumberOfIndex(int itemIndex) const override { return m_target->recordNumberOfIndex(itemIndex); }
    int subtreeEnd(int itemIndex) const override { return m_target->subtreeEnd(itemIndex); }
    int newItemNumber() const override { return m_target->newItemNumber(); }
    int appendNode(const QString &name, int parentIndex, int icon) override { return m_target->appendNode(name, parentIndex, icon); }
    int deleteSubtree(int itemIndex) override { return m_target->deleteSubtree(itemIndex); }
    bool setExpanded(int itemIndex, bool expanded) override { return m_target->setExpanded(itemIndex, expanded); }
    QList<TreeRow> treeRows() const override { return m_target->treeRows(); }
    void readTreeRows(TreeRowReader &reader) const override { m_target->readTreeRows(reader); }
    std::optional<QList<TreeRow>> folderRows() const override { return m_target->folderRows(); }
    QList<TreeRow> treeRowsBetween(int first, int last) const override { return m_target->treeRowsBetween(first, last); }

    QList<ExamRecord> records(int first, int last, const QStringList &fields, const Condition &condition = {}) const override
    {
        return m_target->records(first, last, fields, condition);
    }
    std::pair<int, int> examinationSpan(const QDate &first, const QDate &last) const override
    {
        return m_target->examinationSpan(first, last);
    }

    int erasuresPending() const override { return m_target->erasuresPending(); }
    bool copyTo(const QString &path) override { return m_target->copyTo(path); }
    QString failureReason() const override { return m_target->failureReason(); }
    // Ownership of the returned identities comes straight from the current target.
    std::unique_ptr<ExamIdentities> identities() override { return m_target->identities(); }
    std::shared_ptr<ExamStatisticsSource> statisticsSource() const override { return m_target->statisticsSource(); }
    // setTarget does not check for an open write, so begin, commit and roll-back reach the same
    // store only while the target stays unchanged between them.
    bool beginWrite() override { return m_target->beginWrite(); }
    bool commitWrite() override { return m_target->commitWrite(); }
    void rollBackWrite() override { m_target->rollBackWrite(); }

private:
    // Never null: it is only ever set from references.
    ExamStore *m_target;
    // The handlers last set through this object, held to hand on to each new target.
    std::function<void(const QString &)> m_damageHandler;
    std::function<void()> m_refusalHandler;
};
