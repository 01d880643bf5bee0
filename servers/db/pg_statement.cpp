#include "servers/db/pg_statement.h"

#include "servers/db/connection.h"
#include "servers/db/value_text.h"

#include <QSqlDriver>
#include <QVariant>
#include <cerrno>
#include <libpq-fe.h>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

namespace qx::db {

namespace {

// Type OIDs of PostgreSQL's built-in types (fixed since the catalog began).
enum : Oid {
    kBoolOid = 16,
    kByteaOid = 17,
    kFloat4Oid = 700,
    kFloat8Oid = 701,
    kTimeOid = 1083,
    kTimestampOid = 1114,
    kTimestampTzOid = 1184,
    kTimeTzOid = 1266,
    kNumericOid = 1700,
};

enum class Conversion { AsIs, Boolean, Real, DateTime, Time, Bytes };

Conversion conversionFor(Oid type)
{
    switch (type) {
    case kBoolOid: return Conversion::Boolean;
    case kFloat4Oid:
    case kFloat8Oid:
    case kNumericOid: return Conversion::Real;
    case kTimestampOid:
    case kTimestampTzOid: return Conversion::DateTime; // the session runs in Korean time
    case kTimeOid:
    case kTimeTzOid: return Conversion::Time;
    case kByteaOid: return Conversion::Bytes;
    default: return Conversion::AsIs; // integers, text, dates
    }
}

void appendBytes(RowSet &rows, const char *escaped)
{
    size_t length = 0;
    unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(escaped), &length);
    rows.appendCell(QByteArrayView(reinterpret_cast<const char *>(bytes), qsizetype(length)));
    PQfreemem(bytes);
}

void appendValue(RowSet &rows, Conversion conversion, const char *text, int length)
{
    constexpr int kDateTimeLength = 19; // "yyyy-mm-dd hh:nn:ss", no fraction or zone
    constexpr int kTimeLength = 8;
    switch (conversion) {
    case Conversion::Boolean:
        rows.appendCell(text[0] == 't' ? "1" : "0");
        return;
    case Conversion::Real:
        rows.appendCell(realText(QByteArray::fromRawData(text, length).toDouble()));
        return;
    case Conversion::DateTime:
        rows.appendCell(QByteArrayView(text, qMin(length, kDateTimeLength)));
        return;
    case Conversion::Time:
        rows.appendCell(QByteArrayView(text, qMin(length, kTimeLength)));
        return;
    case Conversion::Bytes:
        appendBytes(rows, text);
        return;
    case Conversion::AsIs:
        rows.appendCell(QByteArrayView(text, length));
        return;
    }
}

// Acknowledge what arrived at once. A board's rows come in small pieces
// that the kernel would rather acknowledge later; the server, its send
// buffer full of unacknowledged bytes, then stops for a delayed-ACK timer
// in the middle of an answer (some 60 ms, measured on loopback).
void acknowledgeNow(pg_conn *connection)
{
    const int one = 1;
    setsockopt(PQsocket(connection), IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
}

// Asks the server to stop the statement running on `connection`; its
// answer then arrives as an error.
void cancelRunning(pg_conn *connection)
{
    if (PGcancel *cancel = PQgetCancel(connection)) {
        char error[256];
        PQcancel(cancel, error, sizeof error);
        PQfreeCancel(cancel);
    }
}

} // namespace

// Rows as they arrive, converted into the answer's text; stops taking them
// once they pass the limits.
class PgRowReader {
public:
    explicit PgRowReader(const RunOptions &options) : m_options(options) { m_rows.encodeRowsWith(options.encodeRow); }

