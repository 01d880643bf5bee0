// `qx_db migrate` from the earlier releases' schemas, and the version row
// that keeps a program from working on a schema it does not know.
#include "qx_db_tool_run.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace qx::db;
using test::ToolRun;

namespace {

QStringList column(QSqlDatabase &db, const QString &sql)
{
    // A failing statement only logs a warning and yields an empty list, so the calling comparison
    // reports the mismatch.
    QSqlQuery q(db);
    QStringList values;
    if (!q.exec(sql))
        qWarning() << q.lastError().text() << sql;
    while (q.next())
        values << q.value(0).toString();
    return values;
}

// Tables, columns with types and defaults, indexes, views and triggers: what
// a migrated database must share with a freshly created one.
QStringList schemaFingerprint(QSqlDatabase &db, Backend backend)
{
    // PostgreSQL produces one string per column (type, default, identity flag), one per index
    // definition and one per trigger event. All of these are read from the current schema only.
    QStringList parts;
    if (backend == Backend::Postgres) {
        parts << column(db, QStringLiteral("SELECT table_name || '.' || column_name || ' ' || data_type || ' ' || "
                                           "COALESCE(column_default, '') || ' ' || is_identity FROM information_schema.columns "
                                           "WHERE table_schema = current_schema()"))
              << column(db, QStringLiteral("SELECT indexdef FROM pg_indexes WHERE schemaname = current_schema()"))
              << column(db, QStringLiteral("SELECT 'trigger ' || trigger_name || ' ' || event_manipulation "
                                           "FROM information_schema.triggers WHERE trigger_schema = current_schema()"));
        // Index definitions name the schema, which differs between test databases.
        const QString schema = column(db, QStringLiteral("SELECT current_schema()")).value(0);
        // For example, with schema s1, "ON s1.orders" becomes "ON orders", so two test databases
        // compare equal.
        parts.replaceInStrings(schema + QLatin1Char('.'), QString());
    } else {
        // ALTER TABLE ... ADD COLUMN writes the new column into the table's
        // text with other spacing than CREATE TABLE does.
        parts << column(db, QStringLiteral("SELECT type || ' ' || name || ' ' || COALESCE(sql, '') FROM sqlite_master "
                                           "WHERE name NOT LIKE 'sqlite_%'"))
                     .replaceInStrings(QRegularExpression(QStringLiteral("\\s+")), QString());
    }
    // Sorting removes catalog order, so fingerprints differ only in their content. On SQLite each
    // string has all whitespace removed.
    parts.sort();
    return parts;
}

// The schema an earlier release created, kept as a fixture per version.
bool loadReleaseSchema(QSqlDatabase &db, Backend backend, int version, QString *error)
{
    // For example, version 3 on SQLite reads schema_v3_sqlite.sql from the fixture folder.
    QFile file(QStringLiteral(QX_SCHEMA_FIXTURES "/schema_v%1_%2.sql")
                   .arg(version)
                   .arg(backend == Backend::Postgres ? QStringLiteral("pg") : QStringLiteral("sqlite")));
    // The comma expression stores the error and then returns false.
    if (!file.open(QIODevice::ReadOnly))
        return *error = file.errorString(), false;
    QSqlQuery q(db);
    // Statements are split only at a line holding just ";", so semicolons inside a statement stay
    // with it.
    for (const QString &statement : QString::fromUtf8(file.readAll()).split(QStringLiteral("\n;\n"), Qt::SkipEmptyParts)) {
        // Blank chunks are skipped; the first failing statement stops the load and reports its
        // message along with the statement text.
        if (!statement.trimmed().isEmpty() && !q.exec(statement))
            return *error = q.lastError().text() + QLatin1Char('\n') + statement, false;
    }
    return true;
}

} // namespace

// Each test loads or creates a schema directly, runs the tool on it, then inspects the result with
// plain queries.
class TestSchemaMigration : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::TestDatabase> m_db;

    ToolRun command(const QString &name) { return test::runQxDb(QStringList{name} + test::toolTarget(*m_db)); }

    // QVERIFY2 fails the test and returns from this function, which is why it returns void.
    void exec(const QString &sql)
    {
        QSqlQuery q(m_db->direct());
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QLatin1Char('\n') + sql));
    }

    // A negative result means the version could not be read; the reason is logged and the value is
    // still returned for the comparison.
    int version()
    {
        QString error;
        const int v = schemaVersion(m_db->direct(), m_db->backend(), &error);
        if (v < 0)
            qWarning() << error;
        return v;
    }

    // This returns storeA's STATE4 counter as text, or an empty string if storeA has no counter
    // row.
    QString storeCounter()
    {
        return column(m_db->direct(), QStringLiteral("SELECT STATE4 FROM C_COMPANY_COUNT WHERE STORE_ID = 'storeA'")).value(0);
    }

