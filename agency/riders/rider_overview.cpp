#include "rider_overview.h"
#include "core/envelopes.h"
#include "core/requests.h"
#include "core/sql_text.h"

namespace qx::agency {

namespace {

const QString RIDER_LIST =
    QStringLiteral("SELECT D_ID, UID FROM C_DRIVER  WHERE UID > 0 AND D_CATE = '%s'  ORDER BY UID DESC ");

const QString RIDER_INFO = QStringLiteral(
    "SELECT A.D_TEL, A.D_NAME,   (SELECT CASE     WHEN CONVERT(VARCHAR(10),WDATE,120)!= "
    "CONVERT(VARCHAR(10),GETDATE(),120) THEN '퇴근'    ELSE  CASE WHEN WTYPE='1' THEN '출근' ELSE '퇴근' END   END   "
    "FROM DBO.GOTOWORK WHERE UID = (SELECT MAX(UID) FROM GOTOWORK     WHERE D_ID=A.D_ID AND D_CATE=A.D_CATE)) AS "
    "D_STATE,   (SELECT COUNT(UID) FROM ORDERS WHERE RIDER_ID=A.D_ID AND AGENCY_ID=A.D_CATE AND ORDER_STATE=8    AND "
    "CONVERT(VARCHAR(10),WDATE,120) BETWEEN '%s' AND '%s'   ) AS O_CNT FROM C_DRIVER A WHERE A.UID > 0 AND "
    "A.D_CATE='%s' AND A.D_ID='%s'");

const QString RIDER_ORDERS = QStringLiteral(
    "SELECT A.UID,A.ARRIVE_CUSTOM_ADDR,A.ARRIVE_CUSTOM_ADDR2,A.START_CUSTOM_ADDR,A.START_CUSTOM_ADDR2,A.ORDER_STATE,"
    "SUBSTRING(CONVERT(VARCHAR(16), A.OPERATE_TIME, 120), 12,5) AS OPERATE_TIME,SUBSTRING(CONVERT(VARCHAR(16), "
    "A.FINISH_TIME, 120), 12,5) AS FINISH_TIME  FROM ORDERS A INNER JOIN C_COMPANY B ON A.STORE_ID=B.COMID LEFT OUTER "
    "JOIN C_DRIVER C ON A.RIDER_ID=C.D_ID WHERE A.UID>0 AND CONVERT(VARCHAR(10),A.WDATE,120) BETWEEN '%s' AND '%s'  "
    "AND AGENCY_ID = '%s' AND RIDER_ID = '%s' ORDER BY ORDER_STATE ASC, UID DESC");

const char *const STATE_NAMES[] = {"대기", "보류", "예약", "접수", "배차", "진행", "픽업", "종료", "취소", "문의"};

QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

RiderOverview::RiderOverview(AgencySession session, Requests &requests)
    : m_session(std::move(session))
    , m_requests(requests)
{
}

QList<RiderPanel> RiderOverview::load(const QDate &start, const QDate &end)
{
    const AnswerRecords riders = readAnswer(m_requests.selectPages(fillSqlTexts(RIDER_LIST, {m_session.agencyId})));
    QList<RiderPanel> panels;
    if (!riders.ok())
        return panels;
    const QString from = dateText(start), to = dateText(end);
    for (const QStringList &rider : riders.records) {
        RiderPanel panel;
        panel.riderId = rider.value(0);
        RiderInfo(panel, from, to);
        RList(panel, from, to);
        panels << panel;
    }
    return panels;
}

QRect RiderOverview::panelGeometry(int index)
{
    return {(index % PanelsPerRow) * CellWidth, (index / PanelsPerRow) * CellHeight, PanelWidth, PanelHeight};
}

QString RiderOverview::stateName(const QString &code)
{
    const int state = code.trimmed().toInt();
    return state >= 1 && state <= 10 ? QString::fromUtf8(STATE_NAMES[state - 1]) : QString();
}

void RiderOverview::RiderInfo(RiderPanel &panel, const QString &start, const QString &end)
{
    const QString sql = fillSqlTexts(RIDER_INFO, {start, end, m_session.agencyId, panel.riderId});
    const AnswerRecords answer = readAnswer({m_requests.select(sql)});
    if (!answer.ok() || answer.records.isEmpty()) {
        panel.info.clear();
        panel.state.clear();
        panel.orderCount.clear();
        return;
    }
    const QStringList &r = answer.records.first();
    panel.info = r.value(0) + QLatin1Char('/') + r.value(1);
    panel.state = r.value(2);
    panel.orderCount = r.value(3);
}

void RiderOverview::RList(RiderPanel &panel, const QString &start, const QString &end)
{
    const QString sql = fillSqlTexts(RIDER_ORDERS, {start, end, m_session.agencyId, panel.riderId});
    const AnswerRecords answer = readAnswer(m_requests.selectPages(sql));
    if (!answer.ok())
        return;
    for (const QStringList &r : answer.records) {
        const bool finished = r.value(5).trimmed().toInt() >= 8;
        panel.orders << RiderOrderLine{r.value(0), stateName(r.value(5)), finished ? r.value(7) : r.value(6),
                                       r.value(3) + QLatin1Char(' ') + r.value(4),
                                       r.value(1) + QLatin1Char(' ') + r.value(2)};
    }
}

} // namespace qx::agency
