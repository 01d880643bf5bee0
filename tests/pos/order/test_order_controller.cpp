// Taking an order and settling it, on a real database: lines and their
// options, price kinds, the footer, payment with its stored fields, dishes,
// points, the printed order and the hand-over to the delivery side.
#include "pos_room_fixture.h"

#include "../devices/memory_serial_link.h"
#include "../devices/memory_terminal_devices.h"
#include "../devices/terminal_answer.h"

#include "pos/devices/pos_devices.h"
#include "pos/order/member_picker.h"
#include "pos/order/order_controller.h"
#include "pos/room/pos_main_controller.h"
#include "pos/sales/sales_list_controller.h"

#include "card_terminal.h"

#include "core/clock.h"
#include "core/code_page.h"

#include <QSignalSpy>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace qx::pos;

// Registers PriceKind so it can be a QTest data column.
Q_DECLARE_METATYPE(qx::pos::PriceKind)

namespace {

// Item codes of the menu below, in tile order of category "01".
const QString Jajang = QStringLiteral("0000000001");
const QString Jjamppong = QStringLiteral("0000000002");
const QString Tangsuyuk = QStringLiteral("0000000003");

// Stands in for the member dialog: it counts calls to pick() and returns whatever choice the test
// set, nothing by default.
class PickerDouble : public MemberPicker {
public:
    std::optional<MemberChoice> choice;
    int asked = 0;
    std::optional<MemberChoice> pick() override
    {
        ++asked;
        return choice;
    }
};

// Reads one qint64 member of every line through a member pointer and renders it as decimal text,
// so a row can compare a whole column with a QStringList.
QStringList column(const QList<OrderLine> &lines, qint64 OrderLine::*field)
{
    QStringList values;
    for (const OrderLine &line : lines)
        values << QString::number(line.*field);
    return values;
}

} // namespace

class TestOrderController : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sameItemTwiceIsOneLine();
    void newLinePrice_data();
    void newLinePrice();
    void priceKindReprices_data();
    void priceKindReprices();
    void serviceAndFooter_data();
    void serviceAndFooter();
    void pressingAgainKeepsTheLineFlags();
    void packingToggledTwice_data();
    void packingToggledTwice();
    void cancelLine();
    void paidLinesAreLocked();
    void dishes_data();
    void dishes();
    void paymentFields_data();
    void paymentFields();
    void cardThroughTheTerminal();
    void cardSaleAndCancelOnASerialTerminal();
    void approvalEndsInASaleOrACancellation_data();
    void approvalEndsInASaleOrACancellation();
    void terminalRefusalIsTold();
    void noTerminalFallsBackToStandAlone_data();
    void noTerminalFallsBackToStandAlone();
    void payingKeepsEarlierSaleNumbers();
    void failedSaleStoresNothing_data();
    void failedSaleStoresNothing();
    void pointsAccrueAndRedeem();
    void pointsMoveWithTheirSale();
    void printedOrderLines_data();
    void printedOrderLines();
    void printWithoutPrinterShowsTheReceipt();
    void printedOrderGoesToTheKitchen();
    void deliveryHandOver_data();
    void deliveryHandOver();

private:
    void addMenu();
    void open(int floor = 1, int table = 2);
    void openDelivery(int number, const QString &tel = {});
    void press(const QString &code);
    void select(const QString &code);
    QSqlRecord sale();
    QStringList lineStatuses();

    std::unique_ptr<PosTestDatabase> m_database;
    std::unique_ptr<PosFixture> m_pos;
    PickerDouble m_picker;
    std::unique_ptr<OrderController> m_order;
};

// m_picker is reset before its address goes to the controller. With no terminal devices given,
// terminal payments fall back to the stand-alone question. listen routes the controller's messages
// to the fixture's messages().
void TestOrderController::init()
{
    QString reason;
    m_database = PosTestDatabase::create(&reason);
    if (!m_database)
        QSKIP(qPrintable(reason));
    m_pos = std::make_unique<PosFixture>(m_database->settings());
    m_picker = PickerDouble{};
    addMenu();
    m_order = std::make_unique<OrderController>(m_pos->session, m_pos->db, nullptr, &m_picker, m_pos->notices);
    m_pos->notices.listen(*m_order);
}

void TestOrderController::cleanup()
{
    // Torn down in reverse: the controller holds the fixture's session, database and notices.
    m_order.reset();
    m_pos.reset();
    m_database.reset();
}

// Two categories; prices are store / packed / delivered, then large portions.
void TestOrderController::addMenu()
{
    for (const auto &[code, name, sort] : {std::tuple{"01", "식사", 1}, std::tuple{"02", "요리", 2}})
        QVERIFY(m_pos->db.insert(QStringLiteral("insert into category (cid, lcode, lname, sort) values (:cid, :lcode, :lname, :sort)"),
                                 {{"cid", m_pos->session.StoreID}, {"lcode", code}, {"lname", name}, {"sort", sort}}));
    // s, p and d are store, packed and delivered prices; the 2 columns are their large portions;
    // rate is the point percent, e.g. 10 % of 짜장면's 7,000 delivered is 700.
    struct Item {
        const char *category;
        QString code;
        const char *name;
        int s, p, d, s2, p2, d2, rate, sort;
    };
    const Item items[] = {
        {"01", Jajang, "짜장면", 6000, 5500, 7000, 7000, 6500, 8000, 10, 1},
        {"01", Jjamppong, "짬뽕", 8000, 7500, 9000, 9500, 9000, 10500, 0, 2},
        {"01", Tangsuyuk, "탕수육", 15000, 14000, 16000, 20000, 19000, 21000, 5, 3},
        {"02", QStringLiteral("0000000004"), "깐풍기", 25000, 24000, 26000, 30000, 29000, 31000, 0, 1},
    };
    for (const Item &item : items)
        QVERIFY(m_pos->db.insert(
            QStringLiteral("insert into product_item (cid, category, p_name, p_code, price_s, price_p, price_d, price_s2,"
                           " price_p2, price_d2, point_rate, sort, wdate) values (:cid, :category, :p_name, :p_code, :s, :p,"
                           " :d, :s2, :p2, :d2, :rate, :sort, '2026-12-01 10:00:00')"),
            {{"cid", m_pos->session.StoreID}, {"category", item.category}, {"p_name", item.name}, {"p_code", item.code},
             {"s", item.s}, {"p", item.p}, {"d", item.d}, {"s2", item.s2}, {"p2", item.p2}, {"d2", item.d2},
             {"rate", item.rate}, {"sort", item.sort}}));
}

void TestOrderController::open(int floor, int table)
{
    m_order->open(OrderTarget{floor, table, false, {}});
}

