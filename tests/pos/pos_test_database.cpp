/*
 * Builds the per-test database that PosTestDatabase describes. create picks the backend from the
 * environment and fills a PosDatabaseSettings; for PostgreSQL it also creates a uniquely named
 * schema over a short-lived admin connection, and the destructor drops that schema the same way.
 * execAdmin opens one connection, runs one statement and removes the connection on every call, so
 * none outlives it. execRaw runs instead on the TmsDB's own connection, after connecting it.
 */
#include "pos_test_database.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

// "host=.. port=.. dbname=.. user=.." into the fields of the settings.
void applyConnInfo(const QString &connInfo, qx::pos::PosDatabaseSettings &s)
{
    // Pairs split on single spaces, with empty pieces skipped, so a value cannot contain a space;
    // unknown keys are ignored.
    for (const QString &pair : connInfo.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString key = pair.section(QLatin1Char('='), 0, 0);
        // Taking field 1 through the last field keeps any further '=' in the value, so
        // "password=a=b" gives "a=b"; a pair without '=' gives an empty value.
        const QString value = pair.section(QLatin1Char('='), 1);
        if (key == QLatin1String("host"))
            s.host = value;
        else if (key == QLatin1String("port"))
            s.port = value.toInt();
        else if (key == QLatin1String("dbname"))
            s.database = value;
        else if (key == QLatin1String("user"))
            s.user = value;
        else if (key == QLatin1String("password"))
            s.password = value;
    }
}

bool execAdmin(const qx::pos::PosDatabaseSettings &s, const QString &sql, QString *error)
{
    // The random suffix gives a fresh name, so this never replaces a connection already registered
    // under another name.
    const QString name = QStringLiteral("pos_test_admin_") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    {
        // The inner scope destroys the database and query handles before removeDatabase runs, so
        // the connection is no longer in use when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(s.host);
        db.setPort(s.port);
        db.setDatabaseName(s.database);
        db.setUserName(s.user);
        db.setPassword(s.password);
        if (db.open()) {
            QSqlQuery query(db);
            ok = query.exec(sql);
            // On success *error is left untouched; passing nullptr discards the reason.
            if (!ok && error)
                *error = query.lastError().text();
        } else if (error) {
            *error = db.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

// skipReason is written without a null check on each failure path, so callers must pass one.
std::unique_ptr<PosTestDatabase> PosTestDatabase::create(QString *skipReason)
{
    std::unique_ptr<PosTestDatabase> t(new PosTestDatabase);
    // Only the exact value "pg" selects PostgreSQL; unset or any other value uses a SQLite file.
    if (qEnvironmentVariable("QX_TEST_BACKEND") == QLatin1String("pg")) {
        const QString connInfo = qEnvironmentVariable("QX_PG_CONNINFO");
        if (connInfo.isEmpty()) {
            *skipReason = QStringLiteral("QX_PG_CONNINFO is not set");
            return nullptr;
        }
        t->m_settings.backend = qx::sql::Dialect::Postgres;
        applyConnInfo(connInfo, t->m_settings);
        t->m_settings.schema = QStringLiteral("qx_pos_test_") + QUuid::createUuid().toString(QUuid::Id128);
        // On failure the driver's text becomes the skip reason; deleting t then runs the
        // destructor, which attempts the DROP and discards its error.
        if (!execAdmin(t->m_settings, QStringLiteral("CREATE SCHEMA ") + t->m_settings.schema, skipReason))
            return nullptr;
    } else {
        // The temporary folder is made with the object and is invalid if it could not be created.
        if (!t->m_dir.isValid()) {
            *skipReason = QStringLiteral("no temporary folder");
            return nullptr;
        }
        // The SQLite file lives inside the folder, so it is removed along with the folder.
        t->m_settings.database = t->m_dir.filePath(QStringLiteral("pos.db"));
    }
    return t;
}

PosTestDatabase::~PosTestDatabase()
{
    // Only PostgreSQL needs work here; the SQLite file goes with m_dir.
    if (postgres())
        execAdmin(m_settings, QStringLiteral("DROP SCHEMA %1 CASCADE").arg(m_settings.schema), nullptr);
}

bool execRaw(qx::pos::TmsDB &db, const QString &sql)
{
    // A failed connect returns false without a warning; a failed statement logs both the SQL and
    // the driver's text.
    if (!db.DBConnect())
        return false;
    QSqlQuery query(db.connection());
    if (!query.exec(sql)) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        return false;
    }
    return true;
}
