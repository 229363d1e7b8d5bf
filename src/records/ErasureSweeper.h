#pragma once

#include <QObject>
#include <QTimer>

class RecordStore;

// Erases deleted records' companion rows in short steps from the event
// loop, so that overwriting a month of pictures never holds the window.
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
    // One step's work: batches for about ms; false once nothing is left or
    // a batch failed.
    bool eraseFor(int ms);

    // Records per transaction, and how long one step may take.
    static constexpr int kBatch = 4;
    static constexpr int kStepMs = 10;

private:
    void step();

    RecordStore &m_store;
    QTimer m_timer;
};
