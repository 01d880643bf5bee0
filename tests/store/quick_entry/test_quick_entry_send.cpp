// Sending a delivery request from the quick entry against the real
// middleware: the acceptance gate's refusals, the grouped order read, the
// fee fallback and the inserted order's columns.
#include "tests/store/quick_entry/desk_outbox.h"
#include "tests/store/store_seams.h"
#include "tests/store/store_fixture.h"

#include "store/quick_entry/quick_entry_controller.h"
#include "core/ui/notice_boxes.h"
#include "core/requests.h"

#include "core/envelopes.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/startup_load.h"

#include <QSignalSpy>
#include <QTest>

using namespace qx;
using namespace qx::store;

namespace {

// One list drives both the SELECT and the key names in storeOrders. Column i of each record and
// name i always line up, and adding a column here updates both.
const QString OrderColumns = QStringLiteral(
    "SOLE_AGENCY_ID, AGENCY_ID, STORE_ID, RECEIPT_TYPE, STORE_ADDR, STORE_POSITION, START_CUSTOM, "
    "START_CUSTOM_ADDR, START_CUSTOM_ADDR2, START_CUSTOM_POSITION, ARRIVE_CUSTOM, ARRIVE_CUSTOM_ADDR, "
    "ARRIVE_CUSTOM_ADDR2, ARRIVE_CUSTOM_POSITION, ARRIVE_CUSTOM_DETAIL_INFO, EM_TEL, RESERVATION_DATE, "
    "RESERVATION_TIME, DELIVERY_MEMO, ORDER_SECTION, PRODUCT_FEE, DELIVERY_FEE, IN_MONEY, ORDER_STATE, "
    "ORDER_BUY_TYPE, OPERATING_TIME, ORDER_PRODUCT, GROUP_ORDER, GROUP_ORDER_UID, STORE_CARD, ORDER_LENGTH, "
    "RECEIPT_TIME, WDATE, UID");

// UID DESC puts the newest order first, so first() is the order just sent. init registers this
// same text as a fixture probe.
QString storeOrdersSql()
{
    return QStringLiteral("SELECT ") + OrderColumns + QStringLiteral(" FROM ORDERS WHERE STORE_ID = 'store01' ORDER BY UID DESC");
}

// The store's orders as the programs read them, newest first, by column name.
QList<QMap<QString, QString>> storeOrders(qx::Requests &requests)
{
    // valueOr({}) yields no rows when the answer cannot be read, so callers see an empty list
    // rather than an error.
    const AnswerRecords answer = readAnswer({requests.select(storeOrdersSql())});
    // Spaces are removed before splitting on commas, so "A, B" gives the keys "A" and "B".
    const QStringList names = QString(OrderColumns).remove(QLatin1Char(' ')).split(QLatin1Char(','));
    QList<QMap<QString, QString>> rows;
    for (const QStringList &record : answer.valueOr({})) {
        QMap<QString, QString> row;
        for (int i = 0; i < names.size(); ++i)
            row.insert(names[i], record.value(i));
        rows << row;
    }
    return rows;
}

// Pipe-separated: phone, address, detail address, "lat,long" GPS and a grouped goods price. The
// detail holds <, > and & to show such characters are stored as typed. The GPS lies about 0.57 km
// from the store's 37.5,127.03.
const QString Request = QStringLiteral("010-1234-5678|서울특별시 강남구 테헤란로 152|5층 <A&B>|37.5006,127.0364|15,000");

// The program's channel, except that the answer of every statement is lost
// after the server ran it (a connection dropped mid-answer).
class LostStatementAnswers : public qx::Requests {
public:
    // Only a reference is kept; the wrapped channel must outlive this object.
    explicit LostStatementAnswers(qx::Requests &channel) : m_channel(channel) {}
    QString select(const QString &sql, int timeoutMs, const QString &userId) override
    {
        return m_channel.select(sql, timeoutMs, userId);
    }
    QStringList selectPages(const QString &sql, int timeoutMs) override
    {
        return m_channel.selectPages(sql, timeoutMs);
    }
    // The statement really runs on the server, but an empty answer is returned. The caller cannot
    // tell that the insert succeeded.
    QString execute(const QString &sql, const QString &clientKey) override
    {
        m_channel.execute(sql, clientKey);
        return {};
    }

private:
    qx::Requests &m_channel;
};

} // namespace

