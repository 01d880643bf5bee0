// The nightly move of past days' orders to ORDERS_OLD: every past order
// moves exactly once, today's stay, nothing is lost when the move fails, and
// order numbers are never handed out again.
#include "db_test_support.h"

#include "servers/db/archive.h"
#include "servers/db/schema.h"

#include <QSqlQuery>
#include <QtTest>

using namespace qx::db;

namespace {

// The day given to archivePastOrders; orders dated before its midnight count as past.
const QDate kToday(2024, 3, 1);

} // namespace

// One database and one CentralDb are shared by every slot; init resets their contents before each
// case.
class TestArchive : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::TestDatabase> m_db;
    std::unique_ptr<CentralDb> m_central;

    QList<QStringList> rows(const QString &sql) { return test::rowsOf(*m_central, sql); }

    QStringList column(const QString &sql)
    {
        QStringList out;
        for (const QStringList &row : rows(sql))
            out << row.value(0);
        return out;
    }

    // wdate and memo are spliced straight into the SQL text, so neither may contain a quote.
    // FINISH_TIME copies the order date, and ORDER_STATE 8 is the state that the STATE8 counter
    // tallies.
    void insertOrder(const QString &wdate, const QString &memo)
    {
        const QueryResult r = m_central->run(
            QStringLiteral("INSERT INTO ORDERS (WDATE, AGENCY_ID, STORE_ID, ORDER_STATE, DELIVERY_MEMO, FINISH_TIME) "
                           "VALUES ('%1', 'agency1', 'store1', 8, '%2', '%1')").arg(wdate, memo));
        // QVERIFY2 returns only from this helper, so a failed insert marks the test failed while
        // the calling slot carries on.
        QVERIFY2(r.ok, qPrintable(r.errorMessage));
    }

private slots:
    void initTestCase()
    {
        QX_OPEN_CENTRAL_DB(m_db, m_central);
    }

    // Every case starts from two past and two current orders; creating the
    // schema again restores a table a case dropped.
    void init()
    {
        QString error;
        QVERIFY2(createSchema(m_db->direct(), m_db->backend(), &error), qPrintable(error));
        // The counter tables are emptied together with the orders so no counts from an earlier
        // case remain.
        for (const char *table : {"ORDERS", "ORDERS_OLD", "C_COMPANY_COUNT", "C_ENTERPRISE_COUNT"})
            QVERIFY(m_central->run(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))).ok);
        insertOrder(QStringLiteral("2024-02-28 12:00:00"), QStringLiteral("two days ago"));
        // The last second of the day before and the first second of kToday sit on either side of
        // the cutoff.
        insertOrder(QStringLiteral("2024-02-29 23:59:59"), QStringLiteral("last second of yesterday"));
        insertOrder(QStringLiteral("2024-03-01 00:00:00"), QStringLiteral("first second of today"));
        insertOrder(QStringLiteral("2024-03-01 10:30:00"), QStringLiteral("today"));
    }

    void cleanupTestCase()
    {
        m_central.reset();
        m_db.reset();
    }

    void movesExactlyThePastDaysOnce()
    {
        // Both the UIDs and the full rows of the past orders are read before the move, to compare
        // with the archive afterwards.
        const QStringList pastUids = column(QStringLiteral("SELECT UID FROM ORDERS WHERE WDATE < '2024-03-01 00:00:00' ORDER BY UID"));
        const QList<QStringList> pastRows = rows(QStringLiteral(
            "SELECT * FROM ORDERS WHERE WDATE < '2024-03-01 00:00:00' ORDER BY UID"));
        QCOMPARE(pastUids.size(), 2);

        const ArchiveResult first = archivePastOrders(m_db->direct(), m_db->backend(), kToday);
        QVERIFY2(first.ok, qPrintable(first.error));
        QCOMPARE(first.moved, 2);
        QCOMPARE(column(QStringLiteral("SELECT DELIVERY_MEMO FROM ORDERS ORDER BY UID")),
                 QStringList({"first second of today", "today"}));
        // Same order numbers and every column unchanged in the archive.
        QCOMPARE(rows(QStringLiteral("SELECT * FROM ORDERS_OLD ORDER BY UID")), pastRows);

        // A second run on the same day finds nothing left to move and leaves the archive
        // unchanged.
        const ArchiveResult second = archivePastOrders(m_db->direct(), m_db->backend(), kToday);
        QVERIFY2(second.ok, qPrintable(second.error));
        QCOMPARE(second.moved, 0);
        QCOMPARE(column(QStringLiteral("SELECT UID FROM ORDERS_OLD ORDER BY UID")), pastUids);
        QCOMPARE(column(QStringLiteral("SELECT COUNT(UID) FROM ORDERS")), QStringList({"2"}));
    }

    void archivedOrderNumbersAreNotReused()
    {
        // Everything moves away, so the live table is empty afterwards.
        QVERIFY(archivePastOrders(m_db->direct(), m_db->backend(), kToday.addDays(1)).ok);
        QCOMPARE(column(QStringLiteral("SELECT COUNT(UID) FROM ORDERS")), QStringList({"0"}));
        insertOrder(QStringLiteral("2024-03-02 09:00:00"), QStringLiteral("next day"));
        // Only one row remains in ORDERS, the one just inserted.
        const qint64 newUid = column(QStringLiteral("SELECT UID FROM ORDERS")).value(0).toLongLong();
        const qint64 lastArchived = column(QStringLiteral("SELECT MAX(UID) FROM ORDERS_OLD")).value(0).toLongLong();
        // The new UID must exceed every archived one, showing the key sequence kept counting while
        // the live table was empty.
        QVERIFY2(newUid > lastArchived, qPrintable(QStringLiteral("%1 <= %2").arg(newUid).arg(lastArchived)));
    }

    void countersForgetArchivedOrders()
    {
        QVERIFY(archivePastOrders(m_db->direct(), m_db->backend(), kToday).ok);
        // After the move, the store's state-8 count covers only the two orders left in ORDERS:
        // four inserted minus two archived.
        QCOMPARE(rows(QStringLiteral("SELECT STATE8 FROM C_COMPANY_COUNT WHERE STORE_ID='store1'")),
                 QList<QStringList>{{"2"}});
    }

    // Without ORDERS_OLD the move fails: it reports an error, moves 0, and all four orders stay in
    // ORDERS. The createSchema call in init restores the table for the next case.
    void failedMoveLosesNothing()
    {
        QSqlQuery q(m_db->direct());
        QVERIFY(q.exec(QStringLiteral("DROP TABLE ORDERS_OLD")));
        const ArchiveResult r = archivePastOrders(m_db->direct(), m_db->backend(), kToday);
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
        QCOMPARE(r.moved, 0);
        QCOMPARE(column(QStringLiteral("SELECT COUNT(UID) FROM ORDERS")), QStringList({"4"}));
    }
};

QTEST_GUILESS_MAIN(TestArchive)
#include "test_archive.moc"
