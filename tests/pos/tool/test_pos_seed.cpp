// The demo's store as qx_pos_seed leaves it, pointed at its simulators: the
// settings it writes, with the [Serial] names the demo maps, open the card
// terminal and the kitchen printer, and a card sale is approved.
#include "card_terminal.h"
#include "pty_pair.h"

#include "pos/devices/pos_devices.h"
#include "pos/pos_database.h"

#include "core/clock.h"
#include "core/settings.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace qx::pos;

class TestPosSeed : public QObject {
    Q_OBJECT

private slots:
    // Runs the seeding tool twice on a new file and maps the COM names it stored to simulator
    // ports in [Serial]. It then opens the devices from the stored settings and drives a card sale
    // and a kitchen ticket through them.
    void demoStoreUsesItsSimulators()
    {
        QTemporaryDir dir;
        const QString database = dir.filePath(QStringLiteral("pos.db"));
        // QX_POS_SEED is the tool's path. The arguments are the database file, the shop id and two
        // port names, and the tool must exit with 0.
        QCOMPARE(QProcess::execute(QStringLiteral(QX_POS_SEED), {database, QStringLiteral("demo01"), QStringLiteral("COM1"),
                                                                  QStringLiteral("COM3")}),
                 0);
        // Seeding again (the demo's next start) keeps one settings row.
        QCOMPARE(QProcess::execute(QStringLiteral(QX_POS_SEED), {database, QStringLiteral("demo01"), QStringLiteral("COM1"),
                                                                  QStringLiteral("COM3")}),
                 0);
        qx::tools::CardTerminalSimulator terminal({0, -1, {}});
        qx::tools::PtyPair kitchen;
        // Both pseudo-terminal pairs must have been created before any port can be opened.
        QVERIFY(terminal.pty().isValid() && kitchen.isValid());
        qx::IniFile ini(dir.filePath(QStringLiteral("QX_env.ini")));
        // COM1 is mapped to the card terminal simulator and COM3 to the kitchen pty. The ini file
        // sits in the same folder as the database.
        QVERIFY(ini.writeValues(QStringLiteral("Serial"), {{QStringLiteral("COM1"), terminal.pty().slavePath()},
                                                           {QStringLiteral("COM3"), kitchen.slavePath()}}));

        PosDatabaseSettings settings;
        settings.database = database;
        TmsDB db(settings);
        QVERIFY(db.DBConnect());
        // Exactly one store_set row after two runs shows that the second run reused the row.
        QCOMPARE(db.select(QStringLiteral("select uid from store_set where shop_id = 'demo01'"))->size(), 1);
        const std::optional<StoreDeviceSettings> stored = loadStoreDeviceSettings(db.connection(), QStringLiteral("demo01"));
        QVERIFY(stored);
        qx::ManualClock clock(QDateTime::currentDateTime());
        PosDevices devices(qtSerialLinkFactory(), ini, clock);
        devices.LoadStoreSet(*stored);
        // Only the two mapped devices open; the caller ID stays closed.
        QVERIFY(devices.isOpen(PosDevices::Device::Terminal));
        QVERIFY(devices.isOpen(PosDevices::Device::Kitchen));
        QVERIFY(!devices.isOpen(PosDevices::Device::CallerId));

        // The spy is attached before SendSaling, so an approval emitted quickly is not missed.
        // QTRY_COMPARE waits until the simulator answers.
        QSignalSpy approved(&devices, &PosDevices::OrderBuyEndProcess);
        QVERIFY(devices.SendSaling(TerminalKind::Card, 7000));
        QTRY_COMPARE(approved.size(), 1);
        // The spy on the kitchen pty catches the bytes of the ticket sent to the printer.
        QSignalSpy printed(&kitchen, &qx::tools::PtyPair::received);
        QVERIFY(devices.printKitchenTicket({KitchenTicket::Destination::Table, 1, 3, QDateTime::currentDateTime(),
                                            {{QStringLiteral("짜장면"), 2, {}}}}));
        QTRY_VERIFY(!printed.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPosSeed)
#include "test_pos_seed.moc"