// Each test logs in to the real middleware and builds a controller over the live session. The
// controller's refusals come from RecordedGates unless a test overrides gate.answer.
class TestQuickEntrySend : public QObject {
    Q_OBJECT

    std::unique_ptr<StoreFixture> fixture;
    // Its acceptance checks read the fixture's context, so it is created after login and torn down
    // before the fixture.
    std::unique_ptr<RecordedGates> gates;
    orderdesk::NetworkHttpGetter http;
    ScriptedGate gate;
    std::unique_ptr<DeskOutbox> outbox;
    BoxConfirmer confirmer;
    std::unique_ptr<QuickEntryController> entry;
    // Records the order of sendStarted and sendFinished as "pause" and "reload".
    QStringList boardCalls;

    QStringList shownTexts() const
    {
        QStringList texts;
        for (const auto &box : fixture->boxes.shown)
            texts << box.text;
        return texts;
    }
    // The board pauses, then reloads (its reload resumes the timer).
    const QStringList reloaded{QStringLiteral("pause"), QStringLiteral("reload")};

private slots:
    // Lists are cleared and replaced so only these fee bands and surcharges affect fees, whatever
    // login loaded.
    void init()
    {
        fixture = std::make_unique<StoreFixture>();
        fixture->probes = {storeOrdersSql()};
        QX_START_STORE_FIXTURE(*fixture);
        QVERIFY(fixture->logIn());
        // The sends below assume login left delivery requests allowed for this store.
        QVERIFY(fixture->context.session.deliveryRequestsAllowed);
        gates = std::make_unique<RecordedGates>(fixture->context);
        outbox = std::make_unique<DeskOutbox>(gate, fixture->context);

        fixture->context.lists = {};
        // Rows give from-distance, to-distance and fee. Request's 0.57 km falls in 0–1, giving
        // 3500; the 2 km address in feeZero falls in 1–3, giving 4500.
        fixture->context.lists.charge = {{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("3500")},
                                         {QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4500")}};
        // Fixed surcharge off, urgency surcharge on at 1000. Every expected fee below therefore
        // carries +1000, e.g. 3500 + 1000.
        fixture->context.session.user.ExtrChargeFixed = QStringLiteral("0");
        fixture->context.session.user.ExtrChargeUrgency = QStringLiteral("1");
        fixture->context.session.user.ExtrChargeUrgencyPrice = 1000;

        entry = std::make_unique<QuickEntryController>(fixture->context.session, fixture->context.userSet,
                                                       fixture->context.settings, fixture->context.lists,
                                                       fixture->context.requests, http, gate, outbox->sender, confirmer);
        // The clerk reads what the main window would show, the outbox's too.
        connect(entry.get(), &QuickEntryController::notice, this, &presentNotice);
        // Outbox notices reach the same boxes, so shownTexts sees the waiting message too.
        connect(&outbox->sender, &qx::orderdesk::OutboxSender::notice, this, &presentNotice);
        boardCalls.clear();
        connect(entry.get(), &QuickEntryController::sendStarted, this, [this] { boardCalls << QStringLiteral("pause"); });
        connect(entry.get(), &QuickEntryController::sendFinished, this, [this] { boardCalls << QStringLiteral("reload"); });
        // Refusals come from the real acceptance checks against the live data. Tests that only
        // care about other outcomes replace this with a lambda that always answers None.
        gate.answer = [this](const QString &address) { return gates->checks.checkAcceptance(address); };
        fixture->boxes.shown.clear();
    }
    // The controller refers to the outbox's sender and to fixture members, so it goes first.
    void cleanup()
    {
        entry.reset();
        outbox.reset();
        gates.reset();
        fixture.reset();
    }

    void insertedOrderCarriesTheEntry()
    {
        entry->DeliveryRequest(Request);
        // Quotes, an entity-looking text and an SQL comment mark, all expected back verbatim in
        // DELIVERY_MEMO.
        entry->setMemo(QStringLiteral("벨 누르지 마세요 'x' &apos;); --"));
        // Goods type 2, stock use and the status flag together produce "[배차후][통]피자" in
        // ORDER_PRODUCT. Request time index 3 is stored as 15 minutes.
        entry->setGoodType(2);
        entry->setStockUse(true);
        entry->setQookStatus(true);
        entry->setStoreCard(true);
        entry->setReqTime(3);
        const QString distance = entry->fields().distance;
        // Computed from Request's GPS against the store position; ORDER_LENGTH must store this
        // same value.
        QVERIFY(distance.toDouble() > 0.5 && distance.toDouble() < 0.65);

        QCOMPARE(entry->send(BuyType::Card), SendOutcome::Accepted);
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("접수하였습니다")});
        QCOMPARE(fixture->boxes.shown.first().kind, MessageKind::Information);
        // An accepted send resets every field to its default.
        QCOMPARE(entry->fields(), QuickEntryFields{});
        // Even on success, the board is paused before the send and reloaded after it.
        QCOMPARE(boardCalls, reloaded);

        const auto rows = storeOrders(fixture->context.requests);
        QCOMPARE(rows.size(), 1);
        const auto &o = rows.first();
        QCOMPARE(o["SOLE_AGENCY_ID"], QStringLiteral("sole01"));
        QCOMPARE(o["AGENCY_ID"], StoreFixture::Agency);
        QCOMPARE(o["STORE_ID"], StoreFixture::Store);
        QCOMPARE(o["RECEIPT_TYPE"], QStringLiteral("0"));
        QCOMPARE(o["STORE_ADDR"], QStringLiteral("서울특별시 강남구 역삼동 123"));
        QCOMPARE(o["STORE_POSITION"], QStringLiteral("37.5,127.03"));
        QCOMPARE(o["START_CUSTOM"], QStringLiteral("맛나치킨"));
        QCOMPARE(o["START_CUSTOM_ADDR"], QStringLiteral("서울특별시 강남구 역삼동 123"));
        QCOMPARE(o["START_CUSTOM_ADDR2"], QString());
        QCOMPARE(o["START_CUSTOM_POSITION"], QStringLiteral("37.5,127.03"));
        QCOMPARE(o["ARRIVE_CUSTOM"], QStringLiteral("서울특별시 강남구 테헤란로 152"));
        QCOMPARE(o["ARRIVE_CUSTOM_ADDR"], QStringLiteral("서울특별시 강남구 테헤란로 152"));
        // Typed texts arrive as typed, XML characters and apostrophes included.
        QCOMPARE(o["ARRIVE_CUSTOM_ADDR2"], QStringLiteral("5층 <A&B>"));
        QCOMPARE(o["ARRIVE_CUSTOM_POSITION"], QStringLiteral("37.5006,127.0364"));
        QCOMPARE(o["ARRIVE_CUSTOM_DETAIL_INFO"], QString());
        QCOMPARE(o["EM_TEL"], QStringLiteral("010-1234-5678"));
        QCOMPARE(o["RESERVATION_DATE"], QString());
        QCOMPARE(o["RESERVATION_TIME"], QString());
        QCOMPARE(o["DELIVERY_MEMO"], QStringLiteral("벨 누르지 마세요 'x' &apos;); --"));
        QCOMPARE(o["ORDER_SECTION"], QStringLiteral("0"));
        QCOMPARE(o["PRODUCT_FEE"].toDouble(), 15000.0);
        // 0.57 km falls in the 0–1 band (3500), plus the urgency surcharge (1000).
        QCOMPARE(o["DELIVERY_FEE"].toDouble(), 3500.0 + 1000.0);
        QCOMPARE(o["IN_MONEY"].toDouble(), 0.0);
        QCOMPARE(o["ORDER_STATE"], QStringLiteral("4"));
        QCOMPARE(o["ORDER_BUY_TYPE"], QStringLiteral("2"));
        QCOMPARE(o["OPERATING_TIME"], QStringLiteral("15"));
        QCOMPARE(o["ORDER_PRODUCT"], QStringLiteral("[배차후][통]피자"));
        QCOMPARE(o["GROUP_ORDER"], QStringLiteral("0"));
        QCOMPARE(o["GROUP_ORDER_UID"], QString());
        QCOMPARE(o["STORE_CARD"], QStringLiteral("1"));
        QCOMPARE(o["ORDER_LENGTH"].toDouble(), distance.toDouble());
        QVERIFY(!o["RECEIPT_TIME"].isEmpty());
        QVERIFY(!o["WDATE"].isEmpty());
    }

