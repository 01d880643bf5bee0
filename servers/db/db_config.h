#pragma once
#include "servers/db/row_set.h"

#include <QString>
#include <atomic>
#include <memory>

namespace qx::db {

enum class Backend { Sqlite, Postgres };

struct DbConfig {
    Backend backend = Backend::Sqlite;
    QString sqlitePath;
    QString pgConnInfo; // "host=... port=... dbname=... user=... password=..."
    int busyTimeoutMs = 5000;

    // Limits for a server facing the network (0: none). A statement running
    // longer than the time-out, or answering more rows or bytes, fails with
    // an error instead of holding a worker or the server's memory.
    int statementTimeoutMs = 0;
    qint64 maxAnswerRows = 0;
    qint64 maxAnswerBytes = 0;
    // Only SELECT, INSERT, UPDATE and DELETE on existing tables: SQLite's
    // authorizer refuses schema changes, ATTACH/DETACH, PRAGMA, transaction
    // control and the file and extension functions.
    bool dataStatementsOnly = false;
    // Bytes of prepared statements kept for texts that come again, per
    // connection; the least recently used go first.
    qint64 statementCacheBytes = 16 * 1024 * 1024;
    // SQLite: the text's literals are bound as values, so one prepared
    // statement serves every value. PostgreSQL keeps them written: it would
    // infer a bound value's type where the literal has its own.
    bool bindsLiterals = true;
    // Set when the server stops: statements still running are interrupted.
    std::shared_ptr<std::atomic_bool> abandon;
    // How each row read is also encoded for the answer (none: not at all).
    RowEncoder encodeRow;
};

} // namespace qx::db
