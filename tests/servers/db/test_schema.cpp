// The schema both backends are created from, and the demo data on top.
#include "db_test_support.h"

#include "servers/db/korean_time.h"
#include "servers/db/schema.h"
#include "servers/db/seed.h"

#include <QHash>
#include <QtTest>

using namespace qx::db;

// The first two tests check only the table definitions; the others each open their own test
// database.
class TestSchema : public QObject {
    Q_OBJECT

private slots:
    // The dialect layer joins "a + b" as text by asking for column names
    // alone, so a name must not be text in one table and a number in another.
    void eachColumnNameHasOneKindOfValue()
    {
        // Recording the first table that uses each name lets a mismatch report both tables
        // involved.
        QHash<QString, std::pair<bool, QString>> seen; // name -> (is text, first table)
        for (const Table &t : centralTables()) {
            for (const Column &c : t.columns) {
                const bool isText = c.type == ColumnType::Text;
                const auto it = seen.constFind(c.name);
                if (it == seen.cend())
                    seen.insert(c.name, {isText, t.name});
                else
                    QVERIFY2(it->first == isText,
                             qPrintable(QStringLiteral("%1 differs between %2 and %3").arg(c.name, it->second, t.name)));
            }
        }
        // These spot checks tie the derived name sets to known columns: STORE_ID is text but not a
        // row key, and UID is a row key.
        QVERIFY(textColumnNames().contains(QStringLiteral("STORE_ID")));
        QVERIFY(!textColumnNames().contains(QStringLiteral("ORDER_STATE")));
        QVERIFY(rowKeyColumnNames().contains(QStringLiteral("UID")));
        QVERIFY(!rowKeyColumnNames().contains(QStringLiteral("ORDER_STATE")));
        QVERIFY(!rowKeyColumnNames().contains(QStringLiteral("STORE_ID")));
    }

    void archiveHasTheColumnsOfOrders()
    {
        // Comparing the lists also compares their order, so ORDERS_OLD must declare its columns in
        // the same sequence as ORDERS.
        QCOMPARE(table(QStringLiteral("ORDERS_OLD")).columnNames(), table(QStringLiteral("ORDERS")).columnNames());
    }

    void createIsIdempotentAndEveryProvinceHasItsView()
    {
        QX_OPEN_TEST_DB(db, true);
        QString error;
        // createSchema must succeed on this database before the views are queried.
        QVERIFY2(createSchema(db->direct(), db->backend(), &error), qPrintable(error));
        auto central = db->openCentral();
        QVERIFY(central);
        QCOMPARE(provinceCodes().size(), 17);
        for (const QString &code : provinceCodes()) {
            // The query only needs to run, which proves the view exists and has ADDR04; its rows
            // are not checked.
            const QueryResult r = central->run(QStringLiteral("SELECT ADDR04 FROM VW_ZIPCODE_%1 GROUP BY ADDR04").arg(code));
            QVERIFY2(r.ok, qPrintable(code + QStringLiteral(": ") + r.errorMessage));
        }
    }

    void newRowsTakeTheDatabaseTimeInKoreanTime()
    {
        QX_OPEN_TEST_DB(db, true);
        auto central = db->openCentral();
        QVERIFY(central);
        // These readings bracket the insert, and WDATE is left for the database to fill in.
        const QDateTime before = koreanNow();
        QVERIFY(central->run(QStringLiteral("INSERT INTO GOTOWORK (D_ID, D_CATE, WTYPE) VALUES ('r1', 'a1', '1')")).ok);
        const QDateTime after = koreanNow();
        const QString stamp = central->run(QStringLiteral("SELECT WDATE FROM GOTOWORK")).rows.value(0).value(0);
        QDateTime written = QDateTime::fromString(stamp, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVERIFY2(written.isValid(), qPrintable(stamp));
        // The text carries no time zone. Marking it UTC makes the test compare clock readings,
        // which only works if koreanNow() uses the same time spec.
        written.setTimeSpec(Qt::UTC);
        // One second of slack on each side allows for the stamp holding whole seconds only.
        QVERIFY2(before.addSecs(-1) <= written && written <= after.addSecs(1), qPrintable(stamp));
    }

    void seedFillsAnEmptyDatabaseOnlyOnce()
    {
        QX_OPEN_TEST_DB(db, true);
        const QDateTime now = koreanNow();
        QString error;
        QVERIFY2(seedDemoData(db->direct(), db->backend(), now, &error), qPrintable(error));
        auto central = db->openCentral();
        // This returns the first cell as an int, or 0 when there is no row.
        const auto count = [&](const QString &sql) { return central->run(sql).rows.value(0).value(0).toInt(); };
        const int orders = count(QStringLiteral("SELECT COUNT(UID) FROM ORDERS"));
        QVERIFY(orders > 0);
        QVERIFY(count(QStringLiteral("SELECT COUNT(UID) FROM ZIPCODE")) >= 300);
        // Every state of today appears on the boards.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(DISTINCT ORDER_STATE) FROM ORDERS")), 10);
        // No order in ORDERS is dated before today's midnight, while past days' orders sit in
        // ORDERS_OLD.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(UID) FROM ORDERS WHERE WDATE < '%1'")
                           .arg(sqlDate(now.date()) + QStringLiteral(" 00:00:00"))), 0);
        QVERIFY(count(QStringLiteral("SELECT COUNT(UID) FROM ORDERS_OLD")) > 0);

        // A second seed fails with "already" and leaves the order count as it was.
        QVERIFY(!seedDemoData(db->direct(), db->backend(), now, &error));
        QVERIFY(error.contains(QStringLiteral("already")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(UID) FROM ORDERS")), orders);
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "test_schema.moc"
