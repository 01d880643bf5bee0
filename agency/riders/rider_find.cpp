#include "rider_find.h"
#include "core/envelopes.h"
#include "core/requests.h"
#include "core/sql_text.h"
#include "core/utilities.h"

namespace qx::agency {

namespace {
// The condition goes between the two halves; every value is quoted.
const QString FIND_HEAD = QStringLiteral(
    "SELECT UID, D_CATE, D_ID, D_PWD, D_NAME, D_TEL, (SELECT MAX(COMNAME) FROM C_ENTERPRISE WHERE COMID=A.D_CATE) AS "
    "COM_NAME FROM C_DRIVER A WHERE UID > 0 AND A.D_CATE='%s' ");
const QString FIND_TAIL = QStringLiteral("  ORDER BY UID ASC ");

QString exactMatch(const QString &keyword)
{
    if (keyword.isEmpty())
        return {};
    const QString value = sqlQuote(keyword);
    return QStringLiteral(" AND (D_ID=") + value + QStringLiteral(" OR D_NAME=") + value + QStringLiteral(" OR D_TEL=")
        + value + QLatin1Char(')');
}
} // namespace

RiderFind::RiderFind(AgencySession session, Requests &requests)
    : m_session(std::move(session))
    , m_requests(requests)
{
}

QList<FoundRider> RiderFind::search(const QString &keyword)
{
    const QString sql = fillSqlTexts(FIND_HEAD, {m_session.loginId}) + exactMatch(keyword) + FIND_TAIL;
    const AnswerRecords answer = readAnswer(m_requests.selectPages(sql));
    QList<FoundRider> riders;
    if (answer.ok())
        for (const QStringList &r : answer.records)
            riders << FoundRider{r.value(0), r.value(6), r.value(2), r.value(4), strtocall(r.value(5))};
    return riders;
}

void RiderFind::choose(const FoundRider &rider)
{
    m_id = rider.id;
    m_name = rider.name;
}

} // namespace qx::agency
