/*
 * Opens named Qt SQL connections to the central database and applies the settings each session
 * needs. openDatabase registers the connection under the caller's name, sets either the libpq
 * options or the SQLite path and busy timeout, opens it and runs sessionStatements; any failure
 * removes the name again. uniqueConnectionName supplies the names, and closeDatabase undoes
 * openDatabase.
 */
#include "servers/db/connection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <atomic>

namespace qx::db {

namespace {

bool execAll(QSqlDatabase &db, const QStringList &statements, QString *error)
{
    // One query object serves every statement; the loop stops at the first failure.
    QSqlQuery q(db);
    for (const QString &s : statements) {
        if (!q.exec(s)) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
    }
    return true;
}


} // namespace

QStringList sessionStatements(Backend backend, int statementTimeoutMs)
{
    // A negative timeout is clamped to 0, which PostgreSQL reads as no limit.
    if (backend == Backend::Postgres)
        return {QStringLiteral("SET TIME ZONE 'Asia/Seoul'"), QStringLiteral("SET DateStyle TO ISO, YMD"),
                QStringLiteral("SET client_min_messages TO WARNING"),
                QStringLiteral("SET statement_timeout = %1").arg(qMax(statementTimeoutMs, 0))};
    // WAL lets readers go on while a writer writes.
    return {QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA synchronous=NORMAL")};
}

QString uniqueConnectionName(const QString &purpose)
{
    // The counter is atomic, so threads opening connections at once get distinct names such as
    // qx_central_1 and qx_backup_2.
    static std::atomic<quint64> counter{0};
    return QStringLiteral("qx_%1_%2").arg(purpose).arg(++counter);
}

QSqlDatabase openDatabase(const DbConfig &config, const QString &connectionName, QString *error)
{
    const bool pg = config.backend == Backend::Postgres;
    {
        // The inner scope ends the local handle before removeDatabase on the failure path.
        QSqlDatabase db = QSqlDatabase::addDatabase(pg ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"),
                                                    connectionName);
        if (pg) {
            // libpq reads the whole key=value text itself.
            db.setConnectOptions(config.pgConnInfo);
        } else {
            db.setDatabaseName(config.sqlitePath);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(config.busyTimeoutMs));
        }
        QString failure;
        if (!db.open())
            failure = db.lastError().text();
        else if (!execAll(db, sessionStatements(config.backend, config.statementTimeoutMs), &failure))
            db.close();
        if (failure.isEmpty())
            return db;
        if (error)
            *error = failure;
    }
    QSqlDatabase::removeDatabase(connectionName);
    return {};
}

void closeDatabase(const QString &connectionName)
{
    {
        // false: a closed connection is not reopened just to be closed.
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

} // namespace qx::db
