#pragma once

#include "Postgres.h"

#include <QString>

// The password of a department's database is kept where libpq looks for
// it: the user's password file (~/.pgpass, or the file PGPASSFILE names),
// readable by the user alone. The workstation's own settings never hold it.
namespace PgPassFile {

QString path();
// Puts the password for the address's server, port, database and user in
// the file, in place of an earlier one for the same four; the file keeps
// mode 0600 from its first byte.
bool store(const Postgres::Address &address, const QString &password);
// The file's line for the address, unescaped; empty when there is none.
QString passwordFor(const Postgres::Address &address);

} // namespace PgPassFile
