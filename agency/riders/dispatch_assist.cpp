/*
 * Finds the on-duty riders nearest to a store from their last known positions. nearest parses the
 * store's "latitude,longitude" text, reads the agency's on-duty positions, computes each rider's
 * distance with func_Calc_Distance_new and hands the list to ranked. ranked sorts and trims it. A
 * refused read is reported through reportRead and gives an empty list.
 */
#include "dispatch_assist.h"
#include "core/envelopes.h"
#include "core/requests.h"
#include "core/sql_text.h"
#include "core/distance.h"
#include "core/statements/agency_statements.h"

#include <algorithm>

namespace qx::agency {

namespace {

// Accepts any text that parses as a double after trimming; an empty string fails.
bool isCoordinate(const QString &text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}
} // namespace

DispatchAssist::DispatchAssist(AgencySession session, Requests &requests)
    : m_session(std::move(session))
    , m_requests(requests)
{
}

QList<NearbyRider> DispatchAssist::nearest(const QString &storePosition)
{
    // For "37.5,127.0", lat is "37.5" and lng is "127.0". Without a comma, lng is empty and no
    // riders are returned.
    const QString lat = storePosition.section(QLatin1Char(','), 0, 0);
    const QString lng = storePosition.section(QLatin1Char(','), 1, 1);
    if (!isCoordinate(lat) || !isCoordinate(lng))
        return {};
    const AnswerRecords answer =
        readAnswer(m_requests.selectPages(fillSqlTexts(statements::DispatchOnDutyPositions.text(), {m_session.agencyId})));
    QList<NearbyRider> riders;
    if (!reportRead(answer))
        return riders;
    // The row columns are 0 ID, 1 name, 2 and 3 position, and 4 open orders. Riders whose position
    // does not parse are left out.
    for (const QStringList &r : *answer)
        if (isCoordinate(r.value(2)) && isCoordinate(r.value(3)))
            riders << NearbyRider{r.value(0), r.value(1), func_Calc_Distance_new(r.value(2), r.value(3), lat, lng),
                                  r.value(4).toInt()};
    return ranked(riders);
}

QList<NearbyRider> DispatchAssist::ranked(QList<NearbyRider> riders)
{
    // stable_sort keeps the server's order for riders equal in both distance and open orders.
    std::stable_sort(riders.begin(), riders.end(), [](const NearbyRider &a, const NearbyRider &b) {
        return a.km != b.km ? a.km < b.km : a.openOrders < b.openOrders;
    });
    // From 5 ranked riders, only the first Shown (3) are kept.
    if (riders.size() > Shown)
        riders.resize(Shown);
    return riders;
}

} // namespace qx::agency
