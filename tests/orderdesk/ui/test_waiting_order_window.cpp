// The waiting-order popup window over its controller: tabs and fields follow
// the controller, the buttons change the order, closing only hides.
#include "core/message_box.h"
#include "core/program_context.h"
#include "live_middleware.h"
#include "orderdesk/ui/waiting_order_window.h"
#include "orderdesk/waiting_order_popup.h"
#include "recording_presenter.h"
#include "run_log.h"
#include "widget_named.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace qx::orderdesk;

// Each test builds its own controller and window. Message boxes, played sounds, the log directory
// and the context's request service are shared across tests.
class TestWaitingOrderWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    // Message boxes are recorded here instead of being shown; the cancel test checks that none was
    // raised.
    RecordingPresenter m_boxes;
    // Every sound number the controller asks for, in order, is collected here.
    QList<int> m_played;
    // Its requests object is handed to every controller. The cancel test also connects its channel
    // to the live middleware.
    qx::ProgramContext m_context{qx::ProgramPaths{}};

    // The money and distance are raw strings that the window formats: "1.2" shows as "1.20km",
    // "3000" as "₩3,000" and "18000" as "₩18,000".
    static WaitingOrder order(const QString &uid, const QString &tel)
    {
        WaitingOrder o;
        o.uid = uid;
        o.tel = tel;
        o.customer = QStringLiteral("홍길동");
        o.distance = QStringLiteral("1.2");
        o.deliveryFee = QStringLiteral("3000");
        o.charge = QStringLiteral("18000");
        o.arriveAddr1 = QStringLiteral("부산 해운대구 우동 1");
        return o;
    }

    // findChildren returns hidden labels too, so this lists every caption the window built,
    // whether or not it is shown.
    static QStringList captionsOf(const QWidget &window)
    {
        QStringList captions;
        for (const QLabel *label : window.findChildren<QLabel *>())
            captions << label->text();
        return captions;
    }

