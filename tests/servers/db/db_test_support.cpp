/*
 * Builds an isolated central database for each test: a SQLite file in a temporary folder, or a
 * freshly named PostgreSQL schema reached by adding a search_path option to the base connection
 * string. create opens one long-lived direct connection on the result. The destructor closes that
 * connection first and then drops the schema through a separate short-lived connection. execOn
 * runs one administrative statement on its own uniquely named connection and removes that
 * connection afterwards. rowsOf turns a CentralDb query into rows of strings and fails the running
 * test when the query fails.
 */
#include "db_test_support.h"
#include "servers/db/seed.h"

#include "servers/db/connection.h"
#include "servers/db/schema.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

namespace qx::db::test {

namespace {

// The QSqlDatabase handle lives in an inner scope so it is destroyed before closeDatabase removes
// the named connection. Qt warns about removing a connection that a live handle still uses.
bool execOn(const DbConfig &config, const QString &sql, QString *error)
{
    const QString name = uniqueConnectionName(QStringLiteral("test_admin"));
    bool ok = false;
    {
        QSqlDatabase db = openDatabase(config, name, error);
        if (db.isOpen()) {
            QSqlQuery q(db);
            ok = q.exec(sql);
            // error may be null; the destructor passes nullptr.
            if (!ok && error)
                *error = q.lastError().text();
        }
    }
    closeDatabase(name);
    return ok;
}

} // namespace

Backend backendUnderTest()
{
    // Any other value, an unset variable included, selects SQLite.
    return qEnvironmentVariable("QX_TEST_BACKEND") == QLatin1String("pg") ? Backend::Postgres : Backend::Sqlite;
}

std::unique_ptr<TestDatabase> TestDatabase::create(Backend backend, QString *skipReason)
{
    std::unique_ptr<TestDatabase> t(new TestDatabase);
    t->m_config.backend = backend;
    if (backend == Backend::Postgres) {
        t->m_pgBaseConnInfo = qEnvironmentVariable("QX_PG_CONNINFO");
        if (t->m_pgBaseConnInfo.isEmpty()) {
            *skipReason = QStringLiteral("QX_PG_CONNINFO is not set");
            return nullptr;
        }
        // Id128 gives 32 hex digits with no braces or dashes, so the name is a plain identifier
        // and differs on every run. This lets executables running in parallel share one cluster.
        t->m_pgSchema = QStringLiteral("qx_test_") + QUuid::createUuid().toString(QUuid::Id128);
        DbConfig base = t->m_config;
        base.pgConnInfo = t->m_pgBaseConnInfo;
        // The schema is created over the base connection string, before any connection is pointed
        // at it.
        if (!execOn(base, QStringLiteral("CREATE SCHEMA ") + t->m_pgSchema, skipReason))
            return nullptr;
        // The options parameter sets search_path for every session of this connection string, so
        // unqualified table names resolve into the private schema.
        t->m_config.pgConnInfo =
            t->m_pgBaseConnInfo + QStringLiteral(" options='-c search_path=%1'").arg(t->m_pgSchema);
    } else {
        if (!t->m_dir.isValid()) {
            *skipReason = QStringLiteral("no temporary folder");
            return nullptr;
        }
        t->m_config.sqlitePath = t->m_dir.filePath(QStringLiteral("central.db"));
    }
    t->m_directName = uniqueConnectionName(QStringLiteral("test_direct"));
    t->m_direct = openDatabase(t->m_config, t->m_directName, skipReason);
    if (!t->m_direct.isOpen())
        return nullptr;
    return t;
}

TestDatabase::~TestDatabase()
{
    // The handle is dropped before closeDatabase, for the same reason as in execOn.
    m_direct = QSqlDatabase();
    closeDatabase(m_directName);
    // Only a PostgreSQL run sets m_pgSchema. CASCADE removes every table in the schema, and any
    // error is ignored.
    if (!m_pgSchema.isEmpty()) {
        DbConfig base = m_config;
        base.pgConnInfo = m_pgBaseConnInfo;
        execOn(base, QStringLiteral("DROP SCHEMA %1 CASCADE").arg(m_pgSchema), nullptr);
    }
}

bool TestDatabase::createDemo(QString *error)
{
    // Seeding runs only if the schema was created; the demo rows are stamped with the current
    // time.
    return createSchema(m_direct, backend(), error) && seedDemoData(m_direct, backend(), QDateTime::currentDateTime(), error);
}

std::unique_ptr<CentralDb> TestDatabase::openCentral() const
{
    QString error;
    auto db = CentralDb::open(m_config, &error);
    if (!db)
        qWarning("CentralDb::open failed: %s", qPrintable(error));
    return db;
}

QList<QStringList> rowsOf(CentralDb &db, const QString &sql)
{
    const QueryResult r = db.run(sql);
    if (!r.ok)
        QTest::qFail(qPrintable(r.errorMessage + QStringLiteral(" / ") + sql), __FILE__, __LINE__);
    return r.rows.toLists();
}

} // namespace qx::db::test
