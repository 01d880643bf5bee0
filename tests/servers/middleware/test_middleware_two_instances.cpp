// Two middleware processes on one PostgreSQL database, as an agency runs
// them behind a balancer: the stores' programs reach both at once, enter
// orders and change them, and the change counters (the boards' reason to
// reload) stay equal to what the orders say, with no change lost.
#include "servers/middleware/service_error.h"
#include "servers/middleware/session_token.h"
#include "core/sql_text.h"
#include "core/statements/store_statements.h"

#include "middleware_process.h"
#include "raw_client.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

using namespace qx::mw;

namespace {

const QString kKey = QStringLiteral("shared key of both instances");
// Stores of agency admin01; its fourth, demo04, measures a change made alone.
const QStringList kStores{QStringLiteral("demo01"), QStringLiteral("demo02"), QStringLiteral("demo03")};
const QString kLoneStore = QStringLiteral("demo04");
constexpr int kRounds = 40;

// A store's new order, as the store program enters it; each request has a key of its own.
QString newOrder(const QString &store, const QString &memo,
                 const QString &requestKey = QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    return *qx::fillSql(qx::statements::StoreOrderInsert.text(),
                        {QStringLiteral("qxsole"), QStringLiteral("admin01"), store, QStringLiteral("0"),
                         QStringLiteral("서울특별시 강남구 역삼동 823-17"), QStringLiteral("37.499510,127.033110"),
                         QStringLiteral("가게"), QStringLiteral("서울특별시 강남구 역삼동 823-17"), QString(),
                         QStringLiteral("37.499510,127.033110"), QStringLiteral("서울특별시 강남구 역삼동 214-3"),
                         QStringLiteral("서울특별시 강남구 역삼동 214-3"), QStringLiteral("101동"),
                         QStringLiteral("37.501200,127.035700"), QString(), QStringLiteral("010-3344-5566"), QString(),
                         QString(), memo, QStringLiteral("0"), QStringLiteral("18000"), QStringLiteral("3500"),
                         QStringLiteral("0"), QStringLiteral("4"), QStringLiteral("1"), QStringLiteral("10"),
                         QStringLiteral("[통]면"), QStringLiteral("0"), QString(), QStringLiteral("0"),
                         QStringLiteral("0.87"), requestKey});
}

// The agency rejecting a waiting order.
QString rejectOrder(qint64 uid)
{
    return QStringLiteral("UPDATE ORDERS SET ORDER_STATE='9',rider_id=''  ,operate_time=NULL ,working_time=NULL ,pickup_time=NULL  , "
                          "CANCEL_TIME='%1'  ,FINISH_TIME='%1'   WHERE UID = %2")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
        .arg(uid);
}

} // namespace

