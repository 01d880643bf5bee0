/*
 * Drives a RiderSimulator against a live middleware that is seeded fresh for each test, then reads
 * ORDERS, C_DRIVER and GOTOWORK back through the same request client to see what each step()
 * changed. init() starts the middleware with the probe queries, attaches the context, signs in a
 * riders-service session and connects the channel. It then inserts rider r1 (clocked in), order 1
 * in state 5 with a compulsory assignment to r1, and order 2 in state 4 with nobody assigned. Each
 * test builds its own simulator, sets dwellSeconds and other knobs, and calls step() repeatedly,
 * and cleanup() drops the middleware so the next init() starts another one.
 */
#include "core/program_context.h"
#include "live_middleware.h"
#include "servers/middleware/session_token.h"
#include "tools/rider_sim/rider_simulator.h"
#include "run_log.h"

#include <QTemporaryDir>
#include <QTest>

using qx::tools::RiderSimulator;

namespace {
// The helpers join probe columns with '/', so this one reads as GPS_X/GPS_Y/GPS_APPR for rider r1.
const QString kRiderProbe = QStringLiteral("SELECT GPS_X, GPS_Y, GPS_APPR FROM C_DRIVER WHERE D_ID = 'r1'");
// Sorted by rider and then UID, so attendance() returns rows in a fixed order that a QStringList
// can be compared against.
const QString kAttendanceProbe = QStringLiteral("SELECT D_ID, WTYPE FROM GOTOWORK WHERE UID > 0 ORDER BY D_ID, UID");
} // namespace

class TestRiderSimulator : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    qx::ProgramContext m_context{qx::ProgramPaths{}};
    std::unique_ptr<LiveMiddleware> m_live;

    // Returns the order's state, rider, real buy type and speed joined with '/', or an empty
    // string when no row comes back; an empty column leaves two slashes side by side, as in
    // 4//0/0.
    QString orderRow(int uid)
    {
        const qx::AnswerRecords answer = qx::readAnswer({m_context.requests.select(
            QStringLiteral("SELECT ORDER_STATE, RIDER_ID, ORDER_BUY_TYPE_REAL, ORDER_SPEED FROM ORDERS WHERE UID = %1").arg(uid))});
        return answer.valueOr({}).isEmpty() ? QString() : answer.valueOr({}).first().join(QLatin1Char('/'));
    }

    QString riderRow()
    {
        const qx::AnswerRecords answer = qx::readAnswer({m_context.requests.select(kRiderProbe)});
        return answer.valueOr({}).isEmpty() ? QString() : answer.valueOr({}).first().join(QLatin1Char('/'));
    }
    QStringList attendance()
    {
        QStringList rows;
        // Uses selectPages rather than select so that every attendance row is read, giving one
        // joined string per row.
        for (const QStringList &r : qx::readAnswer(m_context.requests.selectPages(kAttendanceProbe)).valueOr({}))
            rows << r.join(QLatin1Char('/'));
        return rows;
    }

