#include "servers/db/central_db.h"

#include "servers/db/connection.h"
#include "servers/db/dialect/sql_dialect.h"
#include "servers/db/pg_statement.h"
#include "servers/db/schema.h"
#include "servers/db/sqlite_statement.h"

#include <QCache>
#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <sqlite3.h>

namespace qx::db {

namespace {

// PostgreSQL keeps a plan on its side for each statement prepared there;
// counted at this size against the cache's bytes.
constexpr qsizetype kPostgresPlanBytes = 4 * 1024;

bool namedIn(const QSet<QString> &names, std::string_view column)
{
    const auto dot = column.rfind('.');
    if (dot != std::string_view::npos)
        column.remove_prefix(dot + 1);
    return names.contains(QString::fromUtf8(column.data(), qsizetype(column.size())).toUpper());
}

bool isTextColumn(std::string_view column)
{
    return namedIn(textColumnNames(), column);
}

bool isRowKeyColumn(std::string_view column)
{
    return namedIn(rowKeyColumnNames(), column);
}

sql::Dialect dialectOf(Backend backend)
{
    return backend == Backend::Postgres ? sql::Dialect::Postgres : sql::Dialect::Sqlite;
}

QueryResult failure(const char *code, const QString &message)
{
    QueryResult r;
    r.errorCode = QString::fromLatin1(code);
    r.errorMessage = message;
    return r;
}

// A statement on this connection: on SQLite prepared at once (absent while
// SQLite refuses it: a later text may create the table it names), on
// PostgreSQL prepared when it runs again.
struct PreparedStatement {
    std::unique_ptr<SqliteStatement> sqlite;
    std::unique_ptr<PgStatement> postgres;
};

} // namespace

struct CentralDb::Impl {
    Backend backend;
    DbConfig config;
    QDeadlineTimer deadline = QDeadlineTimer::Forever;
    QString connectionName;
    QSqlDatabase db;
    sqlite3 *sqlite = nullptr;    // one of the two handles is set
    pg_conn *postgres = nullptr;
    // By the translated text. On SQLite the literals are bound, so that
    // text is the statement's shape: ten thousand stores' change checks
    // are one statement, not ten thousand.
    QCache<QByteArray, PreparedStatement> statements;

    sql::Translation translated(const QString &mssql) const
    {
        return sql::translate(mssql.toStdString(), dialectOf(backend), isTextColumn,
                              {isRowKeyColumn, true, config.bindsLiterals});
    }

    // A statement that ran is kept at what it costs in memory: its text and
    // what the database holds for it.
    void keep(const QByteArray &sql, std::unique_ptr<PreparedStatement> statement)
    {
        qsizetype bytes = qsizetype(sizeof(PreparedStatement)) + sql.size();
        if (statement->sqlite)
            bytes += statement->sqlite->memoryUsed();
        if (statement->postgres)
            bytes += kPostgresPlanBytes;
        if (statement->sqlite || statement->postgres)
            statements.insert(sql, statement.release(), bytes);
    }

    // The rows in the key order when they all have a key, else as the
    // database orders them.
    QueryResult runInKeyOrder(const sql::Translation &translation)
    {
        const sql::KeyOrder &order = *translation.keyOrder;
        QueryResult result = runPrepared(order.unorderedSql, order.unorderedBound, translation.cuts);
        if (!result.ok || result.rows.sortByIntegerColumn(order.column, order.descending))
            return result;
        return runPrepared(translation.sql, translation.bound, translation.cuts);
    }

    QueryResult runPrepared(const std::string &sql, const std::vector<sql::BoundValue> &bound,
                            const std::vector<sql::ColumnCut> &cuts)
    {
        const QByteArray key = QByteArray::fromStdString(sql);
        PreparedStatement *statement = statements.object(key);
        std::unique_ptr<PreparedStatement> fresh;
        if (!statement) {
            fresh = std::make_unique<PreparedStatement>();
            statement = fresh.get();
        }
        QueryResult result = sqlite ? runOnSqlite(*statement, sql, bound, cuts) : runOnPostgres(*statement, sql);
        if (fresh)
            keep(key, std::move(fresh));
        return result;
    }

