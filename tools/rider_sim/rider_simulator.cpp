#include "rider_simulator.h"
#include "core/envelopes.h"
#include "core/log.h"
#include "core/requests.h"
#include "core/sql_text.h"
#include "core/statements/desk_statements.h"
#include "core/statements/riders_service_statements.h"

#include <QRandomGenerator>
#include <QSet>

namespace qx::tools {

namespace {

namespace st = qx::statements;

// Used both for the server time and for the order timestamps; text in any other form parses to an
// invalid QDateTime.
const QString DATE_FORMAT = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// The stand-in has no one to tell: a refusal goes to the log.
bool logged(const AnswerState &answer)
{
    if (!answer.cause().isEmpty())
        Log(QStringLiteral("rider_sim:") + answer.cause());
    return answer.ok();
}

QList<QStringList> select(Requests &requests, const QString &sql)
{
    const AnswerRecords answer = readAnswer(requests.selectPages(sql));
    return logged(answer) ? *answer : QList<QStringList>{};
}

bool execute(Requests &requests, const std::optional<QString> &sql)
{
    // No statement means nothing is sent, and false is returned.
    return sql && logged(runStatement(requests, *sql, KEY_ORDER_CHANGE));
}

// A statement narrowed to the rows whose `column` is the agency, when the
// stand-in serves one agency.
QList<QStringList> selectOfAgency(Requests &requests, const st::NamedStatement &statement, const QString &agencyId,
                                  const QString &column = QStringLiteral("AGENCY_ID"))
{
    // With agency "12" this appends " AND AGENCY_ID = " plus the quoted "12"; an empty agency adds
    // nothing, so every agency's rows come back.
    const QString condition =
        agencyId.isEmpty() ? QString() : QStringLiteral(" AND ") + column + QStringLiteral(" = ") + sqlQuote(agencyId);
    return select(requests, fillSqlTexts(statement, {}, condition));
}

// What the customer actually paid, from the payment chosen at the counter.
QString actualPayment(const QString &buyType)
{
    if (buyType == QLatin1String("2"))
        return QStringLiteral("2"); // card
    if (buyType == QLatin1String("3"))
        return QStringLiteral("4"); // online
    // Any other buy type, including an empty one, falls here.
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
    // A zero latitude is rejected, so unset "0" coordinates count as no position.
    return latOk && lngOk && p.lat != 0 ? std::optional<GeoPoint>(p) : std::nullopt;
}

std::optional<GeoPoint> pointOf(const QString &position)
{
    // "37.5,127.0" splits into "37.5" and "127.0"; text without a comma gives an empty longitude
    // and therefore no point.
    return pointOf(position.section(QLatin1Char(','), 0, 0), position.section(QLatin1Char(','), 1, 1));
}

} // namespace

bool logInAsRidersService(Requests &requests, ProgramSession &session, const QString &id, const QString &password)
{
    const QString page = requests.select(*fillSql(st::RidersServiceLogin.text(), {id, password}));
    // A refused page or one without records fails before keepSession ever sees it.
    if (!readAnswer({page}).ok() || GetXmlRecordCount(page) <= 0)
        return false;
    return keepSession(page, session.token, session.renewal);
}

RiderStep RiderSimulator::step()
{
    RiderStep result;
    const QDateTime now = databaseNow();
    // Without a readable server time, the pass does nothing, returns all zeros and leaves m_passes
    // unchanged.
    if (!now.isValid())
        return result;
    result.assignmentsAnswered = answerAssignments();
    if (takeUnassigned)
        result.assigned = takeAcceptedOrders(now);
    result.moved = moveOrders(now);
    result.positioned = moveRiders();
    // m_passes advances only when shifts are enabled. With shiftEveryPasses 3, passes 3, 6, 9 and
    // so on each change one shift.
    if (shiftEveryPasses > 0 && ++m_passes % shiftEveryPasses == 0)
        result.clockChanges = changeShift();
    return result;
}

QDateTime RiderSimulator::databaseNow()
{
    const QList<QStringList> rows = select(m_requests, st::ServerTime.text());
    return rows.isEmpty() ? QDateTime() : QDateTime::fromString(rows.first().value(0), DATE_FORMAT);
}

int RiderSimulator::answerAssignments()
{
    int answered = 0;
    const QList<QStringList> requests = select(m_requests, st::PendingCompulsions.text());
    for (const QStringList &request : requests) {
        const QString &uid = request.value(0);
        // Columns 2 and 1 go in that order. The acceptance statement runs only if the order was
        // taken, and the request counts only when both succeed.
        const bool accepted = execute(m_requests, fillSql(st::CompulsionOrderTaken.text(), {request.value(2), request.value(1)}));
        if (accepted && execute(m_requests, fillSql(st::CompulsionAccepted.text(), {QStringLiteral("수락"), uid})))
            ++answered;
    }
    return answered;
}

int RiderSimulator::takeAcceptedOrders(const QDateTime &now)
{
    const QList<QStringList> orders = selectOfAgency(m_requests, st::UnassignedAcceptedOrders, agencyId);
    int taken = 0;
    for (const QStringList &order : orders) {
        // An unparsable timestamp makes secsTo return 0, so with a positive dwell such an order is
        // never taken.
        if (QDateTime::fromString(order.value(2), DATE_FORMAT).secsTo(now) < dwellSeconds)
            continue;
        const QList<QStringList> riders = select(m_requests, fillSqlTexts(st::OnDutyRidersOfAgency.text(), {order.value(1)}));
        if (riders.isEmpty())
            continue;
        // bounded(n) gives 0 to n-1, picking one on-duty rider of the order's agency (column 1)
        // uniformly.
        const QString rider = riders.at(int(QRandomGenerator::global()->bounded(riders.size()))).value(0);
        if (execute(m_requests, fillSql(st::AcceptedOrderTaken.text(), {rider, order.value(0)})))
            ++taken;
    }
    return taken;
}

int RiderSimulator::moveOrders(const QDateTime &now)
{
    const QList<QStringList> orders = selectOfAgency(m_requests, st::OrdersUnderway, agencyId);
    int moved = 0;
    for (const QStringList &order : orders) {
        const QDateTime since = QDateTime::fromString(order.value(2), DATE_FORMAT);
        // Unlike in takeAcceptedOrders, an invalid timestamp does not hold the order back: it
        // moves on straight away.
        if (since.isValid() && since.secsTo(now) < dwellSeconds)
            continue;
        const QString &uid = order.value(0);
        std::optional<QString> sql;
        switch (order.value(1).toInt()) {
        case 5: {
            // On the way: the rider announces an arrival in 5 to 30 minutes.
            const int minutes = 5 * (1 + int(QRandomGenerator::global()->bounded(6)));
            sql = fillSql(st::OrderOnItsWay.text(),
                          {QString::number(minutes), now.addSecs(60 * minutes).toString(DATE_FORMAT), uid});
            break;
        }
        case 6:
            sql = fillSql(st::OrderPickedUp.text(), {uid});
            break;
        case 7:
            sql = fillSql(st::OrderDelivered.text(), {actualPayment(order.value(3)), uid});
            break;
        // No statement is built for other states, so execute returns false and they are not
        // counted.
        default:
            break;
        }
        if (execute(m_requests, sql))
            ++moved;
    }
    return moved;
}

int RiderSimulator::moveRiders()
{
    const QList<QStringList> trips = selectOfAgency(m_requests, st::RiderTrips, agencyId, QStringLiteral("A.AGENCY_ID"));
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
        // With no known current position, the rider starts at the target itself, so it lands there
        // on this pass.
        const GeoPoint from = pointOf(trip.value(6), trip.value(7)).value_or(*target);
        // For example, from latitude 37.50 toward 37.60 with stride 0.35 gives 37.535. Each pass
        // covers that share of what remains, so the target is approached but never exactly
        // reached.
        const GeoPoint at{from.lat + (target->lat - from.lat) * stride, from.lng + (target->lng - from.lng) * stride};
        const QString near = pickedUp ? trip.value(5) + QStringLiteral(" 방면") : trip.value(4) + QStringLiteral(" 방면");
        if (execute(m_requests, fillSql(st::RiderPositionUpdate.text(),
                            {QString::number(at.lat, 'f', 6), QString::number(at.lng, 'f', 6), near, rider})))
            moved.insert(rider);
    }
    return int(moved.size());
}

int RiderSimulator::changeShift()
{
    const QList<QStringList> riders = selectOfAgency(m_requests, st::RiderShifts, agencyId, QStringLiteral("A.D_CATE"));
    QList<QStringList> candidates;
    for (const QStringList &r : riders)
        if (r.value(2) != QLatin1String("1") || r.value(3).toInt() == 0)
            candidates << r;
    if (candidates.isEmpty())
        return 0;
    const QStringList &r = candidates.at(int(QRandomGenerator::global()->bounded(candidates.size())));
    // The clocking type flips: "1" becomes "2", and anything else becomes "1".
    const QString type = r.value(2) == QLatin1String("1") ? QStringLiteral("2") : QStringLiteral("1");
    return execute(m_requests, fillSql(st::RiderClocking.text(), {r.value(0), r.value(1), type}))
        ? 1
        : 0;
}

} // namespace qx::tools
