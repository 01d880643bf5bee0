#include "servers/db/sqlite_statement.h"

#include "servers/db/dialect/sql_shape.h"
#include "servers/db/value_text.h"

#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

#include <charconv>

namespace qx::db {

namespace {

QString lastError(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

int authorizeDataStatement(void *, int action, const char *, const char *arg2, const char *, const char *)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_FUNCTION:
        return arg2 && qx::sql::isSystemFunction(arg2) ? SQLITE_DENY : SQLITE_OK;
    default: // schema changes, ATTACH/DETACH, PRAGMA, transactions, savepoints, ANALYZE ...
        return SQLITE_DENY;
    }
}

} // namespace

void restrictToDataStatements(sqlite3 *db)
{
    sqlite3_set_authorizer(db, authorizeDataStatement, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
}

bool configureSqliteForThreadOwnedConnections()
{
    return sqlite3_config(SQLITE_CONFIG_MULTITHREAD) == SQLITE_OK && sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
}

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

std::unique_ptr<SqliteStatement> SqliteStatement::prepare(sqlite3 *db, const std::string &sql, QString *error)
{
    sqlite3_stmt *statement = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql.data(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (rc != SQLITE_OK || !statement) {
        *error = rc == SQLITE_OK ? QStringLiteral("empty statement") : lastError(db);
        sqlite3_finalize(statement);
        return nullptr;
    }
    return std::unique_ptr<SqliteStatement>(new SqliteStatement(db, statement));
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

// Read through the column's value object: one lookup per value instead of
// one per call, which a board's two hundred thousand values feel. The
// connection belongs to this thread, so the value needs no lock.
void SqliteStatement::appendValue(RowSet &rows, int column) const
{
    sqlite3_value *value = sqlite3_column_value(m_statement, column);
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        rows.appendCell({});
        return;
    case SQLITE_FLOAT:
        rows.appendCell(realText(sqlite3_value_double(value)));
        return;
    case SQLITE_BLOB: {
        const void *bytes = sqlite3_value_blob(value);
        rows.appendCell(QByteArrayView(static_cast<const char *>(bytes), sqlite3_value_bytes(value)));
        return;
    }
    case SQLITE_INTEGER: {
        // Written here rather than by SQLite, which would allocate the text
        // inside the row for every integer.
        char digits[24];
        const char *end = std::to_chars(digits, digits + sizeof digits, sqlite3_value_int64(value)).ptr;
        rows.appendCell(QByteArrayView(digits, end - digits));
        return;
    }
    default: { // text as stored
        const unsigned char *text = sqlite3_value_text(value);
        rows.appendCell(QByteArrayView(reinterpret_cast<const char *>(text), sqlite3_value_bytes(value)));
        return;
    }
    }
}

QueryResult SqliteStatement::run(const RunOptions &options)
{
    QueryResult r;
    r.rows.encodeRowsWith(options.encodeRow);
    int rc;
    QString overLimit;
    while ((rc = sqlite3_step(m_statement)) == SQLITE_ROW) {
        // Counted after the step: a schema change re-prepares the statement
        // there, and "SELECT *" may then bring other columns.
        const int columns = sqlite3_column_count(m_statement);
        for (int c = 0; c < columns; ++c)
            appendValue(r.rows, c);
        r.rows.endRow();
        overLimit = exceededLimit(options, r.rows);
        if (!overLimit.isEmpty())
            break;
    }
    if (!overLimit.isEmpty()) {
        r = {};
        r.errorCode = QString::fromLatin1(kErrorDatabase);
        r.errorMessage = overLimit;
    } else if (rc != SQLITE_DONE) {
        r = {};
        r.errorCode = QString::fromLatin1(kErrorDatabase);
        r.errorMessage = lastError(m_db);
    } else {
        r.ok = true;
        r.errorCode = QStringLiteral("0000");
        if (sqlite3_column_count(m_statement) == 0)
            r.rowsAffected = sqlite3_changes64(m_db);
    }
    sqlite3_reset(m_statement);
    return r;
}

} // namespace qx::db
