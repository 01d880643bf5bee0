#pragma once
// PostgreSQL through libpq for the executor's hot path: values are read as
// the server's own text and converted only where that text differs from
// what the clients parse (booleans, reals, fractions of seconds).
#include "servers/db/central_db.h"

#include <QSqlDatabase>
#include <atomic>
#include <memory>
#include <string>

struct pg_conn;
struct pg_result;

namespace qx::db {

// The libpq connection under a QPSQL connection; null for any other driver.
pg_conn *postgresHandle(const QSqlDatabase &db);

class PgRowReader;

struct PgResultDeleter {
    void operator()(pg_result *result) const;
};
using PgResult = std::unique_ptr<pg_result, PgResultDeleter>;

// One translated text on one connection.
class PgStatement {
public:
    PgStatement(pg_conn *connection, std::string sql);
    ~PgStatement();
    PgStatement(const PgStatement &) = delete;
    PgStatement &operator=(const PgStatement &) = delete;

    // `abandon`, when set during the run, cancels the statement on the server.
    QueryResult run(const RunOptions &options = {}, const std::atomic_bool *abandon = nullptr);
    // The connection is about to close and the server forgets the prepared
    // statement with it: going then asks the server nothing.
    void leaveToSessionEnd() { m_prepared = false; }

private:
    PgResult execute(const std::atomic_bool *abandon, PgRowReader &rows);
    PgResult runPrepared(const std::atomic_bool *abandon, PgRowReader &rows);

    static std::atomic<quint64> s_names;
    pg_conn *m_connection;
    std::string m_sql;
    std::string m_name; // of the prepared statement on the server
    bool m_ranBefore = false;
    bool m_prepared = false;
};

} // namespace qx::db
