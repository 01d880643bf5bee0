/*
 * search fills the RiderSearch statement with the agency's login ID and an optional exact-match
 * clause, then maps each answer row to a FoundRider. A refused read is reported and gives an empty
 * list. choose only stores the picked rider's ID and name for id() and name().
 */
#include "rider_find.h"
#include "core/envelopes.h"
#include "core/requests.h"
#include "core/sql_text.h"
#include "core/text.h"
#include "core/statements/agency_statements.h"

namespace qx::agency {

namespace {

QString exactMatch(const QString &keyword)
{
    // An empty keyword adds no clause, so every rider of the agency is listed.
    if (keyword.isEmpty())
        return {};
    const QString value = sqlQuote(keyword);
    // The keyword must equal the ID, name or phone exactly; it is quoted once through sqlQuote and
    // used in all three comparisons.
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
    const QString sql = fillSqlTexts(statements::RiderSearch, {m_session.loginId}, exactMatch(keyword));
    const AnswerRecords answer = readAnswer(m_requests.selectPages(sql));
    QList<FoundRider> riders;
    if (reportRead(answer))
        for (const QStringList &r : *answer)
            riders << FoundRider{r.value(0), r.value(6), r.value(2), r.value(4), strtocall(r.value(5))};
    return riders;
}

void RiderFind::choose(const FoundRider &rider)
{
    m_id = rider.id;
    m_name = rider.name;
}

} // namespace qx::agency
