#pragma once
// A fresh, empty central database for one test: a SQLite file in a
// temporary folder, or, when QX_TEST_BACKEND=pg, a private schema in the
// PostgreSQL cluster named by QX_PG_CONNINFO (dropped again at the end), so
// that test executables can share one cluster in parallel.
#include "servers/db/central_db.h"
#include "servers/db/schema.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <memory>

namespace qx::db::test {

// The backend this test executable was registered for.
Backend backendUnderTest();

class TestDatabase {
public:
    // nullptr with *skipReason set when the backend is not available.
    static std::unique_ptr<TestDatabase> create(Backend backend, QString *skipReason);
    ~TestDatabase();

    const DbConfig &config() const { return m_config; }
    Backend backend() const { return m_config.backend; }
    // A direct connection for preparing and inspecting rows.
    QSqlDatabase &direct() { return m_direct; }
    std::unique_ptr<CentralDb> openCentral() const;
    // Creates the schema and fills it with the demo data as of now.
    bool createDemo(QString *error);

private:
    TestDatabase() = default;
    DbConfig m_config;
    QTemporaryDir m_dir;
    QString m_directName;
    QSqlDatabase m_direct;
    QString m_pgSchema;
    QString m_pgBaseConnInfo;
};

// In a test slot: `database` becomes a database of the backend under test with the
// demo data; the test is skipped when the backend is not available.
#define QX_CREATE_DEMO_DATABASE(database)                                                                    \
    do {                                                                                               \
        QString qxReason;                                                                              \
        database = qx::db::test::TestDatabase::create(qx::db::test::backendUnderTest(), &qxReason);          \
        if (!database)                                                                                     \
            QSKIP(qPrintable(qxReason));                                                               \
        QVERIFY2(database->createDemo(&qxReason), qPrintable(qxReason));                                     \
    } while (false)

// The rows of a statement that must succeed; a failure fails the running
// test with the database's message and the text.
QList<QStringList> rowsOf(CentralDb &db, const QString &sql);

} // namespace qx::db::test

// Opens a TestDatabase for the backend under test, with the schema when asked;
// skips the test when the backend is unavailable.
#define QX_OPEN_TEST_DB(var, withSchema)                                                          \
    QString var##Skip;                                                                            \
    auto var = ::qx::db::test::TestDatabase::create(::qx::db::test::backendUnderTest(), &var##Skip); \
    if (!var)                                                                                     \
        QSKIP(qPrintable(var##Skip));                                                             \
    if (withSchema) {                                                                             \
        QString var##Error;                                                                       \
        QVERIFY2(::qx::db::createSchema(var->direct(), var->backend(), &var##Error), qPrintable(var##Error)); \
    }

// In initTestCase: `database` (a unique_ptr<TestDatabase> member) gets the
// schema and `central` its CentralDb; skipped when the backend is unavailable.
#define QX_OPEN_CENTRAL_DB(database, central)                                                     \
    do {                                                                                          \
        QX_OPEN_TEST_DB(qxOpened, true);                                                          \
        database = std::move(qxOpened);                                                           \
        central = database->openCentral();                                                        \
        QVERIFY(central);                                                                         \
    } while (false)
