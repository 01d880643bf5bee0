// The order window offscreen, opened from the dining room: a table is
// ordered, paid in cash and left empty; the customer display shows the
// window's footer total.
#include "pos_room_fixture.h"

#include "../../devices/memory_serial_link.h"
#include "../../devices/memory_terminal_devices.h"
#include "../../devices/terminal_answer.h"

#include "pos/devices/pos_devices.h"
#include "core/clock.h"

#include "pos/order/ui/customer_display_window.h"
#include "pos/order/ui/order_window.h"
#include "pos/room/ui/pos_main_window.h"
#include "pos/room/ui/table_frames.h"
#include "pos/sales/ui/order_list_window.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using namespace qx::pos;

class TestOrderWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void tableOrderedAndPaidInCash();
    void customerDisplayShowsTheFooterTotal();
    void paymentWaitsForTheTerminal();
    void printWithoutPrinterShowsThePaper();

private:
    // Replaces m_room with a fresh dining room on every call, clicks the frame of table `position`
    // on floor 1 and returns that room's order window, or nullptr when the room never gets
    // exposed; a null `devices` leaves the room without terminal or printer devices.
    TfrmSetOrder *openTable(int position, PosDevices *devices = nullptr);

    std::unique_ptr<PosTestDatabase> m_database;
    std::unique_ptr<PosFixture> m_pos;
    std::unique_ptr<TfrmPOSMain> m_room;
};

// Each test starts from a new database holding four floor-1 tables spaced 200 pixels apart (left
// 0, 200, 400, 600) and three products in category '01', listed in this order.
void TestOrderWindow::init()
{
    QString reason;
    m_database = PosTestDatabase::create(&reason);
    QVERIFY2(m_database, qPrintable(reason));
    m_pos = std::make_unique<PosFixture>(m_database->settings());
    for (int position = 0; position < 4; ++position)
        m_pos->addTable(1, position, 0, position * 200);
    QVERIFY(m_pos->db.insert(QStringLiteral("insert into category (cid, lcode, lname, sort) values ('S1', '01', '식사', 1)")));
    // The price goes into all six price columns, so any price column gives the same total, and
    // sort runs 1 to 3, which fixes the tile order used below.
    const std::tuple<const char *, const char *, int> items[] = {
        {"0000000001", "짜장면", 6000}, {"0000000002", "짬뽕", 8000}, {"0000000003", "탕수육", 15000}};
    int sort = 1;
    for (const auto &[code, name, price] : items)
        QVERIFY(m_pos->db.insert(QStringLiteral("insert into product_item (cid, category, p_name, p_code, price_s, price_p, price_d,"
                                                " price_s2, price_p2, price_d2, sort) values ('S1', '01', :n, :c, :p, :p, :p,"
                                                " :p, :p, :p, :s)"),
                                 {{"n", name}, {"c", code}, {"p", price}, {"s", sort++}}));
}

// The room is destroyed first because it was built on the fixture's session, db and http, and the
// fixture's db was built from the database's settings.
void TestOrderWindow::cleanup()
{
    m_room.reset();
    m_pos.reset();
    m_database.reset();
}

TfrmSetOrder *TestOrderWindow::openTable(int position, PosDevices *devices)
{
    m_room = std::make_unique<TfrmPOSMain>(m_pos->session, m_pos->db, m_pos->http, qx::DeploymentSettings{});
    m_room->setDevices(devices);
    m_room->show();
    if (!QTest::qWaitForWindowExposed(m_room.get()))
        return nullptr;
    QTest::mouseClick(m_room->tableFrame(1, position), Qt::LeftButton);
    return m_room->orderWindow();
}

