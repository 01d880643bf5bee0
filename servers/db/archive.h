#pragma once
// Moves orders of past days from ORDERS to ORDERS_OLD.
#include "servers/db/db_config.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace qx::db {

struct ArchiveResult {
    bool ok = false;
    qint64 moved = 0;
    QString error;
};

// Moves every order whose WDATE lies before koreanToday (00:00:00) in one
// transaction: each row ends up in exactly one of the two tables, and
// running it again moves nothing more.
ArchiveResult archivePastOrders(QSqlDatabase &db, Backend backend, const QDate &koreanToday);

// The same move inside a transaction the caller holds.
ArchiveResult moveOrdersBefore(QSqlDatabase &db, const QString &cutoffDateTime);

// Starts a write transaction that waits for other writers (SQLite's plain
// BEGIN could fail at once when two writers meet).
bool beginWrite(QSqlDatabase &db, Backend backend, QString *error);
bool endWrite(QSqlDatabase &db, bool commit, QString *error);

} // namespace qx::db
