/*
 * Drives the order window for one table or delivery. open loads the menu, the categories and the
 * lines for a target. Every edit is written through the order store and then the lines are
 * reloaded, which emits linesChanged for the views. Payments go to OrderPayment, whose signals are
 * passed on or handled here. The selection is kept by line uid rather than row, so a reload keeps
 * it while that line still exists.
 */
#include "pos/order/order_controller.h"

#include "pos/devices/pos_devices.h"
#include "pos/order/member_picker.h"

#include "core/clock.h"
#include "core/code_page.h"
#include "core/money.h"

#include <algorithm>

namespace qx::pos {

namespace {

const QString PaidLineLocked = QStringLiteral("결제가 완료된 주문은 변경할 수 없습니다.");

} // namespace

// Each item line is the name padded to 27 and the formatted amount padded to 15. The customer
// block is added only when there is a first address line, so an order without one prints its items
// only.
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

// m_points is built from m_customers and m_orders, and m_payment from m_orders and m_points. C++
// builds members in declaration order, so those must be declared earlier.
OrderController::OrderController(const TUSER_INFO &session, TmsDB &db, PosDevices *devices, MemberPicker *picker,
                                 PosConfirmer &confirmer, QObject *parent)
    : NoticeSource(parent)
    , m_session(session)
    , m_devices(devices)
    , m_picker(picker)
    , m_confirmer(confirmer)
    , m_menuStore(db, session.StoreID)
    , m_orders(db, session.StoreID)
    , m_customers(db, session.StoreID)
    , m_points(m_customers, m_orders)
    , m_payment(m_orders, m_points, devices, confirmer)
{
    // Notices, status, terminal wait and payment end are passed on. An approval may switch the
    // window to the approved order.
    connect(&m_payment, &NoticeSource::notice, this, &NoticeSource::notice);
    connect(&m_payment, &OrderPayment::statusChanged, this, &OrderController::setStatus);
    connect(&m_payment, &OrderPayment::terminalWaitChanged, this, &OrderController::terminalWaitChanged);
    connect(&m_payment, &OrderPayment::approvalArrived, this, &OrderController::showApproved);
    connect(&m_payment, &OrderPayment::paymentEnded, this, &OrderController::paymentEnded);
}

void OrderController::open(const OrderTarget &target)
{
    m_target = target;
    // The customer is copied out so that pickMember and requestDelivery can change it without
    // touching m_target; order() merges the two again.
    m_customer = target.customer;
    m_payment.setShownOrder(target);
    m_selectedUid = -1;
    // With a customer telephone, the status shows the telephone and address; otherwise it is
    // empty.
    m_status = target.customer.tel.isEmpty()
        ? QString()
        : target.customer.tel + QLatin1Char(' ') + target.customer.addr1 + QLatin1Char(' ') + target.customer.addr2;
    // A delivery is priced as delivered; a table keeps the kind it had.
    if (target.delivery)
        m_priceKind = PriceKind::Delivery;
    emit priceKindChanged();
    // The full menu loads first, because showCategoryItems keeps only items found in m_menu.
    loadMenu();
    loadCategories();
    loadLines();
    emit statusChanged();
    emit memberInfoChanged();
}

void OrderController::loadCategories()
{
    const PosResult<QList<TCategory>> categories = m_menuStore.categories();
    // A failed read empties the list, yet the rest still runs and the item grid is cleared. The
    // codes are then normalized to two digits: "7" and "007" both become "07", and a non-numeric
    // code becomes "00".
    m_categories = categories.valueOr({});
    if (!categories)
        failed(QStringLiteral("TfrmSetOrder.LoadCategoryDB"), categories.cause(), ReadFailedText);
    // The buttons pick items by the two-digit code, whatever the row holds.
    for (TCategory &category : m_categories)
        category.nLCODE = QStringLiteral("%1").arg(category.nLCODE.toLongLong(), 2, 10, QLatin1Char('0'));
    emit categoriesChanged();
    // -1 means no category is pressed, and it stays so when the store has no categories.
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
    // The map is keyed by p_code, so a later row with the same code replaces an earlier one. After
    // a failed read the map stays empty and is still handed to m_points.
    m_menu.clear();
    const PosResult<QList<TProduct>> products = m_menuStore.products();
    if (!products)
        failed(QStringLiteral("TfrmSetOrder.loadMenu"), products.cause(), ReadFailedText);
    else
        for (const TProduct &product : *products)
            m_menu.insert(product.nP_CODE, product);
    m_points.setMenu(m_menu);
}

void OrderController::pressCategory(int index)
{
    // Out-of-range indexes, -1 included, are ignored.
    if (index < 0 || index >= m_categories.size())
        return;
    m_currentCategory = index;
    showCategoryItems(m_categories[index].nLCODE);
}

void OrderController::showCategoryItems(const QString &code)
{
    // Items come from the category query but are shown as their m_menu copies, so an item missing
    // from the full menu is left out.
    m_products.clear();
    const PosResult<QList<TProduct>> products = m_menuStore.products(code);
    if (!products)
        failed(QStringLiteral("TfrmSetOrder.ProductLoad"), products.cause(), ReadFailedText);
    else
        for (const TProduct &listed : *products)
            if (const TProduct *product = menuItem(listed.nP_CODE))
                m_products << *product;
    emit productsChanged();
}

const TProduct *OrderController::menuItem(const QString &code) const
{
    // The pointer points into m_menu and is valid until the next loadMenu.
    const auto it = m_menu.constFind(code);
    return it == m_menu.cend() ? nullptr : &*it;
}

bool OrderController::onOrder(const QString &code) const
{
    // Paid lines count too.
    return std::any_of(m_lines.cbegin(), m_lines.cend(), [&](const OrderLine &line) { return line.code == code; });
}

OrderTarget OrderController::order() const
{
    OrderTarget order = m_target;
    order.customer = m_customer;
    return order;
}

void OrderController::loadLines()
{
    // A failed read is reported, and the lines are still replaced, with an empty list.
    const PosResult<QList<OrderLine>> lines = m_orders.openLines(m_target);
    if (!lines)
        failed(QStringLiteral("TfrmSetOrder.OrderLoad"), lines.cause(), ReadFailedText);
    m_lines = lines.valueOr({});
    // The status follows the last line's bowlReturned and is left unchanged when there are no
    // lines.
    if (!m_lines.isEmpty())
        setStatus(m_lines.last().bowlReturned ? QStringLiteral("그릇 수거가 완료된 주문입니다.") : QString());
    // The selection survives a reload only if a line with the same uid is still there.
    if (!selectedLine())
        m_selectedUid = -1;
    emit linesChanged();
    emit selectionChanged();
}

void OrderController::changed(const PosWrite &written, const char *where)
{
    // Lines are reloaded even after a failed write, so the view shows what the database holds.
    if (!written)
        failed(QStringLiteral("TfrmSetOrder.") + QLatin1String(where), written.cause(), WriteFailedText);
    loadLines();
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
    // Only unpaid lines count. For example, a paid 8,000 line and an open 5,000 line give 5,000
    // here, while footer().amount gives 13,000.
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
    // Any out-of-range row clears the selection.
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
    // Pressing the active kind again, or None, clears the choice without repricing, so the lines
    // keep their prices.
    if (kind == m_priceKind || kind == PriceKind::None) {
        m_priceKind = PriceKind::None;
        emit priceKindChanged();
        return;
    }
    m_priceKind = kind;
    emit priceKindChanged();
    PosWrite repriced = Done{};
    // Each open line still on the menu is repriced at the new kind, keeping its count and portion.
    // The first failure is kept while the other lines are still tried.
    for (const OrderLine &line : std::as_const(m_lines)) {
        const TProduct *product = menuItem(line.code);
        if (line.paid() || !product)
            continue;
        if (const PosWrite one = m_orders.setLinePrice(line, line.count, product->price(kind, line.largePortion)); !one && repriced)
            repriced = one;
    }
    // The lines are reloaded once, after all updates.
    changed(repriced, "pressPriceKind");
    // The names are indexed by PriceKind's value: None, Store, Packing and Delivery are 0 to 3.
    // kind is never None here, so the empty name is not used.
    static const QString names[] = {QString(), QStringLiteral("매장가"), QStringLiteral("포장가"), QStringLiteral("배달가")};
    const QString &name = names[int(kind)];
    setStatus(name + QStringLiteral(" 처리를 하였습니다."));
    tell(name + QStringLiteral("로 처리를 하였습니다."));
}

void OrderController::pressItem(int index)
{
    if (index < 0 || index >= m_products.size())
        return;
    // Pressing an item that already has an open line raises that line's count by one and reprices
    // it at the current kind. A paid line with the same code never takes more.
    const TProduct product = m_products[index];
    const auto first = std::find_if(m_lines.cbegin(), m_lines.cend(),
                                    [&](const OrderLine &line) { return !line.paid() && line.code == product.nP_CODE; });
    if (first != m_lines.cend())
        changed(m_orders.setLinePrice(*first, first->count + 1, product.price(m_priceKind, first->largePortion)), "pressItem");
    else
        insertLine(product.nP_NAME, product.nP_CODE, product.price(m_priceKind, false));
}

void OrderController::insertLine(const QString &name, const QString &code, qint64 unitPrice)
{
    // The line is written with the current customer's telephone.
    changed(written(m_orders.addLine(m_target, name, code, unitPrice, m_customer.tel)), "insertLine");
}

// With no price kind chosen the options price as eaten in the store.
void OrderController::setNormal()
{
    const OrderLine *line = editableSelectedLine();
    const TProduct *product = line ? menuItem(line->code) : nullptr;
    if (!product)
        return;
    const PriceKind kind = m_priceKind == PriceKind::None ? PriceKind::Store : m_priceKind;
    changed(m_orders.setLineNormal(*line, product->price(kind, line->largePortion)), "setNormal");
}

void OrderController::setService()
{
    if (const OrderLine *line = editableSelectedLine())
        changed(m_orders.setLineService(*line), "setService");
}

void OrderController::setLarge()
{
    const OrderLine *line = editableSelectedLine();
    const TProduct *product = line ? menuItem(line->code) : nullptr;
    if (!product)
        return;
    const PriceKind kind = m_priceKind == PriceKind::None ? PriceKind::Store : m_priceKind;
    // The large-portion price of the current kind, or of Store when no kind is chosen.
    changed(m_orders.setLineLarge(*line, product->price(kind, true)), "setLarge");
}

// The first open line decides the new value for all open lines.
void OrderController::toggleWholeOrder(OrderOption option, bool OrderLine::*flag, const QString &statusText)
{
    // Only open lines are considered. If the first one is packed, every open line is unpacked,
    // whatever the others were.
    const auto first = std::find_if(m_lines.cbegin(), m_lines.cend(), [](const OrderLine &line) { return !line.paid(); });
    if (first == m_lines.cend())
        return;
    changed(m_orders.setOrderOption(m_target, option, !((*first).*flag)), "toggleWholeOrder");
    setStatus(statusText);
}

void OrderController::togglePacking()
{
    toggleWholeOrder(OrderOption::Packing, &OrderLine::packing, QStringLiteral("포장처리하였습니다."));
}

void OrderController::toggleBowl()
{
    toggleWholeOrder(OrderOption::Bowl, &OrderLine::bowl, QStringLiteral("그릇 수거처리를 하였습니다.."));
}

void OrderController::cancelLine()
{
    // With no selection, the user is asked to pick a line; a paid selection is refused by
    // editableSelectedLine with its own message.
    if (!selectedLine()) {
        tell(QStringLiteral("취소할 주문목록을 선택하십시오."));
        return;
    }
    const OrderLine *line = editableSelectedLine();
    if (!line)
        return;
    // On failure the lines are not reloaded and no success message is shown.
    if (const PosWrite deleted = m_orders.deleteLine(line->uid); !deleted) {
        failed(QStringLiteral("TfrmSetOrder.cancelLine"), deleted.cause(), WriteFailedText);
        return;
    }
    loadLines();
    tell(QStringLiteral("주문을 취소하였습니다."));
}

// Tables collect dishes as deliveries do: every paid line of the order is
// marked collected, once the first line is paid.
void OrderController::collectDishes()
{
    if (m_lines.isEmpty())
        return;
    // Only the first line decides: it must be a bowl order, and its dishes must already be
    // returned or it must be paid.
    const OrderLine &first = m_lines.first();
    if (!first.bowl) {
        tell(QStringLiteral("그릇 수거 주문이 아닙니다."));
        return;
    }
    if (!first.bowlReturned && !first.paid()) {
        tell(QStringLiteral("아직 결제가 진행되지 않았습니다..\r\n결제 처리를 먼저 확인하십시오."));
        return;
    }
    if (const PosWrite collected = m_orders.collectDishes(m_target); !collected) {
        failed(QStringLiteral("TfrmSetOrder.collectDishes"), collected.cause(), WriteFailedText);
        return;
    }
    // The window closes after success without reloading the lines.
    emit closeRequested();
}

void OrderController::payCash()
{
    // Cash is settled at once unless OrderPayment refuses because a terminal payment is still
    // waiting.
    if (!m_payment.refusedWhileWaiting())
        completePayment(CashFlag, {});
}

void OrderController::payStandAlone()
{
    // Same check as payCash, settled with the stand-alone flag.
    if (!m_payment.refusedWhileWaiting())
        completePayment(StandAloneFlag, {});
}

void OrderController::payCard()
{
    // The result comes back later through approvalArrived and paymentEnded.
    m_payment.payThroughTerminal(TerminalKind::Card, order(), m_lines);
}

void OrderController::payCashReceipt()
{
    m_payment.payThroughTerminal(TerminalKind::CashReceipt, order(), m_lines);
}

bool OrderController::completePayment(int flag, const TerminalResult &result)
{
    // The window's current lines and customer are settled together.
    return m_payment.settle(order(), m_lines, flag, result);
}

void OrderController::showApproved(const OrderTarget &approved)
{
    // An approval for another order opens that order here instead of reloading this one.
    if (sameOrder(m_target, approved))
        loadLines();
    else
        open(approved);
}

void OrderController::paymentEnded(const OrderTarget &paidOrder, bool paid)
{
    // An end for another order is ignored. A paid order closes the window; an unpaid one only
    // reloads.
    if (!sameOrder(m_target, paidOrder))
        return;
    loadLines();
    if (paid)
        emit closeRequested();
}

void OrderController::redeemPoints(qint64 points)
{
    // m_points answers how much of the request can be used on these lines for this telephone.
    const PosResult<qint64> usable = m_points.redeemable(m_customer.tel, points, m_lines);
    if (!usable) {
        failed(QStringLiteral("TfrmSetOrder.redeemPoints"), usable.cause(), ReadFailedText);
        return;
    }
    if (*usable <= 0) {
        tell(QStringLiteral("사용할 수 있는 포인트가 없습니다."));
        return;
    }
    // The points become a line with a negative price: 1,500 usable points add a -1,500 line.
    insertLine(QStringLiteral("포인트 사용"), PointLineCode, -*usable);
}

void OrderController::printOrder()
{
    if (m_lines.isEmpty())
        return;
    QStringList content = orderPrintLines(m_lines, m_customer);
    const qint64 total = footer().amount;
    // The printed date is the first 16 characters of the first line's wdate.
    const QString date = m_lines.first().wdate.left(16);
    const ReceiptStore store{m_session.StoreComnumber, m_session.StoreName, m_session.StoreAddress, m_session.COMTEL};
    const QStringList receipt = receiptLines(total, date, content, store);
    // Without devices, or when the receipt print fails, the receipt is shown as a preview instead.
    // printBytes encodes it, readDocuments reads it back, and the first document is emitted.
    if (!m_devices || !m_devices->CallReceiptPrint(total, date, content, store))
        emit printPreview(readDocuments(printBytes(receipt)).value(0));
    // The kitchen ticket is sent whatever happened to the receipt.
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
    // Tables are stored by position and shown from one, so table 4 prints as 5; a delivery number
    // is printed as it is.
    ticket.number = m_target.delivery ? m_target.table : m_target.table + 1;
    ticket.time = clock().now();
    for (const OrderLine &line : m_lines) {
        // Point lines and paid lines are skipped, so the ticket lists only what is still open.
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
    // A failed lookup is reported and then handled as if no member were found.
    const PosResult<QList<MemberRecord>> members = m_customers.withTel(m_customer.tel);
    if (!members)
        failed(QStringLiteral("TfrmSetOrder.requestDelivery"), members.cause(), ReadFailedText);
    if (members && !members->isEmpty()) {
        m_customer = customerOf(members->first());
    } else {
        // Only the telephone is kept; the address and position are emptied.
        m_customer = Customer{m_customer.tel, {}, {}, {}, {}};
        if (!m_confirmer.confirm(MessageKind::Warning, QStringLiteral("고객의 정보가 없습니다.\n\r그래도 배달페이지도 이동 하시겠습니까?")))
            return;
    }
    // The delivery page gets one '|'-joined text of five fields: telephone, first and second
    // address, "lat,lon" and the total.
    emit deliveryRequested(QStringList{m_customer.tel, m_customer.addr1, m_customer.addr2,
                                       m_customer.lat + QLatin1Char(',') + m_customer.lon, QString::number(footer().amount)}
                               .join(QLatin1Char('|')));
    emit closeRequested();
}

QString OrderController::memberInfo() const
{
    // Empty for tables and for deliveries without a telephone.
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
    // Points redeemed for one customer are never charged to another.
    if (choice->customer.tel != OrderPoints::customerOf(m_lines, m_customer))
        if (const PosWrite dropped = m_orders.deleteOpenLines(m_target, PointLineCode); !dropped)
            failed(QStringLiteral("TfrmSetOrder.pickMember"), dropped.cause(), WriteFailedText);
    // The chosen customer is applied even if dropping the earlier customer's point lines failed;
    // that failure is only reported.
    m_customer = choice->customer;
    setStatus(m_customer.tel + QLatin1Char(' ') + m_customer.addr1 + QLatin1Char(' ') + m_customer.addr2);
    emit memberInfoChanged();
    // The telephone is stored on the order and the lines are reloaded before any redemption, so
    // the points are checked against the current lines.
    attachCustomer(m_customer.tel);
    if (choice->redeemPoints > 0)
        redeemPoints(choice->redeemPoints);
    tell(QStringLiteral("고객 정보를 적용시켰습니다."));
}

void OrderController::attachCustomer(const QString &tel)
{
    changed(m_orders.setOrderCustomer(m_target, tel), "MemberInfoChange");
}

void OrderController::FormClose()
{
    // The status is cleared before orderClosed, so the next order opens without the previous text.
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
