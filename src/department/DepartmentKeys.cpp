/*
 * Keeps the ordered record keys as chunks, each a first key and a count, whose key vectors are
 * filled on demand from the reader or derived from the removed ranges. recount turns the counts
 * into m_starts, the position of each chunk's first record, so positions and keys can be found by
 * binary search; every change to a count clears m_startsValid. When an exact read finds a count
 * that no longer holds, readEverything replaces all chunks with one fully read chunk and calls the
 * reread handler, and the caller looks its position up again.
 */
#include "DepartmentKeys.h"

#include <algorithm>
#include <limits>

void DepartmentKeys::clear()
{
    m_chunks.clear();
    m_removed.clear();
    m_starts.clear();
    m_startsValid = false;
    m_size = 0;
    m_largest = 0;
}

void DepartmentKeys::assignAll(std::vector<qint64> keys)
{
    clear();
    Chunk c;
    // The keys are taken as ascending: the first and the largest come from the two ends.
    c.first = keys.empty() ? 0 : keys.front();
    c.count = qint64(keys.size());
    c.read = true;
    m_size = keys.size();
    m_largest = keys.empty() ? 0 : keys.back();
    c.keys = std::move(keys);
    m_chunks.push_back(std::move(c));
}

void DepartmentKeys::assignRuns(const std::vector<Run> &runs, std::vector<std::pair<qint64, qint64>> removed)
{
    clear();
    // Sorted, then merged: ranges that overlap or touch join, e.g. (5,8),(9,12),(20,22) become
    // (5,12),(20,22); a range with to < from is dropped.
    std::sort(removed.begin(), removed.end());
    for (const auto &[from, to] : removed) {
        if (to < from)
            continue;
        if (!m_removed.empty() && from <= m_removed.back().second + 1)
            m_removed.back().second = std::max(m_removed.back().second, to);
        else
            m_removed.emplace_back(from, to);
    }
    for (const Run &r : runs) {
        Chunk c;
        c.first = r.first;
        c.count = r.count;
        m_size += size_t(r.count);
        m_largest = std::max(m_largest, r.first);
        m_chunks.push_back(std::move(c));
    }
}

void DepartmentKeys::recount() const
{
    if (m_startsValid)
        return;
    // Prefix sums of the counts: counts 3,0,5 give starts 0,3,3 and size 8.
    m_starts.resize(m_chunks.size());
    size_t at = 0;
    for (size_t i = 0; i < m_chunks.size(); ++i) {
        m_starts[i] = at;
        at += size_t(m_chunks[i].count);
    }
    m_size = at;
    m_startsValid = true;
}

size_t DepartmentKeys::chunkOfPosition(size_t position, size_t *offset) const
{
    recount();
    if (position >= m_size)
        return m_chunks.size();
    // The last chunk starting at or before the position that holds records.
    size_t i = size_t(std::upper_bound(m_starts.begin(), m_starts.end(), position) - m_starts.begin()) - 1;
    while (m_chunks[i].count == 0)
        --i; // empty chunks share their start with the next one
    *offset = position - m_starts[i];
    return i;
}

size_t DepartmentKeys::chunkOfKey(qint64 key) const
{
    // The last chunk whose first key is <= key.
    const auto it = std::upper_bound(m_chunks.begin(), m_chunks.end(), key, [](qint64 k, const Chunk &c) { return k < c.first; });
    // A key below every chunk's first key gives chunks.size(): no chunk holds it.
    return it == m_chunks.begin() ? m_chunks.size() : size_t(it - m_chunks.begin()) - 1;
}

void DepartmentKeys::readEverything() const
{
    std::vector<qint64> keys;
    // from 0 and to -1 ask for every key; a failed read leaves the chunks as they were.
    if (!m_reader || !m_reader(0, -1, &keys))
        return;
    // assignAll is a non-const member; the state it replaces is mutable, so const lookups can
    // reset it.
    const_cast<DepartmentKeys *>(this)->assignAll(std::move(keys));
    if (m_reread)
        m_reread();
}

bool DepartmentKeys::readChunk(size_t i, bool exact) const
{
    Chunk &c = m_chunks[i];
    if (c.read)
        return true;
    if (!m_reader)
        return false;
    // The next run's first key bounds the read; the last run reads with no upper bound.
    const qint64 to = i + 1 < m_chunks.size() ? m_chunks[i + 1].first : -1;
    std::vector<qint64> keys;
    // The reader is asked only when the count and the removed ranges do not already tell the keys.
    if (!toldKeys(i, &keys) && !m_reader(c.first, to, &keys))
        return false;
    if (exact && qint64(keys.size()) != c.count) {
        // The run changed on the server before this connection followed
        // the change: positions are read again from every key.
        readEverything();
        return false;
    }
    // Not exact: the count follows what was read, and the starts are recomputed at the next
    // lookup.
    if (qint64(keys.size()) != c.count) {
        c.count = qint64(keys.size());
        m_startsValid = false;
    }
    c.keys = std::move(keys);
    c.read = true;
    return true;
}