void TestOrderController::openDelivery(int number, const QString &tel)
{
    // The delivery flag is true, the table slot carries the delivery number and the customer has
    // only a phone number.
    m_order->open(OrderTarget{1, number, true, Customer{tel, {}, {}, {}, {}}});
}

// Finds the tile by item code, not by position, so the test does not depend on sort order; fails
// when the shown category lacks it.
void TestOrderController::press(const QString &code)
{
    const QList<TProduct> &products = m_order->products();
    for (int i = 0; i < products.size(); ++i)
        if (products[i].nP_CODE == code)
            return m_order->pressItem(i);
    QFAIL(qPrintable(QStringLiteral("no tile ") + code));
}

void TestOrderController::select(const QString &code)
{
    const QList<OrderLine> &lines = m_order->lines();
    for (int row = 0; row < lines.size(); ++row)
        if (lines[row].code == code)
            return m_order->selectLine(row);
    QFAIL(qPrintable(QStringLiteral("no line ") + code));
}

// The newest sale of this store by uid; an empty record when the query fails or finds no row.
QSqlRecord TestOrderController::sale()
{
    const auto rows = m_pos->db.select(QStringLiteral("select * from order_sale where cid=:cid order by uid desc"),
                                       {{"cid", m_pos->session.StoreID}});
    return rows && !rows->isEmpty() ? rows->first() : QSqlRecord();
}

// Each stored line as "status/sale uid" in insertion order, e.g. "0/0" for an open line and
// "1/<uid>" once paid.
QStringList TestOrderController::lineStatuses()
{
    QStringList statuses;
    const auto rows = m_pos->db.select(QStringLiteral("select order_status, order_sale_uid from order_list where cid=:cid order by uid asc"),
                                       {{"cid", m_pos->session.StoreID}});
    for (const QSqlRecord &row : *rows)
        statuses << row.value(0).toString() + QLatin1Char('/') + row.value(1).toString();
    return statuses;
}

void TestOrderController::sameItemTwiceIsOneLine()
{
    open();
    press(Jajang);
    press(Jajang);
    QCOMPARE(m_order->lines().size(), 1);
    QCOMPARE(m_order->lines().first().count, 2);
    // Two at the store price, 2 × 6,000.
    QCOMPARE(m_order->lines().first().amount, 12000);
    QVERIFY(m_order->onOrder(Jajang));
    QVERIFY(!m_order->onOrder(Jjamppong));
}

void TestOrderController::newLinePrice_data()
{
    QTest::addColumn<PriceKind>("kind");
    QTest::addColumn<qint64>("unit");
    QTest::newRow("매장가") << PriceKind::Store << qint64(6000);
    QTest::newRow("포장가") << PriceKind::Packing << qint64(5500);
    QTest::newRow("배달가") << PriceKind::Delivery << qint64(7000);
    // Pressing 매장가 while it is down raises it, leaving no kind, and a new line then costs nothing.
    QTest::newRow("none down") << PriceKind::None << qint64(0);
}

void TestOrderController::newLinePrice()
{
    QFETCH(PriceKind, kind);
    QFETCH(qint64, unit);
    open();
    // The first showing has "매장가" down; pressing it again raises it.
    if (kind != PriceKind::Store)
        m_order->pressPriceKind(kind == PriceKind::None ? PriceKind::Store : kind);
    QCOMPARE(m_order->priceKind(), kind);
    press(Jajang);
    QCOMPARE(m_order->lines().first().unitPrice, unit);
    QCOMPARE(m_order->lines().first().amount, unit);
}

// Every open line takes the chosen kind, as a large portion when it is one;
// a service line stays free. Lines are 짜장면 ×2, 짬뽕 large, 탕수육 service.
void TestOrderController::priceKindReprices_data()
{
    QTest::addColumn<PriceKind>("kind");
    QTest::addColumn<QStringList>("units");
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<QString>("status");
    // Packed: 5,500 × 2 = 11,000, 짬뽕 large packed 9,000, and 탕수육 keeps its 14,000 unit but stays
    // free.
    QTest::newRow("포장가") << PriceKind::Packing << QStringList{"5500", "9000", "14000"}
                         << QStringList{"11000", "9000", "0"} << QStringLiteral("포장가 처리를 하였습니다.");
    // Delivered: 7,000 × 2 = 14,000, 짬뽕 large 10,500, and 탕수육 unit 16,000 but amount 0.
    QTest::newRow("배달가") << PriceKind::Delivery << QStringList{"7000", "10500", "16000"}
                         << QStringList{"14000", "10500", "0"} << QStringLiteral("배달가 처리를 하였습니다.");
}

void TestOrderController::priceKindReprices()
{
    QFETCH(PriceKind, kind);
    QFETCH(QStringList, units);
    QFETCH(QStringList, amounts);
    QFETCH(QString, status);
    open();
    press(Jajang);
    press(Jajang);
    press(Jjamppong);
    press(Tangsuyuk);
    select(Jjamppong);
    m_order->setLarge();
    select(Tangsuyuk);
    m_order->setService();
    m_order->pressCategory(1); // repricing does not depend on the shown category
    // Clears earlier messages so messages() holds only what this press says.
    m_pos->presenter.shown.clear();
    m_order->pressPriceKind(kind);
    QCOMPARE(column(m_order->lines(), &OrderLine::unitPrice), units);
    QCOMPARE(column(m_order->lines(), &OrderLine::amount), amounts);
    QCOMPARE(m_order->statusText(), status);
    // The notice reads "…가로 처리를 하였습니다." where the status line has "…가 처리를…"; replace turns one
    // into the other in place.
    QCOMPARE(m_pos->messages(), QStringList{status.replace(QStringLiteral(" 처리"), QStringLiteral("로 처리"))});
}

void TestOrderController::serviceAndFooter_data()
{
    QTest::addColumn<QString>("option"); // applied to 짬뽕
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<qint64>("unitSum");
    QTest::addColumn<qint64>("footer");
    // unitSum adds one unit price per line: 6,000 + 8,000 = 14,000; footer adds the amounts,
    // 12,000 + 8,000.
    QTest::newRow("plain") << "" << QStringList{"12000", "8000"} << qint64(14000) << qint64(20000);
    // A service line drops out of the footer but not of unitSum.
    QTest::newRow("서비스") << "service" << QStringList{"12000", "0"} << qint64(14000) << qint64(12000);
    // The large 짬뽕 unit is 9,500: unitSum 15,500, footer 21,500.
    QTest::newRow("곱배기") << "large" << QStringList{"12000", "9500"} << qint64(15500) << qint64(21500);
    QTest::newRow("서비스 then 일반") << "service,normal" << QStringList{"12000", "8000"} << qint64(14000) << qint64(20000);
    // The large unit stays in unitSum while the service makes the amount 0.
    QTest::newRow("곱배기 then 서비스") << "large,service" << QStringList{"12000", "0"} << qint64(15500) << qint64(12000);
}