private slots:
    void init()
    {
        QX_OPEN_TEST_DB(db, false);
        m_db = std::move(db);
    }

    void cleanup() { m_db.reset(); }

    // fixture is the SQL file to load, and release is the version the database claims to be.
    void earlierReleaseDatabaseIsMigratedWithItsRows_data()
    {
        QTest::addColumn<int>("fixture");
        QTest::addColumn<int>("release");
        QTest::newRow("first release") << 1 << 1;
        // Version 2 was the first release's tables with the version row.
        QTest::newRow("version 2") << 1 << 2;
        QTest::newRow("version 3") << 3 << 3;
    }

    void earlierReleaseDatabaseIsMigratedWithItsRows()
    {
        QFETCH(int, fixture);
        QFETCH(int, release);
        QString error;
        QVERIFY2(loadReleaseSchema(m_db->direct(), m_db->backend(), fixture, &error), qPrintable(error));
        // For version 2, the version row is added by hand on top of the first release's tables.
        if (release != fixture) {
            exec(QStringLiteral("CREATE TABLE QX_SCHEMA_VERSION (VERSION INTEGER NOT NULL)"));
            exec(QStringLiteral("INSERT INTO QX_SCHEMA_VERSION (VERSION) VALUES (%1)").arg(release));
        }
        // These rows exist before the migration and must come through it unchanged.
        exec(QStringLiteral("INSERT INTO C_COMPANY (COMID, COMNAME) VALUES ('storeA', '가게')"));
        exec(QStringLiteral("INSERT INTO ORDERS (AGENCY_ID, STORE_ID, ORDER_STATE, DELIVERY_MEMO) VALUES ('agency1', 'storeA', 1, '문 앞')"));
        // Without a version row, the first release's tables read as version 1.
        QCOMPARE(version(), release);

        // Creating over it would leave the old schema with a new version row.
        ToolRun r = command(QStringLiteral("create"));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.output.contains(QLatin1String("migrate")), qPrintable(r.output));
        QCOMPARE(version(), release);

        r = command(QStringLiteral("migrate"));
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        QVERIFY2(r.output.contains(QStringLiteral("from version %1 to %2").arg(release).arg(kSchemaVersion)), qPrintable(r.output));
        QCOMPARE(version(), kSchemaVersion);

        QString skip;
        // A second, empty database built by createSchema is the reference that the migrated schema
        // must match exactly.
        auto fresh = test::TestDatabase::create(m_db->backend(), &skip);
        QVERIFY2(fresh, qPrintable(skip));
        QVERIFY2(createSchema(fresh->direct(), fresh->backend(), &error), qPrintable(error));
        QCOMPARE(schemaFingerprint(m_db->direct(), m_db->backend()), schemaFingerprint(fresh->direct(), fresh->backend()));

        QCOMPARE(column(m_db->direct(), QStringLiteral("SELECT DELIVERY_MEMO FROM ORDERS")), QStringList{QStringLiteral("문 앞")});
        QCOMPARE(column(m_db->direct(), QStringLiteral("SELECT COMNAME FROM C_COMPANY")), QStringList{QStringLiteral("가게")});
        // With the one order inserted before migration, the counter reads 1. Each later storeA
        // insert raises it by one: 2 after the next order, and 3 after the single key-1 row that
        // is stored for storeA.
        QCOMPARE(storeCounter(), QStringLiteral("1"));
        // Orders without a request key never collide; a key is stored once per store.
        exec(QStringLiteral("INSERT INTO ORDERS (AGENCY_ID, STORE_ID, ORDER_STATE) VALUES ('agency1', 'storeA', 2)"));
        QCOMPARE(storeCounter(), QStringLiteral("2"));
        // The second storeA insert collides on store and key, and ON CONFLICT DO NOTHING drops it.
        // storeB keeps the same key, and rows with no key never collide.
        for (const char *store : {"storeA", "storeA", "storeB"})
            exec(QStringLiteral("INSERT INTO ORDERS (STORE_ID, ORDER_STATE, REQUEST_KEY) VALUES ('%1', 4, 'key-1') "
                                "ON CONFLICT DO NOTHING").arg(QLatin1String(store)));
        QCOMPARE(column(m_db->direct(), QStringLiteral("SELECT STORE_ID FROM ORDERS WHERE REQUEST_KEY = 'key-1' ORDER BY STORE_ID")),
                 (QStringList{QStringLiteral("storeA"), QStringLiteral("storeB")}));
        QCOMPARE(storeCounter(), QStringLiteral("3"));

        // Run again, migrate reports the schema is current, and create then succeeds over it with
        // exactly one version row left.
        r = command(QStringLiteral("migrate"));
        QVERIFY2(r.exitCode == 0 && r.output.contains(QLatin1String("is current")), qPrintable(r.output));
        QCOMPARE(command(QStringLiteral("create")).exitCode, 0);
        QCOMPARE(column(m_db->direct(), QStringLiteral("SELECT COUNT(*) FROM QX_SCHEMA_VERSION")), QStringList{"1"});
    }

    // An empty database cannot be migrated, and a newer version is refused by both migrate and
    // create.
    void databasesItCannotMigrateAreRefused_data()
    {
        QTest::addColumn<bool>("newer");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty: migrate") << false << "migrate" << "create it instead";
        QTest::newRow("newer: migrate") << true << "migrate" << "newer than this program";
        QTest::newRow("newer: create") << true << "create" << "newer than this program";
    }

    void databasesItCannotMigrateAreRefused()
    {
        QFETCH(bool, newer);
        QFETCH(QString, command);
        QFETCH(QString, message);
        if (newer) {
            QString error;
            // The current schema is built first and its version is then raised past
            // kSchemaVersion.
            QVERIFY2(createSchema(m_db->direct(), m_db->backend(), &error), qPrintable(error));
            exec(QStringLiteral("UPDATE QX_SCHEMA_VERSION SET VERSION = %1").arg(kSchemaVersion + 1));
        }
        const int before = version();
        // this-> is needed because the QString named command shadows the method of the same name.
        const ToolRun r = this->command(command);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.output.contains(message), qPrintable(r.output));
        // A refusal must leave the version that the database reported exactly as it was.
        QCOMPARE(version(), before);
    }
};

QTEST_GUILESS_MAIN(TestSchemaMigration)
#include "test_schema_migration.moc"
