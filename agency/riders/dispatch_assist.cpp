#include "dispatch_assist.h"
#include "core/envelopes.h"
#include "core/requests.h"
#include "core/sql_text.h"
#include "core/utilities.h"

#include <algorithm>

namespace qx::agency {

namespace {
const QString ON_DUTY_POSITIONS = QStringLiteral(
    "SELECT A.D_ID, A.D_NAME, A.GPS_X, A.GPS_Y, (SELECT COUNT(UID) FROM ORDERS WHERE RIDER_ID = A.D_ID AND "
    "ORDER_STATE IN (5, 6, 7)) FROM C_DRIVER A WHERE A.UID > 0 AND A.D_CATE = '%s' AND A.GPS_X IS NOT NULL AND "
    "(SELECT WTYPE FROM GOTOWORK WHERE UID = (SELECT MAX(UID) FROM GOTOWORK WHERE D_ID = A.D_ID AND "
    "D_CATE = A.D_CATE)) = '1'");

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
    const QString lat = storePosition.section(QLatin1Char(','), 0, 0);
    const QString lng = storePosition.section(QLatin1Char(','), 1, 1);
    if (!isCoordinate(lat) || !isCoordinate(lng))
        return {};
    const AnswerRecords answer =
        readAnswer(m_requests.selectPages(fillSqlTexts(ON_DUTY_POSITIONS, {m_session.agencyId})));
    QList<NearbyRider> riders;
    if (!answer.ok())
        return riders;
    for (const QStringList &r : answer.records)
        if (isCoordinate(r.value(2)) && isCoordinate(r.value(3)))
            riders << NearbyRider{r.value(0), r.value(1), func_Calc_Distance_new(r.value(2), r.value(3), lat, lng),
                                  r.value(4).toInt()};
    return ranked(riders);
}

QList<NearbyRider> DispatchAssist::ranked(QList<NearbyRider> riders)
{
    std::stable_sort(riders.begin(), riders.end(), [](const NearbyRider &a, const NearbyRider &b) {
        return a.km != b.km ? a.km < b.km : a.openOrders < b.openOrders;
    });
    if (riders.size() > Shown)
        riders.resize(Shown);
    return riders;
}

} // namespace qx::agency
