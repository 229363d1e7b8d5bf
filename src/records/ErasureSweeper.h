#pragma once

#include <QObject>
#include <QTimer>

class RecordStore;

// Erases deleted records' companion rows in short steps from the event
// loop, so that overwriting a month of pictures never holds the window.
// Each step is one transaction, commit included; as a commit costs the same
// for one record as for many, the number of records per step follows the
// time the last steps took, to keep each near StepMs. Where the disk makes
// even the shortest step (one record and its commit, mostly the commit's
// flushes) longer than that, steps are let grow to twice the shortest, so
// the commits take no more time than the erasing itself.
class ErasureSweeper : public QObject
{
    Q_OBJECT
public:
    explicit ErasureSweeper(RecordStore &store, QObject *parent = nullptr);

    // Starts stepping unless it already is.
    void sweepSoon();
    void stop();
    bool isSweeping() const { return m_timer.isActive(); }
    // Erases what is left, for up to budgetMs (closing the database).
    void finish(int budgetMs);
    // Batches for about ms; false once nothing is left or a batch failed.
    bool eraseFor(int ms);
    // One step: one batch of the current size, which then follows the time
    // it took. False once nothing is left or the batch failed.
    bool eraseStep();
    int batchSize() const { return m_batch; }
    // The records for the next step after one of batch records took
    // elapsedNs, the shortest step so far having taken shortestNs.
    static int nextBatch(int batch, qint64 elapsedNs, qint64 shortestNs);

    // How long one step should take, and the bounds of its records.
    static constexpr int StepMs = 20;
    static constexpr int MinBatch = 1;
    static constexpr int MaxBatch = 512;

private:
    void step();

    RecordStore &m_store;
    QTimer m_timer;
    int m_batch = MinBatch;
    qint64 m_shortestNs = -1;
};
