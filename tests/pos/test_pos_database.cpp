// The point of sale's own database on SQLite and (as the _pg suite) on PostgreSQL.
#include "pos_test_database.h"

#include "core/clock.h"
#include "core/settings.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace qx::pos;

// Each slot runs against a new database made by PosTestDatabase. When that backend cannot be made,
// the slot is skipped instead of failed.
class TestPosDatabase : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void createsTheSevenTablesAtTheNewestVersion();
    void dataSurvivesReopening();
    void upgradesAnOlderFileInPlace();
    void versionOneGainsTheCustomerAndSaleIndexes();
    void dateTimeReadsBackToTheSecond();
    void insertReturnsItsOwnKeyWhileAnotherStationWrites();
    void failuresCarryTheDriversReason_data();
    void failuresCarryTheDriversReason();
    void settingsFromTheIniFile();

private:
    // Replaced in every init and released in every cleanup, so no rows or schema changes carry
    // from one slot into the next.
    std::unique_ptr<PosTestDatabase> m_database;
};

void TestPosDatabase::init()
{
    QString reason;
    // A null result leaves the slot with reason as its skip message.
    m_database = PosTestDatabase::create(&reason);
    if (!m_database)
        QSKIP(qPrintable(reason));
}

void TestPosDatabase::cleanup()
{
    m_database.reset();
    // Clears the clock pointer that dateTimeReadsBackToTheSecond installs, because its ManualClock
    // is a stack object that no longer exists once that slot returns.
    qx::setClock(nullptr);
}

// A new database opens at PosSchemaVersion with all seven tables. select fails on a missing table,
// so a successful count per table proves the table exists, and zero proves it is empty.
void TestPosDatabase::createsTheSevenTablesAtTheNewestVersion()
{
    TmsDB db(m_database->settings());
    QVERIFY2(db.DBConnect(), qPrintable(db.lastError()));
    QCOMPARE(db.schemaVersion(), PosSchemaVersion);
    for (const char *table : {"category", "product_item", "store_set", "set_table", "order_list", "order_sale", "member"}) {
        const auto rows = db.select(QStringLiteral("select count(*) from %1 where uid > 0").arg(QLatin1String(table)));
        QVERIFY2(rows, table);
        // count(*) always yields exactly one row, so first() is valid here.
        QCOMPARE(rows->first().value(0).toInt(), 0);
    }
}

// A row written through one TmsDB is read back by a second one opened afterwards on the same
// settings, and reopening leaves the schema version as it was.
void TestPosDatabase::dataSurvivesReopening()
{
    {
        // The inner scope destroys this connection before the next one is made, so the read cannot
        // come from the writer's own state.
        TmsDB first(m_database->settings());
        QVERIFY(first.insert(QStringLiteral("insert into member (cid, tel, names) values (:cid, :tel, :names)"),
                             {{"cid", "S1"}, {"tel", "01012345678"}, {"names", QStringLiteral("김손님")}}));
    }
    TmsDB again(m_database->settings());
    const auto rows = again.select(QStringLiteral("select names from member where uid > 0 and cid=:cid"), {{"cid", "S1"}});
    QVERIFY(rows);
    QCOMPARE(rows->size(), 1);
    QCOMPARE(rows->first().value(0).toString(), QStringLiteral("김손님"));
    QCOMPARE(again.schemaVersion(), PosSchemaVersion);
}

// A file without the version table (made before it existed, or holding
// other tables) counts as version 0 and is raised without losing what it holds.
void TestPosDatabase::upgradesAnOlderFileInPlace()
{
    {
        TmsDB db(m_database->settings());
        QVERIFY(db.DBConnect());
        // keep_me is a table the schema does not know; it and its value 7 must come through the
        // upgrade.
        QVERIFY(execRaw(db, QStringLiteral("CREATE TABLE keep_me (n INTEGER)")));
        QVERIFY(execRaw(db, QStringLiteral("INSERT INTO keep_me VALUES (7)")));
        // pos_schema is dropped along with the seven tables, so the version record is gone as
        // well.
        for (const char *table : {"category", "product_item", "store_set", "set_table", "order_list", "order_sale", "member", "pos_schema"})
            QVERIFY(execRaw(db, QStringLiteral("DROP TABLE %1").arg(QLatin1String(table))));
    }
    // Opening on the same settings must create the seven tables again and raise the version to
    // PosSchemaVersion.
    TmsDB reopened(m_database->settings());
    QVERIFY(reopened.DBConnect());
    QCOMPARE(reopened.schemaVersion(), PosSchemaVersion);
    // Succeeds only if order_list was created again.
    QVERIFY(reopened.select(QStringLiteral("select * from order_list where uid > 0")));
    const auto kept = reopened.select(QStringLiteral("select n from keep_me"));
    QVERIFY(kept);
    QCOMPARE(kept->first().value(0).toInt(), 7);
}

