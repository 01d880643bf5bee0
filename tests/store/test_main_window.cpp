// The store main window shows the store's gauges, status bar and menus.
#include "store_seams.h"
#include "store_fixture.h"
#include "widget_named.h"

#include "store/board/board_controller.h"
#include "store/board/ui/order_board.h"
#include "store/quick_entry/quick_entry_controller.h"
#include "store/quick_entry/ui/quick_entry_panel.h"
#include "store/ui/main_window.h"
#include "orderdesk/ui/map_view.h"
#include "pos/pos_database.h"
#include "store/caller_id/caller_id_desk.h"
#include "pos/customers/ui/member_window.h"
#include "pos/room/ui/pos_main_window.h"
#include "pos/sales/ui/order_list_window.h"
#include "pos/order/ui/order_window.h"
#include "pos/room/ui/table_frames.h"
#include "pos/devices/pos_devices.h"
#include "tests/pos/devices/memory_serial_link.h"
#include "tests/pos/devices/terminal_answer.h"

#include "core/envelopes.h"
#include "core/session.h"
#include "orderdesk/request_outbox.h"

#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWebEngineView>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace qx;
using namespace qx::store;

namespace {

// Titles of the menu bar's top-level actions, in bar order.
QStringList menuTitles(QMenuBar *bar)
{
    QStringList titles;
    for (QAction *action : bar->actions())
        titles << action->text();
    return titles;
}

} // namespace

// Each test gets a logged-in fixture and a shown, exposed main window. Cleanup destroys the window
// before the POS database, the poster and the fixture it was built over.
class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<StoreFixture> fixture;
    RecordingSoundPlayer player;
    std::unique_ptr<NetworkWebPoster> web;
    RecordingClockSetter clockSetter;
    std::unique_ptr<Tfrm_Main> window;
    QTemporaryDir posDir;
    std::unique_ptr<pos::TmsDB> posDb;