private slots:
    void init()
    {
        logInto(m_home.path());
        LiveMiddleware::Options options;
        // Each probe is the same text the helpers send: the order query for UID 1, the rider query
        // and the attendance query.
        options.probes = {QStringLiteral("SELECT ORDER_STATE, RIDER_ID, ORDER_BUY_TYPE_REAL, ORDER_SPEED FROM ORDERS WHERE UID = 1"),
                          kRiderProbe, kAttendanceProbe};
        QX_START_LIVE_MIDDLEWARE(m_live, options);
        m_live->attachClient(m_context);
        QVERIFY(m_live->exec(QStringLiteral(
            "INSERT INTO C_ENTERPRISE (COMID, CTYPE, CATE, CSTATE) VALUES ('riders', '9', 'service', '0403')")));
        // The enterprise 'riders' is inserted first, then the session signs in under that id, and
        // only then is the client channel connected with a 3000 ms timeout.
        m_live->signIn(qx::mw::SessionRole::RidersService, QStringLiteral("riders"));
        QVERIFY(m_context.channel.SockConnect(3000));
        QVERIFY(m_live->exec(QStringLiteral("INSERT INTO C_DRIVER (D_ID, D_CATE, D_NAME) VALUES ('r1', 'ag01', '김기사')")));
        QVERIFY(m_live->exec(QStringLiteral("INSERT INTO GOTOWORK (D_ID, D_CATE, WTYPE) VALUES ('r1', 'ag01', '1')")));
        // Order 1 has a compulsory-assignment row naming r1 and order 2 has none; the tests rely
        // on this to tell assigned work from unassigned work.
        QVERIFY(m_live->exec(QStringLiteral(
            "INSERT INTO ORDERS (UID, STORE_ID, AGENCY_ID, ORDER_STATE, ORDER_BUY_TYPE) VALUES (1, 'st01', 'ag01', 5, 2)")));
        QVERIFY(m_live->exec(QStringLiteral(
            "INSERT INTO ORDERS_COMPULSION (ORDERS_UID, RIDER_ID, COMPULSION_TYPE) VALUES (1, 'r1', '1')")));
        QVERIFY(m_live->exec(QStringLiteral(
            "INSERT INTO ORDERS (UID, STORE_ID, AGENCY_ID, ORDER_STATE, ORDER_BUY_TYPE) VALUES (2, 'st01', 'ag01', 4, 1)")));
    }
    // Destroying the middleware after each test lets init() start a new one for the next test.
    void cleanup() { m_live.reset(); }

    void answersAssignmentsThenMovesOrdersToTheEnd()
    {
        RiderSimulator riders(m_context.requests);
        // With a dwell of zero, order 1 advances one state on every step; dwellHoldsOrdersBack
        // shows that 3600 keeps it at 5.
        riders.dwellSeconds = 0;
        qx::tools::RiderStep step = riders.step();
        QCOMPARE(step.assignmentsAnswered, 1);
        QCOMPARE(orderRow(1).section(QLatin1Char('/'), 0, 1), QStringLiteral("6/r1")); // accepted, then on its way
        // The fourth field, ORDER_SPEED, is filled in once the order is on its way.
        QVERIFY(orderRow(1).section(QLatin1Char('/'), 3, 3).toInt() >= 5);
        // Without takeUnassigned the simulator leaves order 2 alone: state 4, no rider, buy type
        // and speed both 0.
        QCOMPARE(orderRow(2), QStringLiteral("4//0/0")); // nobody assigned it
        riders.step();
        QCOMPARE(orderRow(1).section(QLatin1Char('/'), 0, 0), QStringLiteral("7"));
        step = riders.step();
        // The third step reaches state 8, and ORDER_BUY_TYPE_REAL takes the ORDER_BUY_TYPE of 2
        // from init.
        QCOMPARE(orderRow(1), QStringLiteral("8/r1/2/0")); // paid by card as ordered
        // At state 8 there is nothing left to move or answer, so further steps report zero for
        // both.
        QCOMPARE(riders.step().moved, 0);
        QCOMPARE(riders.step().assignmentsAnswered, 0);
    }

    void takesUnassignedOrdersWhenAsked()
    {
        RiderSimulator riders(m_context.requests);
        riders.dwellSeconds = 0;
        // takeUnassigned lets r1 claim order 2, which has no compulsion row, and the order moves
        // to 6 under r1.
        riders.takeUnassigned = true;
        QCOMPARE(riders.step().assigned, 1);
        QCOMPARE(orderRow(2).section(QLatin1Char('/'), 0, 1), QStringLiteral("6/r1"));
    }

    // Riders head for the store until the pickup, then for the customer.
    void ridersRideTowardsTheStoreThenTheCustomer()
    {
        QVERIFY(m_live->exec(QStringLiteral(
            "UPDATE ORDERS SET START_CUSTOM = '김밥천국', START_CUSTOM_POSITION = '37.500000,127.000000', "
            "ARRIVE_CUSTOM_ADDR = '역삼동 12', ARRIVE_CUSTOM_POSITION = '37.510000,127.010000' WHERE UID = 1")));
        // The rider starts at 37.49,126.99, the store is at 37.50,127.00 and the customer at
        // 37.51,127.01.
        QVERIFY(m_live->exec(QStringLiteral("UPDATE C_DRIVER SET GPS_X = '37.490000', GPS_Y = '126.990000' WHERE D_ID = 'r1'")));
        RiderSimulator riders(m_context.requests);
        // A long dwell keeps order 1 from advancing by itself, so the test sets states 7 and 8 by
        // hand.
        riders.dwellSeconds = 3600;
        // A stride of 0.5 moves the rider halfway to the target on each step: 37.49 towards 37.50
        // gives 37.495, and 126.99 towards 127.00 gives 126.995.
        riders.stride = 0.5;
        QCOMPARE(riders.step().positioned, 1); // accepted, on the way to the store
        // Before pickup the label is built from START_CUSTOM, the store's name.
        QCOMPARE(riderRow(), QStringLiteral("37.495000/126.995000/김밥천국 방면"));
        QVERIFY(m_live->exec(QStringLiteral("UPDATE ORDERS SET ORDER_STATE = 7 WHERE UID = 1")));
        riders.step();
        // After state 7 the target is the customer: halfway from 37.495 to 37.51 is 37.5025,
        // halfway from 126.995 to 127.01 is 127.0025, and the label takes ARRIVE_CUSTOM_ADDR.
        QCOMPARE(riderRow(), QStringLiteral("37.502500/127.002500/역삼동 12 방면"));
        QVERIFY(m_live->exec(QStringLiteral("UPDATE ORDERS SET ORDER_STATE = 8 WHERE UID = 1")));
        // State 8 ends the trip, so the rider is not positioned again.
        QCOMPARE(riders.step().positioned, 0); // no trip, no move
    }

    void ridersClockInAndOutWhenIdle()
    {
        QVERIFY(m_live->exec(QStringLiteral("INSERT INTO C_DRIVER (D_ID, D_CATE, D_NAME) VALUES ('r9', 'ag01', '박기사')")));
        RiderSimulator riders(m_context.requests);
        riders.dwellSeconds = 3600;
        // With shiftEveryPasses at 2, the first step changes no clock and the second one does.
        riders.shiftEveryPasses = 2;
        riders.agencyId = QStringLiteral("ag01");
        QCOMPARE(riders.step().clockChanges, 0);
        // r1 has an order in state 5 and stays; r9, never clocked in, comes in.
        QCOMPARE(riders.step().clockChanges, 1);
        // r1 keeps its single WTYPE 1 record, and r9 gains one with WTYPE 1.
        QCOMPARE(attendance(), QStringList({QStringLiteral("r1/1"), QStringLiteral("r9/1")}));
    }

    void dwellHoldsOrdersBack()
    {
        RiderSimulator riders(m_context.requests);
        // A one-hour dwell keeps order 1 in state 5 after a step.
        riders.dwellSeconds = 3600;
        riders.step();
        QCOMPARE(orderRow(1).section(QLatin1Char('/'), 0, 0), QStringLiteral("5"));
    }
};

QTEST_GUILESS_MAIN(TestRiderSimulator)
#include "test_rider_simulator.moc"
