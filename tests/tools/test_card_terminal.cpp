// The card terminal simulator on a pseudo-terminal pair against the point
// of sale's devices over a real serial port: sale approved, cancellation,
// refusal, a damaged request, and the receipt it prints; and the serial
// caller-ID unit's calls arriving over a pseudo-terminal.
#include "card_terminal.h"

#include "pos/devices/pos_devices.h"

#include "core/clock.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace qx::pos;
using qx::tools::CardTerminalSimulator;

// Drives the real serial device code against the simulator over a pseudo-terminal pair; each test
// builds its own simulator and devices.
class TestCardTerminal : public QObject {
    Q_OBJECT

    QTemporaryDir m_prints;
    // A fixed manual clock, so the devices never see the wall-clock time.
    qx::ManualClock m_clock{QDateTime(QDate(2026, 12, 13), QTime(18, 0))};

    // Only the terminal is enabled, on the simulator's slave device at 9600 baud, with an empty
    // ini; the simulator must outlive the returned devices.
    std::unique_ptr<PosDevices> connectTo(CardTerminalSimulator &terminal)
    {
        auto devices = std::make_unique<PosDevices>(qtSerialLinkFactory(), qx::IniFile(), m_clock);
        StoreDeviceSettings settings;
        settings.terminal = {true, terminal.pty().slavePath(), QStringLiteral("9600")};
        devices->LoadStoreSet(settings);
        return devices;
    }

private slots:
    void cardSaleIsApprovedThenCancelled()
    {
        CardTerminalSimulator terminal({0, -1, {}});
        QVERIFY(terminal.pty().isValid());
        const auto devices = connectTo(terminal);
        QVERIFY(devices->isOpen(PosDevices::Device::Terminal));
        QSignalSpy approved(devices.get(), &PosDevices::OrderBuyEndProcess);
        QSignalSpy cancelled(devices.get(), &PosDevices::OrderBuyCancel);
        QSignalSpy requests(&terminal, &CardTerminalSimulator::requestReceived);
        QSignalSpy acks(&terminal, &CardTerminalSimulator::acknowledged);

        QVERIFY(devices->SendSaling(TerminalKind::Card, 15000));
        QTRY_COMPARE(approved.size(), 1);
        // The simulator reports the request without its last two bytes, plus a validity flag; the
        // damaged-request test shows that flag turning false once the last byte is altered.
        QCOMPARE(requests.at(0).at(0).toByteArray(), SaleRequest(TerminalKind::Card, 15000).chopped(2));
        QVERIFY(requests.at(0).at(1).toBool());
        QCOMPARE(approved.at(0).at(0).toInt(), 2);
        const auto sale = approved.at(0).at(1).value<TerminalResult>();
        QCOMPARE(sale.amount, QStringLiteral("15000"));
        QCOMPARE(sale.approvalNumber, QStringLiteral("30000001"));
        QVERIFY(!sale.cardNumber.isEmpty());
        QTRY_COMPARE(acks.size(), 3);

        // The cancellation reuses the sale's approval number and date, and it must leave the
        // approval count at one.
        QVERIFY(devices->SendCancelSaling(TerminalKind::Card, sale.approvalNumber, sale.approvalDate, 15000, 1));
        QTRY_COMPARE(cancelled.size(), 1);
        const auto cancel = cancelled.at(0).at(0).value<TerminalResult>();
        QCOMPARE(cancel.approvalNumber, sale.approvalNumber);
        QCOMPARE(cancel.cardNumber, sale.cardNumber);
        QCOMPARE(approved.size(), 1);
    }

    void refusalIsAcknowledgedTwiceAndPaysNothing()
    {
        CardTerminalSimulator terminal({0, 100000, {}});
        const auto devices = connectTo(terminal);
        QSignalSpy approved(devices.get(), &PosDevices::OrderBuyEndProcess);
        QSignalSpy acks(&terminal, &CardTerminalSimulator::acknowledged);
        QSignalSpy answers(&terminal, &CardTerminalSimulator::answered);
        QVERIFY(devices->SendSaling(TerminalKind::CashReceipt, 200000));
        // A refusal still produces exactly one answer and six acknowledgements, and no approval
        // reaches the devices.
        QTRY_COMPARE(acks.size(), 6);
        QCOMPARE(answers.size(), 1);
        QCOMPARE(approved.size(), 0);
    }

