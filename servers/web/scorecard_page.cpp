/*
 * Builds an agency's monthly scorecard and answers it as an HTML page with an SVG bar chart, or as
 * a CSV file. readScorecard queries the live and archive order tables and folds each row into a
 * per-rider and a per-store Score through count. It then adds complaint counts per rider and sorts
 * both lists. headers and cells produce matching columns, which table and csvReply render.
 * scorecardPage checks the query, reads the data once and picks the format.
 */
#include "servers/web/scorecard_page.h"
#include "servers/web/html.h"
#include "orderdesk/order_record.h"

#include <QDateTime>
#include <QMap>
#include <QUrl>
#include <algorithm>

namespace qx::web {

namespace {

namespace od = qx::orderdesk;

// The month's orders of the agency, in the live table and the archive.
const QString ORDERS_OF_MONTH = QStringLiteral(
    "SELECT A.RIDER_ID, ISNULL(C.D_NAME, ''), A.STORE_ID, ISNULL(B.COMNAME, ''), A.ORDER_STATE, "
    "ISNULL(A.CANCEL_CTYPE, ''), CONVERT(VARCHAR(19), A.OPERATE_TIME, 120), CONVERT(VARCHAR(19), A.FINISH_TIME, 120), "
    "CONVERT(VARCHAR(19), A.ORDER_WAIT_TIME, 120), A.ORDER_SPEED FROM %1 A LEFT OUTER JOIN C_DRIVER C ON "
    "A.RIDER_ID = C.D_ID LEFT OUTER JOIN C_COMPANY B ON A.STORE_ID = B.COMID WHERE A.AGENCY_ID = '%s' AND "
    "CONVERT(VARCHAR(7), A.WDATE, 120) = '%s'");
// Complaints are matched to the agency through the rider's D_CATE, not through a column of the
// complaint; WebDb::run fills the two %s.
const QString COMPLAINTS_OF_MONTH = QStringLiteral(
    "SELECT A.RIDER_ID, COUNT(A.UID) FROM RIDER_COMPLAINT A INNER JOIN C_DRIVER B ON A.RIDER_ID = B.D_ID WHERE "
    "B.D_CATE = '%s' AND CONVERT(VARCHAR(7), A.WDATE, 120) = '%s' GROUP BY A.RIDER_ID");

// Column positions in ORDERS_OF_MONTH's select list; moving a selected column needs the same
// change here.
enum Field { F_Rider, F_RiderName, F_Store, F_StoreName, F_State, F_CancelType, F_Operate, F_Finish, F_Wait, F_Speed };
constexpr int DelayedFlag = 2; // ORDER_SPEED of a rider who reported a delay

struct Score {
    QString id, name;
    int orders = 0;
    QMap<QString, int> cancelledBy; // CANCEL_CTYPE -> count
    int complaints = 0;
    qint64 dispatchMinutes = 0;
    int timedTrips = 0;
    int late = 0;