bool DepartmentKeys::toldKeys(size_t i, std::vector<qint64> *keys) const
{
    // The last run reaches to keys given after the count was taken.
    if (i + 1 >= m_chunks.size())
        return false;
    // E.g. first 100, next run 110, count 7, removed (103,105): 10 keys less 3 removed is 7, so
    // the keys are 100 to 102 and 106 to 109.
    const qint64 first = m_chunks[i].first, end = m_chunks[i + 1].first, count = m_chunks[i].count;
    if (count <= 0 || end <= first)
        return false;
    // As many records as keys between this run's first key and the next
    // run's, less those deleted: every other one of those keys is a record.
    const auto inside = std::lower_bound(m_removed.begin(), m_removed.end(), first,
                                         [](const std::pair<qint64, qint64> &range, qint64 key) { return range.second < key; });
    qint64 removed = 0;
    for (auto q = inside; q != m_removed.end() && q->first < end; ++q)
        removed += std::min(q->second, end - 1) - std::max(q->first, first) + 1;
    if (end - first - removed != count)
        return false;
    keys->clear();
    keys->reserve(size_t(count));
    qint64 k = first;
    for (auto q = inside; q != m_removed.end() && q->first < end; ++q) {
        for (; k < q->first; ++k)
            keys->push_back(k);
        k = std::max(k, q->second + 1);
    }
    for (; k < end; ++k)
        keys->push_back(k);
    return true;
}

qint64 DepartmentKeys::at(size_t position) const
{
    size_t offset = 0;
    size_t i = chunkOfPosition(position, &offset);
    if (i >= m_chunks.size())
        return -1;
    if (offset == 0 && m_chunks[i].first > 0 && !m_chunks[i].read)
        return m_chunks[i].first; // a run starts with its node's own key
    if (!readChunk(i)) {
        // Read again from every key: one chunk now.
        i = chunkOfPosition(position, &offset);
        if (i >= m_chunks.size() || !m_chunks[i].read)
            return -1;
    }
    return m_chunks[i].keys[offset];
}

size_t DepartmentKeys::lowerBound(qint64 key) const
{
    recount();
    size_t i = chunkOfKey(key);
    if (i >= m_chunks.size())
        return 0;
    // An unread run's first key is at the run's start position, so that key is answered without a
    // read.
    if (key == m_chunks[i].first && m_chunks[i].first > 0 && m_chunks[i].count > 0 && !m_chunks[i].read)
        return m_starts[i];
    if (!readChunk(i)) {
        // readChunk may have replaced every chunk, so the starts and the chunk holding the key are
        // found again.
        recount();
        i = chunkOfKey(key);
        if (i >= m_chunks.size() || !m_chunks[i].read)
            return m_size;
    }
    recount();
    const Chunk &c = m_chunks[i];
    // The run's start plus the keys below key inside it: start 40 with keys 100,101,106 and key
    // 104 gives 42.
    return m_starts[i] + size_t(std::lower_bound(c.keys.begin(), c.keys.end(), key) - c.keys.begin());
}

int DepartmentKeys::positionOf(qint64 key) const
{
    const size_t p = lowerBound(key);
    // lowerBound gives the first key at or above key; only an exact match there is a record with
    // that key.
    return p < m_size && at(p) == key ? int(p) : -1;
}

void DepartmentKeys::append(qint64 key)
{
    recount();
    // An empty holder gets a first chunk, already read, starting at the key.
    if (m_chunks.empty()) {
        Chunk c;
        c.first = key;
        c.read = true;
        m_chunks.push_back(std::move(c));
    }
    size_t last = m_chunks.size() - 1;
    // Read as it is, not exact: the last run also holds keys given after its count was taken.
    if (!m_chunks[last].read)
        readChunk(last, false);
    Chunk &c = m_chunks[last];
    // Only a chunk whose keys are held takes the new key and a higher count.
    if (c.read) {
        c.keys.push_back(key);
        ++c.count;
    }
    m_largest = std::max(m_largest, key);
    m_startsValid = false;
    recount();
}

void DepartmentKeys::eraseKeys(qint64 from, qint64 to)
{
    if (to < from || m_chunks.empty())
        return;
    // A from below every chunk's first key starts the scan at the first chunk.
    size_t first = chunkOfKey(from);
    if (first >= m_chunks.size())
        first = 0;
    for (size_t i = first; i < m_chunks.size() && m_chunks[i].first <= to; ++i) {
        Chunk &c = m_chunks[i];
        // The last key this chunk may hold: just below the next chunk's first key, unbounded for
        // the last chunk.
        const qint64 end = i + 1 < m_chunks.size() ? m_chunks[i + 1].first - 1 : std::numeric_limits<qint64>::max();
        if (!c.read && from <= c.first && end <= to) {
            // The whole run goes: its keys need not be read.
            c.count = 0;
            c.read = true;
            c.keys.clear();
            continue;
        }
        // A run only partly in the range is read as it is and the keys from..to are cut out by
        // binary search; a failed read stops the erasing at this run.
        if (!readChunk(i, false))
            break;
        Chunk &r = m_chunks[i];
        const auto a = std::lower_bound(r.keys.begin(), r.keys.end(), from);
        r.keys.erase(a, std::upper_bound(a, r.keys.end(), to));
        r.count = qint64(r.keys.size());
    }
    // Counts changed, so the starts and the size are recomputed.
    m_startsValid = false;
    recount();
}

int DepartmentKeys::runsRead() const
{
    return int(std::count_if(m_chunks.begin(), m_chunks.end(), [](const Chunk &c) { return c.read; }));
}
