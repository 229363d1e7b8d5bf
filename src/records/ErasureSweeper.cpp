#include "ErasureSweeper.h"

#include "RecordStore.h"

#include <QElapsedTimer>

ErasureSweeper::ErasureSweeper(RecordStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    // A short pause between steps leaves the event loop its turn.
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, &ErasureSweeper::step);
}

void ErasureSweeper::sweepSoon()
{
    if (!m_timer.isActive())
        m_timer.start();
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
    if (!m_store.isOpen() || !eraseFor(kStepMs))
        stop();
}

bool ErasureSweeper::eraseFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    do {
        // A failed batch (disk full, damage) is tried again at the next delete or open.
        if (m_store.eraseDeleted(kBatch) <= 0)
            return false;
    } while (clock.elapsed() < ms);
    return true;
}