void TestOrderController::serviceAndFooter()
{
    QFETCH(QString, option);
    QFETCH(QStringList, amounts);
    QFETCH(qint64, unitSum);
    QFETCH(qint64, footer);
    open();
    press(Jajang);
    press(Jajang);
    press(Jjamppong);
    for (const QString &step : option.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        select(Jjamppong);
        if (step == QLatin1String("service"))
            m_order->setService();
        else if (step == QLatin1String("large"))
            m_order->setLarge();
        else
            m_order->setNormal();
    }
    QCOMPARE(column(m_order->lines(), &OrderLine::amount), amounts);
    // The count adds line counts, 2 + 1, not the number of lines.
    QCOMPARE(m_order->footer().count, 3);
    QCOMPARE(m_order->footer().unitSum, unitSum);
    QCOMPARE(m_order->footer().amount, footer);
    // The stored lines say the same as the footer.
    QCOMPARE(m_pos->count(QStringLiteral("select sum(s_price) from order_list where cid=:cid"), {{"cid", m_pos->session.StoreID}}),
             int(footer));
}

// A free line pressed again stays free; a large portion stays large.
void TestOrderController::pressingAgainKeepsTheLineFlags()
{
    open();
    press(Jajang);
    press(Jjamppong);
    select(Jajang);
    m_order->setService();
    select(Jjamppong);
    m_order->setLarge();
    press(Jajang);
    press(Jjamppong);
    const QList<OrderLine> &lines = m_order->lines();
    QCOMPARE(lines[0].count, 2);
    QVERIFY(lines[0].service);
    QCOMPARE(lines[0].amount, 0);
    QCOMPARE(lines[1].count, 2);
    QVERIFY(lines[1].largePortion);
    // The second press added one more at the large unit: 2 × 9,500 = 19,000.
    QCOMPARE(lines[1].unitPrice, 9500);
    QCOMPARE(lines[1].amount, 19000);
}

void TestOrderController::packingToggledTwice_data()
{
    QTest::addColumn<bool>("packedBefore");
    QTest::newRow("unpacked") << false;
    QTest::newRow("packed") << true;
}

void TestOrderController::packingToggledTwice()
{
    QFETCH(bool, packedBefore);
    open();
    press(Jajang);
    press(Jjamppong);
    if (packedBefore)
        m_order->togglePacking();
    const auto packing = [this] {
        QList<bool> flags;
        for (const OrderLine &line : m_order->lines())
            flags << line.packing;
        return flags;
    };
    const QList<bool> before = packing();
    // After the setup toggle every line carries the same flag.
    QCOMPARE(before, (QList<bool>{packedBefore, packedBefore}));
    m_order->togglePacking();
    QCOMPARE(packing(), (QList<bool>{!packedBefore, !packedBefore}));
    // The same status text is shown whichever way packing turns.
    QCOMPARE(m_order->statusText(), QStringLiteral("포장처리하였습니다."));
    m_order->togglePacking();
    QCOMPARE(packing(), before);
}

void TestOrderController::cancelLine()
{
    open();
    press(Jajang);
    press(Jjamppong);
    // With no line selected it only asks for a selection and removes nothing.
    m_order->cancelLine();
    QCOMPARE(m_pos->messages(), QStringList{QStringLiteral("취소할 주문목록을 선택하십시오.")});
    QCOMPARE(m_order->lines().size(), 2);
    select(Jajang);
    m_order->cancelLine();
    QCOMPARE(m_order->lines().size(), 1);
    QCOMPARE(m_order->lines().first().code, Jjamppong);
    QCOMPARE(m_pos->messages().last(), QStringLiteral("주문을 취소하였습니다."));
    // After cancelling, the selection is cleared, so a second cancel would not take the next line.
    QCOMPARE(m_order->selectedRow(), -1);
}

// A paid line still listed for its dishes keeps what was paid.
void TestOrderController::paidLinesAreLocked()
{
    openDelivery(7);
    press(Jajang);
    // The dishes keep the paid line on the order when it is reopened.
    m_order->toggleBowl();
    m_order->payCash();
    openDelivery(7);
    QCOMPARE(m_order->lines().size(), 1);
    QVERIFY(m_order->lines().first().paid());
    m_pos->presenter.shown.clear();
    // Each change is tried on a freshly selected paid line; only these four refusals are compared,
    // and the price-kind press must leave the amount alone.
    for (void (OrderController::*action)() : {&OrderController::cancelLine, &OrderController::setService,
                                               &OrderController::setNormal, &OrderController::setLarge}) {
        select(Jajang);
        (m_order.get()->*action)();
    }
    m_order->pressPriceKind(PriceKind::Store);
    QCOMPARE(m_pos->messages().mid(0, 4), QStringList(4, QStringLiteral("결제가 완료된 주문은 변경할 수 없습니다.")));
    QCOMPARE(m_order->lines().size(), 1);
    // 7,000 is 짜장면's delivered price, as paid.
    QCOMPARE(m_order->lines().first().amount, 7000);
    QVERIFY(!m_order->lines().first().service);
}

// "그릇수거": refused before payment and for an order without dishes; after
// payment the order leaves the order window and the delivery strip.
void TestOrderController::dishes_data()
{
    QTest::addColumn<bool>("delivery");
    QTest::addColumn<bool>("bowl");
    QTest::newRow("delivery") << true << true;
    QTest::newRow("dining table") << false << true;
    QTest::newRow("no dishes") << true << false;
}

void TestOrderController::dishes()
{
    QFETCH(bool, delivery);
    QFETCH(bool, bowl);
    // Reopens the same target each time: delivery 4 or table 3 on floor 1.
    const auto openOrder = [&] { delivery ? openDelivery(4, QStringLiteral("010-1111-2222")) : open(1, 3); };
    openOrder();
    press(Jajang);
    press(Jjamppong);
    if (bowl)
        m_order->toggleBowl();
    QSignalSpy closed(m_order.get(), &OrderController::closeRequested);
    m_order->collectDishes();
    QCOMPARE(m_pos->messages().last(), bowl ? QStringLiteral("아직 결제가 진행되지 않았습니다..\r\n결제 처리를 먼저 확인하십시오.")
                                            : QStringLiteral("그릇 수거 주문이 아닙니다."));
    QCOMPARE(closed.size(), 0);
    if (!bowl)
        return;

    m_order->payCash();
    // The main room lists open deliveries; a paid delivery still shows while its dishes are out,
    // and a dining table never does.
    PosMainController room(m_pos->session, m_pos->db, m_pos->http, qx::DeploymentSettings{}, m_pos->notices);
    m_pos->notices.listen(room);
    room.loadDeliveries();
    QCOMPARE(room.deliveries().size(), delivery ? 1 : 0); // paid, dishes still out
    openOrder();
    QCOMPARE(m_order->lines().size(), 2);
    closed.clear();
    // Once paid, collecting closes the window, clears the order and marks both lines returned.
    m_order->collectDishes();
    QCOMPARE(closed.size(), 1);
    openOrder();
    QVERIFY(m_order->lines().isEmpty());
    room.loadDeliveries();
    QVERIFY(room.deliveries().isEmpty());
    QCOMPARE(m_pos->count(QStringLiteral("select count(*) from order_list where bowl_return_chk=1")), 2);
}

