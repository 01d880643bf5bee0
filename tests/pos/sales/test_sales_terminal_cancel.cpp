// Cancelling a card or cash-receipt payment from the sales list, end to end:
// the request goes over a real serial port to the card terminal simulator
// on a pseudo-terminal pair, and its approval of the cancellation is
// recorded on the payment and its lines.
#include "sales_fixture.h"

#include "card_terminal.h"

#include "pos/devices/pos_devices.h"
#include "pos/sales/sales_list_controller.h"

#include "core/clock.h"

#include <QSignalSpy>
#include <QSqlRecord>
#include <QTest>

using namespace qx::pos;
using qx::tools::CardTerminalSimulator;

// Drives one real cancellation through PosDevices and the simulator, with no global clock
// installed.
class TestSalesTerminalCancel : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cancellationGoesThroughTheTerminal_data();
    void cancellationGoesThroughTheTerminal();

private:
    std::unique_ptr<PosTestDatabase> m_database;
    std::unique_ptr<PosFixture> m_pos;
};

void TestSalesTerminalCancel::init()
{
    QString reason;
    m_database = PosTestDatabase::create(&reason);
    if (!m_database)
        QSKIP(qPrintable(reason));
    // Unlike the sales list test, no manual clock is installed globally here; only PosDevices gets
    // one.
    m_pos = std::make_unique<PosFixture>(m_database->settings());
}

void TestSalesTerminalCancel::cleanup()
{
    m_pos.reset();
    m_database.reset();
}

void TestSalesTerminalCancel::cancellationGoesThroughTheTerminal_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("kind");
    // The kind column picks Card for "01" and CashReceipt for "02" when the expected request is
    // built.
    QTest::addColumn<QString>("card"); // as the simulator reports the customer's card or telephone
    QTest::newRow("카드") << 1 << "01" << "4518-42**-****-1234";
    QTest::newRow("현금영수증") << 3 << "02" << "010****5678";
}

void TestSalesTerminalCancel::cancellationGoesThroughTheTerminal()
{
    QFETCH(int, method);
    QFETCH(QString, kind);
    QFETCH(QString, card);
    CardTerminalSimulator terminal({0, -1, {}});
    // The simulator must have opened its pseudo-terminal pair, or there is no port to connect to.
    QVERIFY(terminal.pty().isValid());
    qx::ManualClock clock(QDateTime(QDate(2026, 12, 13), QTime(21, 10)));
    PosDevices devices(qtSerialLinkFactory(), qx::IniFile(), clock);
    StoreDeviceSettings settings;
    // The terminal is turned on and pointed at the pair's slave end at 9600, and it has to be open
    // before the cancel.
    settings.terminal = {true, terminal.pty().slavePath(), QStringLiteral("9600")};
    devices.LoadStoreSet(settings);
    QVERIFY(devices.isOpen(PosDevices::Device::Terminal));

    SaleSpec spec;
    // Dated on the real current day at noon, since no clock is installed here and the list opens
    // on today's payments.
    spec.wdate = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 12:00:00"));
    spec.method = method;
    spec.cardNumber = card;
    spec.approvalNumber = QStringLiteral("30000001");
    // The approval number and date are sent back in the cancel request compared below.
    spec.approvalDate = QStringLiteral("20261213");
    const qint64 uid = addSale(*m_pos, spec);

    SalesListController list(m_pos->session, m_pos->db, &devices, m_pos->notices);
    m_pos->notices.listen(list);
    list.setExcludeCancelled(false);
    list.FormShow();
    list.selectSale(0);
    // The spies are created before the cancel so they catch the request and the OrderBuyCancel
    // signal.
    QSignalSpy requests(&terminal, &CardTerminalSimulator::requestReceived);
    QSignalSpy cancelled(&devices, &PosDevices::OrderBuyCancel);
    list.cancelSelected();

    // Nothing changes before the terminal answers.
    QCOMPARE(m_pos->count(QStringLiteral("select cancel_yn from order_sale where uid=:uid"), {{"uid", uid}}), 0);
    // QTRY_COMPARE runs the event loop until the answer arrives or the default timeout ends.
    QTRY_COMPARE(cancelled.size(), 1);
    QCOMPARE(requests.size(), 1);
    // The bytes the simulator received must equal the built request without its last two bytes,
    // for the default 15,000 amount.
    QCOMPARE(requests.at(0).at(0).toByteArray(),
             CancelRequest(kind == "01" ? TerminalKind::Card : TerminalKind::CashReceipt, 15000, spec.approvalNumber,
                           spec.approvalDate)
                 .chopped(2));
    QVERIFY(requests.at(0).at(1).toBool());

    const auto rows = m_pos->db.select(QStringLiteral("select * from order_sale where uid=:uid"), {{"uid", uid}});
    QCOMPARE(rows->first().value("cancel_yn").toInt(), 1);
    QCOMPARE(rows->first().value("cancel_1st_price").toLongLong(), 15000);
    QCOMPARE(m_pos->count(QStringLiteral("select count(*) from order_list where uid > 0 and order_sale_uid=:s and order_status=2"),
                          {{"s", uid}}),
             2);
    QCOMPARE(list.sales().index(0, SaleListModel::Cancelled).data().toString(), QStringLiteral("취소"));
    // Asked before, the terminal's answer told after.
    QCOMPARE(m_pos->messages().size(), 2);
    QVERIFY(m_pos->messages().first().endsWith(QStringLiteral("결제 15,000원을 취소하시겠습니까?")));
    QCOMPARE(m_pos->messages().last(), QStringLiteral("15,000원이 승인 취소되었습니다."));
}

QTEST_MAIN(TestSalesTerminalCancel)
#include "test_sales_terminal_cancel.moc"
