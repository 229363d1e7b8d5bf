#pragma once

#include "Sqlite.h"

#include <QVariant>

#include <vector>

// Record numbers, 项目索引 and 父项索引 are positions, and deleting a record
// moves every later one up. So that a delete costs the same whatever the size
// of the database, the file does not store positions: each record keeps a
// stable order key (never renumbered, gaps allowed) and its parent's key, and
// the positions are derived from the keys when read. This is the map between
// the two, the keys of all records held in order and read again after a
// rollback undid a write the map had followed.
class OrderKeys
{
public:
    explicit OrderKeys(Sqlite::Connection &db)
        : m_db(db)
    {
    }

    // The keys of all records in order.
    const std::vector<qint64> &all() const;
    int count() const { return int(all().size()); }
    // How many keys are held without reading them, -1 when none are held.
    qint64 heldCount() const { return m_read ? qint64(m_keys.size()) : -1; }

    // The key of record number (from 1), -1 when there is none.
    qint64 keyOf(int number) const;
    // The position of a key, -1 when no record has it.
    int positionOfKey(qint64 key) const;
    // A parent key as a 父项索引: -1 for a year node (key 0).
    int parentPosition(qint64 parentKey) const;
    // The parent key the file holds for a record, -1 when there is no record.
    qint64 parentKeyOf(qint64 key) const;
    // A position or a parent index on the key scale, order kept.
    qint64 onKeyScale(qint64 position, bool parent) const;
    // The parent key a 父项索引 given for a record with ownKey stands for.
    qint64 parentKeyFor(const QVariant &parentIndex, qint64 ownKey) const;
    // The key of a record appended at the end: above every key there is.
    qint64 nextKey() const;

    // Follows a write of this connection.
    void appended(qint64 key) { m_keys.push_back(key); }
    void removed(int firstPosition, int lastPosition);
    // Takes the keys a full read in order found.
    void adopt(std::vector<qint64> keys) const;
    // The tables were rebuilt or closed: read the keys afresh.
    void forget();

private:
    Sqlite::Connection &m_db;
    mutable std::vector<qint64> m_keys;
    mutable bool m_read = false;
    mutable quint64 m_rollbacks = 0;
};
