#pragma once
// PostgreSQL through libpq for the executor's hot path: values are read as
// the server's own text and converted only where that text differs from
// what the clients parse (booleans, reals, fractions of seconds).
#include "servers/db/central_db.h"

#include <QSqlDatabase>
#include <atomic>
#include <string>

struct pg_conn;

namespace qx::db {

// The libpq connection under a QPSQL connection; null for any other driver.
pg_conn *postgresHandle(const QSqlDatabase &db);

// `abandon`, when set during the run, cancels the statement on the server.
QueryResult runOnPostgres(pg_conn *connection, const std::string &sql, const RunLimits &limits = {},
                          const std::atomic_bool *abandon = nullptr);

} // namespace qx::db
