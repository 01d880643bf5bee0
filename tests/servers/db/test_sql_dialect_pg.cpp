// The translated statements give the same values on PostgreSQL as on SQLite.
// Needs QX_PG_CONNINFO ("host=... port=... dbname=... user=..."); skipped without it.
#include "test_sql_dialect_cases.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using qx::sql::Dialect;

class TestSqlDialectPg : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void valuesOnPostgres_data();
    void valuesOnPostgres();
    void koreanTimeOnPostgres();
    void style120DropsFractions();

private:
    QSqlDatabase m_db;
};

void TestSqlDialectPg::initTestCase()
{
    const QString connInfo = qEnvironmentVariable("QX_PG_CONNINFO");
    if (connInfo.isEmpty())
        QSKIP("QX_PG_CONNINFO is not set");
    m_db = QSqlDatabase::addDatabase("QPSQL", "dialect_pg");
    // The driver appends its connect options to the libpq connection string, ';' standing for ' '.
    m_db.setConnectOptions(QString(connInfo).replace(' ', ';'));
    QVERIFY2(m_db.open(), qPrintable(m_db.lastError().text()));
    // The session zone must not matter: use one far from Korea.
    QSqlQuery zone(m_db);
    QVERIFY(zone.exec("SET TIME ZONE 'America/New_York'"));
    qx::sql::test::createFixture(m_db, Dialect::Postgres);
}

void TestSqlDialectPg::valuesOnPostgres_data()
{
    qx::sql::test::addValueCases();
}

void TestSqlDialectPg::valuesOnPostgres()
{
    qx::sql::test::checkValueCase(m_db, Dialect::Postgres);
}

void TestSqlDialectPg::koreanTimeOnPostgres()
{
    qx::sql::test::checkKoreanNow(m_db, Dialect::Postgres);
}

// Timestamps written by other clients may carry fractions of a second; style 120 has none.
void TestSqlDialectPg::style120DropsFractions()
{
    QSqlQuery query(m_db);
    QVERIFY(query.exec("CREATE TEMP TABLE STAMPS (AT_TIME TIMESTAMP)"));
    QVERIFY(query.exec("INSERT INTO STAMPS VALUES ('2024-01-05 09:07:33.75')"));
    const auto t = qx::sql::translate("SELECT CONVERT(VARCHAR(19), AT_TIME, 120) FROM STAMPS", Dialect::Postgres);
    QVERIFY2(query.exec(QString::fromStdString(t.sql)), qPrintable(query.lastError().text()));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("2024-01-05 09:07:33"));
}

QTEST_GUILESS_MAIN(TestSqlDialectPg)
#include "test_sql_dialect_pg.moc"