void TestOrderController::paymentFields_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<int>("method");
    // The last column is the stored payment method; cash and stand-alone carry no terminal amount.
    QTest::newRow("cash") << int(CashFlag) << QString() << 2;
    QTest::newRow("stand-alone terminal") << int(StandAloneFlag) << QString() << 5;
    QTest::newRow("card") << int(CardFlag) << QStringLiteral("18000") << 1;
    QTest::newRow("cash receipt") << int(CashReceiptFlag) << QStringLiteral("18000") << 3;
}

void TestOrderController::paymentFields()
{
    QFETCH(int, flag);
    QFETCH(QString, amount);
    QFETCH(int, method);
    open(2, 1);
    press(Jajang);
    press(Jajang);
    press(Tangsuyuk);
    m_order->selectLine(1);
    // Row 1 is 탕수육, made free, so the total is 짜장면 2 × 6,000 = 12,000.
    m_order->setService();
    TerminalResult result;
    if (!amount.isEmpty())
        result = TerminalResult{flag, "01", "4518****1234", amount, "30012345", "261213", "121530", "000123", "8812345", "T0001"};
    // The terminal reports 18,000, and price_1st stores that figure, not the 12,000 total.
    QVERIFY(m_order->completePayment(flag, result));
    QCOMPARE(m_pos->messages().last(), QStringLiteral("결제 처리되었습니다."));
    const QSqlRecord row = sale();
    QCOMPARE(row.value("tot_price").toInt(), 12000);
    QCOMPARE(row.value("price_1st_method").toInt(), method);
    QCOMPARE(row.value("buy_type").toInt(), method);
    QCOMPARE(row.value("price_2nd_method").toInt(), 0);
    QCOMPARE(row.value("floor_no").toInt(), 2);
    QCOMPARE(row.value("table_no").toInt(), 1);
    QCOMPARE(row.value("cancel_yn").toInt(), 0);
    QCOMPARE(row.value("price_1st").isNull(), amount.isEmpty());
    if (!amount.isEmpty())
        QCOMPARE(row.value("price_1st").toString(), amount);
    QCOMPARE(row.value("result_card_num").toString(), amount.isEmpty() ? QString() : QStringLiteral("4518****1234"));
    QCOMPARE(row.value("result_ok_num").toString(), result.approvalNumber);
    QCOMPARE(row.value("result_store_id").toString(), result.terminalId);
    const QString uid = row.value("uid").toString();
    // Both lines are paid with status 1 and point to the new sale's uid.
    QCOMPARE(lineStatuses(), QStringList(2, QStringLiteral("1/") + uid));
    QVERIFY(m_order->lines().isEmpty());
}

// "카드결제" asks the terminal for the open total; its approval pays.
void TestOrderController::cardThroughTheTerminal()
{
    qx::pos::test::MemoryTerminalDevices terminal;
    QVERIFY(terminal.link);
    m_order = std::make_unique<OrderController>(m_pos->session, m_pos->db, &terminal.devices, &m_picker, m_pos->notices);
    m_pos->notices.listen(*m_order);
    open();
    press(Tangsuyuk);
    m_order->payCard();
    // The memory link keeps every written byte, so the request is compared whole with what
    // SaleRequest builds.
    QCOMPARE(terminal.link->written, SaleRequest(TerminalKind::Card, 15000));
    QCOMPARE(m_pos->count(QStringLiteral("select count(*) from order_sale")), 0); // nothing until approved

    const QByteArray f(1, FS);
    // The reply is framed as the terminal would send it: body, then ETX, then packetBcc of the
    // body. The sale is checked right after feed, with no waiting.
    const QByteArray body = QByteArray(1, STX) + "0090" + "0102" + f + "01" + f + "4518****1234" + f + "15000" + f + f + f
        + f + "30012345" + f + "261213" + f + "121530" + f + "000123" + f + "8812345" + f + "T0001" + f;
    terminal.link->feed(body + ETX + packetBcc(body));
    const QSqlRecord row = sale();
    QCOMPARE(row.value("price_1st_method").toInt(), 1);
    QCOMPARE(row.value("price_1st").toInt(), 15000);
    QCOMPARE(row.value("result_ok_num").toString(), QStringLiteral("30012345"));
    QCOMPARE(lineStatuses(), QStringList{QStringLiteral("1/") + row.value("uid").toString()});
}

// End to end over a real serial port: the card terminal simulator on a
// pseudo-terminal pair approves the order window's sale, then the sales
// list's cancellation of it.
void TestOrderController::cardSaleAndCancelOnASerialTerminal()
{
    qx::tools::CardTerminalSimulator terminal({0, -1, {}});
    QVERIFY(terminal.pty().isValid());
    qx::ManualClock clock(QDateTime::currentDateTime());
    PosDevices devices(qtSerialLinkFactory(), qx::IniFile(), clock);
    StoreDeviceSettings settings;
    // Terminal settings are enabled, port path and baud rate.
    settings.terminal = {true, terminal.pty().slavePath(), QStringLiteral("9600")};
    devices.LoadStoreSet(settings);
    QVERIFY(devices.isOpen(PosDevices::Device::Terminal));
    m_order = std::make_unique<OrderController>(m_pos->session, m_pos->db, &devices, &m_picker, m_pos->notices);
    m_pos->notices.listen(*m_order);
    open();
    press(Tangsuyuk);
    m_order->payCard();
    // The serial round trip is asynchronous, so the checks poll until the sale row appears.
    QTRY_COMPARE(m_pos->count(QStringLiteral("select count(*) from order_sale")), 1);
    const QSqlRecord paid = sale();
    QCOMPARE(paid.value("price_1st_method").toInt(), 1);
    QCOMPARE(paid.value("price_1st").toInt(), 15000);
    QCOMPARE(paid.value("result_ok_num").toString(), QStringLiteral("30000001"));
    QCOMPARE(lineStatuses(), QStringList{QStringLiteral("1/") + paid.value("uid").toString()});

    SalesListController list(m_pos->session, m_pos->db, &devices, m_pos->notices);
    m_pos->notices.listen(list);
    list.FormShow();
    QCOMPARE(list.sales().rowCount(), 1);
    list.selectSale(0);
    list.cancelSelected();
    QTRY_COMPARE(sale().value("cancel_yn").toInt(), 1);
    QCOMPARE(sale().value("cancel_1st_price").toLongLong(), 15000);
    // The cancelled sale's line moves to status 2 and keeps its sale uid.
    QCOMPARE(lineStatuses(), QStringList{QStringLiteral("2/") + paid.value("uid").toString()});
    QCOMPARE(m_pos->messages().first(), QStringLiteral("결제 처리되었습니다."));
    QCOMPARE(m_pos->messages().last(), QStringLiteral("15,000원이 승인 취소되었습니다."));
}

