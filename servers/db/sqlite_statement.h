#pragma once
// SQLite through its own interface for the executor's hot path: a statement
// is prepared once per connection and kept, and values are read as the
// stored UTF-8 bytes. The boards repeat the same texts all day long.
#include "servers/db/central_db.h"
#include "servers/db/dialect/sql_dialect.h"

#include <QSqlDatabase>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qx::db {

// For a process whose SQLite connections each stay on one thread (the
// executors): no per-connection locking and no global allocation counters,
// whose one mutex all worker threads would queue on. Call before the first
// connection opens; false when SQLite was already started.
bool configureSqliteForThreadOwnedConnections();

// The handle under a QSQLITE connection; null for any other driver.
sqlite3 *sqliteHandle(const QSqlDatabase &db);

// Installs the authorizer of DbConfig::dataStatementsOnly and forbids ATTACH
// on the connection.
void restrictToDataStatements(sqlite3 *db);

class SqliteStatement {
public:
    // Null with *error set when SQLite refuses the text. The `cuts` columns
    // keep only their first characters, as the translation asks.
    static std::unique_ptr<SqliteStatement> prepare(sqlite3 *db, const std::string &sql,
                                                    const std::vector<sql::ColumnCut> &cuts, QString *error);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // Runs with `bound` as the values of ?1, ?2 ... to the end and resets,
    // so no read transaction stays open between requests. The values are
    // read in place: they must outlive the run.
    QueryResult run(const RunOptions &options = {}, const std::vector<sql::BoundValue> &bound = {});
    // The bytes SQLite holds for the prepared statement.
    qsizetype memoryUsed() const;

private:
    SqliteStatement(sqlite3 *db, sqlite3_stmt *statement) : m_db(db), m_statement(statement) {}
    void appendValue(RowSet &rows, int column) const;
    bool bind(const std::vector<sql::BoundValue> &bound);

    sqlite3 *m_db;
    sqlite3_stmt *m_statement;
    std::vector<int> m_cutAt; // by column: the characters kept, 0 for all
};

} // namespace qx::db