private slots:
    void initTestCase()
    {
        // The log goes into the temporary directory, which is removed together with m_home.
        logInto(m_home.path());
        qx::setMessagePresenter(&m_boxes);
    }
    // The presenter is unhooked before m_boxes is destroyed.
    void cleanupTestCase() { qx::setMessagePresenter(nullptr); }

    void tabsAndFieldsFollowTheOrders()
    {
        WaitingOrderPopup controller(PopupProgram::Store, qx::DeploymentSettings{}, m_context.requests);
        connect(&controller, &WaitingOrderPopup::soundRequested, this, [this](int wave) { m_played << wave; });
        TfrmJON02 window(controller);
        QVERIFY(!window.isVisible());
        QCOMPARE(window.windowTitle(), QStringLiteral("배달앱주문"));
        QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
        // The store variant builds no destination caption; the agency test checks the opposite.
        QVERIFY(!captionsOf(window).contains(QStringLiteral("도착지")));
        QVERIFY(widgetNamed<QLineEdit>(window, QStringLiteral("cxEdt_Cutel"))->isReadOnly());

        // Loading orders into a hidden window shows it and plays sound 8 exactly once.
        controller.setWaitingOrders({order(QStringLiteral("31"), QStringLiteral("010-1111-2222")),
                                     order(QStringLiteral("32"), QStringLiteral("010-3333-4444"))});
        QVERIFY(window.isVisible());
        QCOMPARE(m_played, QList<int>{8});
        QCOMPARE(widgetNamed<QTabBar>(window, QStringLiteral("cxTabControl1"))->count(), 2);
        QCOMPARE(widgetNamed<QTabBar>(window, QStringLiteral("cxTabControl1"))->tabText(1), QStringLiteral("32"));
        // The first order is selected, so the fields show uid 31's data.
        QCOMPARE(widgetNamed<QTabBar>(window, QStringLiteral("cxTabControl1"))->currentIndex(), 0);
        QCOMPARE(widgetNamed<QLineEdit>(window, QStringLiteral("cxEdt_Cutel"))->text(), QStringLiteral("010-1111-2222"));
        QCOMPARE(widgetNamed<QLineEdit>(window, QStringLiteral("cxEdt_Dis"))->text(), QStringLiteral("1.20km"));
        QCOMPARE(widgetNamed<QLineEdit>(window, QStringLiteral("cxEdt_DelCharge"))->text(), QStringLiteral("₩3,000"));
        QCOMPARE(widgetNamed<QLineEdit>(window, QStringLiteral("cxEdt_Charge"))->text(), QStringLiteral("₩18,000"));

        // Changing the tab bar moves the controller's index, and the fields follow the controller.
        widgetNamed<QTabBar>(window, QStringLiteral("cxTabControl1"))->setCurrentIndex(1);
        QCOMPARE(controller.currentIndex(), 1);
        QCOMPARE(widgetNamed<QLineEdit>(window, QStringLiteral("cxEdt_Cutel"))->text(), QStringLiteral("010-3333-4444"));

        // A new load while shown rebuilds the tabs without a second sound.
        controller.setWaitingOrders({order(QStringLiteral("32"), QStringLiteral("010-3333-4444"))});
        QCOMPARE(widgetNamed<QTabBar>(window, QStringLiteral("cxTabControl1"))->count(), 1);
        QCOMPARE(widgetNamed<QTabBar>(window, QStringLiteral("cxTabControl1"))->tabText(0), QStringLiteral("32"));
        QCOMPARE(m_played, QList<int>{8});

        // An empty list both hides the window and removes every tab.
        controller.setWaitingOrders({});
        QVERIFY(!window.isVisible());
        QCOMPARE(widgetNamed<QTabBar>(window, QStringLiteral("cxTabControl1"))->count(), 0);
    }

    void opensOverItsOwnerAndStaysWhereItIsPut()
    {
        QWidget owner;
        // The owner takes three quarters of the available size, offset (20, 30) from the screen's
        // top-left, so its centre is not the screen's centre.
        owner.setGeometry(QRect(QPoint(), owner.screen()->availableGeometry().size() * 3 / 4)
                              .translated(owner.screen()->availableGeometry().topLeft() + QPoint(20, 30)));
        owner.show();
        WaitingOrderPopup controller(PopupProgram::Store, qx::DeploymentSettings{}, m_context.requests);
        TfrmJON02 window(controller, &owner);
        WaitingOrder longAddress = order(QStringLiteral("41"), QStringLiteral("010-5555-6666"));
        longAddress.arriveAddr1 = QStringLiteral("서울특별시 강남구 테헤란로 152 강남파이낸스센터 지하 1층 푸드코트 안쪽 매장");
        controller.setWaitingOrders({longAddress});
        QVERIFY(window.isVisible());
        const QPoint centre = owner.frameGeometry().center();
        // Centring is checked with a 20-pixel Manhattan tolerance to allow for frame sizes.
        QVERIFY2((window.frameGeometry().center() - centre).manhattanLength() < 20, "centred over its owner");
        // Cursor position 0 keeps the start of the long address visible instead of its end.
        QCOMPARE(widgetNamed<QLineEdit>(window, QStringLiteral("cxEdt_Addr1"))->cursorPosition(), 0);

        window.move(321, 234); // the clerk moves it aside
        // Hiding and then reshowing through the controller must not re-centre a window the user
        // has moved.
        controller.setWaitingOrders({});
        QVERIFY(!window.isVisible());
        controller.setWaitingOrders({longAddress});
        QCOMPARE(window.pos(), QPoint(321, 234));
    }

    // An owner low on the screen or larger than it: the window stays whole
    // on the screen, its buttons within reach.
    void opensWholeOnTheScreen_data()
    {
        // For example, (10, 85, 80, 40) on a 1920×1040 area puts the owner's top at y=884 with a
        // height of 416, so it runs off the bottom.
        QTest::addColumn<QRect>("ownerOnScreen"); // in fractions of 100 of the screen
        QTest::newRow("owner at the bottom") << QRect(10, 85, 80, 40);
        QTest::newRow("owner at the right") << QRect(85, 10, 40, 80);
        QTest::newRow("owner larger than the screen") << QRect(-10, -10, 150, 150);
    }
    void opensWholeOnTheScreen()
    {
        QFETCH(QRect, ownerOnScreen);
        QWidget owner;
        const QRect screen = owner.screen()->availableGeometry();
        // Integer arithmetic: each hundredth is scaled from the screen size and offset from its
        // origin.
        owner.setGeometry(screen.x() + screen.width() * ownerOnScreen.x() / 100,
                          screen.y() + screen.height() * ownerOnScreen.y() / 100,
                          screen.width() * ownerOnScreen.width() / 100, screen.height() * ownerOnScreen.height() / 100);
        owner.show();
        WaitingOrderPopup controller(PopupProgram::Store, qx::DeploymentSettings{}, m_context.requests);
        TfrmJON02 window(controller, &owner);
        controller.setWaitingOrders({order(QStringLiteral("42"), QStringLiteral("010-5555-7777"))});
        QVERIFY(window.isVisible());
        // The frame, title bar included, must lie inside the available area; on failure the
        // message prints the window's position and size.
        QVERIFY2(screen.contains(window.frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(window.x()).arg(window.y()).arg(window.width()).arg(window.height())));
    }

    void agencyWindowShowsStartAndDestination()
    {
        // The agency variant has its own title and shows start and destination captions instead of
        // a single address.
        WaitingOrderPopup controller(PopupProgram::Agency, qx::DeploymentSettings{}, m_context.requests);
        TfrmJON02 window(controller);
        QCOMPARE(window.windowTitle(), QStringLiteral("쇼핑몰주문"));
        const QStringList captions = captionsOf(window);
        QVERIFY(captions.contains(QStringLiteral("출발지")));
        QVERIFY(captions.contains(QStringLiteral("도착지")));
        QVERIFY(!captions.contains(QStringLiteral("주소")));
        controller.setWaitingOrders({order(QStringLiteral("41"), QStringLiteral("010-1111-2222"))});
        // In this variant the order's arriveAddr1 shows in cxEdt_Addr4.
        QCOMPARE(widgetNamed<QLineEdit>(window, QStringLiteral("cxEdt_Addr4"))->text(), QStringLiteral("부산 해운대구 우동 1"));
        QVERIFY(widgetNamed<QLineEdit>(window, QStringLiteral("cxEdt_Addr4"))->isVisible());
    }

    void cancelButtonTakesTheOnlyOrderAndHides()
    {
        std::unique_ptr<LiveMiddleware> live;
        // The cancel button sends a real request, so a live middleware, a signed-in store st01 and
        // an order 51 in state '1' are set up first.
        QX_START_LIVE_MIDDLEWARE(live, LiveMiddleware::Options{});
        live->attachClient(m_context);
        live->signIn(false, QStringLiteral("st01"));
        QVERIFY(m_context.channel.SockConnect(3000));
        QVERIFY(live->exec(QStringLiteral("INSERT INTO ORDERS (UID, STORE_ID, ORDER_STATE) VALUES (51, 'st01', '1')")));

        WaitingOrderPopup controller(PopupProgram::Store, qx::DeploymentSettings{}, m_context.requests);
        TfrmJON02 window(controller);
        controller.setWaitingOrders({order(QStringLiteral("51"), QStringLiteral("010-1111-2222"))});
        QCOMPARE(widgetNamed<QPushButton>(window, QStringLiteral("btnClose"))->text(), QStringLiteral("취소하기"));
        QCOMPARE(widgetNamed<QPushButton>(window, QStringLiteral("btnCash"))->text(), QStringLiteral("접수하기"));
        // Cancelling the only order empties the tabs and hides the window without raising any
        // message box.
        QTest::mouseClick(widgetNamed<QPushButton>(window, QStringLiteral("btnClose")), Qt::LeftButton);
        QVERIFY(!window.isVisible());
        QCOMPARE(widgetNamed<QTabBar>(window, QStringLiteral("cxTabControl1"))->count(), 0);
        QVERIFY(m_boxes.shown.isEmpty());
    }

    void closingOnlyHidesUntilClosedForGood()
    {
        WaitingOrderPopup controller(PopupProgram::Store, qx::DeploymentSettings{}, m_context.requests);
        // The window is on the heap with no parent, so only closeForGood ends it; the QPointer
        // observes that.
        QPointer<TfrmJON02> window = new TfrmJON02(controller);
        controller.setWaitingOrders({order(QStringLiteral("61"), QStringLiteral("010-1111-2222"))});
        QVERIFY(controller.reminderTimer().isActive());
        // close() returns false because the close is refused. The window only hides, its reminder
        // timer stops, and the object survives.
        QVERIFY(!window->close());
        QVERIFY(!window->isVisible());
        QVERIFY(!controller.reminderTimer().isActive());
        QVERIFY(window);

        window->closeForGood();
        QTRY_VERIFY(!window);
    }
};

QTEST_MAIN(TestWaitingOrderWindow)
#include "test_waiting_order_window.moc"
