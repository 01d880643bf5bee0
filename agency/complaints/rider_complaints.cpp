/*
 * Backs the rider complaint log with server requests. search builds the statement from the period,
 * the agency login and optional rider filters. It replaces the cached list and emits
 * complaintsChanged. enter and remove fill their own statements and run them through execute,
 * which runs search again after each accepted change so the list reflects the server.
 */
#include "rider_complaints.h"
#include "core/clock.h"
#include "core/envelopes.h"
#include "core/message_box.h"
#include "core/requests.h"
#include "core/sql_text.h"
#include "core/statements/agency_statements.h"

namespace qx::agency {

namespace {

QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}
} // namespace

RiderComplaints::RiderComplaints(AgencySession session, Requests &requests, QObject *parent)
    : NoticeSource(parent)
    , m_session(std::move(session))
    , m_requests(requests)
{
    // Both search dates start on today's date, so the first search covers a single day.
    startDate = endDate = clock().now().date();
}

bool RiderComplaints::search()
{
    QString condition;
    // Each box adds its condition only when filled; the name must match exactly and values are
    // quoted before insertion.
    if (!riderId.isEmpty())
        condition += QStringLiteral(" AND A.RIDER_ID = ") + sqlQuote(riderId);
    if (!riderName.isEmpty())
        condition += QStringLiteral(" AND B.D_NAME = ") + sqlQuote(riderName);
    const QString sql = fillSqlTexts(statements::RiderComplaints,
                                     {dateText(startDate), dateText(endDate), m_session.loginId}, condition);
    // The list is cleared before the request, so a failed search leaves an empty list and still
    // signals the change.
    m_complaints.clear();
    const AnswerRecords answer = readAnswer(m_requests.selectPages(sql));
    if (reportRead(answer))
        for (const QStringList &r : *answer)
            m_complaints << Complaint{r.value(0), r.value(1), r.value(6), r.value(8), r.value(2), r.value(3)};
    emit complaintsChanged();
    return answer.ok();
}

bool RiderComplaints::enter(const QString &memo)
{
    if (riderId.isEmpty()) {
        tell(QStringLiteral("입력할 기사를 선택하십시오."), MessageKind::Error);
        return false;
    }
    const QString now = clock().now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return execute(fillSql(statements::RiderComplaintInsert.text(), {riderId, now, memo}));
}

bool RiderComplaints::remove(const QString &uid)
{
    if (uid.isEmpty()) {
        tell(QStringLiteral("삭제할 목록을 선택하십시오."));
        return false;
    }
    return execute(fillSql(statements::RiderComplaintDelete.text(), {uid}));
}

bool RiderComplaints::execute(const std::optional<QString> &sql)
{
    // A statement that could not be filled, or one the server refused, returns false without
    // reloading; otherwise the list is reloaded and true is returned whatever the reload's result.
    if (!sql || !reportStatement(runStatement(m_requests, *sql, KEY_ORDER_CHANGE)))
        return false;
    search();
    return true;
}

} // namespace qx::agency
