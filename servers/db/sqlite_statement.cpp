/*
 * Runs prepared SQLite statements and turns each result value into a text cell of a RowSet,
 * cutting a column to its first characters where the translation asked for it. prepare builds a
 * SqliteStatement that owns its sqlite3_stmt and records the cuts by column. run binds the values,
 * steps row by row through appendValue, checks the size limits after each row and resets the
 * statement on every path before returning. The free functions prepare the ground: process-wide
 * SQLite configuration before any connection opens, the raw handle under a Qt connection, and an
 * authorizer that lets only data statements through.
 */
#include "servers/db/sqlite_statement.h"

#include "servers/db/dialect/sql_shape.h"
#include "servers/db/value_text.h"

#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

#include <charconv>
#include <type_traits>
#include <variant>

namespace qx::db {

namespace {

QString lastError(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// The first `count` characters as SQLite's substr counts them: a byte from
// 0xC0 up takes the continuation bytes after it along.
QByteArrayView firstCharacters(QByteArrayView utf8, int count)
{
    // Unsigned, so bytes above 127 compare as the values 0xC0 and 0x80 expect instead of as
    // negative chars.
    const auto *bytes = reinterpret_cast<const unsigned char *>(utf8.data());
    qsizetype at = 0;
    // For example, 'aé!' is the bytes 61 C3 A9 21; with count 2 the loop takes 61, then C3
    // together with its continuation A9, and returns 3 bytes.
    for (int taken = 0; taken < count && at < utf8.size(); ++taken) {
        if (bytes[at++] >= 0xC0) {
            while (at < utf8.size() && (bytes[at] & 0xC0) == 0x80)
                ++at;
        }
    }
    // When count is at least the number of characters, at reaches the size and the whole text
    // comes back.
    return utf8.first(at);
}

// What substr(value, 1, length) gives: the first characters of the value's
// text (SQLite's own for a number), of a blob the first bytes.
void appendCut(RowSet &rows, sqlite3_value *value, int length)
{
    // Integers and floats fall to the default branch, so a cut number is the first characters of
    // SQLite's own text for it, not of realText's.
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        rows.appendCell({});
        return;
    case SQLITE_BLOB: {
        const auto *bytes = static_cast<const char *>(sqlite3_value_blob(value));
        rows.appendCell(QByteArrayView(bytes, qMin(sqlite3_value_bytes(value), length)));
        return;
    }
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
        rows.appendCell(firstCharacters(QByteArrayView(text, sqlite3_value_bytes(value)), length));
        return;
    }
    }
}

// SQLite calls this while a statement is prepared, once per action the statement would take; a
// denied action makes the prepare fail, so such a statement never reaches run.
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
        // For this action arg2 holds the function name; any function that sql::isSystemFunction
        // names is denied.
        return arg2 && qx::sql::isSystemFunction(arg2) ? SQLITE_DENY : SQLITE_OK;
    default: // schema changes, ATTACH/DETACH, PRAGMA, transactions, savepoints, ANALYZE ...
        return SQLITE_DENY;
    }
}

} // namespace

void restrictToDataStatements(sqlite3 *db)
{
    // The authorizer is consulted at prepare time, so it covers only statements prepared after
    // this call.
    sqlite3_set_authorizer(db, authorizeDataStatement, nullptr);
    // A limit of zero attached databases refuses ATTACH as well, next to the authorizer's denial.
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
}

bool configureSqliteForThreadOwnedConnections()
{
    // The second call runs only when the first succeeded; sqlite3_config fails once the library is
    // initialized, which is the false case.
    return sqlite3_config(SQLITE_CONFIG_MULTITHREAD) == SQLITE_OK && sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
}

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The type name check keeps the cast below from reading another driver's handle as a sqlite3
    // pointer.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