    // An empty distance can come either from a hand-typed address or from a favourite whose gpsLen
    // is blank.
    void unknownDistanceIsSentAsZero_data()
    {
        QTest::addColumn<bool>("favourite");
        QTest::newRow("address typed by hand") << false;
        QTest::newRow("favourite without a distance") << true;
    }
    void unknownDistanceIsSentAsZero()
    {
        QFETCH(bool, favourite);
        entry->setPhone(QStringLiteral("010-2222-3333"));
        if (favourite) {
            fixture->context.lists.stMap = {
                {.addr = "논현동", .sAddr = "서울 강남구 논현동 1", .gps = "37.51,127.02", .price = "4000", .gpsLen = ""}};
            entry->pickFavourite(0);
        } else {
            entry->setAddress(QStringLiteral("서울 강남구 논현동 2"));
        }
        QCOMPARE(entry->fields().distance, QString());

        QCOMPARE(entry->send(BuyType::Cash), SendOutcome::Accepted);
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("접수하였습니다")});
        const auto rows = storeOrders(fixture->context.requests);
        QCOMPARE(rows.size(), 1);
        // Stored as 0, not as an empty or missing value, as the next check makes sure.
        QCOMPARE(rows.first()["ORDER_LENGTH"].toDouble(), 0.0);
        QVERIFY(!rows.first()["ORDER_LENGTH"].isEmpty());
    }

    void payButtonsAndPlainGoods_data()
    {
        QTest::addColumn<int>("buyType");
        QTest::addColumn<int>("reqTime");
        QTest::addColumn<QString>("minutes");
        // Each row gives a pay type, a request-time index and the minutes it should be stored as:
        // index 0 gives 0, index 5 gives 30.
        QTest::newRow("cash, at once") << int(BuyType::Cash) << 0 << "0";
        QTest::newRow("prepaid, 30 minutes") << int(BuyType::Prepaid) << 5 << "30";
    }
    void payButtonsAndPlainGoods()
    {
        QFETCH(int, buyType);
        QFETCH(int, reqTime);
        entry->setReqTime(reqTime);
        entry->setGoodType(0);
        entry->DeliveryRequest(Request);
        QCOMPARE(entry->send(BuyType(buyType)), SendOutcome::Accepted);
        const auto rows = storeOrders(fixture->context.requests);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first()["ORDER_BUY_TYPE"], QString::number(buyType));
        // QTEST compares against the "minutes" column of the current data row.
        QTEST(rows.first()["OPERATING_TIME"], "minutes");
        // Goods type 0 with the options left off in this fresh controller gives the bare goods
        // name, with no prefixes.
        QCOMPARE(rows.first()["ORDER_PRODUCT"], QStringLiteral("면"));
        QCOMPARE(rows.first()["STORE_CARD"], QStringLiteral("0"));
    }

    // 37.518 lies 0.018° of latitude, about 2 km, north of the store's 37.5. That falls in the 1–3
    // band: 4500 + 1000. With the fee set to 0, the send falls back to the fee for distance 0:
    // 3500 + 1000.
    void feeZeroTakesTheFeeForDistanceZero()
    {
        // A destination 2 km away whose fee was cleared by hand.
        entry->DeliveryRequest(QStringLiteral("02-555-1234|먼 곳|1층|37.518,127.03|0"));
        QCOMPARE(entry->fields().deliveryFee, qint64(4500 + 1000));
        entry->setDeliveryFee(0);
        QCOMPARE(entry->send(BuyType::Cash), SendOutcome::Accepted);
        QCOMPARE(storeOrders(fixture->context.requests).first()["DELIVERY_FEE"].toDouble(), 3500.0 + 1000.0);
    }

    void groupedOrder_data()
    {
        QTest::addColumn<bool>("earlierOrders");
        QTest::newRow("latest ungrouped order") << true;
        QTest::newRow("no earlier order") << false;
    }
    // Two ungrouped orders of this store go in, and the UID of the newer one is kept. A later
    // grouped order of this store and a later order of store02 follow; neither may be chosen. With
    // goods-add on, the new order is grouped and points at that UID, or at nothing when no earlier
    // order exists.
    void groupedOrder()
    {
        QFETCH(bool, earlierOrders);
        QString expectedUid;
        if (earlierOrders) {
            QVERIFY(fixture->live->insert(QStringLiteral("ORDERS"),
                                          {{"STORE_ID", StoreFixture::Store}, {"GROUP_ORDER", "0"}, {"ORDER_STATE", 8}}));
            QVERIFY(fixture->live->insert(QStringLiteral("ORDERS"),
                                          {{"STORE_ID", StoreFixture::Store}, {"GROUP_ORDER", "0"}, {"ORDER_STATE", 4}}));
            // UID DESC makes first() the second insert, the newest ungrouped order of this store
            // at that point.
            expectedUid = storeOrders(fixture->context.requests).first()["UID"];
            // A later bundle of this store and a later order of another store do not count.
            QVERIFY(fixture->live->insert(QStringLiteral("ORDERS"),
                                          {{"STORE_ID", StoreFixture::Store}, {"GROUP_ORDER", "1"}, {"ORDER_STATE", 4}}));
            QVERIFY(fixture->live->insert(QStringLiteral("ORDERS"),
                                          {{"STORE_ID", "store02"}, {"GROUP_ORDER", "0"}, {"ORDER_STATE", 4}}));
        }
        entry->setGoodsAdd(true);
        entry->DeliveryRequest(Request);
        QCOMPARE(entry->send(BuyType::Cash), SendOutcome::Accepted);
        const auto newest = storeOrders(fixture->context.requests).first();
        QCOMPARE(newest["GROUP_ORDER"], QStringLiteral("1"));
        QCOMPARE(newest["GROUP_ORDER_UID"], expectedUid);
        QVERIFY(earlierOrders == !expectedUid.isEmpty());
    }

    // Each refusal kind with the exact text its box must show.
    void gateRefusals_data()
    {
        QTest::addColumn<int>("refusal");
        QTest::addColumn<QString>("message");
        QTest::newRow("closed") << int(GateRefusal::Closed)
                                << "배달가능 시간이 종료되었습니다.\n영업시간안내 : 09:00 부터 02:00까지 입니다.";
        QTest::newRow("no calls left") << int(GateRefusal::NoCallsLeft)
                                       << "사용가능한 콜 수가 없습니다. 고객센터에 문의하십시오.";
        QTest::newRow("no charge") << int(GateRefusal::NoCharge)
                                   << "사용할 수있는 충전금이 없습니다. 고객센터에 문의하십시오.";
        QTest::newRow("no address") << int(GateRefusal::NoAddress) << "주소를 입력하세요!";
    }
    void gateRefusals()
    {
        QFETCH(int, refusal);
        QFETCH(QString, message);
        entry->DeliveryRequest(Request);
        // Each case creates its refusal in the live data: 03:00 is outside the 09:00–02:00 hours,
        // the store is given a call count of 1 with two orders already placed, the store's PRICE
        // is set to 4999, or the address is only blanks.
        switch (GateRefusal(refusal)) {
        case GateRefusal::Closed:
            fixture->clock.set(QDateTime(QDate(2024, 6, 15), QTime(3, 0)));
            break;
        case GateRefusal::NoCallsLeft:
            QVERIFY(fixture->addStore({{"CALL_COUNT", 1}}));
            QVERIFY(fixture->addOrders(2, 8, fixture->clock.now()));
            break;
        case GateRefusal::NoCharge:
            QVERIFY(fixture->addStore({{"PRICE", 4999}}));
            break;
        default:
            entry->setAddress(QStringLiteral("   "));
            break;
        }
        // Taken after the setup above, so a refusal must leave the order count and the entry
        // exactly as they were.
        const int ordersBefore = int(storeOrders(fixture->context.requests).size());
        const QuickEntryFields before = entry->fields();

        QCOMPARE(entry->send(BuyType::Cash), SendOutcome::Refused);
        QCOMPARE(shownTexts(), QStringList{message});
        QCOMPARE(fixture->boxes.shown.first().kind, MessageKind::Information);
        QCOMPARE(int(storeOrders(fixture->context.requests).size()), ordersBefore);
        QCOMPARE(entry->fields(), before);
        // A refused send still pauses and reloads the board.
        QCOMPARE(boardCalls, reloaded);
    }

    void amountsAreNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("stored");
        // Grouping commas and a trailing 원 are accepted and a blank price stores 0. Dot grouping,
        // words and commas not in groups of three are refused.
        QTest::newRow("grouped with 원") << "15,000원" << true << "15000";
        QTest::newRow("plain digits") << "15000" << true << "15000";
        QTest::newRow("blank is no price") << "" << true << "0";
        QTest::newRow("dot grouping") << "15.000" << false << "";
        QTest::newRow("words") << "만오천원" << false << "";
        QTest::newRow("bad grouping") << "1,50" << false << "";
    }
    void amountsAreNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(bool, sent);
        QFETCH(QString, stored);
        // Every acceptance check passes, so only the price text decides the outcome.
        gate.answer = [](const QString &) { return GateRefusal::None; };
        entry->DeliveryRequest(Request);
        entry->setGoodsPriceText(typed);
        // Created before send, so the single focus request a refusal emits is caught.
        QSignalSpy focus(entry.get(), &QuickEntryController::focusRequested);
        QCOMPARE(entry->send(BuyType::Cash), sent ? SendOutcome::Accepted : SendOutcome::Refused);
        if (sent) {
            QCOMPARE(storeOrders(fixture->context.requests).first()["PRODUCT_FEE"].toDouble(), stored.toDouble());
            return;
        }
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("결제금액을(를) 숫자로 입력하세요.")});
        QCOMPARE(focus.count(), 1);
        // The refusal asks the panel to focus the goods price field.
        QCOMPARE(focus.first().first().value<QuickEntryField>(), QuickEntryField::GoodsPrice);
        QVERIFY(storeOrders(fixture->context.requests).isEmpty());
        // The refused entry was kept, so correcting only the price is enough for the next send to
        // go through.
        entry->setGoodsPriceText(QStringLiteral("15,000")); // mended, it goes
        QCOMPARE(entry->send(BuyType::Cash), SendOutcome::Accepted);
    }

    // The answer is lost after the server stored the order: the request
    // waits in the outbox, and the same request typed again asks first.
    void unansweredInsertWaitsAndASecondPressAsksFirst()
    {
        // Both the controller and the outbox use the lossy channel. Every insert is stored, but
        // the reply comes back empty.
        LostStatementAnswers lost(fixture->context.requests);
        gate.answer = [](const QString &) { return GateRefusal::None; };
        DeskOutbox lossy(gate, fixture->context, lost);
        QuickEntryController desk(fixture->context.session, fixture->context.userSet, fixture->context.settings,
                                  fixture->context.lists, lost, http, gate, lossy.sender, confirmer);
        connect(&desk, &QuickEntryController::notice, this, &presentNotice);
        QStringList calls;
        connect(&desk, &QuickEntryController::sendFinished, this, [&] { calls << QStringLiteral("reload"); });
        desk.DeliveryRequest(Request);
        // With no answer, the request stays in the outbox and the send reports Waiting. The entry
        // is still cleared and the board reloaded, as on success.
        QCOMPARE(desk.send(BuyType::Cash), SendOutcome::Waiting);
        QCOMPARE(shownTexts(), QStringList{QuickEntryController::WaitingMessage});
        QCOMPARE(desk.fields(), QuickEntryFields{}); // safe in the outbox: the next call can be typed
        QCOMPARE(calls, QStringList{QStringLiteral("reload")});
        QCOMPARE(storeOrders(fixture->context.requests).size(), 1); // it did get in
        QCOMPARE(lossy.sender.waitingCount(), 1);

        fixture->boxes.shown.clear();
        // The duplicate check finds the stored order even though its answer was lost, and asks.
        // Cancelling refuses the send, so no second order or outbox entry appears.
        fixture->boxes.answers = {qx::mrCancel};
        desk.DeliveryRequest(Request);
        QCOMPARE(desk.send(BuyType::Cash), SendOutcome::Refused);
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("같은 주문이 0분 전에 접수되었습니다. 다시 접수할까요?")});
        QCOMPARE(lossy.sender.waitingCount(), 1);
        QCOMPARE(storeOrders(fixture->context.requests).size(), 1);
    }

    // An identical request within ten minutes asks for confirmation first. Here it is answered
    // yes, so the order goes in and there are two rows.
    void duplicateCallGuard()
    {
        gate.answer = [](const QString &) { return GateRefusal::None; };
        entry->DeliveryRequest(Request);
        QCOMPARE(entry->send(BuyType::Cash), SendOutcome::Accepted);
        fixture->boxes.shown.clear();

        entry->DeliveryRequest(Request); // the same call taken again
        QCOMPARE(entry->send(BuyType::Cash), SendOutcome::Accepted); // the clerk says yes
        QCOMPARE(shownTexts().first(), QStringLiteral("같은 주문이 0분 전에 접수되었습니다. 다시 접수할까요?"));
        QCOMPARE(storeOrders(fixture->context.requests).size(), 2);

        // Cancelled, older than ten minutes, or another address: no question.
        QVERIFY(fixture->live->exec(QStringLiteral("UPDATE ORDERS SET ORDER_STATE = 9")));
        fixture->boxes.shown.clear();
        entry->DeliveryRequest(Request);
        QCOMPARE(entry->send(BuyType::Cash), SendOutcome::Accepted);
        QVERIFY(fixture->live->exec(QStringLiteral("UPDATE ORDERS SET WDATE = '2000-01-01 00:00:00'")));
        entry->DeliveryRequest(Request);
        QCOMPARE(entry->send(BuyType::Cash), SendOutcome::Accepted);
        entry->DeliveryRequest(QString(Request).replace(QStringLiteral("5층"), QStringLiteral("6층")));
        QCOMPARE(entry->send(BuyType::Cash), SendOutcome::Accepted);
        QCOMPARE(shownTexts(), QStringList(3, QStringLiteral("접수하였습니다")));
    }

    void serverErrorKeepsTheEntry()
    {
        gate.answer = [](const QString &) { return GateRefusal::None; };
        entry->DeliveryRequest(Request);
        const QuickEntryFields before = entry->fields();
        // With the table gone, the insert fails on the server. The send reports Failed with one
        // error box, and the entry stays as typed so it can be sent again.
        QVERIFY(fixture->live->exec(QStringLiteral("DROP TABLE ORDERS")));
        QCOMPARE(entry->send(BuyType::Cash), SendOutcome::Failed);
        QCOMPARE(fixture->boxes.shown.size(), 1);
        QCOMPARE(fixture->boxes.shown.first().kind, MessageKind::Error);
        QVERIFY(fixture->boxes.shown.first().text != QStringLiteral("접수하였습니다"));
        QCOMPARE(entry->fields(), before);
        // Even a failed send pauses and reloads the board.
        QCOMPARE(boardCalls, reloaded);
    }
};

// Run with a full application object, as the other quick entry tests are.
QTEST_MAIN(TestQuickEntrySend)
#include "test_quick_entry_send.moc"