    QueryResult runOnSqlite(PreparedStatement &statement, const std::string &sql,
                            const std::vector<sql::BoundValue> &bound, const std::vector<sql::ColumnCut> &cuts)
    {
        if (!statement.sqlite) {
            QString error;
            statement.sqlite = SqliteStatement::prepare(sqlite, sql, cuts, &error);
            if (!statement.sqlite)
                return failure(kErrorDatabase, error); // not kept: a later text may create its table
        }
        deadline = config.statementTimeoutMs > 0 ? QDeadlineTimer(config.statementTimeoutMs)
                                                 : QDeadlineTimer(QDeadlineTimer::Forever);
        QueryResult result = statement.sqlite->run(runOptions(), bound);
        if (!result.ok && sqlite3_errcode(sqlite) == SQLITE_INTERRUPT) {
            if (abandoned()) {
                result.errorMessage = QStringLiteral("statement interrupted: the server is stopping");
            } else {
                result.errorCode = QString::fromLatin1(kErrorTimeout);
                result.errorMessage = QStringLiteral("statement stopped after %1 ms").arg(config.statementTimeoutMs);
            }
        }
        return result;
    }

    QueryResult runOnPostgres(PreparedStatement &statement, const std::string &sql)
    {
        if (!statement.postgres)
            statement.postgres = std::make_unique<PgStatement>(postgres, sql);
        return statement.postgres->run(runOptions(), config.abandon.get());
    }

    RunOptions runOptions() const
    {
        return {config.maxAnswerRows, config.maxAnswerBytes, config.statementTimeoutMs, config.encodeRow};
    }
    bool abandoned() const { return config.abandon && config.abandon->load(); }
};

CentralDb::CentralDb(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

CentralDb::~CentralDb()
{
    // A stopping middleware must not wait on a round trip per prepared
    // statement to a server that may no longer answer.
    for (const QByteArray &text : d->statements.keys()) {
        if (PgStatement *prepared = d->statements.object(text)->postgres.get())
            prepared->leaveToSessionEnd();
    }
    d->statements.clear(); // finalized before their connection closes
    d->db = QSqlDatabase();
    closeDatabase(d->connectionName);
}

std::unique_ptr<CentralDb> CentralDb::open(const DbConfig &config, QString *error)
{
    auto impl = std::make_unique<Impl>();
    impl->backend = config.backend;
    impl->config = config;
    impl->statements.setMaxCost(qsizetype(config.statementCacheBytes));
    impl->connectionName = uniqueConnectionName(QStringLiteral("central"));
    impl->db = openDatabase(config, impl->connectionName, error);
    if (!impl->db.isOpen())
        return nullptr;
    impl->sqlite = sqliteHandle(impl->db);
    impl->postgres = postgresHandle(impl->db);
    if (!impl->sqlite && !impl->postgres) {
        *error = QStringLiteral("the database driver gives no native handle");
        impl->db = QSqlDatabase();
        closeDatabase(impl->connectionName);
        return nullptr;
    }
    if (impl->sqlite) {
        // A double-quoted name that matches no column would otherwise be read
        // as a string, and a condition on it could hold for every row.
        sqlite3_db_config(impl->sqlite, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(impl->sqlite, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        if (config.dataStatementsOnly)
            restrictToDataStatements(impl->sqlite);
        // Called every few thousand steps of a statement; non-zero interrupts it.
        constexpr int kStepsBetweenChecks = 10000;
        sqlite3_progress_handler(
            impl->sqlite, kStepsBetweenChecks,
            [](void *p) -> int {
                const auto *d = static_cast<const Impl *>(p);
                return d->abandoned() || d->deadline.hasExpired() ? 1 : 0;
            },
            impl.get());
    }
    return std::unique_ptr<CentralDb>(new CentralDb(std::move(impl)));
}

Backend CentralDb::backend() const
{
    return d->backend;
}

QueryResult CentralDb::run(const QString &mssql)
{
    const sql::Translation translation = d->translated(mssql);
    if (!translation.ok)
        return failure(kErrorTranslation, QString::fromStdString(translation.error));
    if (translation.keyOrder)
        return d->runInKeyOrder(translation);
    return d->runPrepared(translation.sql, translation.bound, translation.cuts);
}

qsizetype CentralDb::preparedStatementCount() const
{
    return d->statements.size();
}

} // namespace qx::db