// Each value is what happens between payCard and the approval, except NoRequest, where an approval
// arrives though no sale was asked for.
enum class WhileWaiting { Nothing, PressCardAgain, PressCash, AddLine, OpenOtherTable, WaitExpires, NoRequest };
Q_DECLARE_METATYPE(WhileWaiting)

void TestOrderController::approvalEndsInASaleOrACancellation_data()
{
    QTest::addColumn<WhileWaiting>("meanwhile");
    QTest::addColumn<bool>("settled");
    QTest::addColumn<int>("requests"); // sale requests written before the approval
    QTest::newRow("approval settles the order") << WhileWaiting::Nothing << true << 1;
    QTest::newRow("second card press sends nothing") << WhileWaiting::PressCardAgain << true << 1;
    QTest::newRow("cash refused while waiting") << WhileWaiting::PressCash << true << 1;
    QTest::newRow("another table shown: the asked one is paid") << WhileWaiting::OpenOtherTable << true << 1;
    // Adding 짜장면 moves the total from 15,000, so the approval no longer matches the order.
    QTest::newRow("line added: amount differs, sent back") << WhileWaiting::AddLine << false << 1;
    QTest::newRow("late after the wait ran out: sent back") << WhileWaiting::WaitExpires << false << 1;
    QTest::newRow("no request at all: sent back") << WhileWaiting::NoRequest << false << 0;
}

// A charged card always ends in a recorded sale of the order it was asked
// for, or in a recorded approval the terminal is asked to cancel, whose
// cancellation is recorded on it.
void TestOrderController::approvalEndsInASaleOrACancellation()
{
    QFETCH(WhileWaiting, meanwhile);
    QFETCH(bool, settled);
    QFETCH(int, requests);
    qx::pos::test::MemoryTerminalDevices terminal;
    m_order = std::make_unique<OrderController>(m_pos->session, m_pos->db, &terminal.devices, &m_picker, m_pos->notices);
    m_pos->notices.listen(*m_order);
    // Each request starts and ends a wait, so a settled request gives two changes and none gives
    // zero.
    QSignalSpy waitChanges(m_order.get(), &OrderController::terminalWaitChanged);
    open(1, 2);
    press(Tangsuyuk);
    if (meanwhile != WhileWaiting::NoRequest) {
        m_order->payCard();
        QVERIFY(m_order->waitingForTerminal());
    }
    switch (meanwhile) {
    case WhileWaiting::PressCardAgain:
        m_order->payCard();
        break;
    case WhileWaiting::PressCash:
        m_order->payCash();
        QCOMPARE(m_pos->messages().last(), QStringLiteral("카드단말기의 응답을 기다리고 있습니다."));
        break;
    case WhileWaiting::AddLine:
        press(Jajang);
        break;
    case WhileWaiting::OpenOtherTable:
        open(1, 3);
        press(Jajang);
        break;
    case WhileWaiting::WaitExpires:
        // Runs the timeout path at once instead of waiting it out.
        m_order->payment().terminalWaitExpired();
        QVERIFY(!m_order->waitingForTerminal());
        break;
    default:
        break;
    }
    const QByteArray saleRequest = SaleRequest(TerminalKind::Card, 15000);
    // A second card press while waiting writes nothing, so one request at most is on the link.
    QCOMPARE(terminal.link->written, saleRequest.repeated(requests));
    QCOMPARE(m_pos->count(QStringLiteral("select count(*) from order_sale")), 0);

    terminal.link->written.clear();
    terminal.link->feed(qx::pos::test::terminalAnswer("0102", 15000, "30012345"));
    QVERIFY(!m_order->waitingForTerminal());
    QCOMPARE(waitChanges.size(), requests * 2);
    // A sale row is recorded in every case, settled or sent back, so the charge is never
    // unaccounted.
    QCOMPARE(m_pos->count(QStringLiteral("select count(*) from order_sale")), 1);
    const QSqlRecord row = sale();
    QCOMPARE(row.value("result_ok_num").toString(), QStringLiteral("30012345"));
    QCOMPARE(row.value("price_1st_method").toInt(), 1);
    // Counts table 2's lines paid by this sale; with another table shown, the table the terminal
    // was asked for is the one paid.
    const int paidTangsuyuk = m_pos->count(QStringLiteral("select count(*) from order_list where table_no=2"
                                                          " and order_status=1 and order_sale_uid=:uid"),
                                           {{"uid", row.value("uid")}});
    if (settled) {
        QCOMPARE(paidTangsuyuk, 1);
        QVERIFY(!terminal.link->written.contains(QByteArray("2101")));
        QCOMPARE(m_pos->messages().last(), QStringLiteral("결제 처리되었습니다."));
        return;
    }
    // Sent back: recorded with no line, the terminal asked to cancel it.
    QCOMPARE(paidTangsuyuk, 0);
    QCOMPARE(m_pos->count(QStringLiteral("select count(*) from order_list where order_sale_uid=:uid"), {{"uid", row.value("uid")}}), 0);
    QCOMPARE(row.value("price_1st").toInt(), 15000);
    QCOMPARE(row.value("cancel_yn").toInt(), 0);
    QCOMPARE(terminal.link->written, QByteArray(3, ACK) // the approval acknowledged first
                                + CancelRequest(TerminalKind::Card, 15000, QStringLiteral("30012345"), QStringLiteral("261213")));
    QVERIFY(m_pos->messages().last().endsWith(QStringLiteral("승인 15,000원을 단말기에 취소 요청했습니다.")));
    // The terminal's cancellation answer marks the sale cancelled with the cancelled amount.
    terminal.link->feed(qx::pos::test::terminalAnswer("2102", 15000, "30012345"));
    QCOMPARE(sale().value("cancel_yn").toInt(), 1);
    QCOMPARE(sale().value("cancel_1st_price").toInt(), 15000);
    QCOMPARE(m_pos->messages().last(), QStringLiteral("승인 15,000원이 취소되었습니다."));
}

