#include "pos/order/order_controller.h"

#include "pos/devices/pos_devices.h"
#include "pos/order/member_picker.h"
#include "pos/pos_database.h"
#include "pos/sale_records.h"

#include "core/clock.h"
#include "core/code_page.h"
#include "core/money.h"

#include <QSqlRecord>

#include <algorithm>

namespace qx::pos {

namespace {

const QString PaidLineLocked = QStringLiteral("결제가 완료된 주문은 변경할 수 없습니다.");
const QString NothingToPay = QStringLiteral("결제할 주문이 없습니다.");

bool sameOrder(const OrderTarget &a, const OrderTarget &b)
{
    return a.delivery == b.delivery && a.table == b.table && (a.delivery || a.floor == b.floor);
}

bool flag(const QSqlRecord &row, const char *column)
{
    return number(row, column) == 1;
}

OrderLine lineOf(const QSqlRecord &row)
{
    OrderLine line;
    line.uid = number(row, "uid");
    line.name = text(row, "menu_name");
    line.code = text(row, "menu_code");
    line.count = number(row, "s_cnt");
    line.unitPrice = number(row, "s_danga");
    line.amount = number(row, "s_price");
    line.service = flag(row, "service_yn");
    line.packing = flag(row, "packing_yn");
    line.bowl = flag(row, "bowl_yn");
    line.bowlReturned = flag(row, "bowl_return_chk");
    line.largePortion = flag(row, "double_m");
    line.status = int(number(row, "order_status"));
    line.saleUid = number(row, "order_sale_uid");
    line.memberTel = text(row, "member_tel");
    line.wdate = dateTimeText(row.value(QStringLiteral("wdate")));
    return line;
}

} // namespace

int paymentMethod(int flag)
{
    switch (flag) {
    case CashReceiptFlag:
        return 3;
    case CardFlag:
        return 1;
    case StandAloneFlag:
        return 5;
    default:
        return 2;
    }
}

QStringList orderPrintLines(const QList<OrderLine> &lines, const Customer &customer)
{
    QStringList content;
    for (const OrderLine &line : lines)
        content << RightPad(line.name, QLatin1Char(' '), 27) + LeftPad(formatMoney(line.amount), QLatin1Char(' '), 15);
    if (!customer.addr1.isEmpty()) {
        content << QStringLiteral("------------------------------------------")
                << QStringLiteral("고객전화 : ") + customer.tel
                << QStringLiteral("주소 : ") + customer.addr1 + QLatin1Char(' ') + customer.addr2;
    }
    return content;
}

OrderController::OrderController(const TUSER_INFO &session, TmsDB &db, PosDevices *devices, MemberPicker *picker,
                                 PosConfirmer &confirmer, QObject *parent)
    : NoticeSource(parent)
    , m_session(session)
    , m_db(db)
    , m_devices(devices)
    , m_picker(picker)
    , m_confirmer(confirmer)
    , m_menuStore(db, session.StoreID)
{
    if (m_devices) {
        connect(m_devices, &PosDevices::OrderBuyEndProcess, this, &OrderController::terminalApproved);
        connect(m_devices, &PosDevices::OrderBuyCancel, this, &OrderController::terminalCancelled);
        connect(m_devices, &PosDevices::requestRefused, this, &OrderController::terminalRefused);
    }
    m_terminalTimer.setSingleShot(true);
    m_terminalTimer.setInterval(TerminalWaitMs);
    connect(&m_terminalTimer, &QTimer::timeout, this, &OrderController::terminalWaitExpired);
}

void OrderController::open(const OrderTarget &target)
{
    m_target = target;
    m_customer = target.customer;
    m_selectedUid = -1;
    m_status = target.customer.tel.isEmpty()
        ? QString()
        : target.customer.tel + QLatin1Char(' ') + target.customer.addr1 + QLatin1Char(' ') + target.customer.addr2;
    // A delivery is priced as delivered; a table keeps the kind it had.
    if (target.delivery)
        m_priceKind = PriceKind::Delivery;
    emit priceKindChanged();
    loadMenu();
    LoadCategoryDB();
    OrderLoad();
    emit statusChanged();
    emit memberInfoChanged();
}

void OrderController::LoadCategoryDB()
{
    std::optional<QList<TCategory>> categories = m_menuStore.categories();
    m_categories = categories.value_or(QList<TCategory>{});
    if (!categories)
        failed(m_db, QStringLiteral("TfrmSetOrder.LoadCategoryDB"), ReadFailedText);
    // The buttons pick items by the two-digit code, whatever the row holds.
    for (TCategory &category : m_categories)
        category.nLCODE = QStringLiteral("%1").arg(category.nLCODE.toLongLong(), 2, 10, QLatin1Char('0'));
    emit categoriesChanged();
    m_currentCategory = -1;
    if (m_categories.isEmpty()) {
        m_products.clear();
        emit productsChanged();
    } else {
        pressCategory(0);
    }
}

// Every item of the store, so that repricing a line does not depend on
// which category happens to be shown.
void OrderController::loadMenu()
{
    m_menu.clear();
    const std::optional<QList<TProduct>> products = m_menuStore.products();
    if (!products) {
        failed(m_db, QStringLiteral("TfrmSetOrder.loadMenu"), ReadFailedText);
        return;
    }
    for (const TProduct &product : *products)
        m_menu.insert(product.nP_CODE, product);
}

void OrderController::pressCategory(int index)
{
    if (index < 0 || index >= m_categories.size())
        return;
    m_currentCategory = index;
    ProductLoad(m_categories[index].nLCODE);
}

void OrderController::ProductLoad(const QString &code)
{
    m_products.clear();
    const std::optional<QList<TProduct>> products = m_menuStore.products(code);
    if (!products)
        failed(m_db, QStringLiteral("TfrmSetOrder.ProductLoad"), ReadFailedText);
    else
        for (const TProduct &listed : *products)
            if (const TProduct *product = menuItem(listed.nP_CODE))
                m_products << *product;
    emit productsChanged();
}

const TProduct *OrderController::menuItem(const QString &code) const
{
    const auto it = m_menu.constFind(code);
    return it == m_menu.cend() ? nullptr : &*it;
}

bool OrderController::onOrder(const QString &code) const
{
    return std::any_of(m_lines.cbegin(), m_lines.cend(), [&](const OrderLine &line) { return line.code == code; });
}

// The lines of this order. Dining lines only for a table: a delivery
// carries its number in table_no.
QString OrderController::orderCondition(QVariantMap &params) const
{
    params.insert(QStringLiteral("cid"), m_session.StoreID);
    if (m_target.delivery) {
        params.insert(QStringLiteral("delivery_idx"), m_target.table);
        return QStringLiteral(" and cid=:cid and delivery_yn=1 and delivery_idx=:delivery_idx");
    }
    params.insert(QStringLiteral("floor_no"), m_target.floor);
    params.insert(QStringLiteral("table_no"), m_target.table);
    return QStringLiteral(" and cid=:cid and floor_no=:floor_no and table_no=:table_no and delivery_yn=0");
}

void OrderController::OrderLoad()
{
    QVariantMap params;
    const QString condition = orderCondition(params);
    const std::optional<PosRows> rows = m_db.select(QStringLiteral("select * from order_list where uid > 0") + condition
                                                        + QStringLiteral(" and ( (order_status ='0')"
                                                                         " or (order_status ='1' "
                                                                         " and bowl_yn ='1' "
                                                                         " and bowl_return_chk ='0') )"
                                                                         " order by uid asc"),
                                                    params);
    m_lines.clear();
    if (!rows)
        failed(m_db, QStringLiteral("TfrmSetOrder.OrderLoad"), ReadFailedText);
    else
        for (const QSqlRecord &row : *rows)
            m_lines << lineOf(row);
    if (!m_lines.isEmpty())
        setStatus(m_lines.last().bowlReturned ? QStringLiteral("그릇 수거가 완료된 주문입니다.") : QString());
    if (!selectedLine())
        m_selectedUid = -1;
    emit linesChanged();
    emit selectionChanged();
}

OrderFooter OrderController::footer() const
{
    OrderFooter footer;
    for (const OrderLine &line : m_lines) {
        footer.count += line.count;
        footer.unitSum += line.unitPrice;
        footer.amount += line.amount;
    }
    return footer;
}

qint64 OrderController::openTotal() const
{
    qint64 total = 0;
    for (const OrderLine &line : m_lines)
        if (!line.paid())
            total += line.amount;
    return total;
}

int OrderController::selectedRow() const
{
    for (int row = 0; row < m_lines.size(); ++row)
        if (m_lines[row].uid == m_selectedUid)
            return row;
    return -1;
}

void OrderController::selectLine(int row)
{
    m_selectedUid = row >= 0 && row < m_lines.size() ? m_lines[row].uid : -1;
    emit selectionChanged();
}

const OrderLine *OrderController::selectedLine() const
{
    const int row = selectedRow();
    return row < 0 ? nullptr : &m_lines[row];
}

// The selected line when it may still change: lines of a completed sale
// (listed while their dishes are out) keep what was paid.
const OrderLine *OrderController::editableSelectedLine()
{
    const OrderLine *line = selectedLine();
    if (line && line->paid()) {
        tell(PaidLineLocked);
        return nullptr;
    }
    return line;
}

void OrderController::pressPriceKind(PriceKind kind)
{
    if (kind == m_priceKind || kind == PriceKind::None) {
        m_priceKind = PriceKind::None;
        emit priceKindChanged();
        return;
    }
    m_priceKind = kind;
    emit priceKindChanged();
    for (const OrderLine &line : std::as_const(m_lines)) {
        const TProduct *product = menuItem(line.code);
        if (line.paid() || !product)
            continue;
        setLinePrice(line, line.count, product->price(kind, line.largePortion));
    }
    OrderLoad();
    static const QString names[] = {QString(), QStringLiteral("매장가"), QStringLiteral("포장가"), QStringLiteral("배달가")};
    const QString &name = names[int(kind)];
    setStatus(name + QStringLiteral(" 처리를 하였습니다."));
    tell(name + QStringLiteral("로 처리를 하였습니다."));
}

// Count and unit price of a line; a service line stays free.
void OrderController::setLinePrice(const OrderLine &line, qint64 count, qint64 unitPrice)
{
    m_db.execute(QStringLiteral("update order_list SET      "
                                "   s_cnt = :s_cnt          "
                                "  ,s_danga = :s_danga      "
                                "  ,s_price = :s_price      "
                                "WHERE uid = :uid           "),
                 {{QStringLiteral("s_cnt"), count},
                  {QStringLiteral("s_danga"), unitPrice},
                  {QStringLiteral("s_price"), line.service ? 0 : unitPrice * count},
                  {QStringLiteral("uid"), line.uid}});
}

void OrderController::pressItem(int index)
{
    if (index < 0 || index >= m_products.size())
        return;
    const TProduct product = m_products[index];
    const auto first = std::find_if(m_lines.cbegin(), m_lines.cend(),
                                    [&](const OrderLine &line) { return !line.paid() && line.code == product.nP_CODE; });
    if (first != m_lines.cend()) {
        setLinePrice(*first, first->count + 1, product.price(m_priceKind, first->largePortion));
    } else {
        insertLine(product.nP_NAME, product.nP_CODE, product.price(m_priceKind, false));
    }
    OrderLoad();
}

// A new line of one unit. Delivery lines carry the delivery number and the
// customer's telephone; dining lines "0".
void OrderController::insertLine(const QString &name, const QString &code, qint64 unitPrice)
{
    const bool delivery = m_target.delivery;
    const std::optional<qint64> uid = m_db.insert(
        QStringLiteral("insert into order_list (cid, floor_no, table_no, menu_name, menu_code, s_cnt, s_danga, s_price,"
                       " add_price, wdate, order_status, service_yn, packing_yn, bowl_yn, double_m, delivery_yn,"
                       " delivery_idx, member_tel) VALUES (:cid, :floor_no, :table_no, :menu_name, :menu_code, :s_cnt,"
                       " :s_danga, :s_price, :add_price, :wdate, :order_status, :service_yn, :packing_yn, :bowl_yn,"
                       " :double_m, :delivery_yn, :delivery_idx, :member_tel)"),
        {{QStringLiteral("cid"), m_session.StoreID},
         {QStringLiteral("floor_no"), m_target.floor},
         {QStringLiteral("table_no"), m_target.table},
         {QStringLiteral("menu_name"), name},
         {QStringLiteral("menu_code"), code},
         {QStringLiteral("s_cnt"), 1},
         {QStringLiteral("s_danga"), unitPrice},
         {QStringLiteral("s_price"), unitPrice},
         {QStringLiteral("add_price"), 0},
         {QStringLiteral("wdate"), nowText()},
         {QStringLiteral("order_status"), 0},
         {QStringLiteral("service_yn"), 0},
         {QStringLiteral("packing_yn"), 0},
         {QStringLiteral("bowl_yn"), 0},
         {QStringLiteral("double_m"), 0},
         {QStringLiteral("delivery_yn"), delivery ? 1 : 0},
         {QStringLiteral("delivery_idx"), delivery ? m_target.table : 0},
         {QStringLiteral("member_tel"), delivery ? m_customer.tel : QStringLiteral("0")}});
    if (!uid)
        failed(m_db, QStringLiteral("TfrmSetOrder.insertLine"), QStringLiteral("db error"));
}

void OrderController::updateSelected(const QString &tsql, const QVariantMap &values)
{
    m_db.execute(tsql, values);
    OrderLoad();
}

// With no price kind chosen the options price as eaten in the store.
void OrderController::setNormal()
{
    const OrderLine *line = editableSelectedLine();
    const TProduct *product = line ? menuItem(line->code) : nullptr;
    if (!product)
        return;
    const PriceKind kind = m_priceKind == PriceKind::None ? PriceKind::Store : m_priceKind;
    const qint64 unit = product->price(kind, line->largePortion);
    updateSelected(QStringLiteral("update order_list SET"
                                  "  s_danga = :s_danga   "
                                  "  ,s_price = :s_price   "
                                  "  ,service_yn = 0   "
                                  "  ,packing_yn = 0   "
                                  "WHERE uid = :uid     "),
                   {{QStringLiteral("s_danga"), unit},
                    {QStringLiteral("s_price"), unit * line->count},
                    {QStringLiteral("uid"), line->uid}});
}

void OrderController::setService()
{
    const OrderLine *line = editableSelectedLine();
    if (!line)
        return;
    updateSelected(QStringLiteral("update order_list SET"
                                  " s_price = 0   "
                                  " ,service_yn = 1   "
                                  " ,double_m = 0   "
                                  "WHERE uid = :uid     "),
                   {{QStringLiteral("uid"), line->uid}});
}

void OrderController::setLarge()
{
    const OrderLine *line = editableSelectedLine();
    const TProduct *product = line ? menuItem(line->code) : nullptr;
    if (!product)
        return;
    const PriceKind kind = m_priceKind == PriceKind::None ? PriceKind::Store : m_priceKind;
    const qint64 unit = product->price(kind, true);
    updateSelected(QStringLiteral("update order_list SET"
                                  "  s_danga = :s_danga   "
                                  "  ,s_price = :s_price   "
                                  " ,service_yn = 0   "
                                  " ,double_m = 1   "
                                  "WHERE uid = :uid     "),
                   {{QStringLiteral("s_danga"), unit},
                    {QStringLiteral("s_price"), unit * line->count},
                    {QStringLiteral("uid"), line->uid}});
}

// The first open line decides the new value for all open lines.
void OrderController::toggleWholeOrder(const char *column, bool OrderLine::*flag, const QString &statusText)
{
    const auto first = std::find_if(m_lines.cbegin(), m_lines.cend(), [](const OrderLine &line) { return !line.paid(); });
    if (first == m_lines.cend())
        return;
    QVariantMap params;
    const QString condition = orderCondition(params);
    params.insert(QStringLiteral("value"), (*first).*flag ? 0 : 1);
    m_db.execute(QStringLiteral("update order_list SET %1 = :value WHERE uid > 0").arg(QLatin1String(column)) + condition
                     + QStringLiteral(" and order_status=0"),
                 params);
    OrderLoad();
    setStatus(statusText);
}

void OrderController::togglePacking()
{
    toggleWholeOrder("packing_yn", &OrderLine::packing, QStringLiteral("포장처리하였습니다."));
}

void OrderController::toggleBowl()
{
    toggleWholeOrder("bowl_yn", &OrderLine::bowl, QStringLiteral("그릇 수거처리를 하였습니다.."));
}

void OrderController::cancelLine()
{
    if (!selectedLine()) {
        tell(QStringLiteral("취소할 주문목록을 선택하십시오."));
        return;
    }
    const OrderLine *line = editableSelectedLine();
    if (!line)
        return;
    if (!m_db.execute(QStringLiteral("delete from order_list  where uid = :uid"), {{QStringLiteral("uid"), line->uid}})) {
        failed(m_db, QStringLiteral("TfrmSetOrder.cancelLine"), QStringLiteral("db error"));
        return;
    }
    OrderLoad();
    tell(QStringLiteral("주문을 취소하였습니다."));
}

// Tables collect dishes as deliveries do: every paid line of the order is
// marked collected, once the first line is paid.
void OrderController::collectDishes()
{
    if (m_lines.isEmpty())
        return;
    const OrderLine &first = m_lines.first();
    if (!first.bowl) {
        tell(QStringLiteral("그릇 수거 주문이 아닙니다."));
        return;
    }
    if (!first.bowlReturned && !first.paid()) {
        tell(QStringLiteral("아직 결제가 진행되지 않았습니다..\r\n결제 처리를 먼저 확인하십시오."));
        return;
    }
    QVariantMap params;
    const QString condition = orderCondition(params);
    if (!m_db.execute(QStringLiteral("update order_list SET bowl_return_chk = 1 WHERE uid > 0") + condition
                          + QStringLiteral(" and order_status=1"),
                      params)) {
        failed(m_db, QStringLiteral("TfrmSetOrder.collectDishes"), QStringLiteral("db error"));
        return;
    }
    emit closeRequested();
}

void OrderController::payCash()
{
    if (!refusedWhileWaiting())
        OrderBuyEndProcess(CashFlag, {});
}

void OrderController::payStandAlone()
{
    if (!refusedWhileWaiting())
        OrderBuyEndProcess(StandAloneFlag, {});
}

void OrderController::payCard()
{
    payThroughTerminal(TerminalKind::Card);
}

void OrderController::payCashReceipt()
{
    payThroughTerminal(TerminalKind::CashReceipt);
}

// While the terminal holds a request, a second payment of the same lines
// would leave its approval with nothing to settle.
bool OrderController::refusedWhileWaiting()
{
    if (!m_waiting)
        return false;
    tell(QStringLiteral("카드단말기의 응답을 기다리고 있습니다."));
    return true;
}

// The terminal's approval completes the payment when it arrives. Without a
// terminal the counter may have used a stand-alone one; that is recorded as such.
void OrderController::payThroughTerminal(TerminalKind kind)
{
    if (refusedWhileWaiting())
        return;
    const qint64 total = openTotal();
    if (std::none_of(m_lines.cbegin(), m_lines.cend(), [](const OrderLine &line) { return !line.paid(); })) {
        tell(NothingToPay);
        return;
    }
    if (m_devices && m_devices->isOpen(PosDevices::Device::Terminal)) {
        if (!m_devices->SendSaling(kind, total))
            return;
        m_waiting = TerminalWait{m_target, total};
        m_terminalTimer.start();
        setStatus(QStringLiteral("카드단말기 승인을 기다리고 있습니다."));
        emit terminalWaitChanged();
        return;
    }
    if (m_confirmer.confirm(MessageKind::Question, QStringLiteral("카드 단말기가 연결되어 있지 않습니다.\n별도 단말기로 결제하셨습니까?")))
        OrderBuyEndProcess(StandAloneFlag, {});
}

void OrderController::endTerminalWait()
{
    m_terminalTimer.stop();
    m_waiting.reset();
    emit terminalWaitChanged();
}

void OrderController::terminalWaitExpired()
{
    if (!m_waiting)
        return;
    endTerminalWait();
    setStatus(QStringLiteral("카드단말기의 응답이 없습니다. 단말기를 확인하고 다시 결제하십시오."));
}

void OrderController::terminalRefused()
{
    if (!m_waiting)
        return;
    endTerminalWait();
    setStatus(QStringLiteral("카드단말기가 결제를 거절했습니다."));
    emit notice(PosNotice{MessageKind::Warning, QStringLiteral("카드단말기가 결제를 거절했습니다."), {}});
}

void OrderController::terminalApproved(int flag, const TerminalResult &result)
{
    const std::optional<TerminalWait> waiting = m_waiting;
    if (m_waiting)
        endTerminalWait();
    if (!waiting) {
        returnApproval(result, QStringLiteral("기다리는 결제 요청이 없는 승인입니다."));
        return;
    }
    // The approval settles the order it was asked for, whichever is shown now.
    if (sameOrder(m_target, waiting->target))
        OrderLoad();
    else
        open(waiting->target);
    if (!settleApproval(flag, result))
        returnApproval(result, QStringLiteral("승인된 결제를 주문에 기록하지 못했습니다."));
}

// An answer too short to carry the amount settles what is still open, as the
// terminal's short completion always did; otherwise the amount must be it.
bool OrderController::settleApproval(int flag, const TerminalResult &result)
{
    if (std::none_of(m_lines.cbegin(), m_lines.cend(), [](const OrderLine &line) { return !line.paid(); }))
        return false;
    if (!result.amount.trimmed().isEmpty() && result.amount.trimmed().toLongLong() != openTotal())
        return false;
    return OrderBuyEndProcess(flag, result);
}

// The card was charged and nothing can be settled with it: the approval is
// kept as a sale of its own and the terminal is asked to cancel it, so the
// money is never taken without a record.
void OrderController::returnApproval(const TerminalResult &result, const QString &reason)
{
    const qint64 amount = result.amount.trimmed().toLongLong();
    if (!OrderSaleInput(paymentMethod(result.flag), amount, result))
        failed(m_db, QStringLiteral("TfrmSetOrder.returnApproval"), QStringLiteral("db error"));
    m_returnedApprovals.insert(result.approvalNumber);
    const TerminalKind kind = result.flag == CashReceiptFlag ? TerminalKind::CashReceipt : TerminalKind::Card;
    if (m_devices && m_devices->SendCancelSaling(kind, result.approvalNumber, result.approvalDate, amount, 1)) {
        emit notice(PosNotice{MessageKind::Warning, reason + QStringLiteral("\n승인 %1원을 단말기에 취소 요청했습니다.").arg(formatMoney(amount)), {}});
        return;
    }
    emit notice(PosNotice{MessageKind::Error,
                          reason + QStringLiteral("\n승인 %1원의 취소 요청을 보내지 못했습니다. 매출현황에서 취소하십시오.").arg(formatMoney(amount)),
                          {}});
}

void OrderController::terminalCancelled(const TerminalResult &result)
{
    if (!m_returnedApprovals.remove(result.approvalNumber))
        return;
    const std::optional<qint64> uid = saleOfApproval(m_db, m_session.StoreID, result.cardNumber, result.approvalNumber);
    if (!uid || *uid <= 0 || cancelSale(m_db, m_session.StoreID, *uid, 1, result.amount.toLongLong()) == CancelOutcome::Failed) {
        failed(m_db, QStringLiteral("TfrmSetOrder.terminalCancelled"), QStringLiteral("db error"));
        return;
    }
    tell(QStringLiteral("승인 %1원이 취소되었습니다.").arg(formatMoney(result.amount.toLongLong())));
}

bool OrderController::OrderBuyEndProcess(int flag, const TerminalResult &result)
{
    QList<OrderLine> open;
    for (const OrderLine &line : std::as_const(m_lines))
        if (!line.paid())
            open << line;
    if (open.isEmpty()) {
        tell(NothingToPay);
        return false;
    }
    if (!m_db.transaction()) {
        failed(m_db, QStringLiteral("TfrmSetOrder.OrderBuyEndProcess"), QStringLiteral("db error"));
        return false;
    }
    const std::optional<qint64> saleUid = OrderSaleInput(paymentMethod(flag), openTotal(), result);
    const PointsSettlement points =
        saleUid && OrderListUpdate(*saleUid) ? settlePoints(*saleUid, open) : PointsSettlement::Failed;
    const bool stored = points == PointsSettlement::Settled && m_db.commit();
    if (!stored) {
        m_db.rollback();
        if (points == PointsSettlement::Short)
            tell(QStringLiteral("고객의 포인트 잔액이 사용한 포인트보다 적어 결제하지 못했습니다."));
        else
            failed(m_db, QStringLiteral("TfrmSetOrder.OrderBuyEndProcess"), QStringLiteral("db error"));
        OrderLoad();
        return false;
    }
    tell(QStringLiteral("결제 처리되었습니다."));
    OrderLoad();
    emit closeRequested();
    return true;
}

std::optional<qint64> OrderController::OrderSaleInput(int method, qint64 total, const TerminalResult &result)
{
    // Payments without the terminal leave the first amount empty.
    const QVariant firstAmount = result.amount.trimmed().isEmpty() ? QVariant(QMetaType(QMetaType::LongLong))
                                                                   : QVariant(result.amount.trimmed().toLongLong());
    return m_db.insert(
        QStringLiteral("insert into order_sale (cid, floor_no, table_no, tot_price, price_1st, price_2nd, price_1st_method,"
                       " price_2nd_method, wdate, cancel_yn, cancel_date, result_card_num, result_ok_num, result_sale_date,"
                       " result_sale_time, result_seq_num, result_store_num, result_store_id, buy_type) VALUES (:cid,"
                       " :floor_no, :table_no, :tot_price, :price_1st, :price_2nd, :price_1st_method, :price_2nd_method,"
                       " :wdate, :cancel_yn, :cancel_date, :result_card_num, :result_ok_num, :result_sale_date,"
                       " :result_sale_time, :result_seq_num, :result_store_num, :result_store_id, :buy_type)"),
        {{QStringLiteral("cid"), m_session.StoreID},
         {QStringLiteral("floor_no"), m_target.floor},
         {QStringLiteral("table_no"), m_target.table},
         {QStringLiteral("tot_price"), total},
         {QStringLiteral("price_1st"), firstAmount},
         {QStringLiteral("price_2nd"), QVariant(QMetaType(QMetaType::LongLong))},
         {QStringLiteral("price_1st_method"), method},
         {QStringLiteral("price_2nd_method"), 0},
         {QStringLiteral("wdate"), nowText()},
         {QStringLiteral("cancel_yn"), 0},
         {QStringLiteral("cancel_date"), QString()},
         {QStringLiteral("result_card_num"), result.cardNumber},
         {QStringLiteral("result_ok_num"), result.approvalNumber},
         {QStringLiteral("result_sale_date"), result.approvalDate},
         {QStringLiteral("result_sale_time"), result.approvalTime},
         {QStringLiteral("result_seq_num"), result.sequenceNumber},
         {QStringLiteral("result_store_num"), result.merchantNumber},
         {QStringLiteral("result_store_id"), result.terminalId},
         {QStringLiteral("buy_type"), method}});
}

bool OrderController::OrderListUpdate(qint64 saleUid)
{
    QVariantMap params;
    const QString condition = orderCondition(params);
    params.insert(QStringLiteral("order_status"), 1);
    params.insert(QStringLiteral("order_sale_uid"), saleUid);
    return m_db.execute(QStringLiteral("update order_list SET"
                                       " order_status = :order_status   "
                                       ",order_sale_uid = :order_sale_uid   "
                                       "WHERE uid > 0")
                            + condition + QStringLiteral(" and order_status = 0"),
                        params);
}

std::optional<std::pair<qint64, qint64>> OrderController::memberPoints(const QString &tel)
{
    const std::optional<PosRows> rows = m_db.select(QStringLiteral("select uid, point from member where uid > 0"
                                                                   " and cid=:cid"
                                                                   " and tel=:tel"
                                                                   " order by uid asc"),
                                                    {{QStringLiteral("cid"), m_session.StoreID},
                                                     {QStringLiteral("tel"), tel}});
    if (!rows || rows->isEmpty())
        return std::nullopt;
    return std::pair{number(rows->first(), "uid"), number(rows->first(), "point")};
}

// Whose points the lines move: the customer they were taken for (every
// open line carries the attached customer's telephone, a table's "0" none).
QString OrderController::pointsCustomer(const QList<OrderLine> &lines) const
{
    for (const OrderLine &line : lines)
        if (!line.memberTel.isEmpty() && line.memberTel != QLatin1String("0"))
            return line.memberTel;
    return m_customer.tel == QLatin1String("0") ? QString() : m_customer.tel;
}

// The customer earns each paid item's rate and pays the redeemed points, in
// the payment's transaction; what moved is kept on the sale, so that its
// cancellation moves it back. A balance never goes below zero.
OrderController::PointsSettlement OrderController::settlePoints(qint64 saleUid, const QList<OrderLine> &paidLines)
{
    qint64 change = 0;
    for (const OrderLine &line : paidLines) {
        if (line.code == PointLineCode)
            change += line.amount; // negative: points spent
        else if (const TProduct *product = menuItem(line.code))
            change += line.amount * product->nPOINT_RATE / 100;
    }
    const QString tel = pointsCustomer(paidLines);
    const auto member = tel.isEmpty() ? std::nullopt : memberPoints(tel);
    if (change == 0 || (!member && change > 0))
        return PointsSettlement::Settled;
    if (!member || member->second + change < 0)
        return PointsSettlement::Short;
    const bool ok = m_db.execute(QStringLiteral("update member SET point = point + :change WHERE uid = :uid"
                                                " and point + :change2 >= 0"),
                                 {{QStringLiteral("change"), change},
                                  {QStringLiteral("change2"), change},
                                  {QStringLiteral("uid"), member->first}})
        && m_db.execute(QStringLiteral("update order_sale SET point_member_uid = :member, point_change = :change"
                                       " WHERE uid = :uid"),
                        {{QStringLiteral("member"), member->first},
                         {QStringLiteral("change"), change},
                         {QStringLiteral("uid"), saleUid}});
    return ok ? PointsSettlement::Settled : PointsSettlement::Failed;
}

void OrderController::redeemPoints(qint64 points)
{
    const auto member = memberPoints(m_customer.tel);
    qint64 pending = 0;
    for (const OrderLine &line : std::as_const(m_lines))
        if (!line.paid() && line.code == PointLineCode)
            pending -= line.amount;
    const qint64 usable = std::min({points, member ? member->second - pending : 0, openTotal()});
    if (usable <= 0) {
        tell(QStringLiteral("사용할 수 있는 포인트가 없습니다."));
        return;
    }
    insertLine(QStringLiteral("포인트 사용"), PointLineCode, -usable);
    OrderLoad();
}

// Points redeemed for one customer are never charged to another.
void OrderController::dropRedeemedPoints()
{
    QVariantMap params;
    const QString condition = orderCondition(params);
    params.insert(QStringLiteral("code"), PointLineCode);
    if (!m_db.execute(QStringLiteral("delete from order_list where uid > 0") + condition
                          + QStringLiteral(" and menu_code = :code and order_status = 0"),
                      params))
        failed(m_db, QStringLiteral("TfrmSetOrder.dropRedeemedPoints"), QStringLiteral("db error"));
}

void OrderController::printOrder()
{
    if (m_lines.isEmpty())
        return;
    QStringList content = orderPrintLines(m_lines, m_customer);
    const qint64 total = footer().amount;
    const QString date = m_lines.first().wdate.left(16);
    const ReceiptStore store{m_session.StoreComnumber, m_session.StoreName, m_session.StoreAddress, m_session.COMTEL};
    const QStringList receipt = receiptLines(total, date, content, store);
    if (!m_devices || !m_devices->CallReceiptPrint(total, date, content, store))
        emit printPreview(readDocuments(printBytes(receipt)).value(0));
    if (m_devices)
        m_devices->printKitchenTicket(kitchenTicket());
    emit closeRequested();
}

// What the kitchen cooks for this order: its items with their options
// (redeemed points are no dish).
KitchenTicket OrderController::kitchenTicket() const
{
    KitchenTicket ticket;
    ticket.destination = m_target.delivery ? KitchenTicket::Destination::Delivery : KitchenTicket::Destination::Table;
    ticket.floor = m_target.floor;
    ticket.number = m_target.delivery ? m_target.table : m_target.table + 1;
    ticket.time = clock().now();
    for (const OrderLine &line : m_lines) {
        if (line.code == PointLineCode || line.paid())
            continue;
        KitchenItem item{line.name, int(line.count), {}};
        if (line.largePortion)
            item.options << QStringLiteral("곱배기");
        if (line.packing)
            item.options << QStringLiteral("포장");
        if (line.service)
            item.options << QStringLiteral("서비스");
        ticket.items << item;
    }
    return ticket;
}

void OrderController::requestDelivery()
{
    const std::optional<PosRows> rows = m_db.select(QStringLiteral("select * from member where uid > 0"
                                                                   " and cid=:cid"
                                                                   " and tel=:tel"),
                                                    {{QStringLiteral("cid"), m_session.StoreID},
                                                     {QStringLiteral("tel"), m_customer.tel}});
    if (rows && !rows->isEmpty()) {
        const QSqlRecord &row = rows->first();
        m_customer = Customer{m_customer.tel, text(row, "zip1"), text(row, "zip2"), text(row, "gps_lat"), text(row, "gps_lon")};
    } else {
        m_customer = Customer{m_customer.tel, {}, {}, {}, {}};
        if (!m_confirmer.confirm(MessageKind::Warning, QStringLiteral("고객의 정보가 없습니다.\n\r그래도 배달페이지도 이동 하시겠습니까?")))
            return;
    }
    emit deliveryRequested(QStringList{m_customer.tel, m_customer.addr1, m_customer.addr2,
                                       m_customer.lat + QLatin1Char(',') + m_customer.lon, QString::number(footer().amount)}
                               .join(QLatin1Char('|')));
    emit closeRequested();
}

QString OrderController::memberInfo() const
{
    if (!m_target.delivery || m_customer.tel.isEmpty())
        return {};
    return QLatin1Char('[') + m_customer.tel + QStringLiteral("] ") + m_customer.addr1 + QLatin1Char(' ') + m_customer.addr2;
}

void OrderController::pickMember()
{
    if (!m_picker)
        return;
    const std::optional<MemberChoice> choice = m_picker->pick();
    if (!choice)
        return;
    if (choice->customer.tel != pointsCustomer(m_lines))
        dropRedeemedPoints();
    m_customer = choice->customer;
    setStatus(m_customer.tel + QLatin1Char(' ') + m_customer.addr1 + QLatin1Char(' ') + m_customer.addr2);
    emit memberInfoChanged();
    MemberInfoChange(m_customer.tel);
    if (choice->redeemPoints > 0)
        redeemPoints(choice->redeemPoints);
    tell(QStringLiteral("고객 정보를 적용시켰습니다."));
}

void OrderController::MemberInfoChange(const QString &tel)
{
    QVariantMap params;
    const QString condition = orderCondition(params);
    params.insert(QStringLiteral("member_tel"), tel);
    m_db.execute(QStringLiteral("update order_list SET member_tel = :member_tel WHERE uid > 0") + condition
                     + QStringLiteral(" and order_status='0'"),
                 params);
    OrderLoad();
}

void OrderController::FormClose()
{
    m_status.clear();
    emit statusChanged();
    emit orderClosed(m_target);
}

void OrderController::setStatus(const QString &text)
{
    m_status = text;
    emit statusChanged();
}

} // namespace qx::pos