    int cancelled() const
    {
        int n = 0;
        for (int count : cancelledBy)
            n += count;
        return n;
    }
    // Mean with one decimal: for example 25 minutes over 2 trips gives "12.5". When no trip was
    // timed it gives a dash, which avoids dividing by zero.
    QString averageMinutes() const
    {
        return timedTrips ? QString::number(double(dispatchMinutes) / timedTrips, 'f', 1) : QStringLiteral("-");
    }
};

// Parses the database's style-120 text, cut to 19 characters; empty or malformed text gives an
// invalid QDateTime.
QDateTime timeOf(const QString &text)
{
    return QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Every row counts as an order, and cancelled rows also count under their cancel type. Only
// finished rows feed the timing and lateness figures.
void count(Score &score, const QStringList &order)
{
    ++score.orders;
    const int state = order.value(F_State).trimmed().toInt();
    if (state == od::StateCancelled)
        ++score.cancelledBy[order.value(F_CancelType).trimmed()];
    if (state != od::StateFinished)
        return;
    const QDateTime operate = timeOf(order.value(F_Operate)), finish = timeOf(order.value(F_Finish));
    // A trip with an unparsable time, or one finishing before dispatch, is left out of the
    // average.
    if (operate.isValid() && finish.isValid() && finish >= operate) {
        // Each trip is truncated to whole minutes, so 150 seconds adds 2 and the average can fall
        // below the exact mean.
        score.dispatchMinutes += operate.secsTo(finish) / 60;
        ++score.timedTrips;
    }
    const QDateTime announced = timeOf(order.value(F_Wait));
    // Either condition marks the order late; the wait-time test is skipped when ORDER_WAIT_TIME
    // does not parse.
    if (order.value(F_Speed).trimmed().toInt() == DelayedFlag || (announced.isValid() && finish > announced))
        ++score.late;
}

struct Scorecard {
    QList<Score> riders, stores;
};

// Highest order count first; stable_sort keeps ties in the QMap's ascending id order, so the
// output is repeatable.
QList<Score> sorted(const QMap<QString, Score> &scores)
{
    QList<Score> list = scores.values();
    std::stable_sort(list.begin(), list.end(), [](const Score &a, const Score &b) { return a.orders > b.orders; });
    return list;
}

// Any failed query gives nullopt, so the page answers a database error instead of a partial
// scorecard.
std::optional<Scorecard> readScorecard(WebDb &db, const QString &agency, const QString &month)
{
    QMap<QString, Score> riders, stores;
    // The table name replaces %1 before the values are filled, and rows from both tables add to
    // the same maps.
    for (const char *table : {"ORDERS", "ORDERS_OLD"}) {
        const db::QueryResult result = db.run(ORDERS_OF_MONTH.arg(QLatin1String(table)), {agency, month});
        if (!result.ok)
            return std::nullopt;
        for (const QStringList &order : result.rows) {
            const QString rider = order.value(F_Rider).trimmed();
            if (!rider.isEmpty()) {
                Score &r = riders[rider];
                r.id = rider;
                r.name = order.value(F_RiderName);
                count(r, order);
            }
            // An empty STORE_ID is still a key, so all storeless orders gather under one score.
            Score &s = stores[order.value(F_Store)];
            s.id = order.value(F_Store);
            // Orders that came without a store (shopping-mall orders) share one row.
            s.name = s.id.isEmpty() ? QStringLiteral("(상점 없음)") : order.value(F_StoreName);
            count(s, order);
        }
    }
    const db::QueryResult complaints = db.run(COMPLAINTS_OF_MONTH, {agency, month});
    if (!complaints.ok)
        return std::nullopt;
    // A rider with complaints but no orders gets a score with zero orders and no name, and the
    // chart labels it by id.
    for (const QStringList &row : complaints.rows) {
        Score &r = riders[row.value(0)];
        r.id = row.value(0);
        r.complaints = row.value(1).toInt();
    }
    return Scorecard{sorted(riders), sorted(stores)};
}

// Cancellation columns follow od::cancelledByCodes() in the same order cells uses, so titles and
// values stay aligned.
QStringList headers(const QString &kind)
{
    QStringList h{kind, QStringLiteral("이름"), QStringLiteral("주문")};
    for (const od::CancelledBy &c : od::cancelledByCodes())
        h << QStringLiteral("취소(%1)").arg(QString::fromUtf8(c.name));
    return h << QStringLiteral("민원") << QStringLiteral("평균 배차→완료(분)") << QStringLiteral("지연도착");
}

// Without complaints a dash fills that column, because stores carry none. A cancel code never seen
// reads as 0.
QStringList cells(const Score &s, bool withComplaints)
{
    QStringList row{s.id, s.name, QString::number(s.orders)};
    for (const od::CancelledBy &c : od::cancelledByCodes())
        row << QString::number(s.cancelledBy.value(QString::fromLatin1(c.code)));
    return row << (withComplaints ? QString::number(s.complaints) : QStringLiteral("-")) << s.averageMinutes()
               << QString::number(s.late);
}

QString table(const QString &kind, const QList<Score> &scores, bool withComplaints)
{
    HtmlTable t;
    t.headers = headers(kind);
    // Columns from the order count onward are numeric and right-aligned.
    for (int column = 2; column < t.headers.size(); ++column)
        t.rightAligned << column;
    for (const Score &s : scores)
        t.rows << cells(s, withComplaints);
    return t.toHtml();
}

// Horizontal bars of each rider's orders: finished part blue, cancelled red.
QString barChart(const QList<Score> &riders)
{
    constexpr int barHeight = 18, gap = 6, labelWidth = 150, chartWidth = 420;
    // Starting at 1 keeps the scaling division defined when all riders have zero orders, or there
    // are none.
    int most = 1;
    for (const Score &r : riders)
        most = std::max(most, r.orders);
    // Each bar takes its height plus a gap, with one extra gap; no riders gives a chart 6 high.
    const int height = int(riders.size()) * (barHeight + gap) + gap;
    QString svg = QStringLiteral("<svg class=\"chart\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\" "
                                 "xmlns=\"http://www.w3.org/2000/svg\">\n")
                      .arg(labelWidth + chartWidth + 60)
                      .arg(height);
    for (int i = 0; i < riders.size(); ++i) {
        const Score &r = riders[i];
        const int y = gap + i * (barHeight + gap);
        // Widths scale to the busiest rider. With most 10, a rider with 5 orders and 2 cancelled
        // gets total 210 and cancelled 84, so the blue part is 126 wide and the red part follows
        // it.
        const int total = chartWidth * r.orders / most;
        const int cancelled = chartWidth * r.cancelled() / most;
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\" font-size=\"12\" text-anchor=\"end\">%3</text>"
                              "<rect x=\"%4\" y=\"%5\" width=\"%6\" height=\"%7\" fill=\"#3b6fb6\"/>"
                              "<rect x=\"%8\" y=\"%5\" width=\"%9\" height=\"%7\" fill=\"#d33\"/>")
                   .arg(labelWidth - 6)
                   .arg(y + barHeight - 5)
                   .arg(htmlEscape(r.name.isEmpty() ? r.id : r.name))
                   .arg(labelWidth)
                   .arg(y)
                   .arg(total - cancelled)
                   .arg(barHeight)
                   .arg(labelWidth + total - cancelled)
                   .arg(cancelled);
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\" font-size=\"11\" fill=\"#445\">%3</text>\n")
                   .arg(labelWidth + total + 4)
                   .arg(y + barHeight - 5)
                   .arg(r.orders);
    }
    return svg + QStringLiteral("</svg>\n");
}

// Quotes a field only when it holds a comma, quote or newline, and doubles inner quotes: a"b
// becomes "a""b".
QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString csvLine(const QString &kind, const QStringList &cells)
{
    QStringList fields{kind};
    for (const QString &c : cells)
        fields << csvField(c);
    return fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

Reply csvReply(const Scorecard &card)
{
    QStringList h = headers(QStringLiteral("아이디"));
    QString csv = csvLine(QStringLiteral("구분"), h);
    for (const Score &r : card.riders)
        csv += csvLine(QStringLiteral("기사"), cells(r, true));
    for (const Score &s : card.stores)
        csv += csvLine(QStringLiteral("상점"), cells(s, false));
    Reply reply;
    reply.contentType = "text/csv; charset=utf-8";
    reply.body = QByteArray("\xEF\xBB\xBF") + csv.toUtf8(); // a BOM so spreadsheet programs read Korean
    return reply;
}

} // namespace

Reply scorecardPage(WebDb &db, const Params &query, const QDate &today)
{
    const QString title = QStringLiteral("월간 성과표");
    const QString agency = query.value(QStringLiteral("adm_id")).trimmed();
    if (agency.isEmpty())
        return messagePage(400, title, QStringLiteral("대리점 아이디(adm_id)가 필요합니다."));
    // The default applies only when month is absent; a month given as empty text fails the parse
    // below.
    const QString monthText = query.value(QStringLiteral("month"), today.toString(QStringLiteral("yyyy-MM")));
    // Parsing a full date built from the first day rejects text that is not a real year and month.
    const QDate month = QDate::fromString(monthText + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    if (!month.isValid())
        return messagePage(400, title, QStringLiteral("month는 yyyy-MM 형식이어야 합니다."));
    const std::optional<Scorecard> card = readScorecard(db, agency, month.toString(QStringLiteral("yyyy-MM")));
    if (!card)
        return Reply::databaseError(QStringLiteral("성과표를 읽지 못했습니다."));
    if (query.value(QStringLiteral("format")) == QLatin1String("csv"))
        return csvReply(*card);

    // The agency is percent-encoded for the URL, and the whole link is HTML-escaped below because
    // it contains &.
    const QString self = QString::fromLatin1(kScorecardPath) + QStringLiteral("?adm_id=")
        + QString::fromUtf8(QUrl::toPercentEncoding(agency)) + QStringLiteral("&month=") + month.toString(QStringLiteral("yyyy-MM"));
    QString body = QStringLiteral("<p class=\"info\">%1 — %2 <a href=\"%3&format=csv\">CSV 내려받기</a></p>\n")
                       .arg(htmlEscape(agency), month.toString(QStringLiteral("yyyy년 MM월")), htmlEscape(self));
    body += QStringLiteral("<h2>기사별 주문 (파랑: 주문, 빨강: 취소)</h2>\n") + barChart(card->riders);
    body += QStringLiteral("<h2>기사별</h2>\n") + table(QStringLiteral("기사"), card->riders, true);
    body += QStringLiteral("<h2>상점별</h2>\n") + table(QStringLiteral("상점"), card->stores, false);
    return Reply::html(200, htmlPage(title, body));
}

} // namespace qx::web