// A refusal ends the wait of the order window (payment is offered again)
// and of the sales list's cancellation, and both say so.
void TestOrderController::terminalRefusalIsTold()
{
    qx::pos::test::MemoryTerminalDevices terminal;
    m_order = std::make_unique<OrderController>(m_pos->session, m_pos->db, &terminal.devices, &m_picker, m_pos->notices);
    m_pos->notices.listen(*m_order);
    SalesListController list(m_pos->session, m_pos->db, &terminal.devices, m_pos->notices);
    m_pos->notices.listen(list);
    open();
    press(Tangsuyuk);
    m_order->payCard();
    QVERIFY(m_order->waitingForTerminal());
    // A refusal with no approval number ends the wait and stores nothing.
    terminal.link->feed(qx::pos::test::terminalAnswer("0109", 15000, ""));
    QVERIFY(!m_order->waitingForTerminal());
    QCOMPARE(m_pos->messages(), QStringList{QStringLiteral("카드단말기가 결제를 거절했습니다.")});
    QCOMPARE(m_pos->count(QStringLiteral("select count(*) from order_sale")), 0);

    // The wait ended, so card payment can be asked again; the approval is kept for the sales list
    // to cancel.
    m_order->payCard();
    terminal.link->feed(qx::pos::test::terminalAnswer("0102", 15000, "30012345"));
    QCOMPARE(sale().value("cancel_yn").toInt(), 0);
    list.FormShow();
    list.selectSale(0);
    list.cancelSelected();
    terminal.link->feed(qx::pos::test::terminalAnswer("0109", 15000, "30012345"));
    QCOMPARE(m_pos->messages().last(), QStringLiteral("카드단말기가 취소를 거절했습니다. 매출은 취소되지 않았습니다."));
    // A refused cancellation leaves the sale standing.
    QCOMPARE(sale().value("cancel_yn").toInt(), 0);
}

void TestOrderController::noTerminalFallsBackToStandAlone_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("sales");
    // The answer is queued for the question asked when no terminal is connected.
    QTest::newRow("paid on a stand-alone terminal") << qx::mrOk << 1;
    QTest::newRow("not paid") << qx::mrCancel << 0;
}

void TestOrderController::noTerminalFallsBackToStandAlone()
{
    QFETCH(int, answer);
    QFETCH(int, sales);
    open();
    press(Jajang);
    m_pos->presenter.answers << answer;
    m_order->payCashReceipt();
    QCOMPARE(m_pos->messages().first(), QStringLiteral("카드 단말기가 연결되어 있지 않습니다.\n별도 단말기로 결제하셨습니까?"));
    QCOMPARE(m_pos->count(QStringLiteral("select count(*) from order_sale")), sales);
    if (sales)
        QCOMPARE(sale().value("price_1st_method").toInt(), 5);
    else
        QCOMPARE(lineStatuses(), QStringList{QStringLiteral("0/0")});
}

void TestOrderController::payingKeepsEarlierSaleNumbers()
{
    open(1, 5);
    press(Jajang);
    m_order->toggleBowl(); // its dishes keep the first line on the order after payment
    m_order->payCash();
    const QString first = sale().value("uid").toString();
    open(1, 5);
    press(Jjamppong);
    // The paid line is not reused, so a second 짜장면 line is made next to it.
    press(Jajang); // the paid 짜장면 line is not reused
    QCOMPARE(m_order->lines().size(), 3);
    m_order->payCash();
    const QString second = sale().value("uid").toString();
    QVERIFY(first != second);
    // The second payment touches only unpaid lines; the first line keeps its earlier sale.
    QCOMPARE(lineStatuses(), (QStringList{"1/" + first, "1/" + second, "1/" + second}));
    // 8,000 + 6,000; the paid line is not charged again.
    QCOMPARE(sale().value("tot_price").toInt(), 14000);
}

// A sale that cannot be stored stops the payment: no sale row, no line paid.
void TestOrderController::failedSaleStoresNothing_data()
{
    QTest::addColumn<QString>("breakage");
    // The sale insert fails at once.
    QTest::newRow("sale row refused") << QStringLiteral("DROP TABLE order_sale");
    // The sale row goes in, then linking the lines fails, so the stored sale must be undone as
    // well.
    QTest::newRow("lines refused after the sale row")
        << QStringLiteral("ALTER TABLE order_list RENAME COLUMN order_sale_uid TO sale_uid_gone");
}

void TestOrderController::failedSaleStoresNothing()
{
    QFETCH(QString, breakage);
    open();
    press(Jajang);
    press(Jjamppong);
    QVERIFY(execRaw(m_pos->db, breakage));
    QSignalSpy closed(m_order.get(), &OrderController::closeRequested);
    // completePayment reports the failure and the window stays open.
    QVERIFY(!m_order->completePayment(CashFlag, {}));
    QCOMPARE(m_pos->messages().last(), WriteFailedText);
    QVERIFY(!m_pos->notices.notices.last().cause.isEmpty()); // the driver's reason, for the log
    QVERIFY(!m_pos->messages().contains(QStringLiteral("결제 처리되었습니다.")));
    QCOMPARE(closed.size(), 0);
    // Both lines remain open and unpaid.
    QCOMPARE(m_pos->count(QStringLiteral("select count(*) from order_list where order_status=0")), 2);
    // Only the second row still has a sale table to count; it must be empty.
    if (breakage.startsWith(QLatin1String("ALTER")))
        QCOMPARE(m_pos->count(QStringLiteral("select count(*) from order_sale")), 0);
}