void TestOrderWindow::tableOrderedAndPaidInCash()
{
    TfrmSetOrder *order = openTable(2); // table 3
    QVERIFY(order);
    QVERIFY(QTest::qWaitForWindowExposed(order));
    // One tile per product, so clicking each once gives three lines, the last one being the third
    // product: 6000 + 8000 + 15000 = 29000 in the footer.
    QCOMPARE(order->tiles().size(), 3);
    for (QPushButton *tile : order->tiles())
        QTest::mouseClick(tile, Qt::LeftButton);
    QCOMPARE(order->grid()->rowCount(), 3);
    QCOMPARE(order->grid()->item(2, 0)->text(), QStringLiteral("탕수육"));
    QCOMPARE(order->footerTexts(), (QStringList{"합계", "3", "₩29,000", "₩29,000"}));
    // While the order window is open the table frame still shows no lines.
    QCOMPARE(m_room->tableFrame(1, 2)->lines().size(), 0); // the room catches up when the order closes

    QTest::mouseClick(order->button(QStringLiteral("현금결제")), Qt::LeftButton);
    // Cash payment reports through the recording presenter, so the last shown box carries its
    // text.
    QCOMPARE(m_pos->messages().last(), QStringLiteral("결제 처리되었습니다."));
    QTRY_VERIFY(!order->isVisible());
    QVERIFY(m_room->tableFrame(1, 2)->lines().isEmpty());
    const auto sales = m_pos->db.select(QStringLiteral("select tot_price, price_1st_method, floor_no, table_no from order_sale"));
    QVERIFY(sales);
    QCOMPARE(sales->size(), 1);
    QCOMPARE(sales->first().value(0).toInt(), 29000);
    // Cash is stored as method 2, and table_no is the frame position 2, not the shown table
    // number.
    QCOMPARE(sales->first().value(1).toInt(), 2);
    QCOMPARE(sales->first().value(3).toInt(), 2);
    QCOMPARE(m_pos->count(QStringLiteral("select count(*) from order_list where order_status=1")), 3);

    // The manager finds the sale, with its three lines, in today's sales list.
    TfrmOrderList list(m_pos->session, m_pos->db, nullptr);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QCOMPARE(list.saleGrid()->model()->rowCount(), 1);
    // Clicking the pay date cell of the single sale row selects it, and the line grid then fills
    // with that sale's three order lines.
    QTest::mouseClick(list.saleGrid()->viewport(), Qt::LeftButton, {},
                      list.saleGrid()->visualRect(list.saleGrid()->model()->index(0, SaleListModel::PayDate)).center());
    QTRY_COMPARE(list.lineGrid()->model()->rowCount(), 3);
}

void TestOrderWindow::customerDisplayShowsTheFooterTotal()
{
    // dual_monitor=1 in the store settings makes the room open the customer greeting and order
    // display.
    QVERIFY(m_pos->db.insert(QStringLiteral("insert into store_set (shop_id, dual_monitor) values ('S1', 1)")));
    TfrmSetOrder *order = openTable(0);
    QVERIFY(order);
    QVERIFY(m_room->customerGreeting() && m_room->customerGreeting()->isVisible());
    TfrmScreen2OrderList *display = m_room->customerOrderDisplay();
    QVERIFY(display && display->isVisible());
    // Both on the customer's screen, the second one, over all of it.
    QScreen *customer = QGuiApplication::screens().at(1);
    QCOMPARE(display->screen(), customer);
    QCOMPARE(display->geometry(), customer->geometry());
    QCOMPARE(m_room->customerGreeting()->screen(), customer);
    QTest::mouseClick(order->tiles().at(0), Qt::LeftButton);
    QTest::mouseClick(order->tiles().at(2), Qt::LeftButton);
    // Row 1 is the 15,000 item, since tiles 0 and 2 were clicked. With "서비스" applied to it the
    // total drops from 21,000 to 6,000, while the display still lists both rows.
    order->grid()->selectRow(1);
    QTest::mouseClick(order->grid()->viewport(), Qt::LeftButton, {},
                      order->grid()->visualItemRect(order->grid()->item(1, 0)).center());
    QTest::mouseClick(order->button(QStringLiteral("서비스")), Qt::LeftButton);
    QCOMPARE(order->footerTexts().last(), QStringLiteral("₩6,000"));
    QCOMPARE(display->shownTotal(), QStringLiteral("6,000원"));
    QCOMPARE(display->shownRows(), 2);
    // Closing the order window also hides the customer display.
    QTest::mouseClick(order->button(QStringLiteral("닫기")), Qt::LeftButton);
    QVERIFY(!display->isVisible());
}

