// From a ring to the screen: the relay simulator rings, the relay client
// hands the line to CID_DATA_IN, a known customer fills the quick entry and
// the pop-up shows with the caller card; any key closes it.
#include "tests/store/quick_entry/desk_outbox.h"
#include "tests/support/offline_http.h"
#include "cid_relay.h"
#include "pos_customer_db.h"
#include "recording_presenter.h"
#include "tests/store/store_seams.h"
#include "widget_named.h"

#include "store/caller_id/caller_id_controller.h"
#include "store/caller_id/member_form.h"
#include "store/caller_id/tdmcid.h"
#include "store/caller_id/ui/cid_popup.h"
#include "store/quick_entry/quick_entry_controller.h"

#include "pos/room/pos_main_controller.h"

#include "core/startup_load.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

using namespace qx;
using namespace qx::store;

// Drives one ring through a loopback relay, the relay line client, the caller-ID controller, the
// member form and the quick entry, then checks how the pop-up looks and what it holds. The fixture
// members live as long as the class, so both test functions share one database and one context.
class TestCallerPopup : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Collects message boxes instead of showing them. It is installed in initTestCase and removed
    // in cleanupTestCase, so no later test sees it left behind.
    RecordingPresenter boxes;
    OfflineHttp http;
    ScriptedGate gate;
    qx::ProgramContext context{qx::ProgramPaths{}};
    // Owned here so the database file in dir outlives every controller built over its connection.
    std::unique_ptr<pos::TmsDB> posDb;
    test::AgreeingConfirmer confirmer;

