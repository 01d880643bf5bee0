// The desk's outbox of delivery requests against the real middleware: an
// answer lost after the server stored the order, a line that is down while
// requests are typed, the gates asked again when a request finally goes, the
// board's grey rows and their cancel, and a program closed with requests
// waiting. Each request is stored exactly once, in the order typed.
#include "tests/store/quick_entry/desk_outbox.h"
#include "tests/store/store_fixture.h"
#include "tests/store/store_seams.h"
#include "lossy_relay.h"

#include "core/envelopes.h"
#include "core/request_channel.h"
#include "core/statements/desk_statements.h"
#include "store/board/board_controller.h"
#include "store/board/board_model.h"
#include "store/quick_entry/quick_entry_controller.h"
#include "core/ui/notice_boxes.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace qx;
using namespace qx::store;
using qx::orderdesk::OutboxSender;

namespace {

const QString SessionKey = QStringLiteral("live middleware test key"); // LiveMiddleware's own

QString storeOrdersSql()
{
    return QStringLiteral("SELECT EM_TEL, REQUEST_KEY, UID FROM ORDERS WHERE STORE_ID = 'store01' ORDER BY UID");
}

// The store's orders in the order stored: phone, request key, UID.
QList<QStringList> storedOrders(Requests &requests)
{
    return readAnswer({requests.select(storeOrdersSql())}).valueOr({});
}

QStringList column(const QList<QStringList> &rows, int index)
{
    QStringList values;
    for (const QStringList &row : rows)
        values << row.value(index);
    return values;
}

QString requestFor(const QString &phone)
{
    return phone + QStringLiteral("|서울특별시 강남구 테헤란로 152|5층|37.5006,127.0364|15,000");
}

bool isOrderInsert(const QByteArray &body)
{
    return body.contains("INSERT INTO ORDERS");
}

// One desk: its quick entry sending through the context's requests into `outbox`.
struct Desk {
    Desk(ScriptedGate &gate, ProgramContext &context, DeskOutbox &outbox)
        : entry(context.session, context.userSet, context.settings, context.lists, context.requests, http, gate,
                outbox.sender, confirmer)
    {
        QObject::connect(&entry, &QuickEntryController::notice, &presentNotice);
    }
    SendOutcome send(const QString &phone)
    {
        entry.DeliveryRequest(requestFor(phone));
        return entry.send(BuyType::Cash);
    }
    orderdesk::NetworkHttpGetter http;
    BoxConfirmer confirmer;
    QuickEntryController entry;
};

} // namespace

class TestRequestOutbox : public QObject {
    Q_OBJECT

    std::unique_ptr<StoreFixture> fixture;
    std::unique_ptr<RecordedGates> gates;
    ScriptedGate gate;
    QTemporaryDir dir;

    QString outboxFile() const { return dir.filePath(orderdesk::RequestOutbox::FileName); }

    bool restartServer() { return fixture->live->restartWithKey(SessionKey); }

    // The channel goes through `relay` from its next request on.
    void throughRelay(const LossyRelay &relay)
    {
        fixture->context.channel.SockDisconnect();
        fixture->context.channel.setServer(QStringLiteral("127.0.0.1"), QString::number(relay.port()));
    }

private slots:
    void init()
    {
        fixture = std::make_unique<StoreFixture>();
        fixture->probes = {storeOrdersSql()};
        QX_START_STORE_FIXTURE(*fixture);
        QVERIFY(fixture->logIn());
        gates = std::make_unique<RecordedGates>(fixture->context);
        fixture->context.lists = {};
        fixture->context.lists.charge = {{QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("3500")}};
        // The store's real gates: hours, calls and charge read from the server.
        gate.answer = [this](const QString &address) { return gates->checks.checkAcceptance(address); };
        QFile::remove(outboxFile());
        fixture->boxes.shown.clear();
    }
    void cleanup()
    {
        gates.reset();
        fixture.reset();
    }

