// Call events: their forms, the rules of CID_DATA_IN (this store's line or
// another, the point of sale open or not), the customer lookup with the
// caller card, and the caller ticket.
#include "pos_customer_db.h"
#include "tests/support/offline_http.h"

#include "store/caller_id/caller_id_controller.h"
#include "store/caller_id/member_form.h"

#include "pos/room/pos_main_controller.h"

#include "core/session.h"
#include "core/startup_load.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace qx;
using namespace qx::store;

class TestCallerId : public QObject {
    Q_OBJECT

    TUSER_INFO session;
    // Two charge bands, read by callerCardCarriesLastThreeOrdersAndFee as 0 to 1 costing 3300 and
    // 1 to 3 costing 4400.
    QList<ChargeBand> bands;
    QTemporaryDir dir;
    // Owns the connection that db refers to, so it must outlive db.
    std::unique_ptr<pos::TmsDB> posDb;
    QSqlDatabase db;
    test::AgreeingConfirmer confirmer;
    OfflineHttp geocoding;

private slots:
    void initTestCase()
    {
        posDb = test::createPosDatabase(dir.filePath(QStringLiteral("pos.db")));
        db = posDb->connection();
        QVERIFY(db.isOpen());
        // Adds two customers. The second, with 01055556666, belongs to the store "other" and must
        // never be found from demo01.
        test::addMember(db, QStringLiteral("demo01"), QStringLiteral("01098765432"), QStringLiteral("김고객"),
                        QStringLiteral("서울 마포구 월드컵로 1"), QStringLiteral("101동 202호"), QStringLiteral("37.51"),
                        QStringLiteral("127.0"));
        test::addMember(db, QStringLiteral("other"), QStringLiteral("01055556666"), QStringLiteral("남의고객"),
                        QStringLiteral("부산"), QString(), QStringLiteral("35.1"), QStringLiteral("129.0"));
        const QString tel = QStringLiteral("01098765432");
        // Deliveries 1, 4, 9 and 11 are live. Delivery 7 has status 2 and counts as cancelled.
        // Delivery 4 has two lines, 2 x 7000 plus 5000, which gives 19000. Delivery 12 uses the
        // same phone number under "other".
        test::addDeliveryLine(db, QStringLiteral("demo01"), tel, 1, QStringLiteral("2026-12-01 12:00:00"), QStringLiteral("짜장면"), 1, 6000);
        test::addDeliveryLine(db, QStringLiteral("demo01"), tel, 4, QStringLiteral("2026-12-05 12:00:00"), QStringLiteral("짬뽕"), 2, 7000);
        test::addDeliveryLine(db, QStringLiteral("demo01"), tel, 4, QStringLiteral("2026-12-05 12:01:00"), QStringLiteral("군만두"), 1, 5000);
        test::addDeliveryLine(db, QStringLiteral("demo01"), tel, 7, QStringLiteral("2026-12-07 18:00:00"), QStringLiteral("탕수육"), 1, 15000, 2);
        test::addDeliveryLine(db, QStringLiteral("demo01"), tel, 9, QStringLiteral("2026-12-09 18:00:00"), QStringLiteral("볶음밥"), 1, 8000);
        test::addDeliveryLine(db, QStringLiteral("demo01"), tel, 11, QStringLiteral("2026-12-11 19:30:00"), QStringLiteral("우동"), 1, 6500);
        test::addDeliveryLine(db, QStringLiteral("other"), tel, 12, QStringLiteral("2026-12-12 19:30:00"), QStringLiteral("피자"), 1, 20000);

        session.StoreID = QStringLiteral("demo01");
        session.COMTEL = QStringLiteral("0212345678");
        // The store stands at 37.5, 127.0. The known customer at 37.51 is 0.01 degree of latitude
        // away, about 1.11 km.
        session.MapX = QStringLiteral("37.5");
        session.MapY = QStringLiteral("127.0");
        session.DisRate = 1;
        bands = {{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("3300")},
                 {QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4400")}};
    }

    // The text is split at '-': the first part is the called line and the second is the caller,
    // and any later part is dropped. Text without '-' is the caller alone. The event is for this
    // store when the called line is empty or contains COMTEL, as 82212345678 contains 212345678.
    // When COMTEL is empty and a called line is present, the event is not for this store.
    void eventForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("called");
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("comtel");
        QTest::addColumn<bool>("forStore");
        QTest::newRow("called line equal to COMTEL") << "0212345678-01098765432" << "0212345678" << "01098765432"
                                                     << "0212345678" << true;
        QTest::newRow("called line containing COMTEL") << "82212345678-01098765432" << "82212345678"
                                                       << "01098765432" << "212345678" << true;
        QTest::newRow("another store's line") << "0299998888-01098765432" << "0299998888" << "01098765432"
                                              << "0212345678" << false;
        QTest::newRow("no '-': caller only") << "01098765432" << "" << "01098765432" << "0212345678" << true;
        QTest::newRow("trailing '-'") << "0212345678-" << "0212345678" << "" << "0212345678" << true;
        QTest::newRow("only the first two parts") << "0212345678-0101-2345" << "0212345678" << "0101"
                                                  << "0212345678" << true;
        QTest::newRow("store without COMTEL, with a called line") << "0212345678-01098765432" << "0212345678"
                                                                  << "01098765432" << "" << false;
        QTest::newRow("store without COMTEL, caller only") << "01098765432" << "" << "01098765432" << "" << true;
    }
    void eventForms()
    {
        QFETCH(QString, text);
        QFETCH(QString, called);
        QFETCH(QString, caller);
        QFETCH(QString, comtel);
        QFETCH(bool, forStore);
        const CallerEvent event = readCallerEvent(text);
        QCOMPARE(event, (CallerEvent{called, caller}));
        QCOMPARE(isForStore(event, comtel), forStore);
    }

    void CID_DATA_IN_data()
    {
        QTest::addColumn<bool>("posOpen");
        QTest::addColumn<QString>("text");
        // A handover string is the phone, addr1, addr2, "lat,lon" and a last field, joined by '|'.
        QTest::addColumn<QString>("handOver"); // to the quick entry; empty for none
        QTest::addColumn<QString>("edTel");
        QTest::addColumn<bool>("popup");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("cardName");
        const QString known = QStringLiteral("01098765432|서울 마포구 월드컵로 1|101동 202호|37.51,127.0|0");
        const QString address = QStringLiteral("서울 마포구 월드컵로 1 101동 202호");
        // Seven cases. A call leaves the point of sale's fields untouched when it is not for this
        // store or the point of sale is closed. A trailing '-' gives an empty caller, so nothing
        // is looked up and no pop-up appears.
        QTest::newRow("COMTEL line, known mobile") << true << "0212345678-01098765432" << known << "01098765432"
                                                   << true << address << "김고객";
        QTest::newRow("COMTEL holds another number: pop-up only") << true << "0299998888-01098765432" << ""
                                                                  << "" << true << "" << "";
        QTest::newRow("before the point of sale: pop-up only") << false << "0212345678-01098765432" << "" << ""
                                                               << true << "" << "";
        QTest::newRow("caller only: lookup and pop-up") << true << "01098765432" << known << "01098765432" << true
                                                        << address << "김고객";
        QTest::newRow("unknown caller: pop-up without card") << true << "0212345678-01011112222" << ""
                                                             << "01011112222" << true << "" << "";
        QTest::newRow("trailing '-': empty lookup, no pop-up") << true << "0212345678-" << "" << "" << false << ""
                                                               << "";
        // This number has a member row, but under cid "other"; the directory is scoped to demo01,
        // so it is treated as unknown.
        QTest::newRow("another store's customer is not known") << true << "01055556666" << "" << "01055556666"
                                                               << true << "" << "";
    }
    void CID_DATA_IN()
    {
        QFETCH(bool, posOpen);
        QFETCH(QString, text);
        QFETCH(QString, handOver);
        QFETCH(QString, edTel);
        QFETCH(bool, popup);
        QFETCH(QString, address);
        QFETCH(QString, cardName);
        SqlCustomerDirectory directory(db.connectionName(), QStringLiteral("demo01"));
        // The point of sale's own customer fields are the ones a call fills.
        pos::PosMainController room(session, *posDb, geocoding, DeploymentSettings{}, confirmer);
        MemberForm form(directory, nullptr, room);
        // Presets a name so the test can tell whether a call cleared it. The name survives only
        // when no point of sale is attached.
        room.setMemberForm(pos::MemberForm{{}, QStringLiteral("이전 고객"), {}, {}, {}, {}}); // a call empties what an earlier one left
        CallerIdController controller(session, bands);
        // Without setPointOfSale the controller has no form to fill, so only the pop-up can
        // happen.
        if (posOpen)
            controller.setPointOfSale(&form);
        QSignalSpy handed(&room, &pos::PosMainController::deliveryRequested);
        QSignalSpy shown(&controller, &CallerIdController::popupRequested);

        controller.CID_DATA_IN(text);

        // An empty handOver column means no deliveryRequested signal; otherwise its first argument
        // is compared.
        QCOMPARE(handed.isEmpty() ? QString() : handed.at(0).at(0).toString(), handOver);
        QCOMPARE(room.memberForm().tel, edTel);
        QCOMPARE(room.memberForm().name, posOpen ? cardName : QStringLiteral("이전 고객"));
        // Address fields are checked only for a known customer, because only a found card fills
        // them.
        if (!cardName.isEmpty())
            QCOMPARE(room.memberForm().addr1, QStringLiteral("서울 마포구 월드컵로 1"));
        QCOMPARE(shown.size(), popup ? 1 : 0);
        if (!popup)
            return;
        const auto shownPopup = shown.at(0).at(0).value<CallerPopup>();
        // The pop-up carries the caller part of the parsed text, not the full text.
        QCOMPARE(shownPopup.callerNumber, readCallerEvent(text).callerNumber);
        QCOMPARE(shownPopup.address, address);
        QCOMPARE(shownPopup.card ? shownPopup.card->customer.name : QString(), cardName);
    }

    // The lookup keeps demo01's last three live deliveries, newest first, and joins each one's
    // lines into one row with their summed price. The fee comes from the customer's distance band.
    void callerCardCarriesLastThreeOrdersAndFee()
    {
        SqlCustomerDirectory directory(db.connectionName(), QStringLiteral("demo01"));
        const std::optional<Customer> customer = directory.findByTelephone(QStringLiteral("01098765432"));
        QVERIFY(customer);
        // Newest first; the cancelled delivery 7, the older delivery 1 and
        // the other store's order are left out.
        const QList<PastOrder> expected{
            {QStringLiteral("2026-12-11 19:30"), QStringLiteral("우동 x1"), 6500},
            {QStringLiteral("2026-12-09 18:00"), QStringLiteral("볶음밥 x1"), 8000},
            {QStringLiteral("2026-12-05 12:00"), QStringLiteral("짬뽕 x2, 군만두 x1"), 19000},
        };
        QCOMPARE(customer->lastOrders, expected);
        // 37.51 is about 1.11 km from the store: the second band.
        const CallerCard card = callerCardFor(*customer, bands, session);
        QCOMPARE(card.deliveryFee, qint64(4400));
        session.ExtrChargeFixed = QStringLiteral("1");
        session.ExtrChargeFixedPrice = 500;
        // With ExtrChargeFixed set to "1", the fixed 500 is added on top of the band fee: 4400 +
        // 500 = 4900.
        QCOMPARE(callerCardFor(*customer, bands, session).deliveryFee, qint64(4900));
        // Puts the flag back so the shared session is unchanged for any test that runs after this
        // one.
        session.ExtrChargeFixed = QStringLiteral("0");
    }
};

QTEST_GUILESS_MAIN(TestCallerId)
#include "test_caller_id.moc"