private slots:
    void initTestCase()
    {
        context.settings.setFileName(dir.filePath(QStringLiteral("QX_env.ini")));
        setMessagePresenter(&boxes);
        // The store's own number, the same as the part before the dash in each line the relay
        // rings.
        context.session.user.COMTEL = QStringLiteral("0212345678");
        context.session.user.MapX = QStringLiteral("37.5");
        context.session.user.MapY = QStringLiteral("127.0");
        context.session.user.DisRate = 1;
        // Two fee bands, 0 to 1 and 1 to 3, priced 3300 and 4400. The member below sits about 1.11
        // km north of the store's position, so the second band gives 4400.
        context.lists.charge = {{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("3300")},
                                {QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4400")}};
        context.session.user.StoreID = QStringLiteral("demo01");
        posDb = test::createPosDatabase(dir.filePath(QStringLiteral("pos.db")));
        QSqlDatabase db = posDb->connection();
        // The only member row for store demo01. The second ring uses a number that has no row
        // here, which is how the pop-up without an address is reached.
        test::addMember(db, QStringLiteral("demo01"), QStringLiteral("01098765432"), QStringLiteral("김고객"),
                        QStringLiteral("서울 마포구 월드컵로 1"), QStringLiteral("101동 202호"), QStringLiteral("37.51"),
                        QStringLiteral("127.0"));
        // One past delivery for the member, two items at 7000 each, which the caller card shows as
        // a total of 14,000.
        test::addDeliveryLine(db, QStringLiteral("demo01"), QStringLiteral("01098765432"), 3,
                              QStringLiteral("2026-12-05 12:00:00"), QStringLiteral("짬뽕"), 2, 7000);
    }
    void cleanupTestCase() { setMessagePresenter(nullptr); }

    void ringShowsThePopupAndFillsTheQuickEntry()
    {
        tools::CallerIdRelay relay;
        QVERIFY(relay.listen(0));
        // Connects to the relay on the port the OS chose in listen(0).
        TDMCID DMCID(QStringLiteral("127.0.0.1"), relay.port());
        SqlCustomerDirectory directory(posDb->connection().connectionName(), QStringLiteral("demo01"));
        pos::PosMainController room(context.session.user, *posDb, http, DeploymentSettings{}, confirmer);
        MemberForm form(directory, nullptr, room);
        // Gets the same user and charge table as the quick entry, so the card and the entry price
        // the member from the same bands.
        CallerIdController callerId(context.session.user, context.lists.charge);
        callerId.setPointOfSale(&form);
        DeskOutbox outbox(gate, context);
        QuickEntryController entry(context.session, context.userSet, context.settings, context.lists, context.requests, http, gate, outbox.sender, confirmer);
        TfrmCIDPOPUP frmCIDPOPUP;
        // As the main window wires them.
        connect(&DMCID, &TDMCID::lineReceived, &callerId, &CallerIdController::CID_DATA_IN);
        connect(&room, &pos::PosMainController::deliveryRequested, &entry, &QuickEntryController::DeliveryRequest);
        connect(&callerId, &CallerIdController::popupRequested, &frmCIDPOPUP, &TfrmCIDPOPUP::showCall);
        // Starts the client's connection. Waiting for storeCount to reach 1 makes sure the relay
        // has the client registered before any ring is sent; otherwise the ring would reach no
        // one.
        DMCID.DataModuleCreate();
        QTRY_COMPARE(relay.storeCount(), 1);

        // Store number, a dash, then the caller number; the pop-up shows only the part after the
        // dash.
        relay.ring(QStringLiteral("0212345678-01098765432"));

        // QTRY because the line arrives over a socket and the pop-up only shows once the event
        // loop has run.
        QTRY_VERIFY(frmCIDPOPUP.isVisible());
        QVERIFY(frmCIDPOPUP.windowState() & Qt::WindowMaximized);
        QVERIFY(frmCIDPOPUP.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(frmCIDPOPUP.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(frmCIDPOPUP.palette().color(QPalette::Window), QColor(128, 0, 255));
        QCOMPARE(widgetNamed<QLabel>(frmCIDPOPUP, QStringLiteral("lbCallNo"))->text(), QStringLiteral("01098765432"));
        // The main address and the detail address, joined by one space.
        QCOMPARE(widgetNamed<QLabel>(frmCIDPOPUP, QStringLiteral("lbAddress"))->text(), QStringLiteral("서울 마포구 월드컵로 1 101동 202호"));
        QVERIFY(widgetNamed<QLabel>(frmCIDPOPUP, QStringLiteral("lbAddress"))->isVisible());
        QVERIFY(widgetNamed<QLabel>(frmCIDPOPUP, QStringLiteral("lbCard"))->isVisible());
        const QString card = widgetNamed<QLabel>(frmCIDPOPUP, QStringLiteral("lbCard"))->text();
        QVERIFY2(card.contains(QStringLiteral("김고객")), qPrintable(card));
        // The second band's fee of 4400, written with a thousands comma.
        QVERIFY2(card.contains(QStringLiteral("배달요금 4,400원")), qPrintable(card));
        QVERIFY2(card.contains(QStringLiteral("2026-12-05 12:00  짬뽕 x2  14,000원")), qPrintable(card));
        // Timer1 runs while the pop-up is open and stops when it closes, as checked after the key
        // press.
        QVERIFY(frmCIDPOPUP.Timer1.isActive());

        // The same ring also reached DeliveryRequest through the room controller's
        // deliveryRequested signal, so the quick entry holds the member's phone, split address and
        // fee.
        QCOMPARE(entry.fields().phone, QStringLiteral("01098765432"));
        QCOMPARE(entry.fields().addr1, QStringLiteral("서울 마포구 월드컵로 1"));
        QCOMPARE(entry.fields().addr3, QStringLiteral("101동 202호"));
        QCOMPARE(entry.fields().deliveryFee, qint64(4400));
        QCOMPARE(room.memberForm().tel, QStringLiteral("01098765432"));

        // Any key closes it; the next call opens it again without an address.
        QTest::keyClick(&frmCIDPOPUP, Qt::Key_Space);
        // Closing happens at once on the key click, so no QTRY is needed here.
        QVERIFY(!frmCIDPOPUP.isVisible());
        QVERIFY(!frmCIDPOPUP.Timer1.isActive());
        // A number with no member row: the pop-up opens again but hides both the address and the
        // card.
        relay.ring(QStringLiteral("0212345678-01011112222"));
        QTRY_VERIFY(frmCIDPOPUP.isVisible());
        QCOMPARE(widgetNamed<QLabel>(frmCIDPOPUP, QStringLiteral("lbCallNo"))->text(), QStringLiteral("01011112222"));
        QVERIFY(!widgetNamed<QLabel>(frmCIDPOPUP, QStringLiteral("lbAddress"))->isVisible());
        QVERIFY(!widgetNamed<QLabel>(frmCIDPOPUP, QStringLiteral("lbCard"))->isVisible());
    }

    // A kiosk has no window manager to maximise a borderless window: the
    // pop-up covers the screen by itself, as it opens, and the number fits.
    void popupCoversTheScreenByItself()
    {
        // A visible parent gives the pop-up a screen whose geometry can be read.
        QWidget counter;
        counter.show();
        TfrmCIDPOPUP frmCIDPOPUP(&counter);
        // Shown directly, without the relay, with no address and no card, so only the number and
        // hint labels are laid out.
        frmCIDPOPUP.showCall({QStringLiteral("010-9876-5432"), {}, std::nullopt});
        const QRect screen = counter.screen()->geometry();
        // With no window manager, the frame must match the parent's screen exactly.
        QCOMPARE(frmCIDPOPUP.geometry(), screen);
        // The number label is at least as wide as its text needs, so the dashed number is not
        // clipped.
        QVERIFY(widgetNamed<QLabel>(frmCIDPOPUP, QStringLiteral("lbCallNo"))->width() >= widgetNamed<QLabel>(frmCIDPOPUP, QStringLiteral("lbCallNo"))->sizeHint().width());
        QVERIFY(frmCIDPOPUP.rect().contains(widgetNamed<QLabel>(frmCIDPOPUP, QStringLiteral("lbCallNo"))->geometry()));
        QVERIFY(frmCIDPOPUP.rect().contains(widgetNamed<QLabel>(frmCIDPOPUP, QStringLiteral("lbHint"))->geometry()));
        frmCIDPOPUP.close();
    }
};

QTEST_MAIN(TestCallerPopup)
#include "test_caller_popup.moc"
