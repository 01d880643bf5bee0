// A store desk and an agency desk in one process on one middleware, each
// program with its own context and session. What the agency does to the
// store's order shows on the store's board, and every statement went under
// the session of the program that sent it: the middleware's firewall fails
// the test on a statement sent under the other program's role.
#include "agency_fixture.h"

#include "agency/agency_board.h"
#include "servers/middleware/session_token.h"
#include "store/board/board_controller.h"

#include <QTest>

class TestStoreAndAgencyDesks : public QObject {
    Q_OBJECT

    std::unique_ptr<qx::ProgramContext> m_store;
    std::unique_ptr<AgencyFixture> f;

private slots:
    void init()
    {
        f = std::make_unique<AgencyFixture>();
        QX_START_AGENCY_FIXTURE(*f);
        // The store program's own context, signed in as the agency's store st01.
        m_store = std::make_unique<qx::ProgramContext>(qx::programPaths(f->home.path(), f->now.date()));
        f->live->attachClient(*m_store);
        f->live->signIn(*m_store, qx::mw::SessionRole::Store, QStringLiteral("st01"));
        QVERIFY(m_store->channel.SockConnect(3000));
        qx::TUSER_INFO &store = m_store->session.user;
        store.ID = store.StoreID = QStringLiteral("st01");
        store.StoreName = QStringLiteral("김밥천국");
        store.AgencyOperatingSHour = QStringLiteral("09");
        store.AgencyOperatingEHour = QStringLiteral("02");
    }
    void cleanup()
    {
        f.reset(); // the middleware first: it lets go of the store's context
        m_store.reset();
    }

    void eachDeskKeepsItsOwnSession()
    {
        QVERIFY(!m_store->session.token.isEmpty());
        QVERIFY(!f->context.session.token.isEmpty());
        QVERIFY(m_store->session.token != f->context.session.token);
        QCOMPARE(m_store->session.user.ID, QStringLiteral("st01"));
        QCOMPARE(f->context.session.user.ID, AgencyFixture::Agency);
    }

    void theAgencysCancelShowsOnTheStoresBoard()
    {
        const int uid = f->addOrder(4, 3);
        qx::store::BoardController storeBoard(m_store->session.user, m_store->requests, f->confirmer);
        storeBoard.proc_ManualSearch();
        QCOMPARE(stateShownOn(storeBoard, uid), 4);

        qx::agency::AgencyBoard agencyBoard(f->session(), f->context.requests, f->web, f->settings(), f->confirmer);
        AgencyFixture::present(agencyBoard);
        agencyBoard.setWorkDay(f->now.date(), f->now.date().addDays(1), QStringLiteral("09"), QStringLiteral("02"));
        agencyBoard.proc_ManualSearch();
        QCOMPARE(stateShownOn(agencyBoard, uid), 4);
        QVERIFY(agencyBoard.selectRow(QString::number(uid)));
        agencyBoard.cancelOrder();
        QCOMPARE(f->orderInDatabase(uid), "9/2026-12-13 12:00:30/2026-12-13 12:00:30");

        storeBoard.proc_ManualSearch();
        QCOMPARE(stateShownOn(storeBoard, uid), 9);
    }
};

QTEST_GUILESS_MAIN(TestStoreAndAgencyDesks)
#include "test_store_and_agency_desks.moc"
