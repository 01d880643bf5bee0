#include "core/envelopes.h"
#include "core/paths.h"
#include "core/request_channel.h"
#include "live_middleware.h"
#include "tools/rider_sim/rider_simulator.h"

#include <QTemporaryDir>
#include <QTest>

using qx::tools::RiderSimulator;

class TestRiderSimulator : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    std::unique_ptr<LiveMiddleware> m_live;

    QString orderRow(int uid)
    {
        const qx::AnswerRecords answer = qx::readAnswer({qx::GTx_Select(
            QStringLiteral("SELECT ORDER_STATE, RIDER_ID, ORDER_BUY_TYPE_REAL, ORDER_SPEED FROM ORDERS WHERE UID = %1").arg(uid))});
        return answer.records.isEmpty() ? QString() : answer.records.first().join(QLatin1Char('/'));
    }

private slots:
    void init()
    {
        qx::initPaths(m_home.path());
        LiveMiddleware::Options options;
        options.probes = {QStringLiteral("SELECT ORDER_STATE, RIDER_ID, ORDER_BUY_TYPE_REAL, ORDER_SPEED FROM ORDERS WHERE UID = 1")};
        QX_START_LIVE_MIDDLEWARE(m_live, options);
        m_live->attachClient();
        m_live->signIn(true, QStringLiteral("ag01"));
        QVERIFY(qx::dm->SockConnect(3000));
        QVERIFY(m_live->exec(QStringLiteral("INSERT INTO C_DRIVER (D_ID, D_CATE, D_NAME) VALUES ('r1', 'ag01', '김기사')")));
        QVERIFY(m_live->exec(QStringLiteral("INSERT INTO GOTOWORK (D_ID, D_CATE, WTYPE) VALUES ('r1', 'ag01', '1')")));
        QVERIFY(m_live->exec(QStringLiteral(
            "INSERT INTO ORDERS (UID, STORE_ID, AGENCY_ID, ORDER_STATE, ORDER_BUY_TYPE) VALUES (1, 'st01', 'ag01', 5, 2)")));
        QVERIFY(m_live->exec(QStringLiteral(
            "INSERT INTO ORDERS_COMPULSION (ORDERS_UID, RIDER_ID, COMPULSION_TYPE) VALUES (1, 'r1', '1')")));
        QVERIFY(m_live->exec(QStringLiteral(
            "INSERT INTO ORDERS (UID, STORE_ID, AGENCY_ID, ORDER_STATE, ORDER_BUY_TYPE) VALUES (2, 'st01', 'ag01', 4, 1)")));
    }
    void cleanup() { m_live.reset(); }

    void answersAssignmentsThenMovesOrdersToTheEnd()
    {
        RiderSimulator riders;
        riders.dwellSeconds = 0;
        qx::tools::RiderStep step = riders.step();
        QCOMPARE(step.assignmentsAnswered, 1);
        QCOMPARE(orderRow(1).section(QLatin1Char('/'), 0, 1), QStringLiteral("6/r1")); // accepted, then on its way
        QVERIFY(orderRow(1).section(QLatin1Char('/'), 3, 3).toInt() >= 5);
        QCOMPARE(orderRow(2), QStringLiteral("4//0/0")); // nobody assigned it
        riders.step();
        QCOMPARE(orderRow(1).section(QLatin1Char('/'), 0, 0), QStringLiteral("7"));
        step = riders.step();
        QCOMPARE(orderRow(1), QStringLiteral("8/r1/2/0")); // paid by card as ordered
        QCOMPARE(riders.step().moved, 0);
        QCOMPARE(riders.step().assignmentsAnswered, 0);
    }

    void takesUnassignedOrdersWhenAsked()
    {
        RiderSimulator riders;
        riders.dwellSeconds = 0;
        riders.takeUnassigned = true;
        QCOMPARE(riders.step().assigned, 1);
        QCOMPARE(orderRow(2).section(QLatin1Char('/'), 0, 1), QStringLiteral("6/r1"));
    }

    void dwellHoldsOrdersBack()
    {
        RiderSimulator riders;
        riders.dwellSeconds = 3600;
        riders.step();
        QCOMPARE(orderRow(1).section(QLatin1Char('/'), 0, 0), QStringLiteral("5"));
    }
};

QTEST_GUILESS_MAIN(TestRiderSimulator)
#include "test_rider_simulator.moc"
