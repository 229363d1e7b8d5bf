#include "ErasureSweeper.h"

#include "RecordStore.h"

#include <QElapsedTimer>

#include <algorithm>

ErasureSweeper::ErasureSweeper(RecordStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    // Each step returns to the event loop, which paints and takes input
    // before the next; no pause besides, so the erasure ends soon.
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &ErasureSweeper::step);
}

void ErasureSweeper::sweepSoon()
{
    if (!m_timer.isActive()) {
        // The disk may have become busier or quieter since the last sweep.
        m_shortestNs = -1;
        m_timer.start();
    }
}

void ErasureSweeper::stop()
{
    m_timer.stop();
}

void ErasureSweeper::finish(int budgetMs)
{
    stop();
    if (m_store.isOpen())
        eraseFor(budgetMs);
}

void ErasureSweeper::step()
{
    if (!m_store.isOpen() || !eraseStep())
        stop();
}

bool ErasureSweeper::eraseStep()
{
    QElapsedTimer clock;
    clock.start();
    // A failed batch (disk full, damage) is tried again at the next delete or open.
    const int left = m_store.eraseDeleted(m_batch);
    const qint64 took = clock.nsecsElapsed();
    m_shortestNs = m_shortestNs < 0 ? took : std::min(m_shortestNs, took);
    m_batch = nextBatch(m_batch, took, m_shortestNs);
    return left > 0;
}

int ErasureSweeper::nextBatch(int batch, qint64 elapsedNs, qint64 shortestNs)
{
    // At most twice as many as last time (a record may hold more pictures
    // than the ones before it); fewer at once when a step took too long.
    const double target = std::max(StepMs * 1e6, 2.0 * double(shortestNs));
    const double scaled = batch * target / std::max<double>(double(elapsedNs), 1);
    return std::clamp(int(std::min(scaled, 2.0 * batch)), MinBatch, MaxBatch);
}

bool ErasureSweeper::eraseFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    do {
        if (!eraseStep())
            return false;
    } while (clock.elapsed() < ms);
    return true;
}
