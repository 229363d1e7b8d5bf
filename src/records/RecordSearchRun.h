#pragma once

#include "RecordSearch.h"

#include <QList>
#include <QObject>

#include <memory>

class ExamStore;

// One row of the result list.
struct SearchHit
{
    enum Kind { Male, Female, Other };
    int itemIndex = 0;  // the record's item in the record tree
    // What tells the record apart when others' deletes have moved it.
    int itemNumber = 0; // 项目编号
    QString itemName;   // 项目名称
    QString name;       // 姓名 for a man or a woman, else 项目名称
    QString sex;        // "男", "女" or empty
    QString path;
    int number = 0;     // running number in this search, from 1
    Kind kind = Other;
};

// A search over the open examination database, newest record first. The
// scan runs in short steps from the event loop, so the window repaints and
// a stop request is heard while it runs; a second search cannot start until
// this one has ended, whichever way it ends.
class RecordSearchRun : public QObject
{
    Q_OBJECT
public:
    enum class Start { Started, Busy, EmptyInput, Overlap };

    explicit RecordSearchRun(ExamStore &store, QObject *parent = nullptr);
    ~RecordSearchRun() override;

    Start start(const SearchQuery &query);
    // Asks the scan to stop before its next record; the hits so far stay.
    void stop();
    bool isRunning() const { return m_running; }

    // Records read at a time, and how long one step may run before the
    // event loop gets its turn (tests use 1 and 0: one record per step).
    // Without it the reads grow while they stay quick and shrink when slow.
    void setPace(int recordsPerRead, int millisecondsPerStep);

signals:
    void found(const QList<SearchHit> &hits);
    void finished(bool stopped);

private:
    void step();
    void finish(bool stopped);

    ExamStore &m_store;
    SearchQuery m_query;
    QStringList m_fields;
    Condition m_filter;
    std::unique_ptr<RecordPathText> m_paths;
    bool m_running = false;
    bool m_stopRequested = false;
    int m_next = 0;  // the next record number to test, counting down
    int m_hits = 0;
    int m_perRead = 256;
    int m_stepMs = 20;
    bool m_adaptive = true;
};
