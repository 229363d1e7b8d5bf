#pragma once

#include <QList>
#include <QString>

namespace Postgres {
class Connection;
}

// The department database's layout, kept as numbered SQL migrations in the
// program (migrations/NNNN_name.sql). The database records which it has in
// qcws_migrations; the program applies the missing ones in one transaction
// when its role may, and otherwise names the file the administrator runs.
namespace DepartmentSchema {

struct Migration
{
    int version = 0;
    QString fileName;  // as in the repository: 0001_examinations.sql
    QString sql;
};

// Every migration this program knows, in order.
const QList<Migration> &migrations();
// The layout this program works with: the last migration's number.
int currentVersion();

enum class State { Current, Applied, Older, Newer, NoRights, Failed };
struct Check
{
    State state = State::Failed;
    int databaseVersion = 0;
    QString pendingFile;  // the first migration the database lacks
    QString message;      // the server's words when applying failed
};
// Reads the database's version and, when it is older and apply is true,
// applies the missing migrations in one transaction.
Check bringUpToDate(Postgres::Connection &db, bool apply = true);

} // namespace DepartmentSchema
