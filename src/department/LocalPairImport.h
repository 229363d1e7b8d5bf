#pragma once

#include <QString>

#include <functional>

class DepartmentStore;
class RecordStore;

// What an import did, for the summary at its end.
struct ImportSummary
{
    int total = 0;          // examinations in the room's pair
    int examinations = 0;   // filed into the department's database by this run
    int pictures = 0;       // of those, with a report picture
    int skipped = 0;        // already there (an earlier run, or a run cut short)
    int failed = 0;         // could not be read from the pair; a later run tries them again
    bool stopped = false;   // the user stopped it, or the batch limit came
    QString error;          // why it broke off, in words for the user; empty when it did not

    // Every examination of the pair is in the department's database.
    bool complete() const { return error.isEmpty() && !stopped && failed == 0 && examinations + skipped == total; }
};

// Moves a room in: copies the examinations of its local pair (.edb / .edt)
// into the department's database, under year and month nodes named as in
// the pair, appended after what the department has, in the pair's order.
//
// It works in batches, each one transaction of the department's database
// that files the batch's examinations and notes each one as the pair's
// (the pair's identity and the examination's 项目编号, unique in the
// database). So a run cut short by a kill or a lost server leaves whole
// batches, a later run files only what is missing, and a run over a pair
// already imported files nothing.
class LocalPairImport
{
public:
    LocalPairImport(RecordStore &source, DepartmentStore &target);

    // Examinations per batch (each batch holds the department's write lock
    // while it files, so other rooms wait no longer than one batch).
    void setBatchSize(int examinations) { m_batchSize = examinations > 0 ? examinations : 1; }
    // Stops after this many batches that filed anything (0: no limit).
    void setBatchLimit(int batches) { m_batchLimit = batches; }
    // Hears after every batch: examinations dealt with so far (filed,
    // skipped or failed) of the total. Returning false stops the import
    // there; what was filed stays.
    void setProgress(std::function<bool(int done, int total)> progress) { m_progress = std::move(progress); }

    ImportSummary run();

private:
    RecordStore &m_source;
    DepartmentStore &m_target;
    int m_batchSize = 50;
    int m_batchLimit = 0;
    std::function<bool(int, int)> m_progress;
};
