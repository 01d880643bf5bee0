// Two agency desks on one middleware: the guarded change notices what the
// other desk did in between.
#include "agency_fixture.h"

#include "agency/agency_board.h"
#include "core/requests.h"

#include <QTest>

using namespace qx::agency;

// Runs two boards on one agency fixture to show that a guarded change on one desk notices a change
// made in between by the other.
class TestTwoDesks : public QObject {
    Q_OBJECT

    std::unique_ptr<AgencyFixture> f;

    // Each desk shares the fixture's session, requests and confirmer, covers the work day from the
    // fixture's date to the next day between hours 09 and 02, and loads once so the rows are
    // present.
    std::unique_ptr<AgencyBoard> desk()
    {
        auto b = std::make_unique<AgencyBoard>(f->session(), f->context.requests, f->web, f->settings(), f->confirmer);
        AgencyFixture::present(*b);
        b->setWorkDay(f->now.date(), f->now.date().addDays(1), QStringLiteral("09"), QStringLiteral("02"));
        b->proc_ManualSearch();
        return b;
    }

private slots:
    void init()
    {
        f = std::make_unique<AgencyFixture>();
        QX_START_AGENCY_FIXTURE(*f);
    }
    void cleanup() { f.reset(); }

    void cancelAfterTheOtherDeskUnassignedReloadsInstead()
    {
        const int uid = f->addOrder(5, 4, "RIDER_ID = 'r1'");
        auto a = desk();
        auto b = desk();
        QVERIFY(a->selectRow(QString::number(uid)));
        QCOMPARE(stateShownOn(*a, uid), 5);

        QVERIFY(b->selectRow(QString::number(uid)));
        b->cancelAssignment();
        // The cancelled assignment puts the order back to state 4 and empties the other two fields
        // that are compared.
        QCOMPARE(f->orderInDatabase(uid), "4//");
        QCOMPARE(stateShownOn(*a, uid), 5); // desk A has not looked yet

        // Clearing the boxes first means the count below covers only the cancel's own boxes.
        f->boxes.shown.clear();
        a->cancelOrder();
        QCOMPARE(f->boxes.shown.size(), 2); // the question, then the refusal
        QCOMPARE(f->boxes.shown.last().text, "상태가 변경되었습니다.\n데이터를 먼저 확인하세요");
        QCOMPARE(f->boxes.shown.last().kind, qx::MessageKind::Error);
        // The refused cancel leaves the database alone, and desk A reloads to show state 4.
        QCOMPARE(f->orderInDatabase(uid), "4//");
        QCOMPARE(stateShownOn(*a, uid), 4);
    }

    void bothDesksSeeEachOthersChangeAtTheNextTick()
    {
        const int uid = f->addOrder(4, 2);
        auto a = desk();
        auto b = desk();
        QVERIFY(b->selectRow(QString::number(uid)));
        b->cancelOrder();
        // The state is the first slash-separated field.
        QCOMPARE(f->orderInDatabase(uid).section('/', 0, 0), "9");
        // Pressing "all" lets state 9 through A's filter, and the tick reloads the rows.
        a->pressAll();
        a->tick();
        QCOMPARE(stateShownOn(*a, uid), 9);
    }
};

QTEST_GUILESS_MAIN(TestTwoDesks)
#include "test_two_desks.moc"
