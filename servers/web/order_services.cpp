#include "servers/web/order_services.h"

#include "core/sql_text.h"
#include "core/statements/order_states.h"

#include <optional>

namespace qx::web {

namespace {

using enum qx::statements::OrderStateCode;

struct OrderFacts {
    QString agencyId;
    int state = 0;
    int agencyAcceptState = StateOnHold; // the agency's ONLINE_ACCEPT, 2 when not a number
};

// One service of the table below.
struct Move {
    const char *mode;          // required value of the form field "mode"
    bool targetPosted;         // the target comes from "call_process"
    int target;                // the only target allowed (0: any posted state)
    bool (*allowedFrom)(const OrderFacts &order, int target);
    QString (*assignments)(int target); // columns set besides ORDER_STATE
};

QString finishedNow(int) { return QStringLiteral(", FINISH_TIME = GETDATE()"); }

// Cancelling sets both times to the same moment; the agency cancelled it.
QString cancelledNow(int)
{
    return QStringLiteral(", FINISH_TIME = GETDATE(), CANCEL_TIME = GETDATE(), CANCEL_CTYPE = '1'");
}

// The same columns the order windows reset when they move a waiting order.
QString waitingMoved(int target)
{
    QString set = QStringLiteral(", RIDER_ID = '', OPERATE_TIME = NULL, WORKING_TIME = NULL, PICKUP_TIME = NULL");
    return target == StateCancelled ? set + QStringLiteral(", CANCEL_TIME = GETDATE(), FINISH_TIME = GETDATE()") : set;
}

// Only a running order (accepted, assigned, on the way, picked up) can be
// completed: a waiting, held or reserved order never jumps to delivered, and
// delivered and cancelled are final.
bool running(const OrderFacts &order, int) { return order.state >= StateAccepted && order.state <= StatePickedUp; }
bool finished(const OrderFacts &order, int) { return order.state == StateFinished; }
bool waitingToAcceptOrCancel(const OrderFacts &order, int target)
{
    return order.state == StateWaiting && (target == order.agencyAcceptState || target == StateCancelled);
}

const Move kComplete{"app_call_ok", true, StateFinished, running, finishedNow};
const Move kCancelFinished{"cancel", false, StateCancelled, finished, cancelledNow};
const Move kWaitingState{"app_call_ok", true, 0, waitingToAcceptOrCancel, waitingMoved};

std::optional<qlonglong> positiveNumber(const QString &text)
{
    if (!sqlNumber(text))
        return std::nullopt;
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok && value > 0 ? std::optional<qlonglong>(value) : std::nullopt;
}

std::optional<int> postedTarget(const Move &move, const Params &form)
{
    if (!move.targetPosted)
        return move.target;
    const std::optional<qlonglong> posted = positiveNumber(form.value(QStringLiteral("call_process")));
    if (!posted || *posted > qx::statements::StateCount || (move.target != 0 && *posted != move.target))
        return std::nullopt;
    return int(*posted);
}

int acceptStateOf(const QString &onlineAccept)
{
    bool ok = false;
    const int value = onlineAccept.trimmed().toInt(&ok);
    return ok ? value : StateOnHold;
}

Reply apply(WebDb &db, const Move &move, const Params &form, const SessionIdentity &who)
{
    if (form.value(QStringLiteral("mode")) != QLatin1String(move.mode))
        return Reply::text(400, QStringLiteral("mode가 올바르지 않습니다."));
    const std::optional<qlonglong> uid = positiveNumber(form.value(QStringLiteral("uid")));
    if (!uid)
        return Reply::text(400, QStringLiteral("uid가 올바르지 않습니다."));
    const std::optional<int> target = postedTarget(move, form);
    if (!target)
        return Reply::text(400, QStringLiteral("call_process가 올바르지 않습니다."));
    const QString uidText = QString::number(*uid);

    const db::QueryResult read = db.run(
        QStringLiteral("SELECT A.AGENCY_ID, A.ORDER_STATE, ISNULL(E.ONLINE_ACCEPT, '') FROM ORDERS A "
                       "LEFT OUTER JOIN C_ENTERPRISE E ON A.AGENCY_ID = E.COMID WHERE A.UID = %s"),
        {uidText});
    if (!read.ok)
        return Reply::databaseError(read.errorMessage);
    if (read.rows.isEmpty())
        return Reply::text(404, QStringLiteral("오더가 없습니다: ") + uidText);
    const QStringList row = read.rows.first();
    const OrderFacts order{row.value(0), row.value(1).toInt(), acceptStateOf(row.value(2))};
    if (!mayChangeAgency(db, who, order.agencyId))
        return outsideReach();
    if (order.state == *target)
        return Reply::text(200, QStringLiteral("OK"));
    if (!move.allowedFrom(order, *target))
        return Reply::text(409, QStringLiteral("허용되지 않는 상태 변경입니다: %1 -> %2").arg(order.state).arg(*target));

    // The state read above is part of the condition, so a change made
    // meanwhile by another desk or a rider is never overwritten.
    const db::QueryResult update = db.run(
        QStringLiteral("UPDATE ORDERS SET ORDER_STATE = %s") + move.assignments(*target)
            + QStringLiteral(" WHERE UID = %s AND ORDER_STATE = %s"),
        {QString::number(*target), uidText, QString::number(order.state)});
    if (!update.ok)
        return Reply::databaseError(update.errorMessage);
    if (update.rowsAffected < 1)
        return Reply::text(409, QStringLiteral("상태가 변경되었습니다. 데이터를 먼저 확인하세요."));
    return Reply::text(200, QStringLiteral("OK"));
}

} // namespace

Reply completeOrder(WebDb &db, const Params &form, const SessionIdentity &who)
{
    return apply(db, kComplete, form, who);
}

Reply cancelFinishedOrder(WebDb &db, const Params &form, const SessionIdentity &who)
{
    return apply(db, kCancelFinished, form, who);
}

Reply changeWaitingOrderState(WebDb &db, const Params &form, const SessionIdentity &who)
{
    return apply(db, kWaitingState, form, who);
}

} // namespace qx::web