class TestMiddlewareTwoInstances : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<qx::db::test::TestDatabase> m_db;
    QProcess m_servers[2];
    quint16 m_ports[2] = {0, 0};

    QList<QStringList> rows(const QString &sql)
    {
        QSqlQuery q(m_db->direct());
        if (!q.exec(sql))
            qWarning() << q.lastError().text() << sql;
        QList<QStringList> out;
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i).toString();
            out << row;
        }
        return out;
    }

    // Waiting orders made for the test, for the clients to reject.
    QList<qint64> waitingOrders(const QString &store, const QString &tag, int count)
    {
        QList<qint64> uids;
        QSqlQuery q(m_db->direct());
        for (int i = 0; i < count; ++i) {
            q.prepare(QStringLiteral("INSERT INTO ORDERS (AGENCY_ID, STORE_ID, ORDER_STATE, DELIVERY_MEMO) VALUES ('admin01', ?, 4, ?)"));
            q.addBindValue(store);
            q.addBindValue(QStringLiteral("%1-%2").arg(tag).arg(i));
            if (!q.exec())
                qWarning() << q.lastError().text();
        }
        for (const QStringList &row : rows(QStringLiteral("SELECT UID FROM ORDERS WHERE DELIVERY_MEMO LIKE '%1-%%' ORDER BY UID").arg(tag)))
            uids << row.value(0).toLongLong();
        return uids;
    }

    // Counter rows whose counts differ from the orders they describe (`owns`
    // is the condition under which an order O counts for the row C).
    QList<QStringList> counterMismatches(const QString &table, const QString &key, const QString &owns)
    {
        const QString counts = QStringLiteral(
            "SELECT C.%1 AS OWNER, C.STATE4, C.STATE6, C.STATE8, C.STATE9, "
            "(SELECT COUNT(*) FROM ORDERS O WHERE %3 AND O.ORDER_STATE BETWEEN 1 AND 4) AS N4, "
            "(SELECT COUNT(*) FROM ORDERS O WHERE %3 AND O.ORDER_STATE BETWEEN 5 AND 7) AS N6, "
            "(SELECT COUNT(*) FROM ORDERS O WHERE %3 AND O.ORDER_STATE = 8) AS N8, "
            "(SELECT COUNT(*) FROM ORDERS O WHERE %3 AND O.ORDER_STATE = 9) AS N9 FROM %2 C").arg(key, table, owns);
        return rows(QStringLiteral("SELECT * FROM (%1) T WHERE STATE4 <> N4 OR STATE6 <> N6 OR STATE8 <> N8 OR STATE9 <> N9").arg(counts));
    }

    qint64 changeSequence(const QString &table, const QString &key, const QString &owner)
    {
        return rows(QStringLiteral("SELECT ETCCNT FROM %1 WHERE %2 = '%3'").arg(table, key, owner)).value(0).value(0).toLongLong();
    }

    // How far one new order and one rejection move a store's sequence when
    // nothing else runs; -1 when either is refused.
    qint64 stepOfOneInsertAndRejection()
    {
        const QString token = sessionTokenOf(*m_db, kKey, SessionRole::Store, kLoneStore);
        const qint64 uid = waitingOrders(kLoneStore, QStringLiteral("alone"), 1).value(0);
        const qint64 before = changeSequence(QStringLiteral("C_COMPANY_COUNT"), QStringLiteral("STORE_ID"), kLoneStore);
        RawClient client;
        if (!client.connectTo(m_ports[0]))
            return -1;
        for (const QString &sql : {newOrder(kLoneStore, QStringLiteral("alone")), rejectOrder(uid)})
            if (qx::GetXmlErrorCode(client.ask(QStringLiteral("QUERY"), sql, token).value(0)) != ServiceError::Ok)
                return -1;
        return changeSequence(QStringLiteral("C_COMPANY_COUNT"), QStringLiteral("STORE_ID"), kLoneStore) - before;
    }

