/*
 * Archives past orders inside one write transaction. beginWrite opens it, moveOrdersBefore copies
 * rows older than the cutoff into ORDERS_OLD and then deletes from ORDERS only rows whose UID the
 * archive now holds, and endWrite commits or rolls back depending on how the move went.
 * archivePastOrders runs these three in that order and turns the Korean calendar day into a
 * midnight cutoff.
 */
#include "servers/db/archive.h"

#include "servers/db/korean_time.h"
#include "servers/db/schema.h"

#include <QSqlError>
#include <QSqlQuery>

namespace qx::db {

namespace {

bool execText(QSqlDatabase &db, const QString &sql, QString *error)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

} // namespace

bool beginWrite(QSqlDatabase &db, Backend backend, QString *error)
{
    return execText(db, backend == Backend::Sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"),
                    error);
}

bool endWrite(QSqlDatabase &db, bool commit, QString *error)
{
    return execText(db, commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"), error);
}

ArchiveResult moveOrdersBefore(QSqlDatabase &db, const QString &cutoffDateTime)
{
    ArchiveResult r;
    const QString columns = table(QStringLiteral("ORDERS_OLD")).columnNames().join(QStringLiteral(", "));
    QSqlQuery copy(db);
    // The NOT IN clause skips UIDs already archived, so a rerun copies no row twice.
    copy.prepare(QStringLiteral("INSERT INTO ORDERS_OLD (%1) SELECT %1 FROM ORDERS WHERE WDATE < ? "
                                "AND UID NOT IN (SELECT UID FROM ORDERS_OLD)").arg(columns));
    copy.addBindValue(cutoffDateTime);
    // Only rows that are safely in the archive leave ORDERS.
    QSqlQuery remove(db);
    remove.prepare(QStringLiteral("DELETE FROM ORDERS WHERE WDATE < ? AND UID IN (SELECT UID FROM ORDERS_OLD)"));
    remove.addBindValue(cutoffDateTime);
    if (!copy.exec()) {
        r.error = copy.lastError().text();
        return r;
    }
    if (!remove.exec()) {
        r.error = remove.lastError().text();
        return r;
    }
    r.ok = true;
    // The count comes from the delete, so a row archived earlier but still left in ORDERS is
    // counted here too.
    r.moved = remove.numRowsAffected();
    return r;
}

ArchiveResult archivePastOrders(QSqlDatabase &db, Backend backend, const QDate &koreanToday)
{
    ArchiveResult r;
    if (!beginWrite(db, backend, &r.error))
        return r;
    // The midnight is built in UTC so that the machine's own time zone does not shift it.
    r = moveOrdersBefore(db, sqlDateTime(QDateTime(koreanToday, QTime(0, 0), Qt::UTC)));
    QString endError;
    // A failed commit turns success into failure; a failed rollback after a failed move keeps the
    // move's own error.
    if (!endWrite(db, r.ok, &endError) && r.ok) {
        r.ok = false;
        r.error = endError;
    }
    // A count is reported only for a committed move.
    if (!r.ok)
        r.moved = 0;
    return r;
}

} // namespace qx::db
