// The boards reload only when their counter row's text changes, so every
// change of an order must move the rows of its store and of every agency
// that sees it, and must leave other stores' and agencies' rows alone.
#include "db_test_support.h"

#include "servers/db/schema.h"

#include <QtTest>

using namespace qx::db;

namespace {

// The change checks exactly as the store and agency boards send them.
QString storeCheck(const QString &store)
{
    // Seven columns: six counts, then ETCCNT, which `counts` drops as the change sequence.
    return QStringLiteral("SELECT STATE4, STATE6, STATE8, STATE9, FAST, SLOW, ETCCNT  FROM C_COMPANY_COUNT  "
                          "WHERE STORE_ID='%1'").arg(store);
}

// The same seven columns, read from C_ENTERPRISE_COUNT by agency instead of by store.
QString agencyCheck(const QString &agency)
{
    return QStringLiteral("SELECT STATE4, STATE6, STATE8, STATE9, FAST, SLOW, ETCCNT  FROM C_ENTERPRISE_COUNT  "
                          "WHERE AGENCY_ID='%1'").arg(agency);
}

// Full answers, sequence included, for two stores and three agencies, so comparing two snapshots
// notices any change of a row's text.
struct Snapshot {
    QList<QStringList> storeA, storeB, agency1, agency2, agency3;
};

} // namespace

class TestOrderCounters : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::TestDatabase> m_db;
    std::unique_ptr<CentralDb> m_central;

    QList<QStringList> rows(const QString &sql) { return test::rowsOf(*m_central, sql); }

    Snapshot snapshot()
    {
        // Fields are filled in the order they are declared in Snapshot.
        return {rows(storeCheck(QStringLiteral("storeA"))), rows(storeCheck(QStringLiteral("storeB"))),
                rows(agencyCheck(QStringLiteral("agency1"))), rows(agencyCheck(QStringLiteral("agency2"))),
                rows(agencyCheck(QStringLiteral("agency3")))};
    }

    void exec(const QString &sql)
    {
        const QueryResult r = m_central->run(sql);
        QVERIFY2(r.ok, qPrintable(r.errorMessage + QStringLiteral(" / ") + sql));
        // Every change in this suite must touch exactly one order; this also holds for the DELETE.
        QCOMPARE(r.rowsAffected, 1);
    }

    qint64 storeAOrder()
    {
        // The UID of storeA's order; if none is found, empty text converts to 0.
        return rows(QStringLiteral("SELECT UID FROM ORDERS WHERE STORE_ID='storeA'")).value(0).value(0).toLongLong();
    }

    // Counts of one change-check answer, ignoring the change sequence.
    static QStringList counts(const QList<QStringList> &answer)
    {
        // No counter row gives an empty list; otherwise the first six columns: STATE4, STATE6,
        // STATE8, STATE9, FAST, SLOW.
        return answer.isEmpty() ? QStringList() : answer.first().mid(0, 6);
    }