private slots:
    void initTestCase()
    {
        if (qx::db::test::backendUnderTest() != qx::db::Backend::Postgres)
            QSKIP("several middleware instances share a PostgreSQL database");
        QX_CREATE_DEMO_DATABASE(m_db);
        for (int i = 0; i < 2; ++i) {
            m_ports[i] = freeLoopbackPort();
            QVERIFY(startMiddlewareProcess(m_servers[i], m_ports[i], *m_db, kKey));
        }
    }

    void cleanupTestCase()
    {
        for (QProcess &server : m_servers) {
            server.terminate();
            server.waitForFinished(30000);
        }
    }

    void storesOnBothInstancesKeepTheCountersConsistent()
    {
        // Every store has one client on each instance; each client enters a
        // new order and rejects a waiting one per round, all clients at once.
        struct Client {
            std::unique_ptr<RawClient> link;
            QString store;
            QList<qint64> toReject;
            QString token; // the store's own session: it enters and rejects its orders
        };
        std::vector<Client> clients;
        for (const QString &store : kStores)
            for (int instance = 0; instance < 2; ++instance) {
                Client c{std::make_unique<RawClient>(), store,
                         waitingOrders(store, QStringLiteral("twin-%1-%2").arg(store).arg(instance), kRounds),
                         sessionTokenOf(*m_db, kKey, SessionRole::Store, store)};
                QCOMPARE(c.toReject.size(), kRounds);
                QVERIFY(c.link->connectTo(m_ports[instance]));
                clients.push_back(std::move(c));
            }
        const qint64 step = stepOfOneInsertAndRejection();
        QVERIFY(step > 0);
        QHash<QString, qint64> storeSequence;
        for (const QString &store : kStores)
            storeSequence[store] = changeSequence(QStringLiteral("C_COMPANY_COUNT"), QStringLiteral("STORE_ID"), store);
        const qint64 agencySequence = changeSequence(QStringLiteral("C_ENTERPRISE_COUNT"), QStringLiteral("AGENCY_ID"), QStringLiteral("admin01"));

        int failures = 0;
        for (int round = 0; round < kRounds; ++round) {
            for (Client &c : clients) {
                c.link->send(requestFrame(QStringLiteral("QUERY"), newOrder(c.store, QStringLiteral("new-%1").arg(round)), c.token));
                c.link->send(requestFrame(QStringLiteral("QUERY"), rejectOrder(c.toReject[round]), c.token));
            }
            for (Client &c : clients)
                for (int answer = 0; answer < 2; ++answer)
                    if (qx::GetXmlErrorCode(c.link->readAnswer().value(0)) != ServiceError::Ok)
                        ++failures;
        }
        QCOMPARE(failures, 0);

        QCOMPARE(counterMismatches(QStringLiteral("C_COMPANY_COUNT"), QStringLiteral("STORE_ID"),
                                   QStringLiteral("O.STORE_ID = C.STORE_ID")),
                 QList<QStringList>{});
        // An agency counts its own orders and those its riders carry for another.
        QCOMPARE(counterMismatches(QStringLiteral("C_ENTERPRISE_COUNT"), QStringLiteral("AGENCY_ID"),
                                   QStringLiteral("(O.AGENCY_ID = C.AGENCY_ID OR O.DRIVER_AGENCY_ID = C.AGENCY_ID)")),
                 QList<QStringList>{});
        // Each acknowledged change moved its owners' sequence as far as the
        // same changes made one at a time do: none was lost between the instances.
        const qint64 perStore = 2 * kRounds * step;
        for (const QString &store : kStores)
            QCOMPARE(changeSequence(QStringLiteral("C_COMPANY_COUNT"), QStringLiteral("STORE_ID"), store),
                     storeSequence[store] + perStore);
        QCOMPARE(changeSequence(QStringLiteral("C_ENTERPRISE_COUNT"), QStringLiteral("AGENCY_ID"), QStringLiteral("admin01")),
                 agencySequence + perStore * kStores.size());
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM ORDERS WHERE DELIVERY_MEMO LIKE 'twin-%' AND ORDER_STATE = 9")).value(0).value(0),
                 QString::number(2 * kRounds * kStores.size()));
    }

    // A desk whose answer was lost sends its request again, and a balancer
    // may hand the two tries to different instances at the same moment.
    void sameRequestOnBothInstancesStoresOneOrder()
    {
        constexpr int kRequests = 20;
        const QString store = kStores.first();
        const QString token = sessionTokenOf(*m_db, kKey, SessionRole::Store, store);
        RawClient links[2];
        for (int instance = 0; instance < 2; ++instance)
            QVERIFY(links[instance].connectTo(m_ports[instance]));
        QStringList keys;
        for (int i = 0; i < kRequests; ++i) {
            keys << QUuid::createUuid().toString(QUuid::WithoutBraces);
            const QByteArray frame = requestFrame(QStringLiteral("QUERY"), newOrder(store, QStringLiteral("twice-%1").arg(i), keys.last()), token);
            for (RawClient &link : links)
                link.send(frame);
            for (RawClient &link : links)
                QCOMPARE(qx::GetXmlErrorCode(link.readAnswer().value(0)), QString(ServiceError::Ok));
        }
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT REQUEST_KEY) FROM ORDERS WHERE DELIVERY_MEMO LIKE 'twice-%'")),
                 (QList<QStringList>{{QString::number(kRequests), QString::number(kRequests)}}));

        // Either instance answers the one order by its key.
        const QString byKey = QStringLiteral("SELECT UID FROM ORDERS WHERE STORE_ID = '%1' AND REQUEST_KEY = '%2'").arg(store, keys.first());
        const QString stored = rows(byKey).value(0).value(0);
        for (RawClient &link : links) {
            const QStringList answer = link.ask(QStringLiteral("SEL01"), byKey, token);
            QCOMPARE(qx::GetXmlErrorCode(answer.value(0)), QString(ServiceError::Ok));
            QCOMPARE(qx::readAnswer(answer).valueOr({}), (QList<QStringList>{{stored}}));
        }
    }
};

QTEST_GUILESS_MAIN(TestMiddlewareTwoInstances)
#include "test_middleware_two_instances.moc"
