#pragma once

#include <QtGlobal>

#include <functional>
#include <utility>
#include <vector>

// The order keys of a department's records, by position, without reading
// them all at the login: a database of millions of examinations is held as
// runs, one per year or month node (its key and the records up to the next
// node), each knowing how many records it holds; a run's own keys are read
// the first time a position or a key inside it is asked for (a month
// opened, a record read). Until then the run is only its first key and its
// count, so positions before and after it are known all the same. A run
// whose count tells its keys (every key from its first to the next run's,
// but those in deleted ranges) is never read.
class DepartmentKeys
{
public:
    // Reads the keys k with from <= k < to (to = -1: no upper bound) that
    // the holder follows, in order; false when they cannot be read.
    using Reader = std::function<bool(qint64 from, qint64 to, std::vector<qint64> *keys)>;
    // The first key and the record count of a run.
    struct Run
    {
        qint64 first = 0;
        qint64 count = 0;
    };

    void setReader(Reader reader) { m_reader = std::move(reader); }
    // Called when a run read did not hold the records its count promised
    // (another room's change not yet followed): every key was read again.
    void setRereadHandler(std::function<void()> handler) { m_reread = std::move(handler); }

    void clear();
    // Every key, read at once.
    void assignAll(std::vector<qint64> keys);
    // Runs in key order; the keys below the first run's first key are none.
    // removed: key ranges (both ends included) whose records were deleted;
    // a key is never given twice, so a run whose count equals the keys
    // between its first key and the next run's, less those removed, holds
    // every other one of them and is never read.
    void assignRuns(const std::vector<Run> &runs, std::vector<std::pair<qint64, qint64>> removed = {});

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // The key at a position, -1 when out of range or unreadable.
    qint64 at(size_t position) const;
    // The position of a key, -1 when no record has it (or it is unreadable).
    int positionOf(qint64 key) const;
    // The position of the first key >= key (size() when none).
    size_t lowerBound(qint64 key) const;
    // The largest key held, 0 when none.
    qint64 largest() const { return m_largest; }

    // A key above every key held, at the end.
    void append(qint64 key);
    // Takes out the keys from..to (both included).
    void eraseKeys(qint64 from, qint64 to);

    // Runs whose keys are held (for the tests and the benchmark).
    int runsRead() const;

private:
    struct Chunk
    {
        qint64 first = 0;             // the smallest key the chunk may hold
        qint64 count = 0;
        bool read = false;
        std::vector<qint64> keys;     // when read
    };
    // The chunk holding a position / a key; chunks.size() when none.
    size_t chunkOfPosition(size_t position, size_t *offset) const;
    size_t chunkOfKey(qint64 key) const;
    // exact: the run must hold its count (a read for a position); else the
    // keys read are taken as they are (a change being followed, already
    // made on the server).
    bool readChunk(size_t i, bool exact = true) const;
    // The keys of run i told by its count and the removed ranges; false
    // when they do not tell them.
    bool toldKeys(size_t i, std::vector<qint64> *keys) const;
    void readEverything() const;
    void recount() const;

    mutable std::vector<Chunk> m_chunks;
    // The position of each chunk's first record, kept while no count changes.
    mutable std::vector<size_t> m_starts;
    mutable bool m_startsValid = false;
    mutable size_t m_size = 0;
    mutable qint64 m_largest = 0;
    Reader m_reader;
    // Deleted key ranges, merged, in order (as of the runs' counts).
    std::vector<std::pair<qint64, qint64>> m_removed;
    std::function<void()> m_reread;
};