// 짜장면 earns 10 %, 탕수육 5 %; redeemed points are a line and leave the
// balance only when that sale is paid.
void TestOrderController::pointsAccrueAndRedeem()
{
    const QString tel = QStringLiteral("010-5555-6666");
    m_pos->addMember(tel, QStringLiteral("김손님"), QStringLiteral("서울 중구 1"), QStringLiteral("2층"), "37.5", "127.0", 1000);
    const auto balance = [&] {
        return m_pos->count(QStringLiteral("select point from member where tel=:tel"), {{"tel", tel}});
    };
    openDelivery(3);
    press(Jajang);   // 7000 delivered
    press(Tangsuyuk); // 16000
    // Asks for 1,500 points against a balance of 1,000.
    m_picker.choice = MemberChoice{Customer{tel, QStringLiteral("서울 중구 1"), QStringLiteral("2층"), "37.5", "127.0"}, 1500};
    m_order->pickMember();
    QCOMPARE(m_pos->messages().last(), QStringLiteral("고객 정보를 적용시켰습니다."));
    QCOMPARE(m_order->memberInfo(), QStringLiteral("[010-5555-6666] 서울 중구 1 2층"));
    QCOMPARE(m_order->lines().size(), 3);
    QCOMPARE(m_order->lines().last().code, PointLineCode);
    QCOMPARE(m_order->lines().last().amount, -1000); // no more than the balance
    // 7,000 + 16,000 - 1,000 = 22,000.
    QCOMPARE(m_order->footer().amount, 22000);
    QCOMPARE(balance(), 1000);
    QVERIFY(m_order->completePayment(CashFlag, {}));
    QCOMPARE(sale().value("tot_price").toInt(), 22000);
    // Earned on paid lines: 10 % of 7,000 is 700 and 5 % of 16,000 is 800; the redeemed 1,000
    // leaves only now.
    QCOMPARE(balance(), 1000 - 1000 + 700 + 800);
    // All three lines, the points line included, carry the member's phone.
    QCOMPARE(m_pos->count(QStringLiteral("select count(*) from order_list where member_tel=:tel"), {{"tel", tel}}), 3);

    // Nothing left to redeem.
    openDelivery(3, tel);
    press(Jajang);
    m_picker.choice->redeemPoints = 99999;
    m_picker.choice->customer.tel = tel;
    m_order->pickMember();
    QVERIFY(!m_pos->messages().contains(QStringLiteral("사용할 수 있는 포인트가 없습니다.")));
    // The balance is now 1,500, so the 99,999 asked is capped there: 7,000 - 1,500 = 5,500.
    QCOMPARE(m_order->lines().last().amount, -1500);
    QCOMPARE(m_order->footer().amount, 5500);
}

// Points belong to the customer the order was taken for: those redeemed for
// one customer are never charged to another, a cancelled sale moves back
// what it moved, and no balance goes below zero.
void TestOrderController::pointsMoveWithTheirSale()
{
    const QString first = QStringLiteral("010-1111-1111");
    const QString second = QStringLiteral("010-2222-2222");
    m_pos->addMember(first, QStringLiteral("첫손님"), QStringLiteral("서울 중구 1"), {}, "37.5", "127.0", 1000);
    m_pos->addMember(second, QStringLiteral("둘손님"), QStringLiteral("서울 중구 2"), {}, "37.5", "127.0", 0);
    const auto balance = [&](const QString &tel) {
        return m_pos->count(QStringLiteral("select point from member where tel=:tel"), {{"tel", tel}});
    };
    // Attaches a customer by phone and asks to redeem the given points.
    const auto attach = [&](const QString &tel, qint64 redeem) {
        m_picker.choice = MemberChoice{Customer{tel, {}, {}, {}, {}}, redeem};
        m_order->pickMember();
    };
    OrderStore sales(m_pos->db, m_pos->session.StoreID);
    // True only when the store reports the sale as newly cancelled.
    const auto cancel = [&](qint64 saleUid, qint64 price) {
        const PosResult<CancelOutcome> outcome = sales.cancelSale(saleUid, 1, price);
        return outcome.ok() && *outcome == CancelOutcome::Cancelled;
    };

    // Redeemed for the first customer, then the order given to the second.
    openDelivery(1);
    press(Jajang); // 7,000 delivered, 10 %: 700 points
    attach(first, 1000);
    // 7,000 - 1,000 redeemed.
    QCOMPARE(m_order->footer().amount, 6000);
    attach(second, 0);
    QCOMPARE(m_order->footer().amount, 7000); // the first customer's points left the order
    QVERIFY(m_order->completePayment(CashFlag, {}));
    const qint64 secondSale = sale().value("uid").toLongLong();
    QCOMPARE(balance(first), 1000);
    // The first customer's points are untouched; the second earns 10 % of 7,000.
    QCOMPARE(balance(second), 700);

    // The first customer redeems on an order of their own.
    openDelivery(2);
    press(Jajang);
    attach(first, 1000);
    QVERIFY(m_order->completePayment(CashFlag, {}));
    const qint64 firstSale = sale().value("uid").toLongLong();
    QCOMPARE(balance(first), 1000 - 1000 + 700);
    // The net move on the sale: -1,000 redeemed + 700 earned.
    QCOMPARE(sale().value("point_change").toInt(), -300);

    // Cancelling gives the redeemed points back and takes the earned ones.
    QVERIFY(cancel(firstSale, 6000));
    // Cancel reverses the net -300, back to 1,000.
    QCOMPARE(balance(first), 1000);
    QCOMPARE(*sales.cancelSale(firstSale, 1, 6000), CancelOutcome::AlreadyCancelled); // heard twice: moved once
    QCOMPARE(balance(first), 1000);
    // Earned points already spent: the balance stops at zero.
    QVERIFY(m_pos->db.execute(QStringLiteral("update member set point = 100 where tel = :tel"), {{"tel", second}}));
    // Cancelling takes back 700 earned, but the balance of 100 stops at 0.
    QVERIFY(cancel(secondSale, 7000));
    QCOMPARE(balance(second), 0);

    // Points redeemed while the balance was there, spent elsewhere before payment.
    openDelivery(3);
    press(Jajang);
    attach(first, 800);
    QVERIFY(m_pos->db.execute(QStringLiteral("update member set point = 50 where tel = :tel"), {{"tel", first}}));
    // The balance is read again at payment time, not taken from when points were attached.
    QVERIFY(!m_order->completePayment(CashFlag, {})); // 50 - 800 + 700 would be below zero
    QCOMPARE(m_pos->messages().last(), QStringLiteral("고객의 포인트 잔액이 사용한 포인트보다 적어 결제하지 못했습니다."));
    QCOMPARE(balance(first), 50);
    // The refused payment stores no sale.
    QCOMPARE(m_pos->count(QStringLiteral("select count(*) from order_sale where cancel_yn = 0")), 0);
}

void TestOrderController::printedOrderLines_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    const QString amount = QStringLiteral("         12,000"); // 15 columns
    // A Hangul character takes two columns: 3 × 2 + 21 spaces fill 27, then the 15-column amount.
    QTest::newRow("short") << "짜장면" << QStringLiteral("짜장면") + QString(21, QLatin1Char(' ')) + amount;
    QTest::newRow("27 columns exactly") << QString(27, QLatin1Char('A')) << QString(27, QLatin1Char('A')) + amount;
    // A name over 27 columns runs straight into the amount.
    QTest::newRow("longer, not cut") << QStringLiteral("삼선해물누룽지탕특대사이즈곱배기") << QStringLiteral("삼선해물누룽지탕특대사이즈곱배기") + amount;
}