namespace {

// Looks up an index by name in each backend's catalogue: pg_indexes, limited to the current
// schema, on PostgreSQL, and sqlite_master on SQLite. Returns false both when the index is absent
// and when the lookup fails, since next() is only tried after exec succeeds.
bool indexExists(TmsDB &db, bool postgres, const QString &name)
{
    QSqlQuery query(db.connection());
    query.prepare(postgres ? QStringLiteral("SELECT 1 FROM pg_indexes WHERE schemaname = current_schema() AND indexname = ?")
                           : QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"));
    query.addBindValue(name);
    return query.exec() && query.next();
}

} // namespace

// A database of the first layout (no index on a customer's deliveries or a
// payment's lines) is raised on open and keeps its rows.
void TestPosDatabase::versionOneGainsTheCustomerAndSaleIndexes()
{
    // Selects the catalogue query and decides whether the SQLite-only query plan check runs.
    const bool pg = m_database->postgres();
    {
        TmsDB db(m_database->settings());
        QVERIFY(db.DBConnect());
        // This row exists before the downgrade and must still be readable after the raise.
        QVERIFY(db.insert(QStringLiteral("insert into order_list (cid, member_tel, delivery_yn) values (:cid, :tel, 1)"),
                          {{"cid", "S1"}, {"tel", "01012345678"}}));
        // Dropping both indexes and the two point columns of order_sale, then writing version 1,
        // gives the database the layout of version 1.
        for (const char *index : {"ix_order_list_member", "ix_order_list_sale"})
            QVERIFY(execRaw(db, QStringLiteral("DROP INDEX %1").arg(QLatin1String(index))));
        for (const char *column : {"point_member_uid", "point_change"})
            QVERIFY(execRaw(db, QStringLiteral("ALTER TABLE order_sale DROP COLUMN %1").arg(QLatin1String(column))));
        QVERIFY(execRaw(db, QStringLiteral("UPDATE pos_schema SET version = 1")));
        // schemaVersion reads pos_schema, so it already reports 1 on this open connection.
        QCOMPARE(db.schemaVersion(), 1);
        QVERIFY(!indexExists(db, pg, QStringLiteral("ix_order_list_member")));
    }
    TmsDB reopened(m_database->settings());
    // Reopening runs the upgrade from version 1; lastError gives the reason if the connection
    // fails.
    QVERIFY2(reopened.DBConnect(), qPrintable(reopened.lastError()));
    QCOMPARE(reopened.schemaVersion(), PosSchemaVersion);
    QVERIFY(indexExists(reopened, pg, QStringLiteral("ix_order_list_member")));
    QVERIFY(indexExists(reopened, pg, QStringLiteral("ix_order_list_sale")));
    QCOMPARE(reopened.select(QStringLiteral("select member_tel from order_list where uid > 0"))->first().value(0).toString(),
             QStringLiteral("01012345678"));
    // EXPLAIN QUERY PLAN is SQLite syntax, so the planner check runs only there. Column 3 of each
    // plan row is its detail text, which names any index used.
    if (!pg) {
        QSqlQuery plan(reopened.connection());
        QVERIFY(plan.exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM order_list"
                                         " WHERE cid = 'S1' AND member_tel = '01012345678' AND delivery_yn = 1")));
        QString steps;
        while (plan.next())
            steps += plan.value(3).toString();
        // Proves the rebuilt index is the one the planner picks for a lookup by store, phone and
        // delivery flag.
        QVERIFY2(steps.contains(QStringLiteral("ix_order_list_member")), qPrintable(steps));
    }
}

void TestPosDatabase::dateTimeReadsBackToTheSecond()
{
    // The time is two seconds before midnight, so a shift of just a few seconds would change the
    // day read back.
    const qx::ManualClock clock(QDateTime(QDate(2026, 3, 1), QTime(23, 59, 58)));
    qx::setClock(&clock);
    TmsDB db(m_database->settings());
    // nowText renders the clock's time as year-month-day and hour:minute:second.
    QCOMPARE(nowText(), QStringLiteral("2026-03-01 23:59:58"));
    QVERIFY(db.insert(QStringLiteral("insert into order_sale (cid, wdate) values (:cid, :wdate)"), {{"cid", "S1"}, {"wdate", nowText()}}));
    // CONVERT with style 120 is SQL Server syntax. Its first ten characters are the date alone,
    // and the select must accept it on both backends.
    const auto rows = db.select(QStringLiteral("select wdate, CONVERT(VARCHAR(10), wdate, 120) as day from order_sale where uid > 0"));
    QVERIFY(rows);
    // dateTimeText must turn the stored value back into the same text, seconds included.
    QCOMPARE(dateTimeText(rows->first().value(QStringLiteral("wdate"))), QStringLiteral("2026-03-01 23:59:58"));
    QCOMPARE(rows->first().value(QStringLiteral("day")).toString(), QStringLiteral("2026-03-01"));
}