    // False once the rows went past the limits.
    bool take(const PGresult *result)
    {
        if (!m_overLimit.isEmpty())
            return false;
        const int columns = PQnfields(result);
        if (m_conversions.empty()) {
            for (int c = 0; c < columns; ++c)
                m_conversions.push_back(conversionFor(PQftype(result, c)));
        }
        for (int row = 0, rowCount = PQntuples(result); row < rowCount; ++row) {
            for (int c = 0; c < columns; ++c) {
                if (PQgetisnull(result, row, c))
                    m_rows.appendCell({});
                else
                    appendValue(m_rows, m_conversions[size_t(c)], PQgetvalue(result, row, c), PQgetlength(result, row, c));
            }
            m_rows.endRow();
            m_overLimit = exceededLimit(m_options, m_rows);
            if (!m_overLimit.isEmpty()) {
                m_rows = {};
                return false;
            }
        }
        return true;
    }

    const QString &overLimit() const { return m_overLimit; }
    RowSet takeRows() { return std::move(m_rows); }

private:
    RunOptions m_options;
    std::vector<Conversion> m_conversions;
    RowSet m_rows;
    QString m_overLimit;
};

namespace {

// Waits until libpq holds a whole result, reading by ourselves so every read
// acknowledges at once; `abandon` cancels the statement. On a failed
// connection it returns early and PQgetResult then reports the failure.
void awaitResult(pg_conn *connection, const std::atomic_bool *abandon, bool &cancelled)
{
    constexpr int kAbandonCheckMs = 100;
    pollfd socket{PQsocket(connection), POLLIN, 0};
    while (PQisBusy(connection)) {
        const int ready = poll(&socket, 1, abandon ? kAbandonCheckMs : -1);
        if (ready < 0 && errno != EINTR)
            return;
        if (ready == 0) {
            if (!cancelled && abandon->load()) {
                cancelRunning(connection);
                cancelled = true;
            }
            continue;
        }
        acknowledgeNow(connection);
        if (!PQconsumeInput(connection))
            return;
    }
}

// The answer to what `send` sent. Rows go one by one to `rows` while the
// server still sends the next ones, so converting them overlaps its work;
// the last result (the end of the rows, a count, an error) is returned.
// Rows past the limits cancel the statement. Null when the connection failed.
template <typename Send>
PgResult awaitAnswer(pg_conn *connection, Send send, const std::atomic_bool *abandon, PgRowReader *rows = nullptr)
{
    if (!send())
        return PgResult(PQmakeEmptyPGresult(connection, PGRES_FATAL_ERROR));
    if (rows)
        PQsetSingleRowMode(connection);
    bool cancelled = false;
    PgResult last;
    for (;;) {
        awaitResult(connection, abandon, cancelled);
        PgResult next(PQgetResult(connection));
        if (!next)
            return last;
        const ExecStatusType status = PQresultStatus(next.get());
        if (rows && (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK) && !rows->take(next.get())
            && !cancelled) {
            cancelRunning(connection);
            cancelled = true;
        }
        if (status != PGRES_SINGLE_TUPLE)
            last = std::move(next);
    }
}

// A connection the server dropped (a restart, the network) is opened again,
// with the session's settings, before the next statement: the worker serves
// again instead of failing every request until the middleware restarts.
bool reconnectIfLost(pg_conn *connection, int statementTimeoutMs)
{
    if (PQstatus(connection) == CONNECTION_OK)
        return true;
    PQreset(connection);
    if (PQstatus(connection) != CONNECTION_OK)
        return false;
    for (const QString &statement : sessionStatements(Backend::Postgres, statementTimeoutMs)) {
        const PgResult set(PQexec(connection, statement.toUtf8().constData()));
        if (PQresultStatus(set.get()) != PGRES_COMMAND_OK)
            return false;
    }
    return true;
}

// Refused because the server no longer holds the prepared statement (the
// connection was opened again) or holds it for a table since changed.
// Either is raised before anything runs.
bool isStalePrepared(const PGresult *result)
{
    const char *state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    return state && (qstrcmp(state, "26000") == 0 || qstrcmp(state, "0A000") == 0);
}

QueryResult failure(const PGresult *result, pg_conn *connection)
{
    QueryResult r;
    r.errorCode = QString::fromLatin1(kErrorDatabase);
    const char *message = result ? PQresultErrorMessage(result) : PQerrorMessage(connection);
    r.errorMessage = QString::fromUtf8(message).trimmed();
    return r;
}

// The server's statement_timeout cancels with query_canceled; so does our
// own cancel, which the caller tells apart (row limits, a stopping server).
bool isStatementTimeout(const PGresult *result)
{
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return state && qstrcmp(state, "57014") == 0;
}

QueryResult timedOut(int timeoutMs)
{
    QueryResult r;
    r.errorCode = QString::fromLatin1(kErrorTimeout);
    r.errorMessage = QStringLiteral("statement stopped after %1 ms").arg(timeoutMs);
    return r;
}

} // namespace

pg_conn *postgresHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid())
        return nullptr;
    // Named by its typedef or by the struct, depending on the Qt version.
    const char *type = handle.typeName();
    if (qstrcmp(type, "PGconn*") != 0 && qstrcmp(type, "pg_conn*") != 0)
        return nullptr;
    return *static_cast<pg_conn *const *>(handle.constData());
}

