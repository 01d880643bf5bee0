/*
 * Keeps the waiting-order popup's state and logic apart from its widgets. That state is the orders
 * handed over by a board, the selected index, and the display fields formatted from that order. An
 * accept or cancel click reads the order's state back first, and only while it still waits runs
 * the update. After the update, the order's tab is removed and, for the agency, the web server is
 * told. Changes to tabs or fields emit `changed`. Visibility goes out through
 * `visibilityRequested`, and a timer repeats the reminder sound once after the popup appears.
 */
#include "waiting_order_popup.h"

#include "core/clock.h"
#include "core/envelopes.h"
#include "core/log.h"
#include "core/message_box.h"
#include "core/money.h"
#include "core/requests.h"
#include "orderdesk/order_record.h"

#include <QUrlQuery>
#include <exception>

namespace qx::orderdesk {

namespace {

const QString StateChangedMessage = QStringLiteral("상태가 변경되었습니다.\n데이터를 먼저 확인하세요");

// Text that is empty or not a number reads as 0.
double numberOf(const QString &text)
{
    return text.trimmed().toDouble();
}

QString distanceText(const QString &text)
{
    // Two decimals and a unit are used: " 3.456" becomes "3.46km".
    return QString::number(numberOf(text), 'f', 2) + QStringLiteral("km");
}

QString moneyText(const QString &text)
{
    // Amounts are rounded to a whole number before formatting: "12500.6" becomes 12501.
    return QStringLiteral("₩") + formatMoney(qRound64(numberOf(text)));
}

// An order entered at a store's counter carries its destination address in
// ARRIVE_CUSTOM, where a web order carries the customer's name: no name is
// known then, and "고객명" stays empty rather than repeat the address.
QString customerNameOf(const WaitingOrder &order, PopupProgram program)
{
    // For the store the name is compared with addr1, and for the agency with the arrival address.
    const QString &destination = program == PopupProgram::Store ? order.addr1 : order.arriveAddr1;
    // Both sides are trimmed, so surrounding spaces alone do not put a repeated address into the
    // name field.
    return order.customer.trimmed() == destination.trimmed() ? QString() : order.customer;
}

PopupFields fieldsOf(const WaitingOrder &order, PopupProgram program)
{
    PopupFields fields;
    fields.tel = order.tel;
    fields.customer = customerNameOf(order, program);
    fields.addr1 = order.addr1;
    // The order's addr2 is shown in the field named addr3, which the window puts beside addr1.
    fields.addr3 = order.addr2;
    fields.addr4 = order.arriveAddr1;
    fields.addr5 = order.arriveAddr2;
    fields.distance = distanceText(order.distance);
    fields.deliveryFee = moneyText(order.deliveryFee);
    fields.goods = order.product;
    fields.charge = moneyText(order.charge);
    fields.memo = order.memo;
    return fields;
}

// The state as the check reads it: 0 when it is not a number.
int checkedState(const QString &text)
{
    bool ok = false;
    const int state = text.trimmed().toInt(&ok);
    // A non-number falls back to 0 here, where onlineAcceptState falls back to the default accept
    // state.
    return ok ? state : 0;
}

} // namespace

WaitingOrderPopup::WaitingOrderPopup(PopupProgram program, DeploymentSettings settings, Requests &requests,
                                     QObject *parent)
    : NoticeSource(parent)
    , m_program(program)
    , m_settings(std::move(settings))
    , m_requests(requests)
    , m_acceptState(program == PopupProgram::Store ? StoreAcceptState : DefaultAgencyAcceptState)
{
    Timer1.setInterval(ReminderMs);
    connect(&Timer1, &QTimer::timeout, this, &WaitingOrderPopup::Timer1Timer);
}

QString WaitingOrderPopup::caption() const
{
    return m_program == PopupProgram::Store ? QStringLiteral("배달앱주문") : QStringLiteral("쇼핑몰주문");
}

QString WaitingOrderPopup::addressCaption() const
{
    return m_program == PopupProgram::Store ? QStringLiteral("주소") : QStringLiteral("출발지");
}

int WaitingOrderPopup::onlineAcceptState(const QString &onlineAccept)
{
    bool ok = false;
    const int state = onlineAccept.trimmed().toInt(&ok);
    // " 3 " gives 3, while "" or "x" gives DefaultAgencyAcceptState.
    return ok ? state : DefaultAgencyAcceptState;
}

void WaitingOrderPopup::setWaitingOrders(const QList<WaitingOrder> &orders)
{
    m_orders = orders;
    // m_current is reset so that showFieldsOf(0) selects the first order. With an empty list,
    // showFieldsOf returns early, leaving the index at -1 and the fields empty.
    m_current = -1;
    m_fields = {};
    showFieldsOf(0);
    emit changed();
    // Visibility is requested after `changed`, so the window already holds the new tabs when it is
    // shown.
    setVisible(!m_orders.isEmpty());
}

QStringList WaitingOrderPopup::tabCaptions() const
{
    QStringList captions;
    for (const WaitingOrder &order : m_orders)
        captions << order.uid;
    return captions;
}

void WaitingOrderPopup::selectTab(int index)
{
    // Repeated or out-of-range selections, including -1, change nothing and emit nothing.
    if (index < 0 || index >= m_orders.size() || index == m_current)
        return;
    showFieldsOf(index);
    emit changed();
}

void WaitingOrderPopup::showFieldsOf(int index)
{
    // An out-of-range index leaves m_current and m_fields as they were, so callers reset them
    // first when they must end up cleared.
    if (index < 0 || index >= m_orders.size())
        return;
    m_current = index;
    m_fields = fieldsOf(m_orders[index], m_program);
}

void WaitingOrderPopup::setVisible(bool visible)
{
    // Only hiding stops the reminder; starting it is left to popupShown, which the window calls
    // once it is on screen.
    if (!visible)
        Timer1.stop();
    m_visible = visible;
    emit visibilityRequested(visible);
}

void WaitingOrderPopup::buttonClick(int code)
{
    try {
        // With no orders left, a click only hides the popup.
        if (m_orders.isEmpty()) {
            setVisible(false);
            return;
        }
        // Any click on an order ends the reminder before the server is asked.
        Timer1.stop();
        // The popup hides only when the change went through and removed the last order. A refused
        // or failed change leaves it open on the same order.
        if (OrderChangeState(m_orders[m_current].uid, code) && m_orders.isEmpty())
            setVisible(false);
    } catch (const std::exception &error) {
        // An exception is shown to the user with a JON02 prefix instead of leaving the click
        // handler.
        tell(QStringLiteral("JON02:") + QString::fromLocal8Bit(error.what()));
    }
}

bool WaitingOrderPopup::OrderChangeState(const QString &uid, int code)
{
    try {
        const QString codeText = QString::number(code);
        // The change time comes from the program's clock and is sent in the update as text.
        const QString now = clock().now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        const std::optional<QString> update = stateUpdateStatement(codeText, uid, now);
        // No statement could be built for this code and uid, so the attempt is logged and nothing
        // changes.
        if (!update) {
            Log(QStringLiteral("OrderChangeState:Uid:") + uid + QStringLiteral(",code:") + codeText);
            return false;
        }
        // The state check runs before the update. If either the check or the update's report
        // fails, the order stays in the list.
        if (!stillWaiting(uid) || !reportStatement(runStatement(m_requests, *update, KEY_ORDER_CHANGE)))
            return false;
        // The order is found by uid. When none matches, the index equals the list size and
        // removeOrder ignores it.
        const int index = int(std::find_if(m_orders.cbegin(), m_orders.cend(),
                                           [&uid](const WaitingOrder &order) { return order.uid == uid; })
                              - m_orders.cbegin());
        removeOrder(index);
        // Only the agency posts the change to the web server, and only after the order has left
        // the list.
        if (m_program == PopupProgram::Agency)
            OrderCancelPost(uid, code);
        return true;
    } catch (const std::exception &error) {
        Log(QStringLiteral("JON02:OrderChangeState:") + QString::fromLocal8Bit(error.what()));
        return false;
    }
}

// Reads the order's state first; false when the change must not go on. A
// check that got no answer at all lets the change go on unchecked.
bool WaitingOrderPopup::stillWaiting(const QString &uid)
{
    const std::optional<QString> select = stateSelectStatement(uid);
    if (!select)
        return false;
    const AnswerRecords answer = readAnswer({m_requests.select(*select)});
    if (answer.status() == AnswerStatus::NoAnswer)
        return true;
    // Any answer other than no answer at all is checked by reportRead, which can stop the change
    // here.
    if (!reportRead(answer))
        return false;
    // An empty answer gives an empty state, which checkedState reads as 0.
    const QString state = answer->isEmpty() ? QString() : answer->first().value(0);
    if (checkedState(state) == StateWaiting)
        return true;
    // A state that is no longer waiting shows an error and asks the board to reload, so the user
    // sees the order as it now is.
    tell(StateChangedMessage, MessageKind::Error);
    emit boardReloadRequested();
    return false;
}

// Drops the order and its tab; the selection stays on the same index, or
// moves to the last tab when the last one went.
void WaitingOrderPopup::removeOrder(int index)
{
    if (index < 0 || index >= m_orders.size())
        return;
    m_orders.removeAt(index);
    // Take orders A, B, C with B (index 1) selected. Removing A moves the selection to 0, still on
    // B. Removing B keeps index 1, now C. Removing C while it is selected gives min(2, 1) = 1, the
    // new last tab.
    const int next = std::min(m_current > index ? m_current - 1 : m_current, int(m_orders.size()) - 1);
    // Resetting first lets showFieldsOf fill afresh. When the list empties, next is -1 and the
    // fields stay cleared.
    m_current = -1;
    m_fields = {};
    showFieldsOf(next);
    emit changed();
}

void WaitingOrderPopup::OrderCancelPost(const QString &uid, int state)
{
    // Without a client set, nothing is posted.
    if (!postForm)
        return;
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("mode"), QStringLiteral("app_call_ok"));
    form.addQueryItem(QStringLiteral("uid"), uid);
    form.addQueryItem(QStringLiteral("call_process"), QString::number(state));
    // The form goes to the host and port from the deployment settings, with the new state as
    // call_process.
    const QUrl url(QStringLiteral("http://%1:%2/orders_query_state.php").arg(m_settings.webHost).arg(m_settings.webPort));
    // The server's answer is only shown; a failed post changes nothing here.
    const std::optional<QByteArray> answer = postForm(url, form.toString(QUrl::FullyEncoded).toUtf8());
    if (answer)
        emit postAnswered(QString::fromUtf8(*answer));
}

void WaitingOrderPopup::popupShown()
{
    // The sound plays once on showing and once more when Timer1 fires ReminderMs, 3000 ms, later.
    emit soundRequested(ReminderSound);
    Timer1.start();
}

void WaitingOrderPopup::popupClosed()
{
    setVisible(false);
}

void WaitingOrderPopup::Timer1Timer()
{
    // Stopping at the first timeout makes the reminder repeat only once per showing.
    Timer1.stop();
    emit soundRequested(ReminderSound);
}

} // namespace qx::orderdesk