// Reading "the highest uid of the store" after an insert would give station
// A the row station B wrote just after it.
void TestPosDatabase::insertReturnsItsOwnKeyWhileAnotherStationWrites()
{
    // Two TmsDB objects on the same settings play two stations sharing one database.
    TmsDB stationA(m_database->settings());
    TmsDB stationB(m_database->settings());
    const QString insert = QStringLiteral("insert into order_sale (cid, tot_price) values (:cid, :tot_price)");
    // insert returns the key of the row it wrote, not a value read afterwards.
    const auto keyA = stationA.insert(insert, {{"cid", "S1"}, {"tot_price", 1000}});
    const auto keyB = stationB.insert(insert, {{"cid", "S1"}, {"tot_price", 2000}});
    QVERIFY(keyA && keyB);
    QVERIFY(*keyA != *keyB);
    // top 1 is SQL Server syntax, which select accepts on both backends here.
    const auto highest = stationA.select(QStringLiteral("select top 1 uid from order_sale where uid > 0 and cid='S1' order by uid desc"));
    // The highest uid is B's row, yet A's own key still finds its 1000.
    QCOMPARE(highest->first().value(0).toLongLong(), *keyB);
    const auto mine = stationA.select(QStringLiteral("select tot_price from order_sale where uid=:uid"), {{"uid", *keyA}});
    QCOMPARE(mine->first().value(0).toInt(), 1000);
}

// Each statement fails in a different way: a missing table, two statements in one call, and a
// string literal left open.
void TestPosDatabase::failuresCarryTheDriversReason_data()
{
    QTest::addColumn<QString>("statement");
    QTest::newRow("unknown table") << "select * from no_such_table";
    // select must fail on this text, so a second statement after a semicolon is refused rather
    // than run.
    QTest::newRow("two statements") << "select 1; delete from member";
    QTest::newRow("unterminated literal") << "select * from member where tel='01";
}

void TestPosDatabase::failuresCarryTheDriversReason()
{
    QFETCH(QString, statement);
    TmsDB db(m_database->settings());
    const PosResult<PosRows> rows = db.select(statement);
    QVERIFY(!rows);
    QVERIFY(!rows.cause().isEmpty());
    // The cause of the result is exactly the connection's lastError text.
    QCOMPARE(rows.cause(), db.lastError());
    // execute must fail on the same text with a non-empty cause of its own.
    const PosWrite written = db.execute(statement);
    QVERIFY(!written);
    QVERIFY(!written.cause().isEmpty());
}

void TestPosDatabase::settingsFromTheIniFile()
{
    // A new folder means QX_env.ini does not exist yet, so load sees only defaults.
    QTemporaryDir dir;
    qx::IniFile ini(dir.filePath(QStringLiteral("QX_env.ini")));
    const PosDatabaseSettings defaults = PosDatabaseSettings::load(ini);
    // Without a [Pos] section, the backend is SQLite on pos.db and there is no password.
    QCOMPARE(defaults.backend, qx::sql::Dialect::Sqlite);
    QCOMPARE(defaults.database, QStringLiteral("pos.db"));
    QVERIFY(defaults.password.isEmpty());
    // Once the [Pos] section is written, every key is read back. The Backend text postgres maps to
    // Dialect::Postgres, and Port becomes the integer 6543.
    QVERIFY(ini.writeValues(QStringLiteral("Pos"), {{"Backend", "postgres"}, {"Database", "VerIrov"}, {"Host", "10.0.0.5"},
                                                     {"Port", "6543"}, {"User", "pos"}, {"Password", "s3cret"}}));
    const PosDatabaseSettings pg = PosDatabaseSettings::load(ini);
    QCOMPARE(pg.backend, qx::sql::Dialect::Postgres);
    QCOMPARE(pg.database, QStringLiteral("VerIrov"));
    QCOMPARE(pg.host, QStringLiteral("10.0.0.5"));
    QCOMPARE(pg.port, 6543);
    QCOMPARE(pg.user, QStringLiteral("pos"));
    QCOMPARE(pg.password, QStringLiteral("s3cret"));
}

QTEST_GUILESS_MAIN(TestPosDatabase)
#include "test_pos_database.moc"
