/*
 * Drives the sales list: it keeps a date range, the sales in it and the lines of one selected
 * sale, and carries out cancellations. A sale paid by another method is cancelled in the database
 * at once. A card or cash-receipt sale is sent to the terminal instead, and the database changes
 * only when its cancel result comes back through recordTerminalCancel; a refusal comes through
 * terminalRefused. m_waitingForTerminal ties a request to its answer, so only answers this list
 * asked for are announced. The selection is kept by sale uid rather than by row, so it survives
 * reloads.
 */
#include "pos/sales/sales_list_controller.h"

#include "pos/devices/pos_devices.h"

#include "core/clock.h"
#include "core/money.h"

#include <utility>

namespace qx::pos {

namespace {

// These are the values of a sale's method1st that go through the terminal.
enum PaymentMethod { Card = 1, CashReceipt = 3 };

} // namespace

SalesListController::SalesListController(const TUSER_INFO &session, TmsDB &db, PosDevices *devices,
                                         PosConfirmer &confirmer, QObject *parent)
    : NoticeSource(parent)
    , m_session(session)
    , m_orders(db, session.StoreID)
    , m_devices(devices)
    , m_confirmer(confirmer)
    , m_start(clock().now().date())
    , m_end(m_start)
{
    // Without devices no terminal answer is heard, and cancelSelected reports that no terminal is
    // connected.
    if (m_devices) {
        connect(m_devices, &PosDevices::OrderBuyCancel, this, &SalesListController::recordTerminalCancel);
        connect(m_devices, &PosDevices::requestRefused, this, &SalesListController::terminalRefused);
    }
}

PosDevices *SalesListController::devices() const
{
    return m_devices;
}

void SalesListController::FormShow()
{
    // Each showing resets the range to today and reloads, dropping any range chosen before.
    setRange(clock().now().date(), clock().now().date());
    loadSales();
}

void SalesListController::setRange(const QDate &start, const QDate &end)
{
    m_start = start;
    m_end = end;
    emit rangeChanged();
}

// The payment's time is stored as "yyyy-MM-dd hh:mm:ss" text, so the whole
// days of the range compare as text and the store's date index serves it.
void SalesListController::loadSales()
{
    // A failed read is reported and then treated as an empty list, so rows from an earlier range
    // are not left showing.
    PosResult<QList<SaleRow>> sales = m_orders.sales(m_start, m_end, m_excludeCancelled);
    if (!sales)
        failed(QStringLiteral("TfrmOrderList.LoadData"), sales.cause(), ReadFailedText);
    m_sales.setRows(sales.valueOr({}));
    // The selected uid survives a reload only if that sale is still listed; otherwise the
    // selection and its lines are cleared, with -1 standing for none.
    if (m_sales.rowOf(m_selectedUid) < 0) {
        m_selectedUid = -1;
        m_lines.setRows({});
    } else
        loadSaleLines(m_selectedUid);
    emit selectionChanged();
}

void SalesListController::selectSale(int row)
{
    // A row out of range is ignored, with no change and no signal.
    if (row < 0 || row >= m_sales.rows().size())
        return;
    m_selectedUid = m_sales.rows()[row].uid;
    loadSaleLines(m_selectedUid);
    emit selectionChanged();
}

std::optional<SaleRow> SalesListController::selectedSale() const
{
    const int row = m_sales.rowOf(m_selectedUid);
    if (row < 0)
        return std::nullopt;
    return m_sales.rows()[row];
}

void SalesListController::loadSaleLines(qint64 saleUid)
{
    const PosResult<QList<OrderLine>> lines = m_orders.linesOfSale(saleUid);
    if (!lines)
        failed(QStringLiteral("TfrmOrderList.LoadOrderData"), lines.cause(), ReadFailedText);
    m_lines.setRows(lines.valueOr({}));
}

SalesTotals SalesListController::totals() const
{
    SalesTotals totals;
    for (const SaleRow &sale : m_sales.rows()) {
        // total and first add up over every listed sale, while lineCount and lineAmount cover only
        // the selected sale's lines.
        totals.total += sale.totPrice;
        totals.first += sale.price1st;
    }
    for (const OrderLine &line : m_lines.rows()) {
        totals.lineCount += line.count;
        totals.lineAmount += line.amount;
    }
    return totals;
}

// The closing and cancel marks are read again first: a day closing made at
// the main window while this list was open must still stop the cancellation.
void SalesListController::cancelSelected(int seq)
{
    std::optional<SaleRow> sale = selectedSale();
    if (!sale)
        return;
    const PosResult<std::optional<SaleRow>> current = m_orders.sale(sale->uid);
    if (!current || !*current) {
        // A sale that has vanished is reported with the cause sale gone, and a failed read with
        // its own cause.
        failed(QStringLiteral("TfrmOrderList.cancelSelected"), current ? QStringLiteral("sale gone") : current.cause(),
               ReadFailedText);
        return;
    }
    sale = **current;
    // A closed sale is refused before the cancelled mark is even looked at.
    if (sale->closed) {
        tell(QStringLiteral("마감된 매출 정보는 취소되지 않습니다."));
        return;
    }
    if (sale->cancelled) {
        tell(QStringLiteral("이미 취소된 매출입니다."));
        // The reload brings in the cancelled mark the list did not have yet.
        loadSales();
        return;
    }
    // seq picks the part: 2 takes the second payment's price and anything else the first's, so a
    // sale paid 20,000 then 5,000 cancels 5,000 with seq 2.
    const qint64 price = seq == 2 ? sale->price2nd : sale->price1st;
    if (!m_confirmer.confirm(MessageKind::Question, QStringLiteral("%1 %2 결제 %3원을 취소하시겠습니까?")
                                                        .arg(sale->wdate, paymentMethodName(sale->method1st),
                                                             formatMoney(price))))
        return;
    // The first payment's method alone decides the path, whichever seq is asked for.
    if (sale->method1st == Card || sale->method1st == CashReceipt) {
        // The database changes when the terminal approves the cancellation.
        const TerminalKind kind = sale->method1st == Card ? TerminalKind::Card : TerminalKind::CashReceipt;
        // A missing device object and a failed send get the same message; the flag is raised only
        // when a request was actually sent.
        if (!m_devices || !m_devices->SendCancelSaling(kind, sale->approvalNumber, sale->approvalDate, price, seq))
            emit notice(PosNotice{MessageKind::Error, QStringLiteral("카드 단말기가 연결되어 있지 않습니다."), {}});
        else
            m_waitingForTerminal = true;
        return;
    }
    const PosResult<CancelOutcome> cancelled = m_orders.cancelSale(sale->uid, seq, price);
    loadSales(); // the list shows the outcome behind its message
    if (!cancelled)
        failed(QStringLiteral("TfrmOrderList.cancelSelected"), cancelled.cause(), WriteFailedText);
    else
        tell(QStringLiteral("%1원이 취소되었습니다.").arg(formatMoney(price)));
}

void SalesListController::releaseSelected()
{
    const std::optional<SaleRow> sale = selectedSale();
    if (!sale)
        return;
    if (const PosWrite released = m_orders.reopenSale(sale->uid); !released)
        failed(QStringLiteral("TfrmOrderList.releaseSelected"), released.cause(), WriteFailedText);
    loadSales();
}

void SalesListController::recordTerminalCancel(const TerminalResult &result)
{
    const PosResult<qint64> uid = m_orders.saleOfApproval(result.cardNumber, result.approvalNumber);
    if (!uid) {
        failed(QStringLiteral("TfrmOrderList.recordTerminalCancel"), uid.cause(), ReadFailedText);
        return;
    }
    // 0 means no sale of this store carries that card and approval number, and the answer is
    // dropped without a message.
    if (*uid <= 0)
        return;
    // The part comes from the devices' current sale sequence, or is 1 without devices.
    const int seq = m_devices ? m_devices->sale_seq_no() : 1;
    // The flag is cleared whatever follows. A cancellation this list did not ask for is still
    // recorded, but asked is false, so no message is shown.
    const bool asked = std::exchange(m_waitingForTerminal, false);
    // The amount written is the terminal's, converted from text; text that does not convert
    // becomes 0.
    const PosResult<CancelOutcome> cancelled = m_orders.cancelSale(*uid, seq, result.amount.toLongLong());
    loadSales();
    if (!cancelled)
        failed(QStringLiteral("TfrmOrderList.recordTerminalCancel"), cancelled.cause(), WriteFailedText);
    else if (asked)
        tell(QStringLiteral("%1원이 승인 취소되었습니다.").arg(formatMoney(result.amount.toLongLong())));
}

void SalesListController::terminalRefused()
{
    // A refusal is announced only while this list waits for an answer, and clearing the flag keeps
    // a later refusal from being taken for this request.
    if (std::exchange(m_waitingForTerminal, false))
        emit notice(PosNotice{MessageKind::Warning, QStringLiteral("카드단말기가 취소를 거절했습니다. 매출은 취소되지 않았습니다."), {}});
}

} // namespace qx::pos
