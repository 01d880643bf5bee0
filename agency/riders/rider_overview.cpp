/*
 * Builds the dispatch overview's per-rider panels. load reads the agency's rider list, then fills
 * each panel in two more requests: RiderInfo sets the header labels and RList appends the order
 * lines, both over the same yyyy-MM-dd date range. If the rider list is rejected, the result is an
 * empty list. If one rider's read is rejected, only that panel stays blank: an empty header or no
 * orders. placeText, panelGeometry and stateName are pure helpers that the window uses.
 */
#include "rider_overview.h"
#include "core/envelopes.h"
#include "core/requests.h"
#include "core/sql_text.h"
#include "core/statements/agency_statements.h"

namespace qx::agency {

namespace {

// Indexed by state code minus one; stateName reads it only for codes 1..10.
const char *const STATE_NAMES[] = {"대기", "보류", "예약", "접수", "배차", "진행", "픽업", "종료", "취소", "문의"};

QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// Splitting skips empty words, so runs of spaces collapse; for example "서울특별시 강남구 역삼동 123" becomes
// "역삼동 123".
QString placeText(const QString &address)
{
    const QStringList words = address.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words.size() > 2 ? words.mid(2).join(QLatin1Char(' ')) : words.join(QLatin1Char(' '));
}

RiderOverview::RiderOverview(AgencySession session, Requests &requests)
    : m_session(std::move(session))
    , m_requests(requests)
{
}

QList<RiderPanel> RiderOverview::load(const QDate &start, const QDate &end)
{
    // The rider list may span pages, hence selectPages; the agency id is the only value filled
    // into the statement.
    const AnswerRecords riders = readAnswer(m_requests.selectPages(fillSqlTexts(statements::RiderOverviewList.text(), {m_session.agencyId})));
    QList<RiderPanel> panels;
    if (!reportRead(riders))
        return panels;
    // Both dates are formatted once and shared by the two per-rider queries.
    const QString from = dateText(start), to = dateText(end);
    for (const QStringList &rider : *riders) {
        RiderPanel panel;
        panel.riderId = rider.value(0);
        // Each rider costs two further requests, so loading time grows with the number of riders.
        RiderInfo(panel, from, to);
        RList(panel, from, to);
        panels << panel;
    }
    return panels;
}

QRect RiderOverview::panelGeometry(int index)
{
    // For example, index 5 gives column 1, row 1, so the rectangle is (285, 250, 281, 241); cells
    // are 4 pixels wider and 9 taller than panels.
    return {(index % PanelsPerRow) * CellWidth, (index / PanelsPerRow) * CellHeight, PanelWidth, PanelHeight};
}

QString RiderOverview::stateName(const QString &code)
{
    // A non-numeric code reads as 0, which falls outside 1..10 and yields an empty name.
    const int state = code.trimmed().toInt();
    return state >= 1 && state <= 10 ? QString::fromUtf8(STATE_NAMES[state - 1]) : QString();
}

void RiderOverview::RiderInfo(RiderPanel &panel, const QString &start, const QString &end)
{
    const QString sql = fillSqlTexts(statements::RiderPanelHeader.text(), {start, end, m_session.agencyId, panel.riderId});
    // A single, unpaged read; only its first row is used.
    const AnswerRecords answer = readAnswer({m_requests.select(sql)});
    if (!reportRead(answer) || answer->isEmpty()) {
        panel.info.clear();
        panel.state.clear();
        panel.orderCount.clear();
        return;
    }
    const QStringList &r = answer->first();
    panel.info = r.value(0) + QLatin1Char('/') + r.value(1);
    panel.state = r.value(2);
    panel.orderCount = r.value(3);
}

void RiderOverview::RList(RiderPanel &panel, const QString &start, const QString &end)
{
    const QString sql = fillSqlTexts(statements::RiderPanelOrders.text(), {start, end, m_session.agencyId, panel.riderId});
    const AnswerRecords answer = readAnswer(m_requests.selectPages(sql));
    if (!reportRead(answer))
        return;
    for (const QStringList &r : *answer) {
        // Column 5 holds the state code; from 8 up the line shows column 7 as its time, otherwise
        // column 6.
        const bool finished = r.value(5).trimmed().toInt() >= 8;
        // Lines are appended, not replaced, so this relies on getting a fresh panel from load;
        // start joins columns 3 and 4, arrive joins columns 1 and 2.
        panel.orders << RiderOrderLine{r.value(0), stateName(r.value(5)), finished ? r.value(7) : r.value(6),
                                       r.value(3) + QLatin1Char(' ') + r.value(4),
                                       r.value(1) + QLatin1Char(' ') + r.value(2)};
    }
}

} // namespace qx::agency
