/*
 * Connects the middleware to the central database. toDbConfig translates the server settings into
 * the database layer's DbConfig. centralDbFactory returns a closure that opens a separate
 * CentralDb on each call and wraps it in an executor whose run passes the SQL straight to that
 * database.
 */
#include "central_db_executor.h"
#include "answer.h"

namespace qx::mw {
namespace {

class CentralDbExecutor final : public RequestExecutor {
public:
    explicit CentralDbExecutor(std::unique_ptr<qx::db::CentralDb> db) : m_db(std::move(db)) {}
    ExecResult run(const QString &sql) override { return m_db->run(sql); }

private:
    std::unique_ptr<qx::db::CentralDb> m_db;
};

} // namespace

qx::db::DbConfig toDbConfig(const ServerConfig &config)
{
    qx::db::DbConfig db;
    // Any backend text other than exactly "postgres", an empty one included, selects SQLite.
    db.backend = config.backend == u"postgres" ? qx::db::Backend::Postgres : qx::db::Backend::Sqlite;
    db.sqlitePath = config.sqlitePath;
    db.pgConnInfo = config.pgConnInfo;
    db.busyTimeoutMs = config.busyTimeoutMs;
    db.statementTimeoutMs = config.statementTimeoutMs;
    db.maxAnswerRows = config.maxAnswerRows;
    // Kilobytes become bytes in 64-bit arithmetic, so 2048 becomes 2097152.
    db.statementCacheBytes = qint64(config.statementCacheKb) * 1024;
    db.maxAnswerBytes = config.maxAnswerBytes;
    db.dataStatementsOnly = true;
    db.abandon = config.abandonStatements;
    return db;
}

ExecutorFactory centralDbFactory(const qx::db::DbConfig &config)
{
    qx::db::DbConfig encoding = config;
    encoding.encodeRow = appendResultElement; // the answer takes shape while the rows arrive
    // The closure holds its own copy of the settings, encoder included. If the open fails it
    // returns null, and the message is whatever open left in *error.
    return [encoding](QString *error) -> std::unique_ptr<RequestExecutor> {
        std::unique_ptr<qx::db::CentralDb> db = qx::db::CentralDb::open(encoding, error);
        if (!db)
            return nullptr;
        return std::make_unique<CentralDbExecutor>(std::move(db));
    };
}

} // namespace qx::mw
