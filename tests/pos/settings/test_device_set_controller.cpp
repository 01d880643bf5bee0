// The devices tab of the point-of-sale settings, on a real database.
#include "pos_room_fixture.h"

#include "pos/settings/device_set_controller.h"

#include <QTest>

using namespace qx::pos;

// Runs the devices tab on a fresh database and reads the saved row back through a second
// controller.
class TestDeviceSetController : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void otherSettingsRoundTrip_data();
    void otherSettingsRoundTrip();

private:
    std::unique_ptr<PosTestDatabase> m_database;
    std::unique_ptr<PosFixture> m_pos;
    std::unique_ptr<DeviceSetController> m_set;
};

void TestDeviceSetController::init()
{
    QString reason;
    m_database = PosTestDatabase::create(&reason);
    if (!m_database)
        QSKIP(qPrintable(reason));
    m_pos = std::make_unique<PosFixture>(m_database->settings());
    m_set = std::make_unique<DeviceSetController>(m_pos->session, m_pos->db);
    // Its save message lands in m_pos->messages().
    m_pos->notices.listen(*m_set);
}

void TestDeviceSetController::cleanup()
{
    m_set.reset();
    m_pos.reset();
    m_database.reset();
}

void TestDeviceSetController::otherSettingsRoundTrip_data()
{
    QTest::addColumn<bool>("existingRow");
    QTest::newRow("first save inserts") << false;
    QTest::newRow("later save updates") << true;
}

// The tab shows the stored row as soon as it opens, and an unchecked device
// is stored with empty port and speed.
void TestDeviceSetController::otherSettingsRoundTrip()
{
    QFETCH(bool, existingRow);
    if (existingRow)
        QVERIFY(m_pos->db.insert(QStringLiteral("insert into store_set (shop_id, use_kitchen_print, comport3, comport3_rate, auto_sms)"
                                                " values ('S1', 1, '4', '19200', 1)")));
    // Another store's row turns on the first device, and this store must not see it.
    QVERIFY(m_pos->db.insert(QStringLiteral("insert into store_set (shop_id, use_check, comport1) values ('S2', 1, '9')")));
    m_set->loadStoreSet();
    // device(2) reads use_kitchen_print and comport3, and the port stays empty when the store has
    // no row.
    QCOMPARE(m_set->storeSet().device(2).used, existingRow);
    QCOMPARE(m_set->storeSet().device(2).port, existingRow ? QStringLiteral("4") : QString());
    QCOMPARE(m_set->storeSet().autoSms, existingRow);
    QVERIFY(!m_set->storeSet().device(0).used); // another store's row is not seen

    StoreDeviceSettings set;
    set.device(0) = {true, QStringLiteral("3"), QStringLiteral("9600")};
    // A port is chosen but the box is unchecked; the save stores empty port and speed for it.
    set.device(1) = {false, QStringLiteral("5"), QStringLiteral("9600")}; // port chosen, box unchecked
    set.dualMonitor = true;
    m_set->setStoreSet(set);
    m_set->saveStoreSet();
    QCOMPARE(m_pos->messages(), QStringList{QStringLiteral("설정이 적용되었습니다.\r\n적용을 위해서 프로그램을 재시작 하여 주시기 바랍니다.")});

    // A fresh controller reloads from the table, so the checks below read what was stored, not
    // what is held in memory.
    DeviceSetController reopened(m_pos->session, m_pos->db);
    m_pos->notices.listen(reopened);
    reopened.loadStoreSet();
    const StoreDeviceSettings &stored = reopened.storeSet();
    QVERIFY(stored.device(0).used);
    QCOMPARE(stored.device(0).port, QStringLiteral("3"));
    QCOMPARE(stored.device(0).rate, QStringLiteral("9600"));
    QVERIFY(!stored.device(1).used);
    QVERIFY(stored.device(1).port.isEmpty());
    QVERIFY(stored.device(1).rate.isEmpty());
    // The save writes the whole set, so the kitchen printer and auto_sms, left at their defaults
    // in set, overwrite the earlier row's values.
    QVERIFY(!stored.device(2).used);
    QVERIFY(stored.dualMonitor);
    QVERIFY(!stored.autoSms);
    // Either way there is one row for the store: the first save inserts it, and the later save
    // updates it.
    QCOMPARE(m_pos->count(QStringLiteral("select count(*) from store_set where shop_id='S1'")), 1);
}

QTEST_GUILESS_MAIN(TestDeviceSetController)
#include "test_device_set_controller.moc"
