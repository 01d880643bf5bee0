/*
 * Drives PosDevices with every serial port replaced by a MemorySerialLink from a factory lambda, a
 * ManualClock fixed at one instant and ini files in a temporary directory. The devices helper
 * builds a PosDevices, records each link in creation order in m_links and then calls LoadStoreSet,
 * so a test can inspect the opened paths, rates and written bytes and feed device answers through
 * the links. The tests cover port-name mapping, which devices open, how failures are reported,
 * terminal requests and answers, caller-id numbers and printing to the terminal and kitchen ports.
 */
#include "memory_serial_link.h"

#include "pos/devices/port_names.h"
#include "pos/devices/pos_devices.h"

#include "core/clock.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace qx::pos;
using qx::pos::test::MemorySerialLink;

namespace {

// Appends ETX and the check byte that packetBcc computes over STX and body.
QByteArray framed(const QByteArray &withStx)
{
    return withStx + ETX + packetBcc(withStx);
}

// Builds a terminal answer with FS-separated fields for 15000 and approval number 30012345; code
// chooses approval, cancellation or another outcome.
QByteArray answer(const QByteArray &code)
{
    const QByteArray f(1, FS);
    return framed(QByteArray(1, STX) + "0090" + code + f + "01" + f + "4518****1234" + f + "15000" + f + f + f + f
                  + "30012345" + f + "261213" + f + "121530" + f + "000123" + f + "8812345" + f + "T0001" + f);
}

// Settings with only the terminal row filled, on COM3 at 9600; used false keeps the port but marks
// the device unused.
StoreDeviceSettings terminalOnly(bool used = true)
{
    StoreDeviceSettings s;
    s.terminal = {used, QStringLiteral("COM3"), QStringLiteral("9600")};
    return s;
}

} // namespace

class TestPosDevices : public QObject {
    Q_OBJECT
private:
    // These raw pointers are valid only while the PosDevices that made them lives, and the list is
    // cleared before each new one is built.
    QList<MemorySerialLink *> m_links; // owned by the devices
    // Read by the factory when a link is created, so it must be set before LoadStoreSet opens
    // ports.
    bool m_portsOpen = true;
    qx::ManualClock m_clock{QDateTime(QDate(2026, 12, 13), QTime(18, 1, 2))};
    QTemporaryDir m_dir;

    std::unique_ptr<PosDevices> devices(const StoreDeviceSettings &settings)
    {
        m_links.clear();
        auto d = std::make_unique<PosDevices>(
            [this] {
                auto link = std::make_unique<MemorySerialLink>(m_portsOpen);
                m_links << link.get();
                return link;
            },
            qx::IniFile(m_dir.filePath(QStringLiteral("QX_env.ini"))), m_clock);
        d->LoadStoreSet(settings);
        return d;
    }

private slots:
    // Reset before each slot because one test makes ports refuse to open.
    void init() { m_portsOpen = true; }

