/*
 * Takes the order window's payments and keeps each card approval tied to a stored record. settle()
 * runs one transaction that adds the sale, marks the open lines paid and settles the points,
 * committing only if every step succeeds. payThroughTerminal() sends the request and holds the
 * order and amount in m_waiting while a single-shot timer runs. terminalApproved() settles that
 * order through settleApproval(). When it cannot, returnApproval() stores the approval as its own
 * sale and asks the terminal to cancel it. terminalCancelled() records only the cancellations
 * whose approval numbers returnApproval() put in m_returnedApprovals.
 */
#include "pos/order/order_payment.h"

#include "pos/devices/pos_devices.h"
#include "pos/pos_database.h"

#include "core/money.h"

#include <algorithm>

namespace qx::pos {

namespace {

// Told by both settle() and payThroughTerminal() when every line is already paid or there are no
// lines.
const QString NothingToPay = QStringLiteral("결제할 주문이 없습니다.");

// Keeps the unpaid lines in their order; an empty or fully paid list gives an empty list.
QList<OrderLine> openLinesOf(const QList<OrderLine> &lines)
{
    QList<OrderLine> open;
    for (const OrderLine &line : lines)
        if (!line.paid())
            open << line;
    return open;
}

// Sums the line amounts, so lines of 8000 and 12000 give 20000; an empty list gives 0.
qint64 totalOf(const QList<OrderLine> &lines)
{
    qint64 total = 0;
    for (const OrderLine &line : lines)
        total += line.amount;
    return total;
}

} // namespace

// CashFlag and any unknown flag fall to 2; for example, CardFlag (2) maps to method 1.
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

OrderPayment::OrderPayment(OrderStore &orders, OrderPoints &points, PosDevices *devices, PosConfirmer &confirmer,
                           QObject *parent)
    : NoticeSource(parent)
    , m_orders(orders)
    , m_points(points)
    , m_devices(devices)
    , m_confirmer(confirmer)
{
    // Without devices these signals are never connected, so no approval, refusal or cancellation
    // ever reaches this object.
    if (m_devices) {
        connect(m_devices, &PosDevices::OrderBuyEndProcess, this, &OrderPayment::terminalApproved);
        connect(m_devices, &PosDevices::OrderBuyCancel, this, &OrderPayment::terminalCancelled);
        connect(m_devices, &PosDevices::requestRefused, this, &OrderPayment::terminalRefused);
    }
    // Single-shot: each request gets one expiry, and start() in payThroughTerminal restarts the
    // count.
    m_terminalTimer.setSingleShot(true);
    m_terminalTimer.setInterval(TerminalWaitMs);
    connect(&m_terminalTimer, &QTimer::timeout, this, &OrderPayment::terminalWaitExpired);
}

// While the terminal holds a request, a second payment of the same lines
// would leave its approval with nothing to settle.
bool OrderPayment::refusedWhileWaiting()
{
    if (!m_waiting)
        return false;
    tell(QStringLiteral("카드단말기의 응답을 기다리고 있습니다."));
    return true;
}

bool OrderPayment::settle(const OrderTarget &order, const QList<OrderLine> &lines, int flag, const TerminalResult &result)
{
    const QList<OrderLine> open = openLinesOf(lines);
    if (open.isEmpty()) {
        tell(NothingToPay);
        return false;
    }
    const QString where = QStringLiteral("TfrmSetOrder.OrderBuyEndProcess");
    // The early returns before this transaction emit no paymentEnded; only a rolled-back attempt
    // reports failure.
    if (const PosWrite begun = m_orders.transaction(); !begun) {
        failed(where, begun.cause(), WriteFailedText);
        return false;
    }
    // Each later step runs only if the one before succeeded; a failure is carried forward as a
    // result, so a single rollback below undoes everything.
    const PosResult<qint64> sale = m_orders.addSale(order, paymentMethod(flag), totalOf(open), result);
    const PosWrite paid = sale ? m_orders.markPaid(order, *sale) : PosWrite(sale);
    const PosResult<OrderPoints::Settlement> points = paid ? m_points.settle(*sale, open, order.customer)
                                                          : PosResult<OrderPoints::Settlement>(paid);
    // Commit happens only when the points settled; otherwise stored is a success placeholder, so
    // the error cause is taken from points.
    const PosWrite stored = points && *points == OrderPoints::Settlement::Settled ? m_orders.commit() : PosWrite(Done{});
    if (!points || *points != OrderPoints::Settlement::Settled || !stored) {
        m_orders.rollback();
        // A short point balance is a refusal of the payment, not a write error, so it is told
        // instead of logged as a failure.
        if (points && *points == OrderPoints::Settlement::Short)
            tell(QStringLiteral("고객의 포인트 잔액이 사용한 포인트보다 적어 결제하지 못했습니다."));
        else
            failed(where, points ? stored.cause() : points.cause(), WriteFailedText);
        emit paymentEnded(order, false);
        return false;
    }
    tell(QStringLiteral("결제 처리되었습니다."));
    emit paymentEnded(order, true);
    return true;
}

void OrderPayment::payThroughTerminal(TerminalKind kind, const OrderTarget &order, const QList<OrderLine> &lines)
{
    if (refusedWhileWaiting())
        return;
    const QList<OrderLine> open = openLinesOf(lines);
    if (open.isEmpty()) {
        tell(NothingToPay);
        return;
    }
    if (m_devices && m_devices->isOpen(PosDevices::Device::Terminal)) {
        // The total is taken now and stored with the wait; settleApproval later compares against
        // the store, not this value.
        const qint64 total = totalOf(open);
        // A refused send leaves no wait and starts no timer.
        if (!m_devices->SendSaling(kind, total))
            return;
        m_waiting = TerminalWait{order, total};
        m_terminalTimer.start();
        emit statusChanged(QStringLiteral("카드단말기 승인을 기다리고 있습니다."));
        emit terminalWaitChanged();
        return;
    }
    // Without a terminal, the full lines are passed and settle() filters them itself; an empty
    // result marks a stand-alone payment.
    if (m_confirmer.confirm(MessageKind::Question, QStringLiteral("카드 단말기가 연결되어 있지 않습니다.\n별도 단말기로 결제하셨습니까?")))
        settle(order, lines, StandAloneFlag, {});
}

void OrderPayment::endTerminalWait()
{
    m_terminalTimer.stop();
    m_waiting.reset();
    emit terminalWaitChanged();
}

void OrderPayment::terminalWaitExpired()
{
    // A timeout that arrives after the wait has already ended is ignored.
    if (!m_waiting)
        return;
    endTerminalWait();
    emit statusChanged(QStringLiteral("카드단말기의 응답이 없습니다. 단말기를 확인하고 다시 결제하십시오."));
}

void OrderPayment::terminalRefused()
{
    // A refusal with no request waiting changes nothing.
    if (!m_waiting)
        return;
    endTerminalWait();
    emit statusChanged(QStringLiteral("카드단말기가 결제를 거절했습니다."));
    emit notice(PosNotice{MessageKind::Warning, QStringLiteral("카드단말기가 결제를 거절했습니다."), {}});
}

void OrderPayment::terminalApproved(int flag, const TerminalResult &result)
{
    // Copied first because endTerminalWait() clears m_waiting.
    const std::optional<TerminalWait> waiting = m_waiting;
    if (m_waiting)
        endTerminalWait();
    if (!waiting) {
        // An approval with no request waiting is recorded on whichever order is shown and then
        // sent back.
        returnApproval(m_shown, result, QStringLiteral("기다리는 결제 요청이 없는 승인입니다."));
        return;
    }
    // The approval settles the order it was asked for, whichever is shown now.
    emit approvalArrived(waiting->order);
    if (!settleApproval(waiting->order, flag, result))
        returnApproval(waiting->order, result, QStringLiteral("승인된 결제를 주문에 기록하지 못했습니다."));
}

// An answer too short to carry the amount settles what is still open, as the
// terminal's short completion always did; otherwise the amount must be it.
bool OrderPayment::settleApproval(const OrderTarget &order, int flag, const TerminalResult &result)
{
    // The lines are read again from the store, because the window may now show another order or
    // the lines may have changed.
    const PosResult<QList<OrderLine>> lines = m_orders.openLines(order);
    if (!lines) {
        failed(QStringLiteral("TfrmSetOrder.settleApproval"), lines.cause(), ReadFailedText);
        return false;
    }
    const QList<OrderLine> open = openLinesOf(*lines);
    // Lines paid in the meantime leave nothing to settle, so the approval is returned.
    if (open.isEmpty())
        return false;
    // If the answer says "20000" and the open total is 20000, the approval settles; "15000"
    // returns false and the approval goes back to the terminal.
    if (!result.amount.trimmed().isEmpty() && result.amount.trimmed().toLongLong() != totalOf(open))
        return false;
    return settle(order, *lines, flag, result);
}

// The card was charged and nothing can be settled with it: the approval is
// kept as a sale of its own and the terminal is asked to cancel it, so the
// money is never taken without a record.
void OrderPayment::returnApproval(const OrderTarget &order, const TerminalResult &result, const QString &reason)
{
    // An empty or non-numeric amount parses to 0.
    const qint64 amount = result.amount.trimmed().toLongLong();
    // A failed store is reported, but the cancellation is still requested.
    if (const PosResult<qint64> kept = m_orders.addSale(order, paymentMethod(result.flag), amount, result); !kept)
        failed(QStringLiteral("TfrmSetOrder.returnApproval"), kept.cause(), WriteFailedText);
    // Registered before the request is sent, and even if sending fails, so a later cancellation
    // reply is recognised.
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

void OrderPayment::terminalCancelled(const TerminalResult &result)
{
    // remove() fails for unknown numbers, so each requested cancellation is recorded once, and
    // cancellations this object did not ask for are never recorded.
    if (!m_returnedApprovals.remove(result.approvalNumber))
        return;
    const QString where = QStringLiteral("TfrmSetOrder.terminalCancelled");
    const PosResult<qint64> sale = m_orders.saleOfApproval(result.cardNumber, result.approvalNumber);
    if (!sale) {
        failed(where, sale.cause(), WriteFailedText);
        return;
    }
    // A non-positive sale number means no sale carries this approval.
    if (*sale <= 0) {
        failed(where, QStringLiteral("no sale of approval ") + result.approvalNumber, WriteFailedText);
        return;
    }
    if (const PosResult<CancelOutcome> cancelled = m_orders.cancelSale(*sale, 1, result.amount.toLongLong()); !cancelled) {
        failed(where, cancelled.cause(), WriteFailedText);
        return;
    }
    tell(QStringLiteral("승인 %1원이 취소되었습니다.").arg(formatMoney(result.amount.toLongLong())));
}

} // namespace qx::pos
