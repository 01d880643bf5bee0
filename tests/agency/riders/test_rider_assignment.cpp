// Assigning and changing riders from the board, and the riders' application
// stand-in answering, against the real middleware.
#include "agency_fixture.h"

#include "agency/agency_board.h"
#include "agency/riders/rider_assignment.h"
#include "core/requests.h"
#include "core/envelopes.h"
#include "servers/middleware/session_token.h"
#include "tools/rider_sim/rider_simulator.h"

#include <QTest>

using namespace qx::agency;

namespace {
// Each compulsion row reads "order uid/rider/type" after probe joins it.
const QString kCompulsions =
    QStringLiteral("SELECT ORDERS_UID, RIDER_ID, COMPULSION_TYPE FROM ORDERS_COMPULSION WHERE UID > 0 ORDER BY UID");
// Fixed to UID 1, the first order each test adds.
const QString kAssignedTo = QStringLiteral("SELECT ORDER_STATE, RIDER_ID FROM ORDERS WHERE UID = 1");
} // namespace

class TestRiderAssignment : public QObject {
    Q_OBJECT

    std::unique_ptr<AgencyFixture> f;
    std::unique_ptr<AgencyBoard> m_board;
    std::unique_ptr<RiderAssignment> m_assignment;

    // Opens the board for the working day from today to tomorrow, with hours "09" to "02" as in
    // ag01's seed row. It then searches, selects the order and builds the assignment over the
    // board. Both report to the recorded boxes.
    void openBoardOn(int uid)
    {
        m_board = std::make_unique<AgencyBoard>(f->session(), f->context.requests, f->web, f->settings(), f->confirmer);
        AgencyFixture::present(*m_board);
        m_board->setWorkDay(f->now.date(), f->now.date().addDays(1), QStringLiteral("09"), QStringLiteral("02"));
        m_board->proc_ManualSearch();
        // When the row is missing, QVERIFY returns only from this helper. The test then goes on
        // with no assignment built.
        QVERIFY(m_board->selectRow(QString::number(uid)));
        m_assignment = std::make_unique<RiderAssignment>(*m_board, f->context.requests, f->web, f->settings());
        AgencyFixture::present(*m_assignment);
    }

    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto &box : f->boxes.shown)
            texts << box.text;
        return texts;
    }

    // Points into the board's rows, so the pointer is only good until the board reloads.
    const BoardRow *row(int uid) const
    {
        for (const BoardRow &r : m_board->rows())
            if (r.uid == QString::number(uid))
                return &r;
        return nullptr;
    }

