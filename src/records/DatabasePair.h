#pragma once

#include "ExamSchema.h"
#include "Sqlite.h"

#include <QList>
#include <QString>

// The two files of a local examination database: the .edb file with the
// small fields and its companion .edt file with the memo and picture fields,
// one SQLite database (the companion attached) so that a write spanning both
// is one transaction. This is what concerns the pair as files: creating it,
// telling that two files belong together, replacing and copying it whole,
// and the journals a killed commit leaves beside it.
namespace DatabasePair {

// The companion file: "edb" replaced by "edt" (any letter case) in the file name.
QString companionPath(const QString &path);
// Creates an empty database (both files). An existing pair is replaced only
// once the new one is complete, and stays as it was when creation fails.
bool create(const QString &path, const QList<FieldDef> &fields);

// A journal or super-journal beside the pair, left by a commit that did not
// finish: SQLite puts the files back as they were when it first reads them,
// which may make them longer than they are now.
bool hasJournal(const QString &path, const QString &edt);
// The file starts like an SQLite database and, with checkLength, is at least
// as long as its header says: a truncated copy is refused before SQLite ever
// touches it. The length says nothing while a journal may restore it.
bool looksComplete(const QString &path, bool checkLength = true);
// A replacement (below) moves the main file aside first and renames the new
// main file into place last, so a main file missing beside a ".replaced" one
// means the replacement was cut short: the old files go back, the main file
// last, so that a recovery cut short in turn is taken up again. A main file
// in place means the new pair was complete: what was moved aside goes.
// With temporaries, the files of a creation or a copy cut short go as well.
void recoverReplacement(const QString &path, bool temporaries);
// Puts a complete new pair (main file and companion) in the place of path's
// pair. Whatever stands there, with its journals, is moved aside first and
// removed only once the new pair is in place; when a step fails the old
// files are put back, so a failed replacement loses nothing.
bool replace(const QString &newMain, const QString &newEdt, const QString &path);
// A super-journal beside the database names the journals of one commit
// over several files. Once the connection holds both files and SQLite has
// rolled back whatever was hot, one whose journals are gone or are ours is
// an orphan a kill left behind.
void removeOrphanSuperJournals(const QString &path, const QString &edt);

// The URI that opens an existing file for reading and writing.
QString uriFor(const QString &path);
bool attach(Sqlite::Connection &db, const QString &path, const QString &alias);

// Gives the pair in the two schemas its identity and a first stamp.
bool createIdentity(Sqlite::Connection &db, const QString &mainSchema, const QString &edtSchema);

// The identity the pair was given (a UUID), empty when it has none.
QString identity(Sqlite::Connection &db);

enum class Verdict {
    Paired,      // both files carry the same identity and stamp
    Untied,      // a database from before the pairs were tied, its files agreeing
    Mismatched,  // the companion belongs to another database or another moment
    Unreadable,  // the check itself failed
};
// Whether the open main file ("main") and companion ("edt") belong together.
Verdict check(Sqlite::Connection &db);
// Temporary triggers that renew the stamp of both files at every change of
// the companion's records. With the erasure list, a delete that lists rows
// for erasure is the change; erasing them later changes nothing.
bool installStamp(Sqlite::Connection &db, bool erasureList);

// Writes a consistent copy of the open pair to path's pair.
bool copy(Sqlite::Connection &db, const QString &path);

} // namespace DatabasePair
