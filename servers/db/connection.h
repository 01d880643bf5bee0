#pragma once
// Opening a connection to the central database with the session settings
// every user of it relies on (Korean time, WAL, busy timeout).
#include "servers/db/db_config.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace qx::db {

// The settings every session starts with (Korean time, ISO dates, WAL).
QStringList sessionStatements(Backend backend, int statementTimeoutMs = 0);

// A connection name no other connection of the process uses.
QString uniqueConnectionName(const QString &purpose);

// Opens a named connection; on failure returns an invalid/closed database,
// removes the name again and sets *error.
QSqlDatabase openDatabase(const DbConfig &config, const QString &connectionName, QString *error);

// Closes the connection and forgets its name. No query may be alive on it.
void closeDatabase(const QString &connectionName);

} // namespace qx::db