std::unique_ptr<SqliteStatement> SqliteStatement::prepare(sqlite3 *db, const std::string &sql,
                                                          const std::vector<sql::ColumnCut> &cuts, QString *error)
{
    sqlite3_stmt *statement = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql.data(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    // Text holding only whitespace or comments prepares with SQLITE_OK and a null statement,
    // reported as an empty statement.
    if (rc != SQLITE_OK || !statement) {
        *error = rc == SQLITE_OK ? QStringLiteral("empty statement") : lastError(db);
        // sqlite3_finalize accepts null, so this one call covers both failures.
        sqlite3_finalize(statement);
        return nullptr;
    }
    std::unique_ptr<SqliteStatement> prepared(new SqliteStatement(db, statement));
    for (const sql::ColumnCut &cut : cuts) {
        // m_cutAt grows to the highest cut column, and the columns in between stay 0, meaning
        // uncut: cuts on column 1 with length 10 and column 4 with length 3 give {0, 10, 0, 0, 3}.
        if (cut.column >= int(prepared->m_cutAt.size()))
            prepared->m_cutAt.resize(size_t(cut.column) + 1);
        prepared->m_cutAt[size_t(cut.column)] = cut.length;
    }
    return prepared;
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
    // Columns past the end of m_cutAt and columns holding 0 come back whole.
    if (column < int(m_cutAt.size()) && m_cutAt[size_t(column)] > 0) {
        appendCut(rows, value, m_cutAt[size_t(column)]);
        return;
    }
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
        // 24 bytes hold the longest int64 text, -9223372036854775808, which is 20 characters.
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

bool SqliteStatement::bind(const std::vector<sql::BoundValue> &bound)
{
    // SQLite numbers parameters from 1, so bound[0] goes to ?1.
    for (int i = 0; i < int(bound.size()); ++i) {
        const auto bindOne = [&](const auto &value) {
            using Value = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, std::string>)
                return sqlite3_bind_text(m_statement, i + 1, value.data(), int(value.size()), SQLITE_STATIC);
            else if constexpr (std::is_same_v<Value, double>)
                return sqlite3_bind_double(m_statement, i + 1, value);
            else
                return sqlite3_bind_int64(m_statement, i + 1, value);
        };
        // After the first failing bind the remaining values stay unbound, and run reports the
        // connection's error.
        if (std::visit(bindOne, bound[size_t(i)]) != SQLITE_OK)
            return false;
    }
    return true;
}

qsizetype SqliteStatement::memoryUsed() const
{
    // The final 0 reads the counter without resetting it.
    return sqlite3_stmt_status(m_statement, SQLITE_STMTSTATUS_MEMUSED, 0);
}

QueryResult SqliteStatement::run(const RunOptions &options, const std::vector<sql::BoundValue> &bound)
{
    QueryResult r;
    r.rows.encodeRowsWith(options.encodeRow);
    // A failed bind starts at SQLITE_ERROR, so the loop never steps and the error branch reports
    // it.
    int rc = bind(bound) ? SQLITE_ROW : SQLITE_ERROR;
    QString overLimit;
    while (rc == SQLITE_ROW && (rc = sqlite3_step(m_statement)) == SQLITE_ROW) {
        // Counted after the step: a schema change re-prepares the statement
        // there, and "SELECT *" may then bring other columns.
        const int columns = sqlite3_column_count(m_statement);
        for (int c = 0; c < columns; ++c)
            appendValue(r.rows, c);
        r.rows.endRow();
        // Checking after every row stops an oversized result early instead of reading it to the
        // end.
        overLimit = exceededLimit(options, r.rows);
        if (!overLimit.isEmpty())
            break;
    }
    if (!overLimit.isEmpty()) {
        // Partial rows are dropped: an over-limit or failed run returns only the error.
        r = {};
        r.errorCode = QString::fromLatin1(kErrorTooLarge);
        r.errorMessage = overLimit;
    } else if (rc != SQLITE_DONE) {
        r = {};
        r.errorCode = QString::fromLatin1(kErrorDatabase);
        r.errorMessage = lastError(m_db);
    } else {
        r.ok = true;
        r.errorCode = QStringLiteral("0000");
        // Only a statement without result columns reports a change count; after a SELECT,
        // rowsAffected keeps its default.
        if (sqlite3_column_count(m_statement) == 0)
            r.rowsAffected = sqlite3_changes64(m_db);
    }
    // Reached on every path, the error and over-limit ones included.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement); // the values bound in place go with the run
    return r;
}

} // namespace qx::db