    void damagedRequestIsNotAnswered()
    {
        CardTerminalSimulator terminal({0, -1, {}});
        QSignalSpy requests(&terminal, &CardTerminalSimulator::requestReceived);
        QSignalSpy answers(&terminal, &CardTerminalSimulator::answered);
        QByteArray request = SaleRequest(TerminalKind::Card, 15000);
        // XOR 0x40 flips one bit of the final byte, so 0x12 becomes 0x52 and the request fails the
        // simulator's check; it is fed in directly, with no serial link.
        request[request.size() - 1] = char(request.back() ^ 0x40);
        terminal.receive(request);
        QCOMPARE(requests.size(), 1);
        QVERIFY(!requests.at(0).at(1).toBool());
        // An absence cannot be polled with QTRY, so the test waits a fixed time before checking
        // that no answer came.
        QTest::qWait(50); // an answer would be due at once
        QCOMPARE(answers.size(), 0);
    }

    void receiptIsPrintedAsTextAndImage()
    {
        CardTerminalSimulator terminal({0, -1, m_prints.path()});
        const auto devices = connectTo(terminal);
        // Only the 11,000 total is passed in; the 10,000 and 1,000 checked below come from the
        // print path, not from the input.
        QStringList content{QStringLiteral("짜장면") + QString(21, ' ') + QString(10, ' ') + QStringLiteral("11,000")};
        const ReceiptStore store{QStringLiteral("123-45-67890"), QStringLiteral("행복분식"),
                                 QStringLiteral("서울 마포구 1"), QStringLiteral("0212345678")};
        // The signal carries the parsed document and the path of the image saved under m_prints.
        QSignalSpy printed(&terminal.printer(), &qx::tools::PrintSink::printed);
        QVERIFY(devices->CallReceiptPrint(11000, QStringLiteral("2026-12-13 18:00"), content, store));
        QTRY_COMPARE(printed.size(), 1);
        const auto document = printed.at(0).at(0).value<qx::pos::PrintedDocument>();
        QVERIFY(document.cut);
        QVERIFY(document.drawerPulsed);
        const QStringList text = document.textLines();
        QVERIFY2(text.join('\n').contains(QStringLiteral("매 출 표(고객용)")), qPrintable(text.join('\n')));
        QVERIFY(text.join('\n').contains(QStringLiteral("10,000")));
        QVERIFY(text.join('\n').contains(QStringLiteral("1,000")));
        QVERIFY(text.join('\n').contains(QStringLiteral("가맹점 명 :행복분식")));
        QVERIFY(QFileInfo(printed.at(0).at(1).toString()).size() > 0);
    }

    void serialCallerIdUnitDeliversCalls();
};

// Only the caller-ID unit is enabled. The test writes on the pair's other end and splits the
// second frame across two writes, so the devices must join reads: STX "0101" and "1112222" ETX
// arrive as the single call 01011112222.
void TestCardTerminal::serialCallerIdUnitDeliversCalls()
{
    qx::tools::PtyPair unit;
    PosDevices devices(qtSerialLinkFactory(), qx::IniFile(), m_clock);
    StoreDeviceSettings settings;
    settings.callerId = {true, unit.slavePath(), QStringLiteral("9600")};
    devices.LoadStoreSet(settings);
    QVERIFY(devices.isOpen(PosDevices::Device::CallerId));
    QSignalSpy calls(&devices, &PosDevices::callerIdReceived);
    unit.write(QByteArray(1, STX) + "0212345678-01098765432" + ETX + STX + "0101");
    unit.write(QByteArray("1112222") + ETX);
    // QTRY waits because the bytes arrive asynchronously through the serial link.
    QTRY_COMPARE(calls.size(), 2);
    QCOMPARE(calls.at(0).at(0).toString(), QStringLiteral("0212345678-01098765432"));
    QCOMPARE(calls.at(1).at(0).toString(), QStringLiteral("01011112222"));
}

QTEST_MAIN(TestCardTerminal)
#include "test_card_terminal.moc"
