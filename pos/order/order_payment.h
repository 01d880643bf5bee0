#pragma once
// The order window's payments: cash, a stand-alone terminal, and card or
// cash receipt through the attached card terminal. A payment stores the
// sale, marks the open lines paid with its number and settles the points,
// all or nothing. An approval always ends in a recorded sale or a recorded
// cancellation: one that cannot settle the order it was asked for (or
// arrives with no request waiting) is stored as a sale of its own and sent
// back to the terminal, and the terminal's cancellation is recorded on it.
#include "pos/devices/terminal_messages.h"
#include "pos/order/order_points.h"
#include "pos/order_store.h"
#include "pos/pos_notice.h"

#include <QPointer>
#include <QSet>
#include <QTimer>

#include <optional>

namespace qx::pos {

class PosDevices;

// Payment flags of a completed payment (and of the terminal's answers).
enum PaymentFlag { CashFlag = 0, CashReceiptFlag = 1, CardFlag = 2, StandAloneFlag = 3 };
// Method code stored in order_sale: 2 cash, 3 cash receipt, 1 card, 5 stand-alone terminal.
int paymentMethod(int flag);

class OrderPayment : public NoticeSource {
    Q_OBJECT
public:
    static constexpr int TerminalWaitMs = 180'000;

    // `devices` may be null: no terminal attached.
    OrderPayment(OrderStore &orders, OrderPoints &points, PosDevices *devices, PosConfirmer &confirmer,
                 QObject *parent = nullptr);

    // The order the window shows: a stray approval is recorded on it.
    void setShownOrder(const OrderTarget &order) { m_shown = order; }

    // A card or cash-receipt request is with the terminal: no other payment
    // is taken until it answers or the wait runs out.
    bool waitingForTerminal() const { return m_waiting.has_value(); }
    // True (and the person told) while the terminal holds a request.
    bool refusedWhileWaiting();

    // Completes a payment of the open `lines` of `order`. False when nothing was stored.
    bool settle(const OrderTarget &order, const QList<OrderLine> &lines, int flag, const TerminalResult &result);
    // Card or cash receipt: the request goes to the terminal, whose approval
    // completes the payment. Without a terminal the counter may have used a
    // stand-alone one; that is recorded as such once the person says so.
    void payThroughTerminal(TerminalKind kind, const OrderTarget &order, const QList<OrderLine> &lines);

    // The terminal approved: the order it was asked for is settled, or the
    // approval is recorded and sent back to the terminal for cancellation.
    void terminalApproved(int flag, const qx::pos::TerminalResult &result);
    // The terminal confirmed a cancellation; those this payment asked for are recorded.
    void terminalCancelled(const qx::pos::TerminalResult &result);
    // The terminal refused the request: payment is offered again.
    void terminalRefused();
    // No answer in TerminalWaitMs: payment is offered again; a late approval is sent back.
    void terminalWaitExpired();

signals:
    void terminalWaitChanged();
    // The order window's status line.
    void statusChanged(const QString &text);
    // An approval arrived for `order`: the window shows it before it is settled.
    void approvalArrived(const qx::pos::OrderTarget &order);
    // A payment of `order` was stored (`paid`) or undone.
    void paymentEnded(const qx::pos::OrderTarget &order, bool paid);

private:
    void endTerminalWait();
    bool settleApproval(const OrderTarget &order, int flag, const TerminalResult &result);
    void returnApproval(const OrderTarget &order, const TerminalResult &result, const QString &reason);

    OrderStore &m_orders;
    OrderPoints &m_points;
    QPointer<PosDevices> m_devices;
    PosConfirmer &m_confirmer;
    // The order a terminal request was sent for, with its amount.
    struct TerminalWait {
        OrderTarget order;
        qint64 amount = 0;
    };
    std::optional<TerminalWait> m_waiting;
    OrderTarget m_shown;
    QTimer m_terminalTimer;
    // Approval numbers sent back to the terminal, whose cancellation this payment records.
    QSet<QString> m_returnedApprovals;
};

} // namespace qx::pos