    void portNamesMapToDevicePaths_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("path");
        // A bare number N maps to /dev/ttyS(N-1): 3 gives ttyS2, and COM1 gives ttyS0.
        QTest::newRow("number") << "3" << "/dev/ttyS2";
        QTest::newRow("COM name") << "COM1" << "/dev/ttyS0";
        QTest::newRow("lower case") << "com4" << "/dev/ttyS3";
        // COM7 is resolved through the Serial section written into the ini below rather than by
        // number.
        QTest::newRow("mapped by the settings") << "COM7" << "/dev/ttyUSB0";
        QTest::newRow("device path as it is") << "/dev/ttyUSB1" << "/dev/ttyUSB1";
        // Zero, names that are not ports and paths outside /dev all map to an empty path.
        QTest::newRow("zero") << "0" << "";
        QTest::newRow("not a port") << "printer" << "";
        QTest::newRow("path outside /dev") << "/tmp/x" << "";
    }
    void portNamesMapToDevicePaths()
    {
        QFETCH(QString, port);
        QFETCH(QString, path);
        qx::IniFile ini(m_dir.filePath(QStringLiteral("ports.ini")));
        ini.writeString(QStringLiteral("Serial"), QStringLiteral("COM7"), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(serialDevicePath(port, ini), path);
    }

    void devicesInUseAreOpened()
    {
        StoreDeviceSettings s = terminalOnly();
        s.callerId = {true, QStringLiteral("/dev/ttyUSB1"), QStringLiteral("19200")};
        // The kitchen is unused, so only two links are made: the terminal's first, then the caller
        // id's.
        s.kitchen = {false, {}, {}};
        const auto d = devices(s);
        QCOMPARE(m_links.size(), 2);
        // COM3 maps to /dev/ttyS2 by the same rule as in the mapping test.
        QCOMPARE(m_links[0]->path, QStringLiteral("/dev/ttyS2"));
        QCOMPARE(m_links[0]->rate, 9600);
        QCOMPARE(m_links[1]->path, QStringLiteral("/dev/ttyUSB1"));
        QVERIFY(d->isOpen(PosDevices::Device::Terminal));
        QVERIFY(d->isOpen(PosDevices::Device::CallerId));
        QVERIFY(!d->isOpen(PosDevices::Device::Kitchen));
    }

    void aPortThatFailsIsReportedOnce_data()
    {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<bool>("opens");
        QTest::newRow("cannot be opened") << "9600" << false;
        // A port that refuses to open and one with a non-numeric rate are reported the same way,
        // once, naming COM3 as configured rather than the device path.
        QTest::newRow("rate not a number") << "fast" << true;
    }
    void aPortThatFailsIsReportedOnce()
    {
        QFETCH(QString, rate);
        QFETCH(bool, opens);
        m_portsOpen = opens;
        m_links.clear();
        // Built directly rather than through devices() so the spy is connected before LoadStoreSet
        // emits the failure.
        PosDevices d([this] { auto l = std::make_unique<MemorySerialLink>(m_portsOpen); m_links << l.get(); return l; },
                     qx::IniFile(m_dir.filePath(QStringLiteral("none.ini"))), m_clock);
        QSignalSpy status(&d, &PosDevices::statusMessage);
        StoreDeviceSettings s = terminalOnly();
        s.terminal.rate = rate;
        d.LoadStoreSet(s);
        QCOMPARE(status.size(), 1);
        QVERIFY(status.at(0).at(0).toString().startsWith(QStringLiteral("카드단말기 포트(COM3)를 열 수 없습니다")));
        QVERIFY(!d.isOpen(PosDevices::Device::Terminal));
        // The sale cannot silently go nowhere.
        QVERIFY(!d.SendSaling(TerminalKind::Card, 15000));
        // The refused sale adds a second message.
        QCOMPARE(status.size(), 2);
    }

    void saleRequestIsWrittenWhole()
    {
        const auto d = devices(terminalOnly());
        QVERIFY(d->SendSaling(TerminalKind::Card, 15000));
        // The whole request arrives in the link exactly as SaleRequest builds it.
        QCOMPARE(m_links[0]->written, SaleRequest(TerminalKind::Card, 15000));
        QVERIFY(d->SendCancelSaling(TerminalKind::Card, QStringLiteral("30012345"), QStringLiteral("261213"), 15000, 2));
        // After the cancel is sent with 2 as its last argument, sale_seq_no reports 2.
        QCOMPARE(d->sale_seq_no(), 2);
    }

    void terminalAnswersAreHandled_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("approvals");
        QTest::addColumn<int>("cancellations");
        QTest::addColumn<int>("acks");
        QTest::addColumn<QString>("status");
        // An approval or a cancellation fires its signal and is answered with three ACK bytes; a
        // refusal code fires neither and gets six.
        QTest::newRow("approval") << answer("0102") << 1 << 0 << 3 << "15000원이 승인 처리되었습니다.";
        QTest::newRow("cancellation") << answer("2102") << 0 << 1 << 3 << "15000원이 승인 취소되었습니다.";
        QTest::newRow("refusal acknowledged again") << answer("0109") << 0 << 0 << 6 << "";
        // A frame with no FS field is ignored and gets no ACK.
        QTest::newRow("no FS ignored") << framed("\x02" "0102") << 0 << 0 << 0 << "";
        QByteArray damaged = answer("0102");
        // Flipping the lowest bit of the last byte spoils the check byte alone.
        damaged[damaged.size() - 1] = char(damaged.back() ^ 0x01);
        QTest::newRow("bad BCC neither acted on nor acknowledged")
            << damaged << 0 << 0 << 0 << "카드단말기 응답이 손상되어 무시했습니다. 단말기에서 결과를 확인하십시오.";
    }
    void terminalAnswersAreHandled()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, approvals);
        QFETCH(int, cancellations);
        QFETCH(int, acks);
        QFETCH(QString, status);
        const auto d = devices(terminalOnly());
        QSignalSpy approved(d.get(), &PosDevices::OrderBuyEndProcess);
        QSignalSpy cancelled(d.get(), &PosDevices::OrderBuyCancel);
        QSignalSpy shown(d.get(), &PosDevices::statusMessage);
        m_links[0]->feed(bytes);
        QCOMPARE(approved.size(), approvals);
        QCOMPARE(cancelled.size(), cancellations);
        QCOMPARE(m_links[0]->written, QByteArray(acks, ACK));
        // Compares the last status message, or an empty string when none was shown.
        QCOMPARE(shown.isEmpty() ? QString() : shown.last().at(0).toString(), status);
        if (approvals) {
            // The approval signal carries 2 first and then a TerminalResult holding the card and
            // approval numbers from the answer.
            QCOMPARE(approved.at(0).at(0).toInt(), 2);
            const auto result = approved.at(0).at(1).value<TerminalResult>();
            QCOMPARE(result.cardNumber, QStringLiteral("4518****1234"));
            QCOMPARE(result.approvalNumber, QStringLiteral("30012345"));
        }
    }

    void twoAnswersInOneReadAreBothHandled()
    {
        const auto d = devices(terminalOnly());
        QSignalSpy approved(d.get(), &PosDevices::OrderBuyEndProcess);
        QSignalSpy cancelled(d.get(), &PosDevices::OrderBuyCancel);
        // Both frames in a single feed are handled, one firing each signal.
        m_links[0]->feed(answer("0102") + answer("2102"));
        QCOMPARE(approved.size(), 1);
        QCOMPARE(cancelled.size(), 1);
    }

    void callerIdUnitNumbersAreHandedOn()
    {
        StoreDeviceSettings s;
        s.callerId = {true, QStringLiteral("2"), QStringLiteral("9600")};
        const auto d = devices(s);
        QSignalSpy events(d.get(), &PosDevices::callerIdReceived);
        // The first frame arrives whole with spaces around the number, which are dropped; the
        // second completes only when the next feed brings its ETX. The literal is split after the
        // STX escape so the digits stay separate bytes.
        m_links[0]->feed(QByteArray("\x02 0212345678-0109") + "8765432 " + ETX + "\x02" "0101112222");
        m_links[0]->feed(QByteArray(1, ETX));
        QCOMPARE(events.size(), 2);
        QCOMPARE(events.at(0).at(0).toString(), QStringLiteral("0212345678-01098765432"));
        QCOMPARE(events.at(1).at(0).toString(), QStringLiteral("0101112222"));
    }

    void printsGoOutOnlyWhenTheTerminalIsUsed_data()
    {
        QTest::addColumn<bool>("used");
        QTest::newRow("use_check 1") << true;
        QTest::newRow("use_check 0 writes nothing") << false;
    }
    void printsGoOutOnlyWhenTheTerminalIsUsed()
    {
        QFETCH(bool, used);
        StoreDeviceSettings s = terminalOnly(used);
        if (!used) // a port left in the row is not opened for an unused device
            s.terminal.port = QStringLiteral("COM3");
        const auto d = devices(s);
        QStringList content{QStringLiteral("짜장면 1")};
        const ReceiptStore store{QStringLiteral("1"), QStringLiteral("가게"), QStringLiteral("주소"),
                                 QStringLiteral("02")};
        // Each print call returns whether it printed, and the content list is emptied even when
        // nothing is printed.
        QCOMPARE(d->CallReceiptPrint(11000, QStringLiteral("2026-12-13 18:00"), content, store), used);
        QVERIFY(content.isEmpty());
        QCOMPARE(d->CallMemberPrint(QStringLiteral("01098765432"), QStringLiteral("서울"), QStringLiteral("1층")), used);
        if (!used) {
            // An unused terminal gets no link at all, so nothing can be written.
            QVERIFY(m_links.isEmpty());
            return;
        }
        // The expected bytes come from the same helpers; receipt and caller ticket both go to the
        // terminal link, receipt first.
        const QByteArray receipt = printBytes(receiptLines(11000, QStringLiteral("2026-12-13 18:00"),
                                                           {QStringLiteral("짜장면 1")}, store));
        const QByteArray ticket = printBytes(callerTicketLines(QStringLiteral("01098765432"),
                                                               QStringLiteral("2026-12-13 18:01:02"),
                                                               QStringLiteral("서울"), QStringLiteral("1층")));
        QCOMPARE(m_links[0]->written, receipt + ticket);
    }

    void kitchenTicketGoesToPortThree()
    {
        StoreDeviceSettings s;
        s.kitchen = {true, QStringLiteral("5"), QStringLiteral("9600")};
        const auto d = devices(s);
        KitchenTicket ticket;
        ticket.number = 3;
        ticket.time = m_clock.now();
        ticket.items = {{QStringLiteral("짬뽕"), 1, {}}};
        QVERIFY(d->printKitchenTicket(ticket));
        // Port 5 maps to /dev/ttyS4 by the number rule.
        QCOMPARE(m_links[0]->path, QStringLiteral("/dev/ttyS4"));
        QCOMPARE(m_links[0]->written, printBytes(kitchenTicketLines(ticket)));
    }
};

QTEST_GUILESS_MAIN(TestPosDevices)
#include "test_pos_devices.moc"
