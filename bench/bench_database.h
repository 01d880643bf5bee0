#pragma once
// The central database of one benchmark run: a SQLite file in a folder of
// its own, or a schema of its own in the PostgreSQL cluster of
// QX_PG_CONNINFO, dropped at the end so that runs never find each other's
// data.
#include "servers/db/connection.h"
#include "servers/db/korean_time.h"
#include "servers/db/schema.h"
#include "servers/db/seed.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <functional>

class BenchDatabase {
public:
    // Adds the run's own rows to the demo data.
    using Fill = std::function<bool(QSqlDatabase &db, QString *error)>;

    static bool postgresRequested() { return qEnvironmentVariableIsSet("QX_PG_CONNINFO"); }

    BenchDatabase() = default;
    BenchDatabase(const BenchDatabase &) = delete;
    BenchDatabase &operator=(const BenchDatabase &) = delete;
    ~BenchDatabase()
    {
        if (!m_schema.isEmpty())
            execOnCluster(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(m_schema), nullptr);
    }

    // The tables with the demo data and what `fill` adds. PostgreSQL then
    // gathers the statistics its autovacuum keeps on a live database within
    // a minute of such a load; SQLite gathers none on its own.
    bool create(bool postgres, const Fill &fill, QString *error)
    {
        if (postgres && !createSchema(error))
            return false;
        if (!postgres)
            m_config.sqlitePath = m_dir.filePath(QStringLiteral("central.db"));
        const QString name = qx::db::uniqueConnectionName(QStringLiteral("bench"));
        bool ok = false;
        {
            QSqlDatabase db = qx::db::openDatabase(m_config, name, error);
            ok = db.isOpen() && qx::db::createSchema(db, m_config.backend, error)
                && qx::db::seedDemoData(db, m_config.backend, qx::db::koreanNow(), error) && fill(db, error)
                && (!postgres || exec(db, QStringLiteral("VACUUM ANALYZE"), error));
        }
        qx::db::closeDatabase(name);
        return ok;
    }

    const qx::db::DbConfig &config() const { return m_config; }

private:
    bool createSchema(QString *error)
    {
        m_config.backend = qx::db::Backend::Postgres;
        m_clusterConnInfo = qEnvironmentVariable("QX_PG_CONNINFO");
        if (m_clusterConnInfo.isEmpty()) {
            *error = QStringLiteral("QX_PG_CONNINFO is not set");
            return false;
        }
        const QString schema = QStringLiteral("qx_bench_") + QUuid::createUuid().toString(QUuid::Id128);
        if (!execOnCluster(QStringLiteral("CREATE SCHEMA ") + schema, error))
            return false;
        m_schema = schema;
        m_config.pgConnInfo = m_clusterConnInfo + QStringLiteral(" options='-c search_path=%1'").arg(m_schema);
        return true;
    }

    static bool exec(QSqlDatabase &db, const QString &sql, QString *error)
    {
        QSqlQuery query(db);
        if (query.exec(sql))
            return true;
        if (error)
            *error = query.lastError().text();
        return false;
    }

    bool execOnCluster(const QString &sql, QString *error) const
    {
        qx::db::DbConfig cluster = m_config;
        cluster.pgConnInfo = m_clusterConnInfo;
        const QString name = qx::db::uniqueConnectionName(QStringLiteral("bench_cluster"));
        bool ok = false;
        {
            QSqlDatabase db = qx::db::openDatabase(cluster, name, error);
            ok = db.isOpen() && exec(db, sql, error);
        }
        qx::db::closeDatabase(name);
        return ok;
    }

    QTemporaryDir m_dir;
    qx::db::DbConfig m_config;
    QString m_clusterConnInfo;
    QString m_schema;
};
