// From a ring to the pop-up with the caller card: a relay line arrives, the
// customer is looked up among 50,000 in the point-of-sale database (index on
// store and telephone), the point of sale's customer fields are filled, the
// last three orders and the fee are computed and the pop-up is shown
// (offscreen). Target: < 100 ms.
#include "bench_stats.h"
#include "cid_relay.h"
#include "tests/store/caller_id/pos_customer_db.h"

#include "store/caller_id/caller_id_controller.h"
#include "store/caller_id/member_form.h"
#include "store/caller_id/tdmcid.h"
#include "store/caller_id/ui/cid_popup.h"

#include "pos/room/pos_main_controller.h"

#include "core/session.h"
#include "core/startup_load.h"
#include "tests/support/offline_http.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace qx;
using namespace qx::store;

namespace {
// The sizes of the fill and of the ring loop.
constexpr int Customers = 50000;
constexpr int Stores = 5;
constexpr int Rings = 200;

// Pads the index to eight digits, so 42 becomes "01000000042".
QString telephoneOf(int i)
{
    return QStringLiteral("010%1").arg(i, 8, 10, QLatin1Char('0'));
}

// Adds 50,000 members to each of demo01 to demo05 in one transaction. Only demo01 gets four
// delivery lines per customer, with line numbers i*4+order. The fixed seed makes the coordinates
// the same on every run.
void fill(QSqlDatabase db)
{
    db.transaction();
    QRandomGenerator random(18);
    for (int store = 0; store < Stores; ++store)
        for (int i = 0; i < Customers; ++i) {
            // store + 1, padded to two digits, gives "demo01" to "demo05".
            const QString cid = QStringLiteral("demo%1").arg(store + 1, 2, 10, QLatin1Char('0'));
            // Coordinates stay within 37.5000–37.5299 and 127.0000–127.0299, because bounded(300)
            // returns values from 0 to 299.
            test::addMember(db, cid, telephoneOf(i), QStringLiteral("고객%1").arg(i), QStringLiteral("서울 마포구 %1").arg(i),
                            QStringLiteral("%1호").arg(i % 900), QString::number(37.5 + random.bounded(300) / 10000.0),
                            QString::number(127.0 + random.bounded(300) / 10000.0));
            if (store == 0)
                for (int order = 0; order < 4; ++order)
                    test::addDeliveryLine(db, cid, telephoneOf(i), i * 4 + order,
                                          QStringLiteral("2026-12-%1 12:00:00").arg(order + 1, 2, 10, QLatin1Char('0')),
                                          QStringLiteral("짬뽕"), 1 + order % 2, 7000);
        }
    db.commit();
}
} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const std::unique_ptr<pos::TmsDB> posDb = test::createPosDatabase(dir.filePath(QStringLiteral("pos.db")));
    QSqlDatabase db = posDb->connection();
    QElapsedTimer setup;
    setup.start();
    fill(db);
    // The order-line count is Customers * 4 = 200,000, all for demo01.
    std::printf("database: %d stores x %d customers, %d order lines of store demo01 (%lld ms to fill)\n", Stores,
                Customers, Customers * 4, setup.elapsed());

    TUSER_INFO user;
    user.StoreID = QStringLiteral("demo01");
    user.COMTEL = QStringLiteral("0212345678");
    user.MapX = QStringLiteral("37.5");
    user.MapY = QStringLiteral("127.0");
    user.DisRate = 1;
    const QList<ChargeBand> charge = {{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("3300")},
                                      {QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4400")},
                                      {QStringLiteral("3"), QStringLiteral("9"), QStringLiteral("5500")}};

    tools::CallerIdRelay relay;
    // Port 0 lets the system choose a free port, which TDMCID then reads through relay.port().
    relay.listen(0);
    TDMCID DMCID(QStringLiteral("127.0.0.1"), relay.port());
    SqlCustomerDirectory directory(db.connectionName(), QStringLiteral("demo01"));
    OfflineHttp geocoding;
    test::AgreeingConfirmer confirmer;
    pos::PosMainController room(user, *posDb, geocoding, DeploymentSettings{}, confirmer);
    MemberForm form(directory, nullptr, room);
    CallerIdController callerId(user, charge);
    callerId.setPointOfSale(&form);
    TfrmCIDPOPUP popup;
    QElapsedTimer sinceLine;
    QList<double> samples;
    bool cardShown = true;
    // Connected before CID_DATA_IN, so the timer starts before the controller handles the line.
    // Slots run in connection order.
    QObject::connect(&DMCID, &TDMCID::lineReceived, [&] { sinceLine.start(); });
    QObject::connect(&DMCID, &TDMCID::lineReceived, &callerId, &CallerIdController::CID_DATA_IN);
    QObject::connect(&callerId, &CallerIdController::popupRequested, &popup, &TfrmCIDPOPUP::showCall);
    // Connected after showCall, so the pop-up is already shown here. processEvents lets it paint
    // before the sample is taken.
    QObject::connect(&callerId, &CallerIdController::popupRequested, [&](const CallerPopup &shown) {
        QApplication::processEvents(); // the pop-up painted
        samples << sinceLine.nsecsElapsed() / 1e6;
        // Once any pop-up lacks a card, three last orders or visibility, cardShown stays false for
        // the rest of the run.
        cardShown = cardShown && shown.card && shown.card->customer.lastOrders.size() == 3 && popup.isVisible();
    });
    DMCID.DataModuleCreate();
    // Waits up to 5 s for the client started by DataModuleCreate to register with the relay.
    if (!QTest::qWaitFor([&] { return relay.storeCount() == 1; }, 5000)) {
        std::fputs("the relay client did not connect\n", stderr);
        return 1;
    }

    // The fixed seed rings the same callers on every run.
    QRandomGenerator random(7);
    for (int ring = 0; ring < Rings; ++ring) {
        // The line carries the store's telephone, matching user.COMTEL, followed by the caller's
        // number.
        relay.ring(QStringLiteral("0212345678-") + telephoneOf(int(random.bounded(Customers))));
        const qsizetype before = samples.size();
        if (!QTest::qWaitFor([&] { return samples.size() > before; }, 5000)) {
            std::fputs("no pop-up for a ring\n", stderr);
            return 1;
        }
        // Closing the pop-up before the next ring makes each visibility check see the pop-up of
        // its own ring.
        popup.close();
    }
    const Stats s = statsOf(samples);
    std::printf("ring -> pop-up with caller card, %d rings: p50 %.2f ms, p99 %.2f ms, mean %.2f ms (target < 100 ms)%s\n",
                int(samples.size()), s.p50, s.p99, s.mean, cardShown ? "" : "  CARD MISSING");
    // Exits with 0 only when every card was complete and p99 stayed under 100 ms.
    return cardShown && s.p99 < 100 ? 0 : 1;
}
