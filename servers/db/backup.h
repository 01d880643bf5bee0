#pragma once
// Copies of the central database taken while the servers keep writing, and
// putting such a copy back.
#include "servers/db/db_config.h"

#include <QString>

namespace qx::db {

// Writes a consistent copy of the database to `file` (replaced only once
// the copy is complete). SQLite: the online backup interface, which reads
// one snapshot while writers carry on. PostgreSQL: pg_dump's custom format
// of the connection's schema.
bool backupDatabase(const DbConfig &config, const QString &file, QString *error);

// Replaces the database's contents with those of a copy made by
// backupDatabase(), in one step: a copy that cannot be read leaves the
// database untouched.
bool restoreDatabase(const DbConfig &config, const QString &file, QString *error);

} // namespace qx::db
