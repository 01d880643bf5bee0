// The waiting-order popup's controller: its tab rules and the guarded state
// change against the real middleware, for both programs.
#include "core/clock.h"
#include "core/envelopes.h"
#include "core/message_box.h"
#include "core/program_context.h"
#include "core/ui/notice_boxes.h"
#include "fake_middleware.h"
#include "live_middleware.h"
#include "orderdesk/waiting_order_popup.h"
#include "recording_presenter.h"
#include "run_log.h"

#include <QTemporaryDir>
#include <QTest>

using namespace qx::orderdesk;

// Each test gets a fresh live middleware with the store user st01 signed in. The tests drive the
// popup controller and read the resulting rows back through the same client. Message boxes,
// sounds, reload requests, web posts and answers are recorded in the members below.
class TestWaitingOrderPopup : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    // Receives every message box once it is installed as the presenter in initTestCase.
    RecordingPresenter m_boxes;
    qx::ProgramContext m_context{qx::ProgramPaths{}};
    std::unique_ptr<LiveMiddleware> m_live;
    const QDateTime m_now{QDate(2026, 12, 13), QTime(12, 0, 30)};
    // The manual clock always returns m_now, so the times written by a cancel are exactly
    // 2026-12-13 12:00:30.
    qx::ManualClock m_clock{m_now};
    QList<int> m_played;
    int m_reloads = 0;
    QList<QPair<QUrl, QByteArray>> m_posts;
    QStringList m_memo;

    // An order as outside systems leave it: assigned fields that the change
    // must clear.
    void addOrder(int uid, int state)
    {
        QString error;
        // Rows start with rider r1 and operate, working and pick-up times filled in, so the tests
        // can see what a state change clears. QVERIFY2 prints the database error on failure.
        QVERIFY2(m_live->exec(QStringLiteral("INSERT INTO ORDERS (UID, WDATE, STORE_ID, AGENCY_ID, ORDER_STATE, RIDER_ID, "
                                             "OPERATE_TIME, WORKING_TIME, PICKUP_TIME) VALUES (%1, '2026-12-13 11:50:00', "
                                             "'st01', 'ag01', '%2', 'r1', '2026-12-13 11:51:00', "
                                             "'2026-12-13 11:52:00', '2026-12-13 11:53:00')")
                                  .arg(uid)
                                  .arg(state),
                              &error),
                 qPrintable(error));
    }

    void setState(int uid, int state)
    {
        // Changes the state directly in the database, as another desk would, without going through
        // the popup.
        QVERIFY(m_live->exec(QStringLiteral("UPDATE ORDERS SET ORDER_STATE = '%1' WHERE UID = %2").arg(state).arg(uid)));
    }

    // State, rider, operate/working/pick-up times, cancel and finish times.
    static constexpr char kOrderProbe[] =
        "SELECT ORDER_STATE, RIDER_ID, CONVERT(VARCHAR(19), OPERATE_TIME, 120), CONVERT(VARCHAR(19), WORKING_TIME, 120), "
        "CONVERT(VARCHAR(19), PICKUP_TIME, 120), CONVERT(VARCHAR(19), CANCEL_TIME, 120), "
        "CONVERT(VARCHAR(19), FINISH_TIME, 120) FROM ORDERS WHERE UID = %1";
    // CONVERT style 120 gives yyyy-mm-dd hh:mi:ss text. The tests expect cleared columns to read
    // as empty strings.
    QStringList orderInDatabase(int uid)
    {
        const qx::AnswerRecords answer = qx::readAnswer({m_context.requests.select(QString(kOrderProbe).arg(uid))});
        // A failed answer or a missing row both give an empty list.
        return answer.valueOr({}).value(0);
    }

    // Every order carries the same fixed details; only the uid differs.
    static WaitingOrder order(const QString &uid)
    {
        return WaitingOrder{uid,     QStringLiteral("010-1234-5678"), QStringLiteral("홍길동"),
                            QStringLiteral("서울 강남구 역삼동 12"), QStringLiteral("3층"), QStringLiteral("2.5"),
                            QStringLiteral("3500"), QStringLiteral("피자"), QStringLiteral("23000"),
                            QStringLiteral("문 앞에 두세요")};
    }

    std::unique_ptr<WaitingOrderPopup> popup(PopupProgram program = PopupProgram::Store)
    {
        auto controller = std::make_unique<WaitingOrderPopup>(program, qx::DeploymentSettings{}, m_context.requests);
        // The person reads what the popup window would show.
        connect(controller.get(), &WaitingOrderPopup::notice, this, &qx::presentNotice);
        connect(controller.get(), &WaitingOrderPopup::soundRequested, this, [this](int wave) { m_played << wave; });
        connect(controller.get(), &WaitingOrderPopup::boardReloadRequested, this, [this] { ++m_reloads; });
        // Records each form and answers "OK" without any network. The failed-post test replaces
        // this with an empty answer.
        controller->postForm = [this](const QUrl &url, const QByteArray &form) -> std::optional<QByteArray> {
            m_posts << qMakePair(url, form);
            return QByteArrayLiteral("OK");
        };
        connect(controller.get(), &WaitingOrderPopup::postAnswered, this, [this](const QString &answer) { m_memo << answer; });
        return controller;
    }