private slots:
    // One database for the suite; every case starts from the same two orders.
    void initTestCase()
    {
        QX_OPEN_CENTRAL_DB(m_db, m_central);
    }

    void init()
    {
        // The counter tables are cleared as well, so each case's counts come only from the two
        // orders inserted below.
        for (const char *table : {"ORDERS", "C_COMPANY_COUNT", "C_ENTERPRISE_COUNT"})
            QVERIFY(m_central->run(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))).ok);
        // storeA belongs to agency1 and its order is carried by agency2's rider.
        exec(QStringLiteral("INSERT INTO ORDERS (AGENCY_ID, DRIVER_AGENCY_ID, STORE_ID, ORDER_STATE) "
                            "VALUES ('agency1', 'agency2', 'storeA', 4)"));
        // Unrelated traffic of another store and agency.
        exec(QStringLiteral("INSERT INTO ORDERS (AGENCY_ID, STORE_ID, ORDER_STATE) VALUES ('agency3', 'storeB', 4)"));
    }

    void cleanupTestCase()
    {
        m_central.reset();
        m_db.reset();
    }

    void insertCountsTheNewOrderForStoreAndBothAgencies()
    {
        // The state-4 order from `init` counts once in STATE4 for its store, its own agency and
        // the rider's agency.
        QCOMPARE(counts(rows(storeCheck(QStringLiteral("storeA")))),
                 QStringList({"1", "0", "0", "0", "0", "0"}));
        QCOMPARE(counts(rows(agencyCheck(QStringLiteral("agency1")))),
                 QStringList({"1", "0", "0", "0", "0", "0"}));
        QCOMPARE(counts(rows(agencyCheck(QStringLiteral("agency2")))),
                 QStringList({"1", "0", "0", "0", "0", "0"}));

        const Snapshot before = snapshot();
        exec(QStringLiteral("INSERT INTO ORDERS (AGENCY_ID, STORE_ID, ORDER_STATE) VALUES ('agency1', 'storeA', 8)"));
        const Snapshot after = snapshot();
        // State 8 lands in the third column, STATE8, next to the earlier order's STATE4.
        QCOMPARE(counts(after.storeA), QStringList({"1", "0", "1", "0", "0", "0"}));
        QCOMPARE(counts(after.agency1), QStringList({"1", "0", "1", "0", "0", "0"}));
        QCOMPARE(after.agency2, before.agency2); // carries no part of the new order
        QCOMPARE(after.storeB, before.storeB);
        QCOMPARE(after.agency3, before.agency3);
    }

    void changesMoveEveryOwnerOfTheOrder_data()
    {
        QTest::addColumn<QString>("update");
        QTest::addColumn<QStringList>("countsAfter");

        // State 5 is counted in the STATE6 column and state 9 in STATE9. The last two updates
        // leave the state at 4, so the counts stay as they were, yet the rows must still change.
        QTest::newRow("dispatch") << "UPDATE ORDERS SET ORDER_STATE='5', RIDER_ID='r1' WHERE UID = %1"
                                  << QStringList{"0", "1", "0", "0", "0", "0"};
        QTest::newRow("cancel") << "UPDATE ORDERS SET ORDER_STATE='9' WHERE UID = %1"
                                << QStringList{"0", "0", "0", "1", "0", "0"};
        // A rider's progress flag alone, with the state unchanged.
        QTest::newRow("rider announces arrival") << "UPDATE ORDERS SET ORDER_SPEED=10 WHERE UID = %1"
                                                 << QStringList{"1", "0", "0", "0", "0", "0"};
        QTest::newRow("memo only") << "UPDATE ORDERS SET DELIVERY_MEMO='문 앞' WHERE UID = %1"
                                   << QStringList{"1", "0", "0", "0", "0", "0"};
    }

    void changesMoveEveryOwnerOfTheOrder()
    {
        QFETCH(QString, update);
        QFETCH(QStringList, countsAfter);
        const qint64 uid = storeAOrder();

        const Snapshot before = snapshot();
        exec(update.arg(uid));
        const Snapshot after = snapshot();

        // Whole answers must differ even where the counts match, so the sequence column moves for
        // all three owners.
        QVERIFY(after.storeA != before.storeA);
        QVERIFY(after.agency1 != before.agency1);
        QVERIFY(after.agency2 != before.agency2);
        QCOMPARE(counts(after.storeA), countsAfter);
        QCOMPARE(counts(after.agency1), countsAfter);
        QCOMPARE(counts(after.agency2), countsAfter);
        QCOMPARE(after.storeB, before.storeB);
        QCOMPARE(after.agency3, before.agency3);
    }

    void riderProgressOfARunningOrderIsCountedFastOrSlow()
    {
        const qint64 uid = storeAOrder();
        // State 6 first, so the speed that follows applies to an order in progress.
        exec(QStringLiteral("UPDATE ORDERS SET ORDER_STATE='6' WHERE UID = %1").arg(uid));
        exec(QStringLiteral("UPDATE ORDERS SET ORDER_SPEED=2 WHERE UID = %1").arg(uid));
        // Speed 2 counts the order as SLOW, the sixth column.
        QCOMPARE(counts(rows(storeCheck(QStringLiteral("storeA")))), QStringList({"0", "1", "0", "0", "0", "1"}));
        exec(QStringLiteral("UPDATE ORDERS SET ORDER_SPEED=15 WHERE UID = %1").arg(uid));
        // Raising the speed to 15 moves it from SLOW to FAST, as seen from the rider's agency.
        QCOMPARE(counts(rows(agencyCheck(QStringLiteral("agency2")))), QStringList({"0", "1", "0", "0", "1", "0"}));
    }

    void movingAnOrderToAnotherStoreChangesBothStores()
    {
        const qint64 uid = storeAOrder();
        const Snapshot before = snapshot();
        // Moving the order to storeB and agency3 and clearing the rider agency takes it from
        // storeA and agency2.
        exec(QStringLiteral("UPDATE ORDERS SET STORE_ID='storeB', AGENCY_ID='agency3', DRIVER_AGENCY_ID='' "
                            "WHERE UID = %1").arg(uid));
        const Snapshot after = snapshot();
        QCOMPARE(counts(after.storeA), QStringList({"0", "0", "0", "0", "0", "0"}));
        // storeB and agency3 now each hold two state-4 orders; agency1 is only checked for having
        // changed.
        QCOMPARE(counts(after.storeB), QStringList({"2", "0", "0", "0", "0", "0"}));
        QCOMPARE(counts(after.agency2), QStringList({"0", "0", "0", "0", "0", "0"}));
        QCOMPARE(counts(after.agency3), QStringList({"2", "0", "0", "0", "0", "0"}));
        QVERIFY(after.agency1 != before.agency1);
    }

    void deleteRemovesTheOrderFromEveryOwner()
    {
        const Snapshot before = snapshot();
        // The DELETE must touch only storeA's order; `exec` requires exactly one affected row.
        exec(QStringLiteral("DELETE FROM ORDERS WHERE STORE_ID='storeA'"));
        const Snapshot after = snapshot();
        QVERIFY(after.storeA != before.storeA);
        QCOMPARE(counts(after.storeA), QStringList({"0", "0", "0", "0", "0", "0"}));
        QCOMPARE(counts(after.agency1), QStringList({"0", "0", "0", "0", "0", "0"}));
        QCOMPARE(counts(after.agency2), QStringList({"0", "0", "0", "0", "0", "0"}));
        QCOMPARE(after.storeB, before.storeB);
    }

    void ownAgencyAsRiderAgencyIsCountedOnce()
    {
        // agency3 is both the owner and the rider agency of this state-7 order.
        exec(QStringLiteral("INSERT INTO ORDERS (AGENCY_ID, DRIVER_AGENCY_ID, STORE_ID, ORDER_STATE) "
                            "VALUES ('agency3', 'agency3', 'storeB', 7)"));
        // State 7 counts in the STATE6 column, and only once, next to storeB's state-4 order from
        // `init`.
        QCOMPARE(counts(rows(agencyCheck(QStringLiteral("agency3")))), QStringList({"1", "1", "0", "0", "0", "0"}));
    }

    void orderWithoutStoreCreatesNoStoreRow()
    {
        // An order with an empty store id is still counted for its agency, but gets no store row.
        exec(QStringLiteral("INSERT INTO ORDERS (AGENCY_ID, STORE_ID, ORDER_STATE) VALUES ('agency1', '', 1)"));
        QCOMPARE(rows(storeCheck(QString())).size(), 0);
        // agency1 now holds two orders in the STATE4 column: the state-4 order from `init` and
        // this state-1 order.
        QCOMPARE(counts(rows(agencyCheck(QStringLiteral("agency1")))), QStringList({"2", "0", "0", "0", "0", "0"}));
    }
};

QTEST_GUILESS_MAIN(TestOrderCounters)
#include "test_order_counters.moc"