void TestOrderController::printedOrderLines()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    OrderLine line;
    line.name = name;
    line.amount = 12000;
    const QStringList lines = orderPrintLines({line}, Customer{});
    QCOMPARE(lines, QStringList{expected});
    QCOMPARE(qx::codePageLength(lines.first()), std::max(27, qx::codePageLength(name)) + 15);
    const QStringList withAddress = orderPrintLines({line}, Customer{"010-1", "서울 중구 1", "2층", "", ""});
    // After the item lines come a 42-column rule, 27 + 15, then phone and address.
    QCOMPARE(withAddress.mid(1), (QStringList{QString(42, QLatin1Char('-')), QStringLiteral("고객전화 : 010-1"),
                                              QStringLiteral("주소 : 서울 중구 1 2층")}));
}

void TestOrderController::printWithoutPrinterShowsTheReceipt()
{
    m_pos->session.StoreName = QStringLiteral("행복반점");
    open();
    press(Jajang);
    // No devices, so the receipt goes to a preview signal instead of a printer.
    QSignalSpy preview(m_order.get(), &OrderController::printPreview);
    QSignalSpy closed(m_order.get(), &OrderController::closeRequested);
    m_order->printOrder();
    QCOMPARE(preview.size(), 1);
    // As the printer would print it: the control bytes act, none shows.
    const auto receipt = preview.first().first().value<PrintedDocument>();
    QStringList text;
    for (const PrintLine &line : receipt.lines)
        text << line.text();
    QVERIFY(text.contains(orderPrintLines(m_order->lines(), {}).first()));
    QVERIFY(text.contains(QStringLiteral("가맹점 명 :행복반점")));
    // No control character may reach the shown text.
    for (const QString &line : text)
        QVERIFY2(std::none_of(line.cbegin(), line.cend(), [](QChar c) { return c.unicode() < 0x20; }), qPrintable(line));
    QCOMPARE(receipt.lines.first().align, PrintLine::Align::Centre);
    QCOMPARE(receipt.lines.first().text().trimmed(), QStringLiteral("매 출 표(고객용)"));
    QVERIFY(receipt.lines.first().runs.first().doubleWidth);
    // The drawer pulse and cut are kept as flags on the document, not as text.
    QVERIFY(receipt.drawerPulsed && receipt.cut);
    QCOMPARE(closed.size(), 1);
}

// "주문서출력" prints the receipt on the terminal's printer and the open
// lines, with their options, on the kitchen printer.
void TestOrderController::printedOrderGoesToTheKitchen()
{
    qx::ManualClock clock(QDateTime(QDate(2026, 12, 13), QTime(18, 0)));
    QList<qx::pos::test::MemorySerialLink *> links;
    // Each link the factory makes is recorded, so the test can read what every port was sent.
    PosDevices devices(
        [&links] {
            auto made = std::make_unique<qx::pos::test::MemorySerialLink>();
            links << made.get();
            return made;
        },
        qx::IniFile(), clock);
    StoreDeviceSettings settings;
    settings.terminal = {true, QStringLiteral("/dev/null"), QStringLiteral("9600")};
    settings.kitchen = {true, QStringLiteral("/dev/zero"), QStringLiteral("9600")};
    devices.LoadStoreSet(settings);
    // Terminal and kitchen open one link each: the first gets the receipt, the second the kitchen
    // slip.
    QCOMPARE(links.size(), 2);
    m_order = std::make_unique<OrderController>(m_pos->session, m_pos->db, &devices, &m_picker, m_pos->notices);
    QSignalSpy preview(m_order.get(), &OrderController::printPreview);
    open(1, 2);
    press(Jajang);
    press(Jajang);
    press(Tangsuyuk);
    select(Tangsuyuk);
    m_order->setLarge();
    m_order->printOrder();
    // With a printer present, no preview is shown.
    QVERIFY(preview.isEmpty());
    QVERIFY(links.at(0)->written.contains(qx::toCodePage(QStringLiteral("매 출 표(고객용)"))));
    const QList<PrintedDocument> kitchen = readDocuments(links.at(1)->written);
    QCOMPARE(kitchen.size(), 1);
    QStringList text;
    for (const PrintLine &line : kitchen.first().lines)
        text << line.text().trimmed();
    QVERIFY2(text.contains(QStringLiteral("1층 3번 테이블")), qPrintable(text.join('|')));
    QVERIFY2(text.contains(QStringLiteral("짜장면") + QString(10, QLatin1Char(' ')) + QStringLiteral(" x2")), qPrintable(text.join('|')));
    QVERIFY2(text.contains(QStringLiteral("+ 곱배기")), qPrintable(text.join('|')));
}

void TestOrderController::deliveryHandOver_data()
{
    QTest::addColumn<bool>("known");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("text");
    // Phone, address, detail, coordinates and amount: 2 × 7,000 delivered = 14,000.
    QTest::newRow("known customer") << true << qx::mrOk << QStringLiteral("010-7777-8888|서울 중구 1|2층|37.5,127.0|14000");
    // An unknown customer sends empty fields and a bare comma for the coordinates.
    QTest::newRow("unknown, go on") << false << qx::mrOk << QStringLiteral("010-7777-8888|||,|14000");
    QTest::newRow("unknown, stop") << false << qx::mrCancel << QString();
}

void TestOrderController::deliveryHandOver()
{
    QFETCH(bool, known);
    QFETCH(int, answer);
    QFETCH(QString, text);
    const QString tel = QStringLiteral("010-7777-8888");
    if (known)
        m_pos->addMember(tel, QStringLiteral("박"), QStringLiteral("서울 중구 1"), QStringLiteral("2층"), "37.5", "127.0");
    openDelivery(9, tel);
    press(Jajang);
    press(Jajang);
    // The answer is used only when the customer is unknown and the question is asked.
    m_pos->presenter.answers << answer;
    QSignalSpy handed(m_order.get(), &OrderController::deliveryRequested);
    QSignalSpy closed(m_order.get(), &OrderController::closeRequested);
    m_order->requestDelivery();
    QCOMPARE(m_pos->messages().contains(QStringLiteral("고객의 정보가 없습니다.\n\r그래도 배달페이지도 이동 하시겠습니까?")), !known);
    QCOMPARE(handed.size(), text.isEmpty() ? 0 : 1);
    // The window closes only when the order is handed over.
    QCOMPARE(closed.size(), handed.size());
    if (!text.isEmpty())
        QCOMPARE(handed.first().first().toString(), text);
}

QTEST_GUILESS_MAIN(TestOrderController)
#include "test_order_controller.moc"