// While the card terminal holds a request the payment buttons are off; its
// approval pays the table and gives them back.
void TestOrderWindow::paymentWaitsForTheTerminal()
{
    qx::pos::test::MemoryTerminalDevices terminal;
    QVERIFY(terminal.link);
    TfrmSetOrder *order = openTable(1, &terminal.devices);
    QVERIFY(order && QTest::qWaitForWindowExposed(order));
    QTest::mouseClick(order->tiles().at(2), Qt::LeftButton); // 탕수육 15,000
    const QStringList payments{"현금결제", "단말기 결제", "카드결제", "현금영수증발급"};
    // The first click starts a card request for the 15,000 line. From then on every payment button
    // is off, but "닫기" stays on.
    QTest::mouseClick(order->button(QStringLiteral("카드결제")), Qt::LeftButton);
    for (const QString &caption : payments)
        QVERIFY2(!order->button(caption)->isEnabled(), qPrintable(caption));
    QVERIFY(order->button(QStringLiteral("닫기"))->isEnabled());
    // This click lands on a disabled button, and the link is expected to hold exactly one card
    // request for 15,000.
    QTest::mouseClick(order->button(QStringLiteral("카드결제")), Qt::LeftButton);
    QCOMPARE(terminal.link->written, SaleRequest(TerminalKind::Card, 15000));

    // A fed approval for 15,000 turns the buttons back on and closes the window. The sale is then
    // stored with method 1, and the table's one line with status 1.
    terminal.link->feed(qx::pos::test::terminalAnswer("0102", 15000, "30012345"));
    for (const QString &caption : payments)
        QVERIFY2(order->button(caption)->isEnabled(), qPrintable(caption));
    QTRY_VERIFY(!order->isVisible());
    QCOMPARE(m_pos->count(QStringLiteral("select count(*) from order_list where table_no=1 and order_status=1")), 1);
    QCOMPARE(m_pos->count(QStringLiteral("select count(*) from order_sale where price_1st_method=1 and tot_price=15000")), 1);
}

// Without a printer "주문서출력" shows the receipt as the paper would come
// out of the printer, not its control bytes.
void TestOrderWindow::printWithoutPrinterShowsThePaper()
{
    // No devices are passed, so the room has no printer.
    TfrmSetOrder *order = openTable(0);
    QVERIFY(order && QTest::qWaitForWindowExposed(order));
    QTest::mouseClick(order->tiles().at(0), Qt::LeftButton);
    QTest::mouseClick(order->button(QStringLiteral("주문서출력")), Qt::LeftButton);
    QTRY_VERIFY(!order->isVisible());
    QDialog *preview = nullptr;
    // The preview is found by object name among the top-level windows.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->objectName() == QStringLiteral("receiptPreview"))
            preview = qobject_cast<QDialog *>(window);
    QVERIFY(preview && preview->isVisible());
    auto *paper = preview->findChild<QLabel *>();
    QVERIFY(paper);
    const QImage image = paper->pixmap().toImage();
    QVERIFY(image.height() > 300); // header, the line and the footer
    QVERIFY(image.width() >= 42 * 12);
    // The paper is a rendered image in a label, not text in an editor.
    QVERIFY(preview->findChildren<QPlainTextEdit *>().isEmpty());
    preview->close();
}

// Two screens, the counter's and the customer's.
int main(int argc, char *argv[])
{
    // The screen config must exist, and QT_QPA_PLATFORM must be set, before QApplication is
    // constructed, because the platform plugin reads them at startup.
    QTemporaryDir dir;
    QFile config(dir.filePath(QStringLiteral("screens.json")));
    if (!config.open(QIODevice::WriteOnly))
        return 1;
    config.write(R"({"screens": [
        {"name": "counter", "x": 0, "y": 0, "width": 1280, "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "customer", "x": 1280, "y": 0, "width": 800, "height": 600, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
    ]})");
    config.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
    QApplication app(argc, argv);
    TestOrderWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_order_window.moc"