private slots:
    void initTestCase()
    {
        // The log, presenter and clock are installed once for the class. Setting the user ID here
        // is required because init signs in with it.
        logInto(m_home.path());
        qx::setMessagePresenter(&m_boxes);
        qx::setClock(&m_clock);
        m_context.session.user.ID = QStringLiteral("st01");
    }
    void cleanupTestCase()
    {
        // Uninstalled so no global points at members once the test object is gone.
        qx::setClock(nullptr);
        qx::setMessagePresenter(nullptr);
    }
    void init()
    {
        LiveMiddleware::Options options;
        options.probes = {QString(kOrderProbe).arg(1)};
        QX_START_LIVE_MIDDLEWARE(m_live, options);
        m_live->attachClient(m_context);
        m_live->signIn(false, m_context.session.user.ID);
        // Connects within 3000 ms; every later request uses this channel.
        QVERIFY(m_context.channel.SockConnect(3000));
        // Recorders are reset per test because the popup signals add to them.
        m_boxes.shown.clear();
        m_played.clear();
        m_reloads = 0;
        m_posts.clear();
        m_memo.clear();
    }
    void cleanup() { m_live.reset(); }

    // The store program shows no destination and accepts into state 4. The agency program shows
    // its destination and accepts into state 2 by default.
    void captionsAndAcceptStateByProgram()
    {
        auto store = popup(PopupProgram::Store);
        QCOMPARE(store->caption(), QStringLiteral("배달앱주문"));
        QCOMPARE(store->addressCaption(), QStringLiteral("주소"));
        QVERIFY(!store->showsDestination());
        QCOMPARE(store->acceptState(), 4);

        auto agency = popup(PopupProgram::Agency);
        QCOMPARE(agency->caption(), QStringLiteral("쇼핑몰주문"));
        QCOMPARE(agency->addressCaption(), QStringLiteral("출발지"));
        QVERIFY(agency->showsDestination());
        QCOMPARE(agency->acceptState(), 2);
    }

    void onlineAcceptReadsAsState_data()
    {
        QTest::addColumn<QString>("onlineAccept");
        QTest::addColumn<int>("state");
        // Surrounding spaces are trimmed, and empty or non-numeric text falls back to 2.
        QTest::newRow("number") << "4" << 4;
        QTest::newRow("padded") << " 3 " << 3;
        QTest::newRow("empty") << "" << 2;
        QTest::newRow("text") << "Y" << 2;
    }
    void onlineAcceptReadsAsState()
    {
        QFETCH(QString, onlineAccept);
        QFETCH(int, state);
        QCOMPARE(WaitingOrderPopup::onlineAcceptState(onlineAccept), state);
    }

    void oneTabPerWaitingOrderAndTheFirstSelected()
    {
        auto p = popup();
        QList<bool> shown;
        connect(p.get(), &WaitingOrderPopup::visibilityRequested, this, [&shown](bool visible) { shown << visible; });
        WaitingOrder second = order(QStringLiteral("12"));
        second.tel = QStringLiteral("010-9999-0000");
        // An unreadable distance shows as 0.00km, and a fee of 1234567.6 rounds to ₩1,234,568.
        second.distance = QStringLiteral("abc");
        second.deliveryFee = QStringLiteral("1234567.6");
        p->setWaitingOrders({order(QStringLiteral("11")), second});

        QCOMPARE(p->tabCaptions(), QStringList({"11", "12"}));
        QCOMPARE(p->currentIndex(), 0);
        QVERIFY(p->visible());
        QCOMPARE(shown, QList<bool>{true});
        // Distance is shown with two decimals and km; money gets ₩ and thousands separators.
        const PopupFields first = p->fields();
        QCOMPARE(first.tel, QStringLiteral("010-1234-5678"));
        QCOMPARE(first.customer, QStringLiteral("홍길동"));
        QCOMPARE(first.addr1, QStringLiteral("서울 강남구 역삼동 12"));
        QCOMPARE(first.addr3, QStringLiteral("3층"));
        QCOMPARE(first.distance, QStringLiteral("2.50km"));
        QCOMPARE(first.deliveryFee, QStringLiteral("₩3,500"));
        QCOMPARE(first.goods, QStringLiteral("피자"));
        QCOMPARE(first.charge, QStringLiteral("₩23,000"));
        QCOMPARE(first.memo, QStringLiteral("문 앞에 두세요"));

        p->selectTab(1);
        QCOMPARE(p->currentIndex(), 1);
        QCOMPARE(p->fields().tel, QStringLiteral("010-9999-0000"));
        QCOMPARE(p->fields().distance, QStringLiteral("0.00km"));
        QCOMPARE(p->fields().deliveryFee, QStringLiteral("₩1,234,568"));

        p->selectTab(2); // no such tab
        // An index past the last tab is ignored and the selection stays put.
        QCOMPARE(p->currentIndex(), 1);

        // A later load starts again at the first order; none left hides the popup.
        p->setWaitingOrders({order(QStringLiteral("12")), order(QStringLiteral("13"))});
        QCOMPARE(p->currentIndex(), 0);
        QCOMPARE(p->tabCaptions(), QStringList({"12", "13"}));
        p->setWaitingOrders({});
        QVERIFY(!p->visible());
        QCOMPARE(p->currentIndex(), -1);
        QCOMPARE(p->fields().tel, QString());
        // Each non-empty load requests visibility again, so two loads and one empty load record
        // true, true, false.
        QCOMPARE(shown, (QList<bool>{true, true, false}));
    }

    void agencyOrdersShowTheirDestination()
    {
        auto p = popup(PopupProgram::Agency);
        WaitingOrder mall = order(QStringLiteral("21"));
        mall.arriveAddr1 = QStringLiteral("부산 해운대구 우동 1");
        mall.arriveAddr2 = QStringLiteral("101호");
        p->setWaitingOrders({mall});
        // Only the agency popup fills addr4 and addr5 from the destination.
        QCOMPARE(p->fields().addr4, QStringLiteral("부산 해운대구 우동 1"));
        QCOMPARE(p->fields().addr5, QStringLiteral("101호"));
    }

    void customerNameIsNeverTheAddress_data()
    {
        QTest::addColumn<int>("program");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("shown");
        QTest::newRow("store: a name") << int(PopupProgram::Store) << "홍길동" << "홍길동";
        QTest::newRow("store: the counter's address") << int(PopupProgram::Store) << "서울 강남구 역삼동 12" << "";
        QTest::newRow("agency: a name") << int(PopupProgram::Agency) << "최수진" << "최수진";
        QTest::newRow("agency: the destination") << int(PopupProgram::Agency) << "부산 해운대구 우동 1" << "";
    }
    // The counter's quick entry writes the destination where a web order has
    // the customer's name.
    void customerNameIsNeverTheAddress()
    {
        QFETCH(int, program);
        QFETCH(QString, customer);
        auto p = popup(PopupProgram(program));
        WaitingOrder waiting = order(QStringLiteral("31"));
        waiting.customer = customer;
        waiting.arriveAddr1 = QStringLiteral("부산 해운대구 우동 1");
        p->setWaitingOrders({waiting});
        // In both programs a customer field equal to the destination is shown blank.
        QTEST(p->fields().customer, "shown");
    }

    void acceptingTheSecondOfTwoSelectsTheFirst()
    {
        addOrder(1, 1);
        addOrder(2, 1);
        auto p = popup();
        p->setWaitingOrders({order(QStringLiteral("1")), order(QStringLiteral("2"))});
        p->selectTab(1);
        p->acceptClick();

        // Only uid 2 changes: state 4 with the rider and all times cleared. Its tab goes away,
        // selection falls back to the remaining index 0, and the store program posts nothing.
        QCOMPARE(orderInDatabase(2), (QStringList{"4", "", "", "", "", "", ""}));
        QCOMPARE(orderInDatabase(1).value(0), QStringLiteral("1"));
        QCOMPARE(p->tabCaptions(), QStringList{"1"});
        QCOMPARE(p->currentIndex(), 0);
        QVERIFY(p->visible());
        QVERIFY(m_boxes.shown.isEmpty());
        QVERIFY(m_posts.isEmpty()); // the store tells no web server
    }

    void rejectingTheMiddleOfThreeKeepsItsIndex()
    {
        for (int uid = 1; uid <= 3; ++uid)
            addOrder(uid, 1);
        auto p = popup();
        p->setWaitingOrders({order(QStringLiteral("1")), order(QStringLiteral("2")), order(QStringLiteral("3"))});
        p->selectTab(1);
        // Removing the middle tab keeps index 1, which now points at uid 3.
        p->rejectClick();
        QCOMPARE(p->tabCaptions(), QStringList({"1", "3"}));
        QCOMPARE(p->currentIndex(), 1);
        QCOMPARE(p->fields().tel, order(QStringLiteral("3")).tel);
    }

    void cancellingTheOnlyOrderSetsBothTimesAndHides()
    {
        addOrder(7, 1);
        auto p = popup();
        p->setWaitingOrders({order(QStringLiteral("7"))});
        // Showing the popup starts the reminder timer. Removing the last order writes state 9 with
        // both times from the clock, then hides the popup and stops the reminder.
        p->popupShown();
        QVERIFY(p->reminderTimer().isActive());
        p->rejectClick();

        const QString now = QStringLiteral("2026-12-13 12:00:30");
        QCOMPARE(orderInDatabase(7), (QStringList{"9", "", "", "", "", now, now}));
        QVERIFY(p->tabCaptions().isEmpty());
        QVERIFY(!p->visible());
        QVERIFY(!p->reminderTimer().isActive());
    }

    void anotherDeskChangedTheOrderFirst_data()
    {
        QTest::addColumn<int>("stateMeanwhile");
        QTest::addColumn<bool>("button"); // true: accept
        QTest::newRow("accepted elsewhere, then cancel") << 4 << false;
        QTest::newRow("cancelled elsewhere, then accept") << 9 << true;
        QTest::newRow("assigned to a rider") << 5 << false;
    }
    void anotherDeskChangedTheOrderFirst()
    {
        QFETCH(int, stateMeanwhile);
        QFETCH(bool, button);
        addOrder(5, 1);
        auto p = popup();
        p->setWaitingOrders({order(QStringLiteral("5"))});
        setState(5, stateMeanwhile); // between opening and pressing
        // Whichever button is pressed, the check finds the order no longer waiting. It leaves the
        // row untouched, including rider r1, shows one error box and requests one board reload.
        // The tab stays until that reload.
        button ? p->acceptClick() : p->rejectClick();

        QCOMPARE(orderInDatabase(5).value(0), QString::number(stateMeanwhile));
        QCOMPARE(orderInDatabase(5).value(1), QStringLiteral("r1")); // nothing cleared
        QCOMPARE(m_boxes.shown.size(), 1);
        QCOMPARE(m_boxes.shown.first().text, QStringLiteral("상태가 변경되었습니다.\n데이터를 먼저 확인하세요"));
        QCOMPARE(m_boxes.shown.first().kind, qx::MessageKind::Error);
        QCOMPARE(m_reloads, 1);
        QCOMPARE(p->tabCaptions(), QStringList{"5"}); // the next board load removes it
        QVERIFY(p->visible());
    }

    void anOrderThatNoLongerExistsIsNotWaiting()
    {
        auto p = popup();
        p->setWaitingOrders({order(QStringLiteral("404"))});
        // A uid with no row counts as not waiting: false, one box and one reload, just as for a
        // changed state.
        QVERIFY(!p->OrderChangeState(QStringLiteral("404"), 4));
        QCOMPARE(m_boxes.shown.size(), 1);
        QCOMPARE(m_reloads, 1);
    }

    void aUidThatIsNotANumberSendsNothing_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << "  ";
        QTest::newRow("statement inside") << "1 OR 1=1";
    }
    void aUidThatIsNotANumberSendsNothing()
    {
        QFETCH(QString, uid);
        addOrder(1, 1);
        auto p = popup();
        // A uid that is not a plain number sends no request and shows no box. Only a log line such
        // as ") OrderChangeState:Uid:1 OR 1=1,code:9" records the attempt.
        QVERIFY(!p->OrderChangeState(uid, 9));
        QCOMPARE(orderInDatabase(1).value(0), QStringLiteral("1"));
        QVERIFY(m_boxes.shown.isEmpty());
        QFile log(qx::logFile());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(log.readAll()).contains(QStringLiteral(") OrderChangeState:Uid:") + uid
                                                         + QStringLiteral(",code:9\n")));
    }

    void aServerErrorInTheCheckChangesNothing()
    {
        addOrder(3, 1);
        auto p = popup();
        p->setWaitingOrders({order(QStringLiteral("3"))});
        // With the table dropped, the check query itself fails. That shows one error box but
        // requests no reload, and the tab stays.
        QVERIFY(m_live->exec(QStringLiteral("DROP TABLE ORDERS")));
        p->acceptClick();
        QCOMPARE(m_boxes.shown.size(), 1);
        QCOMPARE(m_boxes.shown.first().kind, qx::MessageKind::Error);
        QCOMPARE(m_reloads, 0);
        QCOMPARE(p->tabCaptions(), QStringList{"3"});
    }

    void pressingWithNoTabHides()
    {
        auto p = popup();
        p->setWaitingOrders({});
        // With no tab, a press only hides the popup.
        p->acceptClick();
        QVERIFY(!p->visible());
        QVERIFY(m_boxes.shown.isEmpty());
    }

    void agencyAcceptsWithItsOnlineAcceptAndTellsTheWebServer()
    {
        addOrder(8, 1);
        addOrder(9, 1);
        auto p = popup(PopupProgram::Agency);
        p->setAcceptState(WaitingOrderPopup::onlineAcceptState(QStringLiteral("3")));
        p->setWaitingOrders({order(QStringLiteral("8")), order(QStringLiteral("9"))});
        // Accept removes uid 8, so the following reject acts on uid 9. Each change is posted with
        // mode=app_call_ok, the uid and the new state as call_process, and each "OK" answer
        // reaches m_memo.
        p->acceptClick();
        p->rejectClick();

        QCOMPARE(orderInDatabase(8).value(0), QStringLiteral("3"));
        QCOMPARE(orderInDatabase(9).value(0), QStringLiteral("9"));
        QCOMPARE(m_posts.size(), 2);
        QCOMPARE(m_posts[0].first, QUrl(QStringLiteral("http://127.0.0.1:9090/orders_query_state.php")));
        QCOMPARE(m_posts[0].second, QByteArray("mode=app_call_ok&uid=8&call_process=3"));
        QCOMPARE(m_posts[1].second, QByteArray("mode=app_call_ok&uid=9&call_process=9"));
        QCOMPARE(m_memo, QStringList({"OK", "OK"}));
    }

    void agencyRefusedChangeIsNotPosted()
    {
        addOrder(8, 4);
        auto p = popup(PopupProgram::Agency);
        p->setWaitingOrders({order(QStringLiteral("8"))});
        // State 4 is not waiting, so nothing is changed or posted.
        p->acceptClick();
        QVERIFY(m_posts.isEmpty());
        QVERIFY(m_memo.isEmpty());
    }

    void aFailedPostLeavesTheMemoAlone()
    {
        addOrder(8, 1);
        auto p = popup(PopupProgram::Agency);
        // An empty answer means the post failed. The database change to the agency's default state
        // 2 still stands, and the only order leaves the popup, but no answer is reported.
        p->postForm = [](const QUrl &, const QByteArray &) { return std::optional<QByteArray>(); };
        p->setWaitingOrders({order(QStringLiteral("8"))});
        p->acceptClick();
        QCOMPARE(orderInDatabase(8).value(0), QStringLiteral("2"));
        QVERIFY(m_memo.isEmpty());
        QVERIFY(!p->visible());
    }

    void showingPlaysTheSoundAndOnceMoreAfterThreeSeconds()
    {
        auto p = popup();
        // Showing plays wave 8 and starts a 3000 ms reminder. Its tick plays wave 8 once more and
        // stops the timer.
        p->popupShown();
        QCOMPARE(m_played, QList<int>{8});
        QVERIFY(p->reminderTimer().isActive());
        QCOMPARE(p->reminderTimer().interval(), 3000);
        p->Timer1Timer();
        QCOMPARE(m_played, (QList<int>{8, 8}));
        QVERIFY(!p->reminderTimer().isActive());
    }

    // Answers the live middleware never gives: the check or the update
    // unanswered (a blank reply), unreadable or refused.
    void unusualAnswers_data()
    {
        QTest::addColumn<QByteArray>("checkReply");
        QTest::addColumn<QByteArray>("updateReply");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("removed");
        // The waiting page holds one row, "1"; the done page holds none; the refused page carries
        // code 9001.
        const QByteArray waiting = FakeMiddleware::page("Count=\"1\" CurPage=\"1/1\" HasMore=\"N\"", {"1"});
        const QByteArray done = FakeMiddleware::page("Count=\"0\" CurPage=\"1/1\" HasMore=\"N\"");
        const QByteArray refused = FakeMiddleware::page("Count=\"0\" CurPage=\"1/1\" HasMore=\"N\"", {}, "9001");
        // Trace of the rows: an unanswered check still sends the update and removes the order,
        // while an unreadable check stops after one request with no box. When the update is
        // unanswered the order stays with no box; when it is unreadable the box says 실패했습니다., and
        // when it is refused the box shows "9001 : failed".
        QTest::newRow("check unanswered: changed unchecked") << QByteArray() << done << 2 << "" << true;
        QTest::newRow("check unreadable: stops") << QByteArray("<<oops") << done << 1 << "" << false;
        QTest::newRow("update unanswered") << waiting << QByteArray() << 2 << "" << false;
        QTest::newRow("update unreadable") << waiting << QByteArray("<<oops") << 2 << "실패했습니다." << false;
        QTest::newRow("update refused") << waiting << refused << 2 << "9001 : failed" << false;
    }
    void unusualAnswers()
    {
        QFETCH(QByteArray, checkReply);
        QFETCH(QByteArray, updateReply);
        QFETCH(int, requests);
        QFETCH(QString, box);
        QFETCH(bool, removed);
        // The live middleware is dropped, and a fake answers each request with one frame chosen by
        // whether the body is the state check.
        m_live.reset();
        FakeMiddleware server([&](const QByteArray &body) {
            FakeMiddleware::Reply reply;
            reply.frames << FakeMiddleware::frame(body.contains("SELECT ORDER_STATE") ? checkReply : updateReply);
            return reply;
        });
        // The channel must be pointed at the fake's port and reconnected before the popup sends
        // anything.
        m_context.channel.setServer(QStringLiteral("127.0.0.1"), QString::number(server.port()));
        QVERIFY(m_context.channel.SockConnect(3000));
        auto p = popup();
        p->setWaitingOrders({order(QStringLiteral("6"))});
        p->rejectClick();

        QCOMPARE(server.bodies().size(), requests);
        if (requests == 2) {
            // The update is sent as ORDERCHANGE by the signed-in user st01 and sets state 9.
            QVERIFY(server.bodies().last().contains("UPDATE ORDERS SET ORDER_STATE='9'"));
            QVERIFY(server.bodies().last().contains("<![CDATA[ORDERCHANGE]]>"));
            QVERIFY(server.bodies().last().contains("<![CDATA[st01]]>"));
        }
        QCOMPARE(m_boxes.shown.isEmpty() ? QString() : m_boxes.shown.first().text, box);
        // Removal and hiding move together: the popup stays visible exactly when the order's tab
        // remains.
        QCOMPARE(p->tabCaptions().isEmpty(), removed);
        QCOMPARE(p->visible(), !removed);
    }
};

QTEST_GUILESS_MAIN(TestWaitingOrderPopup)
#include "test_waiting_order_popup.moc"
