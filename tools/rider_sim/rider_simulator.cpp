#include "rider_simulator.h"
#include "core/envelopes.h"
#include "core/sql_text.h"

#include <QRandomGenerator>
#include <QSet>

namespace qx::tools {

namespace {

const QString DATE_FORMAT = QStringLiteral("yyyy-MM-dd hh:mm:ss");

QList<QStringList> select(const QString &sql)
{
    const AnswerRecords answer = readAnswer(GTx_SelectPages(sql));
    return answer.ok() ? answer.records : QList<QStringList>{};
}

bool execute(const std::optional<QString> &sql)
{
    return sql && executeStatement(*sql, KEY_ORDER_CHANGE);
}

QString agencyCondition(const QString &agencyId, const QString &column = QStringLiteral("AGENCY_ID"))
{
    return agencyId.isEmpty() ? QString() : QStringLiteral(" AND ") + column + QStringLiteral(" = ") + sqlQuote(agencyId);
}

// What the customer actually paid, from the payment chosen at the counter.
QString actualPayment(const QString &buyType)
{
    if (buyType == QLatin1String("2"))
        return QStringLiteral("2"); // card
    if (buyType == QLatin1String("3"))
        return QStringLiteral("4"); // online
    return QStringLiteral("0");     // cash
}

struct GeoPoint {
    double lat = 0, lng = 0;
};

// "latitude,longitude" as the order and rider columns hold it.
std::optional<GeoPoint> pointOf(const QString &latitude, const QString &longitude)
{
    bool latOk = false, lngOk = false;
    const GeoPoint p{latitude.trimmed().toDouble(&latOk), longitude.trimmed().toDouble(&lngOk)};
    return latOk && lngOk && p.lat != 0 ? std::optional<GeoPoint>(p) : std::nullopt;
}

std::optional<GeoPoint> pointOf(const QString &position)
{
    return pointOf(position.section(QLatin1Char(','), 0, 0), position.section(QLatin1Char(','), 1, 1));
}

} // namespace

RiderStep RiderSimulator::step()
{
    RiderStep result;
    const QDateTime now = databaseNow();
    if (!now.isValid())
        return result;
    result.assignmentsAnswered = answerAssignments();
    if (takeUnassigned)
        result.assigned = takeAcceptedOrders(now);
    result.moved = moveOrders(now);
    result.positioned = moveRiders();
    if (shiftEveryPasses > 0 && ++m_passes % shiftEveryPasses == 0)
        result.clockChanges = changeShift();
    return result;
}

QDateTime RiderSimulator::databaseNow()
{
    const QList<QStringList> rows = select(QStringLiteral("SELECT CONVERT(VARCHAR(19), GETDATE(), 120)"));
    return rows.isEmpty() ? QDateTime() : QDateTime::fromString(rows.first().value(0), DATE_FORMAT);
}

int RiderSimulator::answerAssignments()
{
    int answered = 0;
    const QList<QStringList> requests = select(QStringLiteral(
        "SELECT UID, ORDERS_UID, RIDER_ID FROM ORDERS_COMPULSION WHERE ISNULL(COMPULSION_RETURN, '') = '' ORDER BY UID"));
    for (const QStringList &request : requests) {
        const QString &uid = request.value(0);
        const bool accepted = execute(fillSql(
            QStringLiteral("UPDATE ORDERS SET RIDER_ID = '%s', OPERATE_TIME = GETDATE() WHERE UID = %s AND ORDER_STATE = 5"),
            {request.value(2), request.value(1)}));
        if (accepted && execute(fillSql(QStringLiteral("UPDATE ORDERS_COMPULSION SET COMPULSION_RETURN = '1', "
                                                       "COMPULSION_MEMO = N'%s' WHERE UID = %s"),
                                        {QStringLiteral("수락"), uid})))
            ++answered;
    }
    return answered;
}

int RiderSimulator::takeAcceptedOrders(const QDateTime &now)
{
    const QList<QStringList> orders = select(QStringLiteral(
        "SELECT UID, AGENCY_ID, CONVERT(VARCHAR(19), WDATE, 120) FROM ORDERS WHERE ORDER_STATE = 4 AND ISNULL(RIDER_ID, '') = ''")
        + agencyCondition(agencyId));
    int taken = 0;
    for (const QStringList &order : orders) {
        if (QDateTime::fromString(order.value(2), DATE_FORMAT).secsTo(now) < dwellSeconds)
            continue;
        const QList<QStringList> riders = select(fillSqlTexts(
            QStringLiteral("SELECT D_ID FROM C_DRIVER A WHERE D_CATE = '%s' AND (SELECT WTYPE FROM GOTOWORK WHERE UID = "
                           "(SELECT MAX(UID) FROM GOTOWORK WHERE D_ID = A.D_ID AND D_CATE = A.D_CATE)) = '1'"),
            {order.value(1)}));
        if (riders.isEmpty())
            continue;
        const QString rider = riders.at(int(QRandomGenerator::global()->bounded(riders.size()))).value(0);
        if (execute(fillSql(QStringLiteral("UPDATE ORDERS SET ORDER_STATE = '5', RIDER_ID = '%s', OPERATE_TIME = GETDATE() "
                                           "WHERE UID = %s AND ORDER_STATE = 4"),
                            {rider, order.value(0)})))
            ++taken;
    }
    return taken;
}

int RiderSimulator::moveOrders(const QDateTime &now)
{
    const QList<QStringList> orders = select(QStringLiteral(
        "SELECT UID, ORDER_STATE, CONVERT(VARCHAR(19), ISNULL(PICKUP_TIME, ISNULL(WORKING_TIME, OPERATE_TIME)), 120), "
        "ORDER_BUY_TYPE FROM ORDERS WHERE ORDER_STATE IN (5, 6, 7) AND ISNULL(RIDER_ID, '') != ''")
        + agencyCondition(agencyId));
    int moved = 0;
    for (const QStringList &order : orders) {
        const QDateTime since = QDateTime::fromString(order.value(2), DATE_FORMAT);
        if (since.isValid() && since.secsTo(now) < dwellSeconds)
            continue;
        const QString &uid = order.value(0);
        std::optional<QString> sql;
        switch (order.value(1).toInt()) {
        case 5: {
            // On the way: the rider announces an arrival in 5 to 30 minutes.
            const int minutes = 5 * (1 + int(QRandomGenerator::global()->bounded(6)));
            sql = fillSql(QStringLiteral("UPDATE ORDERS SET ORDER_STATE = '6', WORKING_TIME = GETDATE(), ORDER_SPEED = %s, "
                                         "ORDER_WAIT_TIME = '%s' WHERE UID = %s AND ORDER_STATE = 5"),
                          {QString::number(minutes), now.addSecs(60 * minutes).toString(DATE_FORMAT), uid});
            break;
        }
        case 6:
            sql = fillSql(QStringLiteral("UPDATE ORDERS SET ORDER_STATE = '7', PICKUP_TIME = GETDATE(), ORDER_SPEED = 0 "
                                         "WHERE UID = %s AND ORDER_STATE = 6"),
                          {uid});
            break;
        case 7:
            sql = fillSql(QStringLiteral("UPDATE ORDERS SET ORDER_STATE = '8', FINISH_TIME = GETDATE(), "
                                         "ORDER_BUY_TYPE_REAL = %s WHERE UID = %s AND ORDER_STATE = 7"),
                          {actualPayment(order.value(3)), uid});
            break;
        default:
            break;
        }
        if (execute(sql))
            ++moved;
    }
    return moved;
}

int RiderSimulator::moveRiders()
{
    const QList<QStringList> trips = select(QStringLiteral(
        "SELECT A.RIDER_ID, A.ORDER_STATE, A.START_CUSTOM_POSITION, A.ARRIVE_CUSTOM_POSITION, A.START_CUSTOM, "
        "A.ARRIVE_CUSTOM_ADDR, C.GPS_X, C.GPS_Y FROM ORDERS A INNER JOIN C_DRIVER C ON A.RIDER_ID = C.D_ID "
        "WHERE A.ORDER_STATE IN (5, 6, 7)")
        + agencyCondition(agencyId, QStringLiteral("A.AGENCY_ID")) + QStringLiteral(" ORDER BY A.UID"));
    QSet<QString> moved;
    for (const QStringList &trip : trips) {
        const QString &rider = trip.value(0);
        // A rider with several orders heads for the oldest one.
        if (moved.contains(rider))
            continue;
        const bool pickedUp = trip.value(1).toInt() == 7;
        const std::optional<GeoPoint> target = pointOf(trip.value(pickedUp ? 3 : 2));
        if (!target)
            continue;
        const GeoPoint from = pointOf(trip.value(6), trip.value(7)).value_or(*target);
        const GeoPoint at{from.lat + (target->lat - from.lat) * stride, from.lng + (target->lng - from.lng) * stride};
        const QString near = pickedUp ? trip.value(5) + QStringLiteral(" 방면") : trip.value(4) + QStringLiteral(" 방면");
        if (execute(fillSql(QStringLiteral("UPDATE C_DRIVER SET GPS_X = '%s', GPS_Y = '%s', GPS_APPR = N'%s' "
                                           "WHERE D_ID = '%s'"),
                            {QString::number(at.lat, 'f', 6), QString::number(at.lng, 'f', 6), near, rider})))
            moved.insert(rider);
    }
    return int(moved.size());
}

int RiderSimulator::changeShift()
{
    const QList<QStringList> riders = select(QStringLiteral(
        "SELECT A.D_ID, A.D_CATE, ISNULL((SELECT WTYPE FROM GOTOWORK WHERE UID = (SELECT MAX(UID) FROM GOTOWORK "
        "WHERE D_ID = A.D_ID AND D_CATE = A.D_CATE)), ''), (SELECT COUNT(UID) FROM ORDERS WHERE RIDER_ID = A.D_ID "
        "AND ORDER_STATE IN (5, 6, 7)) FROM C_DRIVER A WHERE A.UID > 0")
        + agencyCondition(agencyId, QStringLiteral("A.D_CATE")));
    QList<QStringList> candidates;
    for (const QStringList &r : riders)
        if (r.value(2) != QLatin1String("1") || r.value(3).toInt() == 0)
            candidates << r;
    if (candidates.isEmpty())
        return 0;
    const QStringList &r = candidates.at(int(QRandomGenerator::global()->bounded(candidates.size())));
    const QString type = r.value(2) == QLatin1String("1") ? QStringLiteral("2") : QStringLiteral("1");
    return execute(fillSql(QStringLiteral("INSERT INTO GOTOWORK (D_ID, D_CATE, WTYPE, WDATE) VALUES ('%s', '%s', "
                                          "'%s', GETDATE())"),
                           {r.value(0), r.value(1), type}))
        ? 1
        : 0;
}

} // namespace qx::tools