    // The insert reached the server, its answer did not (the line broke on
    // the way back): the request waits, and when the next request is answered
    // its second try finds the order already stored.
    void lostAnswerIsRetriedIntoOneOrder()
    {
        LossyRelay relay(fixture->live->port());
        relay.loseAnswers(isOrderInsert);
        throughRelay(relay);
        DeskOutbox outbox(gate, fixture->context);
        Desk desk(gate, fixture->context, outbox);
        connect(&fixture->context.channel, &Tdm::linkRestored, &outbox.sender, &OutboxSender::flush, Qt::QueuedConnection);
        QSignalSpy stored(&outbox.sender, &OutboxSender::stored);

        QCOMPARE(desk.send(QStringLiteral("010-1111-0001")), SendOutcome::Waiting);
        QCOMPARE(relay.answersLost(), 1);
        QCOMPARE(outbox.sender.waitingCount(), 1);
        QVERIFY(outbox.sender.retryTimer().isActive());
        QCOMPARE(storedOrders(fixture->context.requests).size(), 1); // it did get in; this read is answered

        QTRY_COMPARE(outbox.sender.entries().size(), 0);
        const QList<QStringList> orders = storedOrders(fixture->context.requests);
        QCOMPARE(orders.size(), 1);
        QVERIFY(!outbox.sender.retryTimer().isActive());
        QCOMPARE(stored.count(), 1);
        QCOMPARE(stored.first().value(0).toString(), orders.first().value(1)); // the key
        QCOMPARE(stored.first().value(1).toString(), orders.first().value(2)); // the order it stored
    }