std::atomic<quint64> PgStatement::s_names{0};

void PgResultDeleter::operator()(pg_result *result) const
{
    PQclear(result);
}

PgStatement::PgStatement(pg_conn *connection, std::string sql) : m_connection(connection), m_sql(std::move(sql)) {}

PgStatement::~PgStatement()
{
    if (m_prepared && PQstatus(m_connection) == CONNECTION_OK)
        PgResult(PQexec(m_connection, ("DEALLOCATE " + m_name).c_str()));
}

PgResult PgStatement::runPrepared(const std::atomic_bool *abandon, PgRowReader &rows)
{
    if (!m_prepared) {
        m_name = "qx_statement_" + std::to_string(++s_names);
        PgResult prepared = awaitAnswer(
            m_connection,
            [&] { return PQsendPrepare(m_connection, m_name.c_str(), m_sql.c_str(), 0, nullptr) == 1; }, abandon);
        if (!prepared || PQresultStatus(prepared.get()) != PGRES_COMMAND_OK)
            return prepared;
        m_prepared = true;
    }
    return awaitAnswer(
        m_connection,
        [&] { return PQsendQueryPrepared(m_connection, m_name.c_str(), 0, nullptr, nullptr, nullptr, 0) == 1; },
        abandon, &rows);
}

// A text run once goes as it is; from its second run on it is prepared, so
// the server parses and plans a board's query once instead of at every
// pass (a third of its time). The server forgets prepared statements when
// the connection is opened again, and a changed table can make a prepared
// SELECT * unusable: both are refused before anything runs, and the text
// is then prepared afresh once.
PgResult PgStatement::execute(const std::atomic_bool *abandon, PgRowReader &rows)
{
    if (!m_ranBefore) {
        m_ranBefore = true;
        return awaitAnswer(
            m_connection, [&] { return PQsendQuery(m_connection, m_sql.c_str()) == 1; }, abandon, &rows);
    }
    PgResult result = runPrepared(abandon, rows);
    if (result && isStalePrepared(result.get())) {
        m_prepared = false;
        result = runPrepared(abandon, rows);
    }
    return result;
}

QueryResult PgStatement::run(const RunOptions &options, const std::atomic_bool *abandon)
{
    if (!reconnectIfLost(m_connection, options.timeoutMs))
        return failure(nullptr, m_connection);
    PgRowReader rows(options);
    const PgResult result = execute(abandon, rows);
    QueryResult r;
    if (!rows.overLimit().isEmpty()) {
        r.errorCode = QString::fromLatin1(kErrorTooLarge);
        r.errorMessage = rows.overLimit();
        return r;
    }
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        return isStatementTimeout(result.get()) && !(abandon && abandon->load()) ? timedOut(options.timeoutMs)
                                                                                : failure(result.get(), m_connection);
    r.ok = true;
    r.errorCode = QStringLiteral("0000");
    if (status == PGRES_COMMAND_OK)
        r.rowsAffected = QByteArray(PQcmdTuples(result.get())).toLongLong();
    else
        r.rows = rows.takeRows();
    return r;
}

} // namespace qx::db