private slots:
    // The application version is set before the window is built, so the status bar can show
    // "Ver.1.0.0.7". FormCreate runs before show. The wait for exposure makes sizes and visibility
    // meaningful to the tests.
    void init()
    {
        fixture = std::make_unique<StoreFixture>();
        QX_START_STORE_FIXTURE(*fixture);
        QVERIFY(fixture->logIn());
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0.7"));
        web = std::make_unique<NetworkWebPoster>(fixture->context.session.token);
        window = std::make_unique<Tfrm_Main>(fixture->context, player, *web, clockSetter);
        window->controller().FormCreate();
        window->resize(1280, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup()
    {
        window.reset();
        posDb.reset();
        web.reset();
        fixture.reset();
    }

    // The four checks are run directly, and the window's labels must mirror the gauges. Three
    // state-4 orders give "3 / 100" and "3 콜 대기중". Body "3" gives the overloaded text in red.
    // 23:00 falls in both surcharge windows, and the cash shows the seeded 12,345.
    void showsTheStoreGauges()
    {
        QVERIFY(fixture->addOrders(3, 4, QDateTime(QDate(2024, 6, 15), QTime(10, 0))));
        fixture->clock.set(QDateTime(QDate(2024, 6, 15), QTime(23, 0)));
        fixture->web.body = "3";
        BusinessChecks &checks = window->controller().checks();
        checks.proc_RemainPay();
        checks.func_Callcount(fixture->context.session.user.StoreID);
        checks.proc_DelayChk();
        checks.proc_OverWork();

        QCOMPARE(widgetNamed<QLabel>(window.get(), QStringLiteral("lb_CompanyCash"))->text(), QStringLiteral("12,345"));
        QCOMPARE(widgetNamed<QLabel>(window.get(), QStringLiteral("lb_CallCount"))->text(), QStringLiteral("3 / 100"));
        QCOMPARE(widgetNamed<QLabel>(window.get(), QStringLiteral("lb_DelayCall"))->text(), QStringLiteral("3 콜 대기중"));
        QCOMPARE(widgetNamed<QLabel>(window.get(), QStringLiteral("lbDelayStatus"))->text(), QStringLiteral("폭주"));
        QCOMPARE(widgetNamed<QLabel>(window.get(), QStringLiteral("lbDelayStatus"))->palette().color(QPalette::WindowText), QColor(0xFF, 0x00, 0x00));
        QVERIFY(widgetNamed<QLabel>(window.get(), QStringLiteral("lbOverTime"))->isVisible());
        QCOMPARE(widgetNamed<QLabel>(window.get(), QStringLiteral("lbOverTime"))->text(), QStringLiteral("긴급할증"));
        QCOMPARE(widgetNamed<QLabel>(window.get(), QStringLiteral("lbOverTime2"))->text(), QStringLiteral("고정할증"));

        // Nothing in the header is cut off.
        for (const char *name : {"lb_CompanyCash", "lb_CallCount", "lb_DelayCall", "lbDelayStatus", "lbOverTime", "lbOverTime2"}) {
            const QLabel *label = widgetNamed<QLabel>(window.get(), QString::fromLatin1(name));
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
        }
        for (QPushButton *button : window->findChildren<QPushButton *>())
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));

        // One blink tick dims the status label's palette text colour to gray.
        checks.Timer1Timer();
        QCOMPARE(widgetNamed<QLabel>(window.get(), QStringLiteral("lbDelayStatus"))->palette().color(QPalette::WindowText), QColor(0x80, 0x80, 0x80));
    }

    // The clock text is only required to be non-empty, since it shows the current time. The button
    // captions are compared in findChildren order.
    void statusBarAndMenus()
    {
        QCOMPARE(widgetNamed<QLabel>(window.get(), QStringLiteral("sp_Version"))->text(), QStringLiteral("Ver.1.0.0.7"));
        QVERIFY(!widgetNamed<QLabel>(window.get(), QStringLiteral("sp_Clock"))->text().isEmpty());
        QCOMPARE(menuTitles(window->menuBar()),
                 (QStringList{"파일", "공지사항", "접수현황", "상점정산", "매장관리(POS)", "판매관리(ASP)", "원격연결"}));
        QStringList captions;
        for (QPushButton *button : window->findChildren<QPushButton *>())
            captions << button->text();
        QCOMPARE(captions, (QStringList{"공지", "매장관리 (POS)", "배달대행 접수현황", "매출조회", "판매관리"}));
    }

    // The point of sale opens in place of the board once its database is
    // set, and a known caller found there fills the board's quick entry.
    void posButtonOpensThePointOfSale()
    {
        QPushButton *posButton = nullptr;
        for (QPushButton *button : window->findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("매장관리 (POS)"))
                posButton = button;
        // The POS button stays disabled until a POS database is set and the child windows are
        // created.
        QVERIFY(!posButton->isEnabled());
        pos::PosDatabaseSettings settings;
        settings.database = posDir.filePath(QStringLiteral("pos.db"));
        posDb = std::make_unique<pos::TmsDB>(settings);
        QVERIFY(posDb->insert(QStringLiteral("insert into member (cid, tel, names, zip1, zip2, gps_lat, gps_lon)"
                                             " values (:cid, '01012345678', '김손님', '서울 중구 세종대로 110', '3층', '37.5665', '126.9780')"),
                              {{"cid", fixture->context.session.user.StoreID}}));
        // setPosDatabase comes before createChildWindows; the button's enabled state is checked
        // only after both.
        window->setPosDatabase(posDb.get());
        window->createChildWindows();
        QVERIFY(posButton->isEnabled());
        QTest::mouseClick(posButton, Qt::LeftButton);
        auto *room = window->findChild<pos::TfrmPOSMain *>();
        QVERIFY(room);
        QVERIFY(room->isVisible());
        QVERIFY(!window->boardShown());
        // A second click brings the existing POS window forward, so exactly one TfrmPOSMain
        // exists.
        QTest::mouseClick(posButton, Qt::LeftButton); // brought to the front, not made twice
        QCOMPARE(window->findChildren<pos::TfrmPOSMain *>().size(), 1);

        // A phone lookup in the POS fills the quick entry: the phone, the address, and gps_lat as
        // mapX.
        room->controller().MemberDataLoad(QStringLiteral("01012345678"));
        const QuickEntryFields &fields = window->findChild<QuickEntryController *>()->fields();
        QCOMPARE(fields.phone, QStringLiteral("01012345678"));
        QCOMPARE(fields.addr1, QStringLiteral("서울 중구 세종대로 110"));
        QCOMPARE(fields.mapX, QStringLiteral("37.5665"));
        QVERIFY(!window->boardShown()); // a lookup fills the board without bringing it up

        // "배달대행 요청" from a delivery's order window shows the board with its quick entry.
        room->controller().addDelivery();
        QCOMPARE(room->controller().deliveries().size(), 1);
        // Opens the order window of the first, just-added delivery.
        room->controller().pressDelivery(0);
        pos::TfrmSetOrder *order = room->orderWindow();
        QVERIFY(order && QTest::qWaitForWindowExposed(order));
        QTest::mouseClick(order->button(QStringLiteral("배달대행 요청")), Qt::LeftButton);
        // QTRY waits because the order window may hide only after queued events have run.
        QTRY_VERIFY(!order->isVisible());
        QVERIFY(window->boardShown());
        QVERIFY(window->findChild<QuickEntryPanel *>()->isVisible());
        QCOMPARE(fields.phone, QStringLiteral("01012345678"));
    }

    // "매출조회" and "고객관리" open their windows once, over the point of
    // sale's database; the sales list is given the counter's devices.
    void salesAndCustomerWindowsOpen()
    {
        // Two clicks on "매출조회" must leave a single sales list. That list uses the same device set
        // as the caller-id desk, and the "고객관리" menu action opens the member window over the same
        // database.
        QPushButton *salesButton = nullptr;
        for (QPushButton *button : window->findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("매출조회"))
                salesButton = button;
        QVERIFY(!salesButton->isEnabled());
        pos::PosDatabaseSettings settings;
        settings.database = posDir.filePath(QStringLiteral("pos.db"));
        posDb = std::make_unique<pos::TmsDB>(settings);
        QVERIFY(posDb->insert(QStringLiteral("insert into member (cid, tel, names) values (:cid, '01012345678', '김손님')"),
                              {{"cid", fixture->context.session.user.StoreID}}));
        window->setPosDatabase(posDb.get());
        window->createChildWindows();
        QVERIFY(salesButton->isEnabled());
        QTest::mouseClick(salesButton, Qt::LeftButton);
        QTest::mouseClick(salesButton, Qt::LeftButton);
        QCOMPARE(window->findChildren<pos::TfrmOrderList *>().size(), 1);
        auto *sales = window->findChild<pos::TfrmOrderList *>();
        QVERIFY(sales->isVisible());
        QCOMPARE(sales->controller().devices(), window->callerId()->devices());

        QAction *members = nullptr;
        for (QAction *action : window->menuBar()->findChildren<QAction *>())
            if (action->text() == QStringLiteral("고객관리"))
                members = action;
        QVERIFY(members && members->isEnabled());
        members->trigger();
        auto *memberWindow = window->findChild<pos::TfrmMember *>();
        QVERIFY(memberWindow && memberWindow->isVisible());
        QVERIFY(memberWindow->controller().members().rowOf(1) >= 0); // the customer stored above
        sales->close();
        memberWindow->close();
    }

    // The counter's devices open with the first press of "매장관리 (POS)" and
    // stay: a card answer that arrives after the point of sale was pressed
    // again still pays its table, and the sales list holds the same devices.
    // A ring fills the point of sale's own customer fields.
    void pointOfSaleKeepsItsDevicesAcrossOpenings()
    {
        // The seeds, all under the logged-in store's id: store_set with use_check 1 and a COM
        // port, so the counter's devices open; two tables on floor 1; one category with one 15000
        // product; and the member the ring looks up.
        pos::PosDatabaseSettings settings;
        settings.database = posDir.filePath(QStringLiteral("pos.db"));
        posDb = std::make_unique<pos::TmsDB>(settings);
        const QVariantMap store{{"cid", fixture->context.session.user.StoreID}};
        QVERIFY(posDb->insert(QStringLiteral("insert into store_set (shop_id, use_check, comport1, comport1_rate)"
                                             " values (:cid, 1, 'COM3', '9600')"), store));
        for (const char *table : {"0", "1"})
            QVERIFY(posDb->insert(QStringLiteral("insert into set_table (cid, sfloor, table_no, p_top, p_left)"
                                                 " values (:cid, 1, %1, 0, %1 * 200)").arg(QLatin1String(table)), store));
        QVERIFY(posDb->insert(QStringLiteral("insert into category (cid, lcode, lname, sort) values (:cid, '01', '요리', 1)"), store));
        QVERIFY(posDb->insert(QStringLiteral("insert into product_item (cid, category, p_name, p_code, price_s, price_p, price_d,"
                                             " sort) values (:cid, '01', '탕수육', '0000000003', 15000, 15000, 15000, 1)"), store));
        QVERIFY(posDb->insert(QStringLiteral("insert into member (cid, tel, names, zip1, zip2, gps_lat, gps_lon) values"
                                             " (:cid, '01012345678', '김손님', '서울 중구 세종대로 110', '3층', '37.5665', '126.9780')"),
                              store));
        // Every serial link the window creates is recorded, so links.size() shows how many times
        // the devices were opened.
        QList<pos::test::MemorySerialLink *> links;
        window->setSerialLinkFactory([&links] {
            auto link = std::make_unique<pos::test::MemorySerialLink>();
            links << link.get();
            return link;
        });
        window->setPosDatabase(posDb.get());
        window->createChildWindows();
        QPushButton *posButton = nullptr;
        for (QPushButton *button : window->findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("매장관리 (POS)"))
                posButton = button;
        QTest::mouseClick(posButton, Qt::LeftButton);
        auto *room = window->findChild<pos::TfrmPOSMain *>();
        QVERIFY(room && room->isVisible());
        QCOMPARE(links.size(), 1);

        // Opens the table's order, adds the first product tile, and clears what was written so
        // only the card request is compared. It then presses card payment and clicks the POS
        // button twice before the terminal answers. The order closes only once the answer pays it.
        const auto payTableByCard = [&](int position, const QByteArray &approvalNumber) {
            QTest::mouseClick(room->tableFrame(1, position), Qt::LeftButton);
            pos::TfrmSetOrder *order = room->orderWindow();
            QVERIFY(order && QTest::qWaitForWindowExposed(order));
            QTest::mouseClick(order->tiles().at(0), Qt::LeftButton);
            links.first()->written.clear();
            QTest::mouseClick(order->button(QStringLiteral("카드결제")), Qt::LeftButton);
            QCOMPARE(links.first()->written, pos::SaleRequest(pos::TerminalKind::Card, 15000));
            // The clerk goes back to the point of sale while the customer pays.
            QTest::mouseClick(posButton, Qt::LeftButton);
            QTest::mouseClick(posButton, Qt::LeftButton);
            links.first()->feed(pos::test::terminalAnswer("0102", 15000, approvalNumber));
            QTRY_VERIFY(!order->isVisible());
        };
        payTableByCard(0, "30000001");
        payTableByCard(1, "30000002");
        QCOMPARE(links.size(), 1); // opened once
        QCOMPARE(window->findChildren<pos::TfrmPOSMain *>().size(), 1);
        // Both card sales (price_1st_method 1) are stored in order of uid. The first has the first
        // approval number, the second belongs to table 1, and both order_list rows have status 1.
        const auto paid = posDb->select(QStringLiteral("select table_no, result_ok_num from order_sale"
                                                       " where price_1st_method = 1 order by uid"));
        QVERIFY(paid && paid->size() == 2);
        QCOMPARE(paid->at(0).value(1).toString(), QStringLiteral("30000001"));
        QCOMPARE(paid->at(1).value(0).toInt(), 1);
        QCOMPARE(posDb->select(QStringLiteral("select uid from order_list where order_status = 1"))->size(), 2);

        window->openSalesList();
        auto *sales = window->findChild<pos::TfrmOrderList *>();
        QVERIFY(sales);
        QCOMPARE(sales->controller().devices(), window->callerId()->devices());
        sales->close();

        // A caller-id ring fills the POS window's own phone, address and name fields, and the
        // quick entry phone as well.
        window->callerId()->controller().CID_DATA_IN(QStringLiteral("01012345678"));
        QCOMPARE(room->findChild<QLineEdit *>(QStringLiteral("edTel"))->text(), QStringLiteral("01012345678"));
        QCOMPARE(room->findChild<QLineEdit *>(QStringLiteral("edAddr1"))->text(), QStringLiteral("서울 중구 세종대로 110"));
        QCOMPARE(room->findChild<QLineEdit *>(QStringLiteral("edName"))->text(), QStringLiteral("김손님"));
        QCOMPARE(window->findChild<QuickEntryController *>()->fields().phone, QStringLiteral("01012345678"));
    }

    void boardButtonShowsTheBoard()
    {
        QVERIFY(!window->boardShown());
        const auto buttons = window->findChildren<QPushButton *>();
        // The third button in child order, which the captions in statusBarAndMenus show to be
        // "배달대행 접수현황".
        QTest::mouseClick(buttons.at(2), Qt::LeftButton);
        QVERIFY(window->boardShown());
    }

    void openingTheBoardPinsTheQuickEntryAndUsesTheProgramsMapWindow()
    {
        // showBoard rolls out and pins the quick entry. The map window exists but stays hidden
        // until btnMapSearch is clicked, and the count of two web views proves no second map was
        // made.
        window->createChildWindows();
        window->showBoard();
        auto *panel = window->findChild<QuickEntryPanel *>();
        QVERIFY(panel->rolledOut());
        QVERIFY(panel->pinned());
        QVERIFY(window->mapView());
        QVERIFY(window->addressFinder()); // made when the window was shown
        QVERIFY(!window->mapView()->isVisible());
        QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("btnMapSearch")), Qt::LeftButton);
        QVERIFY(window->mapView()->isVisible());
        QCOMPARE(window->findChildren<QWebEngineView *>().size(), 2); // the map and the address finder: no second map
    }

    // A request left in the outbox file when the program last closed goes
    // once the program has started again.
    void requestLeftInTheOutboxGoesAtTheStart()
    {
        // The entry was typed an hour before the clock's time and is written to the outbox file in
        // the program directory before the child windows exist. After they start, the request must
        // reach the database under its requestKey and the outbox must hold none for the store.
        orderdesk::OutboxEntry left;
        left.order.soleAgencyId = fixture->context.session.user.ComID;
        left.order.agencyId = fixture->context.session.user.AgencyID;
        left.order.storeId = fixture->context.session.user.StoreID;
        left.order.arriveCustomAddr = QStringLiteral("서울특별시 강남구 테헤란로 152");
        left.order.requestKey = QStringLiteral("0b7e4c1a-left-over");
        left.typedAt = fixture->clock.now().addSecs(-3600);
        const QString file = fixture->programDir.filePath(orderdesk::RequestOutbox::FileName);
        QVERIFY(orderdesk::RequestOutbox(file).add(left));

        window->createChildWindows();
        const QString byKey = orderdesk::storeOrderByKeyStatement(fixture->context.session.user.StoreID, left.order.requestKey);
        QTRY_COMPARE(readAnswer({fixture->context.requests.select(byKey)}).valueOr({}).size(), 1);
        QCOMPARE(orderdesk::RequestOutbox(file).entries(fixture->context.session.user.StoreID).size(), 0);
    }

    // A second window of the same program: nothing reads a file without a
    // name, and the map window takes the web server of the context's settings.
    void mapWindowTakesTheWebServerOfTheSettings()
    {
        window.reset();
        QTest::failOnWarning(QRegularExpression(QStringLiteral("No file name specified")));
        Tfrm_Main fresh(fixture->context, player, *web, clockSetter);
        fresh.controller().FormCreate();
        fresh.createChildWindows();
        fresh.mapView()->showMapSearch();
        QWebEngineView *map = fresh.mapView()->browser();
        QTRY_COMPARE(map->url().host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(map->url().port(), int(fixture->web.port()));
        fresh.closeChildWindows();
    }

    void closingWhileTheLoadStatePostWaits()
    {
        // The post waits in an event loop; the clerk closes the program then.
        struct ClosingPoster : WebPoster {
            std::function<void()> whileWaiting;
            // The single shot runs inside the nested loop, so whileWaiting happens while the post
            // waits. The post answers "1", the smooth state.
            std::optional<QByteArray> postForm(const QUrl &, const QByteArray &) override
            {
                QEventLoop loop;
                QTimer::singleShot(0, &loop, [&] {
                    if (whileWaiting)
                        whileWaiting();
                    loop.quit();
                });
                loop.exec();
                return QByteArray("1");
            }
        } poster;
        Tfrm_Main main(fixture->context, player, poster, clockSetter);
        main.controller().FormCreate();
        main.show();
        main.createChildWindows();
        QPointer<BoardController> board = main.findChild<BoardController *>();
        QVERIFY(board);
        bool boardAliveWhenClosed = false;
        // close() is called from inside the waiting post. The board is checked at that moment,
        // while the tick that made the post is still on the stack.
        poster.whileWaiting = [&] {
            main.close();
            boardAliveWhenClosed = !board.isNull();
        };
        // Ticks up to DelayCheckEveryTicks times so one of them makes the load-state post. The
        // loop stops early once the board is gone.
        for (int tick = 0; tick < BoardController::DelayCheckEveryTicks && board; ++tick)
            board->tick();
        QVERIFY(boardAliveWhenClosed); // not deleted under the waiting tick
        // The board is deleted only when the deferred deletions are flushed here, and the Tfrm_JON
        // window is gone after that.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(board.isNull());
        QVERIFY(!main.findChild<Tfrm_JON *>());
    }
};

// A full widget application, since the window and its child windows are shown.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
