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

// A translated text with its statement, and the one without the key order
// when the translation has one.
struct CachedStatement {
    sql::Translation translation;
    PreparedStatement ordered;
    PreparedStatement unordered;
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
    QCache<QString, CachedStatement> statements;

    std::unique_ptr<CachedStatement> translated(const QString &mssql) const
    {
        return std::make_unique<CachedStatement>(CachedStatement{
            sql::translate(mssql.toStdString(), dialectOf(backend), isTextColumn, {isRowKeyColumn, true}), {}, {}});
    }

    // A statement that ran is kept at what it costs in memory: the texts and
    // what the database holds for it. The boards repeat their texts every
    // 1.5 s; counting bytes, not characters, keeps ten thousand desks' change
    // checks from holding a worker's memory.
    void keep(const QString &mssql, std::unique_ptr<CachedStatement> statement)
    {
        qsizetype bytes = qsizetype(sizeof(CachedStatement)) + mssql.size() * 2
            + qsizetype(statement->translation.sql.size());
        if (statement->translation.keyOrder)
            bytes += qsizetype(statement->translation.keyOrder->unorderedSql.size());
        bool ran = false;
        for (const PreparedStatement *prepared : {&statement->ordered, &statement->unordered}) {
            if (prepared->sqlite)
                bytes += prepared->sqlite->memoryUsed();
            if (prepared->postgres)
                bytes += kPostgresPlanBytes;
            ran = ran || prepared->sqlite || prepared->postgres;
        }
        if (ran)
            statements.insert(mssql, statement.release(), bytes);
    }

    // The rows in the key order when they all have a key, else as the
    // database orders them.
    QueryResult runInKeyOrder(const QString &mssql, CachedStatement &statement)
    {
        const sql::KeyOrder &order = *statement.translation.keyOrder;
        const std::vector<sql::ColumnCut> &cuts = statement.translation.cuts;
        QueryResult result = runPrepared(mssql, statement.unordered, order.unorderedSql, cuts);
        if (!result.ok || result.rows.sortByIntegerColumn(order.column, order.descending))
            return result;
        return runPrepared(mssql, statement.ordered, statement.translation.sql, cuts);
    }

    QueryResult runPrepared(const QString &mssql, PreparedStatement &statement, const std::string &sql,
                            const std::vector<sql::ColumnCut> &cuts)
    {
        if (sqlite) {
            deadline = config.statementTimeoutMs > 0 ? QDeadlineTimer(config.statementTimeoutMs)
                                                     : QDeadlineTimer(QDeadlineTimer::Forever);
            return runOnSqlite(mssql, statement, sql, cuts);
        }
        return runOnPostgres(statement, sql);
    }

    QueryResult runOnSqlite(const QString &mssql, PreparedStatement &statement, const std::string &sql,
                            const std::vector<sql::ColumnCut> &cuts)
    {
        if (!statement.sqlite) {
            QString error;
            statement.sqlite = SqliteStatement::prepare(sqlite, sql, cuts, &error);
            if (!statement.sqlite) {
                statements.remove(mssql); // tried afresh next time: a later text may create its table
                return failure(kErrorDatabase, error);
            }
        }
        QueryResult result = statement.sqlite->run(runOptions());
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
    for (const QString &text : d->statements.keys()) {
        CachedStatement *statement = d->statements.object(text);
        for (PreparedStatement *prepared : {&statement->ordered, &statement->unordered}) {
            if (prepared->postgres)
                prepared->postgres->leaveToSessionEnd();
        }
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
    CachedStatement *statement = d->statements.object(mssql);
    std::unique_ptr<CachedStatement> fresh;
    if (!statement) {
        fresh = d->translated(mssql);
        if (!fresh->translation.ok)
            return failure(kErrorTranslation, QString::fromStdString(fresh->translation.error));
        statement = fresh.get();
    }
    QueryResult result = statement->translation.keyOrder
        ? d->runInKeyOrder(mssql, *statement)
        : d->runPrepared(mssql, statement->ordered, statement->translation.sql, statement->translation.cuts);
    if (fresh)
        d->keep(mssql, std::move(fresh));
    return result;
}

} // namespace qx::db