private slots:
    void init()
    {
        f = std::make_unique<AgencyFixture>();
        f->probes = {kCompulsions, kAssignedTo};
        QX_START_AGENCY_FIXTURE(*f);
        // r3 is a second ag01 rider, so the change tests have someone to switch to.
        QVERIFY(f->exec(QStringLiteral("INSERT INTO C_DRIVER (D_ID, D_NAME, D_CATE) VALUES ('r3', '박기사', 'ag01')")));
    }
    void cleanup()
    {
        m_assignment.reset();
        m_board.reset();
        f.reset();
    }

    void assigningPutsTheOrderInFiveAndAsksTheRider()
    {
        const int uid = f->addOrder(4, 3);
        openBoardOn(uid);
        m_assignment->assign(QStringLiteral("r1"));
        // The order moves to state 5 with RIDER_ID still empty, and a type 1 request for r1 is
        // written. The rider is set only once the riders' application accepts.
        QCOMPARE(f->probe(kAssignedTo), QStringList{QStringLiteral("5/")});
        QCOMPARE(f->probe(kCompulsions), QStringList{QStringLiteral("1/r1/1")});
        QCOMPARE(f->web.posts.size(), 1);
        // A single post with an empty form goes to the call-check path, and no box is shown.
        QCOMPARE(f->web.posts[0].url.path(), QStringLiteral("/_callchk.php"));
        QVERIFY(f->web.posts[0].form.isEmpty());
        QVERIFY(f->boxes.shown.isEmpty());
    }

    // The second request finds the order already in state 5: the user is
    // told and the board reloads, yet the rider is asked again.
    void assigningTwiceWritesTwoRequests()
    {
        const int uid = f->addOrder(4, 3);
        openBoardOn(uid);
        m_assignment->assign(QStringLiteral("r1"));
        m_assignment->assign(QStringLiteral("r1"));
        // Both requests are kept, even though the second assign reported that the state had
        // changed.
        QCOMPARE(f->probe(kCompulsions), (QStringList{QStringLiteral("1/r1/1"), QStringLiteral("1/r1/1")}));
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("상태가 변경되었습니다.\n데이터를 먼저 확인하세요")});
        QCOMPARE(f->web.posts.size(), 2);
    }

    void changingToTheSameRiderSendsNothing()
    {
        const int uid = f->addOrder(5, 3, QStringLiteral("RIDER_ID = 'r1'"));
        openBoardOn(uid);
        // The order already has r1, so the change stops with an information box before anything is
        // written or posted.
        m_assignment->change(QStringLiteral("r1"));
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("변경하려는 기사가 같은기사입니다.\n다른기사를 선택하세요")});
        QCOMPARE(f->boxes.shown[0].kind, qx::MessageKind::Information);
        QVERIFY(f->probe(kCompulsions).isEmpty());
        QVERIFY(f->web.posts.isEmpty());
        QCOMPARE(f->probe(kAssignedTo), QStringList{QStringLiteral("5/r1")});
    }

    void changingToAnotherRiderClearsTheOrderAndAsksWithTypeTwo()
    {
        const int uid = f->addOrder(5, 3, QStringLiteral("RIDER_ID = 'r1'"));
        openBoardOn(uid);
        m_assignment->change(QStringLiteral("r3"));
        // Changing the rider clears RIDER_ID, keeps state 5 and writes a type 2 request for r3.
        QCOMPARE(f->probe(kAssignedTo), QStringList{QStringLiteral("5/")});
        QCOMPARE(f->probe(kCompulsions), QStringList{QStringLiteral("1/r3/2")});
    }

    void nothingHappensWithoutASelectedOrder()
    {
        f->addOrder(4, 3);
        // The first order's uid is 1. After the selection is cleared, assign writes nothing and
        // the order stays in state 4.
        openBoardOn(1);
        m_board->clearSelection();
        m_assignment->assign(QStringLiteral("r1"));
        QVERIFY(f->probe(kCompulsions).isEmpty());
        QCOMPARE(f->probe(kAssignedTo), QStringList{QStringLiteral("4/")});
    }

    // The desk assigns, the riders' application accepts, and the board
    // shows the rider after its next change check.
    void theAcceptedRiderReachesTheBoard()
    {
        const int uid = f->addOrder(4, 3);
        openBoardOn(uid);
        m_assignment->assign(QStringLiteral("r3"));
        // The change check shows state 5 but no rider yet, because r3 has not accepted.
        m_board->tick();
        QVERIFY(row(uid));
        QCOMPARE(row(uid)->state, 5);
        QVERIFY(row(uid)->values[C_RiderId].toString().isEmpty());

        // The riders' application answers with a service session of its own.
        const QString agencySession = f->context.session.token;
        QVERIFY(f->exec(QStringLiteral(
            "INSERT INTO C_ENTERPRISE (COMID, CTYPE, CATE, CSTATE) VALUES ('riders', '9', 'service', '0403')")));
        f->live->signIn(qx::mw::SessionRole::RidersService, QStringLiteral("riders"));
        qx::tools::RiderSimulator riders(f->context.requests);
        // A long dwell means the simulator only accepts and does not move the order further within
        // this step.
        riders.dwellSeconds = 3600; // accept only; the trip waits
        QCOMPARE(riders.step().assignmentsAnswered, 1);
        f->context.session.token = agencySession;
        QCOMPARE(f->probe(kAssignedTo), QStringList{QStringLiteral("5/r3")});
        m_board->tick();
        // After the next change check, the row shows the rider's id and name from the C_DRIVER
        // row.
        QCOMPARE(row(uid)->values[C_RiderId].toString(), QStringLiteral("r3"));
        QCOMPARE(row(uid)->values[C_Rider].toString(), QStringLiteral("박기사"));
    }
};

QTEST_GUILESS_MAIN(TestRiderAssignment)
#include "test_rider_assignment.moc"