    // Three requests typed while the line is down go when a request is
    // answered again, in the order typed, each once.
    void requestsTypedWhileTheLineIsDownGoInOrderWhenItReturns()
    {
        DeskOutbox outbox(gate, fixture->context);
        Desk desk(gate, fixture->context, outbox);
        connect(&fixture->context.channel, &Tdm::linkRestored, &outbox.sender, &OutboxSender::flush, Qt::QueuedConnection);
        const QStringList phones{QStringLiteral("010-1111-0001"), QStringLiteral("010-1111-0002"),
                                 QStringLiteral("010-1111-0003")};
        fixture->live->stop();
        for (const QString &phone : phones) {
            QCOMPARE(desk.send(phone), SendOutcome::Waiting);
            QCOMPARE(desk.entry.fields(), QuickEntryFields{}); // the next call can be typed
            fixture->clock.set(fixture->clock.now().addSecs(20));
        }
        QCOMPARE(fixture->boxes.shown.size(), 3);
        QCOMPARE(fixture->boxes.shown.last().text, QuickEntryController::WaitingMessage);
        const QList<orderdesk::OutboxEntry> waiting = outbox.sender.entries();
        QCOMPARE(waiting.size(), 3);
        QCOMPARE(waiting.first().typedAt.secsTo(waiting.last().typedAt), 40);

        QVERIFY(restartServer());
        QCOMPARE(storedOrders(fixture->context.requests).size(), 0); // the board's next poll, answered again
        QTRY_COMPARE(outbox.sender.entries().size(), 0);
        const QList<QStringList> orders = storedOrders(fixture->context.requests);
        QCOMPARE(column(orders, 0), phones);
        const QStringList keys = column(orders, 1);
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), 3);
        outbox.sender.flush();
        QCOMPARE(storedOrders(fixture->context.requests).size(), 3);
    }

    // The gates are asked again when a waiting request goes; a refusal keeps
    // it with the reason until the clerk sends it again or cancels it.
    void gatesRefusingAWaitingRequestKeepItWithTheReason()
    {
        DeskOutbox outbox(gate, fixture->context);
        Desk desk(gate, fixture->context, outbox);
        fixture->live->stop();
        QCOMPARE(desk.send(QStringLiteral("010-1111-0001")), SendOutcome::Waiting);
        QVERIFY(restartServer());
        QVERIFY(fixture->addStore({{"PRICE", 4999}}));

        outbox.sender.flush();
        QList<orderdesk::OutboxEntry> entries = outbox.sender.entries();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().refusal, QStringLiteral("사용할 수있는 충전금이 없습니다. 고객센터에 문의하십시오."));
        QCOMPARE(outbox.sender.waitingCount(), 0);
        QVERIFY(!outbox.sender.retryTimer().isActive());
        QCOMPARE(storedOrders(fixture->context.requests).size(), 0);

        QVERIFY(fixture->addStore({{"PRICE", 50000}}));
        outbox.sender.resend(entries.first().order.requestKey);
        QCOMPARE(outbox.sender.entries().size(), 0);
        QCOMPARE(column(storedOrders(fixture->context.requests), 1), QStringList{entries.first().order.requestKey});
    }

    // A request typed late in one operating day (the agency works 09:00 to
    // 02:00) still goes that night; one still waiting the next morning is
    // held for the clerk, who sends it again or cancels it.
    void requestOfAnEarlierOperatingDayIsHeldForTheClerk_data()
    {
        QTest::addColumn<QDateTime>("linkBack");
        QTest::addColumn<bool>("held");
        QTest::newRow("after midnight, same night") << QDateTime(QDate(2024, 6, 16), QTime(1, 30)) << false;
        QTest::newRow("next morning") << QDateTime(QDate(2024, 6, 16), QTime(9, 30)) << true;
    }
    void requestOfAnEarlierOperatingDayIsHeldForTheClerk()
    {
        QFETCH(QDateTime, linkBack);
        QFETCH(bool, held);
        DeskOutbox outbox(gate, fixture->context);
        Desk desk(gate, fixture->context, outbox);
        fixture->clock.set(QDateTime(QDate(2024, 6, 15), QTime(23, 50)));
        fixture->live->stop();
        QCOMPARE(desk.send(QStringLiteral("010-1111-0001")), SendOutcome::Waiting);
        QVERIFY(restartServer());
        fixture->clock.set(linkBack);

        outbox.sender.flush();
        QCOMPARE(storedOrders(fixture->context.requests).size(), held ? 0 : 1);
        if (!held)
            return;
        const QList<orderdesk::OutboxEntry> entries = outbox.sender.entries();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().refusal, OutboxSender::EarlierDayReason);
        outbox.sender.resend(entries.first().order.requestKey);
        QCOMPARE(outbox.sender.entries().size(), 0);
        QCOMPARE(storedOrders(fixture->context.requests).size(), 1);
    }

    // The board lists what waits above the orders, grey, with the time typed;
    // a waiting row is cancelled on the desk and never reaches the server.
    void boardShowsWaitingRowsAndCancelsThemOnTheDesk()
    {
        DeskOutbox outbox(gate, fixture->context);
        Desk desk(gate, fixture->context, outbox);
        BoardController board(fixture->context.session.user, fixture->context.requests, desk.confirmer);
        BoardModel model(&board, fixture->context.settings.fileName());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        connect(&outbox.sender, &OutboxSender::changed, &board, [&] { board.showOutbox(outbox.sender.entries()); });
        connect(&board, &BoardController::outboxCancelRequested, &outbox.sender, &OutboxSender::cancel);
        QVERIFY(fixture->live->insert(QStringLiteral("ORDERS"),
                                      {{"STORE_ID", StoreFixture::Store}, {"ORDER_STATE", 4}, {"EM_TEL", "010-9999-0000"},
                                       {"WDATE", "2024-06-15 11:50:00"}}));
        fixture->live->stop();
        fixture->clock.set(QDateTime(QDate(2024, 6, 15), QTime(12, 7)));
        QCOMPARE(desk.send(QStringLiteral("010-1111-0001")), SendOutcome::Waiting);
        QVERIFY(restartServer());
        QVERIFY(gates->checks.func_OperatingHour()); // the board's day follows the agency's hours
        board.proc_SetWorktime();
        board.proc_ManualSearch(); // an order load keeps the waiting row on top

        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.data(model.index(0, BoardModel::C_State), Qt::DisplayRole).toString(), QStringLiteral("전송 대기"));
        QCOMPARE(model.data(model.index(0, BoardModel::C_Requested), Qt::DisplayRole).toString(), QStringLiteral("06/15\n12:07"));
        QCOMPARE(model.data(model.index(0, BoardModel::C_CustomerPhone), Qt::DisplayRole).toString(), QStringLiteral("010-1111-0001"));
        QCOMPARE(model.data(model.index(0, BoardModel::C_Fee), Qt::BackgroundRole).value<QColor>(), QColor(Qt::lightGray));
        QCOMPARE(model.data(model.index(1, BoardModel::C_CustomerPhone), Qt::DisplayRole).toString(), QStringLiteral("010-9999-0000"));
        QCOMPARE(board.counts().rows, 1); // the panes count orders only

        fixture->boxes.shown.clear();
        fixture->boxes.answers = {mrCancel, mrOk};
        board.selectRow(0);
        QVERIFY(!board.cancelSelected());
        QCOMPARE(model.rowCount(), 2);
        QVERIFY(board.cancelSelected());
        QCOMPARE(fixture->boxes.shown.last().text,
                 QStringLiteral("고객:[010-1111-0001]상품:[면]\n오더를 취소하시겠습니까?"));
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(outbox.sender.entries().size(), 0);
        outbox.sender.flush();
        QCOMPARE(column(storedOrders(fixture->context.requests), 0), QStringList{QStringLiteral("010-9999-0000")});
    }

    // The program closes with two requests in its outbox file: one whose
    // answer was lost after the server stored it, one typed with the line
    // down. Started again, it sends them, and each is stored once.
    void requestsWaitingAtCloseAreSentOnceAtTheNextStart()
    {
        const QStringList phones{QStringLiteral("010-1111-0001"), QStringLiteral("010-1111-0002")};
        {
            LossyRelay relay(fixture->live->port());
            relay.loseAnswers(isOrderInsert);
            throughRelay(relay);
            DeskOutbox outbox(gate, fixture->context, fixture->context.requests, outboxFile());
            QVERIFY2(outbox.box.isOpen(), qPrintable(outbox.box.lastError()));
            Desk desk(gate, fixture->context, outbox);
            QCOMPARE(desk.send(phones[0]), SendOutcome::Waiting);
            fixture->live->stop();
            QCOMPARE(desk.send(phones[1]), SendOutcome::Waiting);
        }
        QVERIFY(restartServer());
        QCOMPARE(column(storedOrders(fixture->context.requests), 0), QStringList{phones[0]});
        for (int start = 0; start < 2; ++start) {
            DeskOutbox outbox(gate, fixture->context, fixture->context.requests, outboxFile());
            QCOMPARE(outbox.sender.waitingCount(), start == 0 ? 2 : 0);
            outbox.sender.flush(); // what the program does at its start
            QCOMPARE(outbox.sender.entries().size(), 0);
            QCOMPARE(column(storedOrders(fixture->context.requests), 0), phones);
        }
    }

    // Another store's requests in the same file wait for that store's program.
    void theFileKeepsEachStoresOwnRequests()
    {
        DeskOutbox outbox(gate, fixture->context, fixture->context.requests, outboxFile());
        orderdesk::OutboxEntry other;
        other.order.storeId = QStringLiteral("store02");
        other.order.requestKey = QStringLiteral("k-other");
        other.typedAt = fixture->clock.now();
        QVERIFY(outbox.box.add(other));
        QCOMPARE(outbox.sender.entries().size(), 0);
        outbox.sender.flush();
        QCOMPARE(outbox.box.entries(QStringLiteral("store02")).size(), 1);
        QVERIFY(!outbox.box.add(other)); // a key is kept once
    }

    // A refused request shows why, in the memo column of its row.
    void refusedRowShowsTheReason()
    {
        orderdesk::OutboxEntry entry;
        entry.order.requestKey = QStringLiteral("k1");
        entry.order.deliveryMemo = QStringLiteral("벨 누르지 마세요");
        entry.typedAt = QDateTime(QDate(2024, 6, 15), QTime(12, 7));
        QCOMPARE(outboxRow(entry).stateName, QStringLiteral("전송 대기"));
        QCOMPARE(outboxRow(entry).record.value(F_MEMO), entry.order.deliveryMemo);
        entry.refusal = QStringLiteral("사용가능한 콜 수가 없습니다. 고객센터에 문의하십시오.");
        QCOMPARE(outboxRow(entry).stateName, QStringLiteral("전송 보류"));
        QCOMPARE(outboxRow(entry).record.value(F_MEMO), entry.refusal);
    }
};

QTEST_MAIN(TestRequestOutbox)
#include "test_request_outbox.moc"
