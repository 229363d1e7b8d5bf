#include "OrderKeys.h"

#include "LocalSchema.h"

#include <algorithm>

using Sqlite::quoteIdentifier;
using Sqlite::Statement;

const std::vector<qint64> &OrderKeys::all() const
{
    if (!m_read || m_rollbacks != m_db.rollbacks()) {
        m_keys.clear();
        Statement st(m_db, QStringLiteral("SELECT rec FROM main.%1 ORDER BY rec").arg(quoteIdentifier(LocalSchema::Records)));
        while (st.step())
            m_keys.push_back(st.columnInt(0));
        m_read = true;
        m_rollbacks = m_db.rollbacks();
    }
    return m_keys;
}

qint64 OrderKeys::keyOf(int number) const
{
    const std::vector<qint64> &k = all();
    return number >= 1 && size_t(number) <= k.size() ? k[size_t(number - 1)] : -1;
}

int OrderKeys::positionOfKey(qint64 key) const
{
    const std::vector<qint64> &k = all();
    const auto it = std::lower_bound(k.begin(), k.end(), key);
    return it != k.end() && *it == key ? int(it - k.begin()) : -1;
}

int OrderKeys::parentPosition(qint64 parentKey) const
{
    return parentKey <= 0 ? -1 : positionOfKey(parentKey);
}

qint64 OrderKeys::parentKeyOf(qint64 key) const
{
    Statement st(m_db, QStringLiteral("SELECT parent FROM main.%1 WHERE rec = ?").arg(quoteIdentifier(LocalSchema::Records)));
    st.bindInt(1, key);
    return st.step() ? st.columnInt(0) : -1;
}

qint64 OrderKeys::onKeyScale(qint64 position, bool parent) const
{
    // Keys grow with the position, so comparisons keep their meaning.
    // Positions past the last record lie above every key, positions before
    // the first below every key; a parent index of -1 (a year node) is key 0.
    const std::vector<qint64> &k = all();
    if (parent && position == -1)
        return 0;
    if (position < 0)
        return parent ? -1 : 0;
    if (size_t(position) >= k.size())
        return k.empty() ? 1 : k.back() + 1;
    return k[size_t(position)];
}

qint64 OrderKeys::parentKeyFor(const QVariant &parentIndex, qint64 ownKey) const
{
    // A parent outside the records (only a broken caller asks for one)
    // makes the record a root rather than pointing into nowhere.
    const qint64 p = parentIndex.toLongLong();
    const qint64 count = qint64(all().size());
    if (p == count)
        return ownKey;
    return p >= 0 && p < count ? all()[size_t(p)] : 0;
}

qint64 OrderKeys::nextKey() const
{
    return all().empty() ? 1 : all().back() + 1;
}

void OrderKeys::removed(int firstPosition, int lastPosition)
{
    m_keys.erase(m_keys.begin() + firstPosition, m_keys.begin() + lastPosition + 1);
}

void OrderKeys::adopt(std::vector<qint64> keys) const
{
    m_keys = std::move(keys);
    m_read = true;
    m_rollbacks = m_db.rollbacks();
}

void OrderKeys::forget()
{
    m_keys.clear();
    m_read = false;
}
