// The caller-ID side of the point of sale over the point of sale's own
// database, on either backend: its devices open once from the store's
// settings there, a call on the serial caller-ID unit finds the customer
// there and fills the point of sale's customer fields.
#include "pos_customer_db.h"
#include "tests/support/offline_http.h"
#include "pos_test_database.h"

#include "tests/pos/devices/memory_serial_link.h"

#include "store/caller_id/caller_id_desk.h"

#include "pos/devices/terminal_messages.h"
#include "pos/room/pos_main_controller.h"

#include "core/clock.h"
#include "core/session.h"
#include "core/startup_load.h"

#include <QSignalSpy>
#include <QtTest>

using namespace qx;
using namespace qx::store;

class TestCallerIdDesk : public QObject {
    Q_OBJECT

private slots:
    void devicesOpenOnceAndACallFillsThePointOfSale()
    {
        QString reason;
        const std::unique_ptr<PosTestDatabase> database = PosTestDatabase::create(&reason);
        // The backend may not be available here; the test is skipped with the reason create gave.
        if (!database)
            QSKIP(qPrintable(reason));
        TUSER_INFO session;
        session.StoreID = QStringLiteral("demo01");
        QList<ChargeBand> bands;
        pos::TmsDB db(database->settings());
        // Configures two serial ports for demo01, COM3 and COM4, both at 9600.
        QVERIFY(db.insert(QStringLiteral("insert into store_set (shop_id, use_check, comport1, comport1_rate, use_call_star,"
                                         " comport2, comport2_rate) values ('demo01', 1, 'COM3', '9600', 1, 'COM4', '9600')")));
        QVERIFY(db.insert(QStringLiteral("insert into member (cid, tel, names, zip1, zip2, gps_lat, gps_lon) values"
                                         " ('demo01', '01098765432', '김고객', '서울 마포구 월드컵로 1', '101동', '37.51', '127.0')")));
        QList<pos::test::MemorySerialLink *> links;
        // Records every link it makes so the test can count opens and feed bytes into a particular
        // port.
        const pos::SerialLinkFactory openLink = [&links] {
            auto link = std::make_unique<pos::test::MemorySerialLink>();
            links << link.get();
            return link;
        };
        ManualClock clock(QDateTime(QDate(2026, 12, 14), QTime(12, 0)));
        CallerIdDesk desk(DeploymentSettings{}, session, bands);

        QVERIFY(desk.openPointOfSale(db, openLink, IniFile(), clock));
        pos::PosDevices *devices = desk.devices();
        QVERIFY(devices && devices->isOpen(pos::PosDevices::Device::Terminal));
        // One link for each configured port.
        QCOMPARE(links.size(), 2);
        // COM numbers start at 1 and /dev/ttyS numbers at 0, so COM3 maps to /dev/ttyS2.
        QCOMPARE(links.at(0)->path, QStringLiteral("/dev/ttyS2")); // COM3 by its usual name
        // Opening the point of sale again keeps what it opened.
        QVERIFY(desk.openPointOfSale(db, openLink, IniFile(), clock));
        // The second open returns the same devices object and makes no new links.
        QCOMPARE(desk.devices(), devices);
        QCOMPARE(links.size(), 2);

        OfflineHttp geocoding;
        test::AgreeingConfirmer confirmer;
        pos::PosMainController room(session, db, geocoding, DeploymentSettings{}, confirmer);
        // Until this call a call on the line has no customer fields to fill.
        desk.attachPointOfSale(room);
        QSignalSpy shown(&desk, &CallerIdDesk::popupRequested);
        QSignalSpy handed(&room, &pos::PosMainController::deliveryRequested);
        // The second link, COM4, carries the caller-ID unit. One STX-framed number with no '-' is
        // a caller-only event, so it counts as this store's call without any COMTEL.
        links.at(1)->feed(QByteArray(1, pos::STX) + "01098765432" + QByteArray(1, pos::ETX));

        QCOMPARE(room.memberForm().tel, QStringLiteral("01098765432"));
        QCOMPARE(room.memberForm().name, QStringLiteral("김고객"));
        QCOMPARE(room.memberForm().addr1, QStringLiteral("서울 마포구 월드컵로 1"));
        // One call gives exactly one handover to quick entry and one pop-up.
        QCOMPARE(handed.size(), 1);
        QCOMPARE(shown.size(), 1);
        const auto popup = shown.at(0).at(0).value<CallerPopup>();
        // The pop-up address is addr1 and addr2 joined by a space.
        QCOMPARE(popup.address, QStringLiteral("서울 마포구 월드컵로 1 101동"));
        QVERIFY(popup.card);
        QCOMPARE(popup.card->customer.name, QStringLiteral("김고객"));
    }
};

QTEST_GUILESS_MAIN(TestCallerIdDesk)
#include "test_caller_id_desk.moc"
