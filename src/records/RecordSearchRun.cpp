/*
 * Runs a SearchQuery over the store from the highest record number down to 1, in timed steps that
 * zero-delay single-shot timers schedule from the event loop. start() checks the query, fixes the
 * fields to read and the store filter, sets m_next to the record count and schedules the first
 * step. Each step() reads stretches of records ending at m_next, tests them newest first, emits
 * found() once with that step's hits, and then schedules itself again or calls finish(). m_running
 * turns away a second start, and stop() only sets a flag that the next step reads.
 */
#include "RecordSearchRun.h"

#include "ExamText.h"
#include "ExamStore.h"

#include <QElapsedTimer>
#include <QTimer>

RecordSearchRun::RecordSearchRun(ExamStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
}

RecordSearchRun::~RecordSearchRun() = default;

void RecordSearchRun::setPace(int recordsPerRead, int millisecondsPerStep)
{
    m_perRead = std::max(1, recordsPerRead);
    m_stepMs = std::max(0, millisecondsPerStep);
    m_adaptive = false;
}

RecordSearchRun::Start RecordSearchRun::start(const SearchQuery &query)
{
    if (m_running)
        return Start::Busy;
    if (query.isEmpty())
        return Start::EmptyInput;
    if (query.exclusionOverlaps())
        return Start::Overlap;
    m_query = query;
    m_fields = query.fieldsToRead();
    // Every hit carries the item number and name, so these two fields are read whatever the query
    // itself needs.
    for (const QString &f : {ExamField::ItemNumber, ExamField::ItemName}) {
        if (!m_fields.contains(f))
            m_fields << f;
    }
    m_filter = query.storeFilter();
    m_paths = std::make_unique<RecordPathText>(m_store);
    m_running = true;
    m_stopRequested = false;
    m_hits = 0;
    // Record numbers start at 1. With 500 records the first read ends at 500, and the scan ends
    // once m_next drops below 1; a closed store gives 0, so the first step finishes at once.
    m_next = m_store.isOpen() ? m_store.recordCount() : 0;
    QTimer::singleShot(0, this, &RecordSearchRun::step);
    return Start::Started;
}

void RecordSearchRun::stop()
{
    if (m_running)
        m_stopRequested = true;
}

void RecordSearchRun::step()
{
    if (!m_running)
        return;
    QElapsedTimer clock;
    clock.start();
    QList<SearchHit> hits;
    do {
        if (m_stopRequested || m_next < 1 || !m_store.isOpen())
            break;
        // With m_next at 500 and 256 per read, first is 245 and the read covers 245..500. Near the
        // start it clamps to 1 rather than going below.
        const int first = std::max(1, m_next - m_perRead + 1);
        QElapsedTimer read;
        read.start();
        const QList<ExamRecord> rows = m_store.records(first, m_next, m_fields, m_filter);
        if (m_adaptive) {
            // Fewer, larger reads while the file answers fast; smaller ones
            // when it has to come from the disk, so a step stays short.
            const qint64 ms = read.elapsed();
            if (ms < 4)
                m_perRead = std::min(m_perRead * 2, 8192);
            else if (ms > 12)
                m_perRead = std::max(m_perRead / 2, 64);
        }
        // The store returns a stretch in ascending order, so it is walked backwards to keep the
        // hits newest first.
        for (auto r = rows.crbegin(); r != rows.crend(); ++r) {
            if (!m_query.matches(*r))
                continue;
            SearchHit hit;
            hit.itemIndex = r->itemIndex;
            hit.itemNumber = r->itemNumber;
            hit.itemName = r->itemName;
            hit.kind = r->sex == 1 ? SearchHit::Male : r->sex == 2 ? SearchHit::Female : SearchHit::Other;
            hit.name = hit.kind == SearchHit::Other ? r->itemName : r->name;
            hit.sex = ExamText::sex(r->sex);
            hit.path = m_paths->of(r->parentIndex, r->itemName);
            // Running numbers count over the whole search, not per step, because m_hits is reset
            // only in start().
            hit.number = ++m_hits;
            hits << hit;
        }
        m_next = first - 1;
    } while (clock.elapsed() < m_stepMs);
    if (!hits.isEmpty())
        emit found(hits);
    // The loop's exit tests are checked again to choose between finishing and another step.
    // finished() gets true only when a stop was asked for.
    if (m_stopRequested || m_next < 1 || !m_store.isOpen())
        finish(m_stopRequested);
    else
        QTimer::singleShot(0, this, &RecordSearchRun::step);
}

void RecordSearchRun::finish(bool stopped)
{
    m_running = false;
    m_stopRequested = false;
    // The path cache is dropped, so the next search reads parent names afresh from a store that
    // may have changed.
    m_paths.reset();
    emit finished(stopped);
}
