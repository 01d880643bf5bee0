/*
 * Builds the rider map page. queryRiders reads rider positions, filtered by the keyword and by the
 * on-duty switch. markerFeed turns stores and riders into a JavaScript "var json" feed of markers.
 * pageFor puts that feed and the map centre into the page template. load emits pageReady only when
 * the feed differs from the last one. The one-second timer counts down the period set by
 * choosePeriod and calls load when it reaches zero; refresh loads at once and restarts the count,
 * and stop halts it.
 */
#include "rider_monitor.h"
#include "core/message_box.h"
#include "core/envelopes.h"
#include "core/requests.h"
#include "core/sql_text.h"
#include "core/text.h"
#include "core/statements/agency_statements.h"

#include <QCoreApplication>
#include <QFile>
#include <QUrl>
#include <algorithm>

namespace qx::agency {

namespace {

// This is the zero-based index of the template line that pageFor overwrites with the map centre; a
// template with 48 lines or fewer keeps its own.
constexpr int CentreLine = 48;
// This is compared with the duty column (1) of each rider row.
const QString ON_DUTY = QStringLiteral("출근");

// A feed text inside a JavaScript string: a name with a quote or a line
// break would otherwise end the statement and leave the map empty.
QString jsText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\') + c;
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            continue;
        else if (c == QLatin1Char('<'))
            out += QStringLiteral("\\u003c");
        else
            out += c;
    }
    return out;
}

struct Marker {
    QString title, latitude, longitude, gubun, description;
};

void appendMarker(QStringList &lines, int rank, const Marker &m)
{
    const QString number = QString::number(rank);
    // Every member ends in a comma; the description, written last, takes none.
    const auto member = [](const char *name, const QString &value) {
        return QStringLiteral("\"%1\": {\"$t\": \"%2\"},").arg(QLatin1String(name), jsText(value));
    };
    lines << QStringLiteral("{") << QStringLiteral("\"id\": {\"$t\": \"\"},")
          << QStringLiteral("\"title\": {\"type\": \"text\", \"$t\": \"%1\"},").arg(number)
          << member("gsx$rank", number) << member("gsx$title", m.title) << member("gsx$latitude", m.latitude)
          << member("gsx$longitude", m.longitude) << member("gsx$gubun", m.gubun)
          << QStringLiteral("\"gsx$description\": {\"$t\": \"%1\"}").arg(jsText(m.description));
    // Every entry closes with "},"; markerFeed strips the comma from the last one.
    lines << QStringLiteral("},");
}

QString pageResource(const QString &name)
{
    QFile page(QStringLiteral(":/agency/") + name);
    // A missing resource gives an empty template.
    return page.open(QIODevice::ReadOnly) ? QString::fromUtf8(page.readAll()) : QString();
}

} // namespace

RiderMonitor::RiderMonitor(AgencySession session, Requests &requests, QObject *parent)
    : NoticeSource(parent)
    , m_session(std::move(session))
    , m_requests(requests)
    , m_template(pageResource(QStringLiteral("rider_map.html")))
{
    // With a one-second interval, m_remaining counts seconds.
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &RiderMonitor::tick);
}

QString RiderMonitor::hostedPageTemplate(const QString &apiKey, const QString &markerBase)
{
    // Both land inside a quoted attribute or string of the page.
    return pageResource(QStringLiteral("rider_map_google.html"))
        .replace(QStringLiteral("@@MAP_API_KEY@@"), QString::fromUtf8(QUrl::toPercentEncoding(apiKey)))
        .replace(QStringLiteral("@@MARKER_BASE@@"), jsText(markerBase));
}

QString RiderMonitor::keywordCondition(const QString &keyword)
{
    const QString trimmed = keyword.trimmed();
    if (trimmed.isEmpty())
        return {};
    // An all-ASCII keyword is matched against D_NUM and any other keyword against D_NAME, in both
    // cases with % on both sides: "12" searches D_NUM and "김" searches D_NAME.
    const bool singleByte =
        std::all_of(trimmed.cbegin(), trimmed.cend(), [](QChar c) { return c.unicode() < 0x80; });
    const QString pattern = sqlQuote(QLatin1Char('%') + trimmed + QLatin1Char('%'));
    return (singleByte ? QStringLiteral(" AND D_NUM LIKE ") : QStringLiteral(" AND D_NAME LIKE ")) + pattern;
}

QString RiderMonitor::markerFeed(const QList<AgencyStore> &stores, const QList<MapRider> &riders)
{
    QStringList lines{QStringLiteral("var json = {"), QStringLiteral("\"version\": \"1.0\","),
                      QStringLiteral("\"encoding\": \"UTF-8\","), QStringLiteral("\"feed\": {"),
                      QStringLiteral("\"xmlns\": \"\","), QStringLiteral("\"id\": {\"$t\": \"\"},"),
                      QStringLiteral("\"entry\": [")};
    int rank = 0;
    // Stores get gubun 1, on-duty riders 2 and other riders 3. rank starts again at 1 for riders,
    // so both groups are numbered from 1.
    for (const AgencyStore &store : stores) {
        // A store position without a comma gives an empty longitude, and an empty position gives
        // empty values for both.
        const QStringList gps = store.gps.split(QLatin1Char(','));
        appendMarker(lines, ++rank,
                     {store.name, gps.value(0).trimmed(), gps.value(1).trimmed(), QStringLiteral("1"),
                      store.name + QStringLiteral(" TEL : ") + strtocall(store.tel)});
    }
    rank = 0;
    for (const MapRider &rider : riders)
        appendMarker(lines, ++rank,
                     {rider.name, rider.x, rider.y, rider.duty == ON_DUTY ? QStringLiteral("2") : QStringLiteral("3"),
                      rider.name + QStringLiteral(" TEL : ") + rider.tel});
    // The last entry takes no comma.
    if (lines.last() == QLatin1String("},"))
        lines.last() = QStringLiteral("}");
    lines << QStringLiteral("]}};");
    return lines.join(QLatin1Char('\n'));
}

QString RiderMonitor::pageFor(const QString &pageTemplate, const QString &feed, const QString &latitude,
                              const QString &longitude)
{
    QStringList lines = pageTemplate.split(QLatin1Char('\n'));
    if (lines.size() > CentreLine)
        lines[CentreLine] = QStringLiteral("var myLatlng = new google.maps.LatLng(%1, %2);").arg(latitude, longitude);
    return lines.join(QLatin1Char('\n')).replace(FeedPlaceholder, feed);
}

QList<MapRider> RiderMonitor::queryRiders()
{
    const QString sql = fillSqlTexts(statements::RiderPositions, {m_session.loginId}, keywordCondition(m_keyword));
    const AnswerRecords answer = readAnswer(m_requests.selectPages(sql));
    QList<MapRider> riders;
    if (!reportRead(answer))
        return riders;
    for (const QStringList &r : *answer) {
        // The on-duty filter is applied to the rows after the read, not in the SQL.
        if (m_onDutyOnly && r.value(1) != ON_DUTY)
            continue;
        const QString number = r.value(6);
        // A rider with a number gets it in parentheses, such as "Hong" and "7" giving "Hong(7)".
        riders << MapRider{number.isEmpty() ? r.value(0) : r.value(0) + QLatin1Char('(') + number + QLatin1Char(')'),
                           r.value(1), r.value(2), r.value(3), r.value(4), strtocall(r.value(5))};
    }
    return riders;
}

void RiderMonitor::load()
{
    emit busyChanged(true);
    // ridersLoaded is emitted even when the read fails, and then m_riders is empty.
    m_riders.clear();
    m_riders = queryRiders();
    emit ridersLoaded();
    emit busyChanged(false);
    // When stores are hidden, only rider markers go into the feed.
    const QString feed = markerFeed(m_showStores ? m_stores : QList<AgencyStore>(), m_riders);
    const QStringList feedLines = feed.split(QLatin1Char('\n'));
    // An unchanged feed leaves the page, its view and an open window alone.
    if (feedLines == slolddata)
        return;
    slolddata = feedLines;
    const QStringList centre = m_session.gps.split(QLatin1Char(','));
    // The centre needs exactly two non-empty parts; otherwise the default coordinates are used.
    const bool known = centre.size() == 2 && !centre[0].trimmed().isEmpty() && !centre[1].trimmed().isEmpty();
    ++m_pagesBuilt;
    // m_pagesBuilt counts only the pages actually emitted.
    emit pageReady(pageFor(m_template, feed, known ? centre[0].trimmed() : DefaultLatitude,
                           known ? centre[1].trimmed() : DefaultLongitude));
}

void RiderMonitor::choosePeriod(int button)
{
    // The period is 10 seconds per button number; button 3, for example, sets 30 seconds.
    if (button < FirstPeriodButton || button > PeriodButtons)
        return;
    m_period = m_remaining = 10 * button;
    emit countdownChanged(countdownText());
    load();
    m_timer.start();
}

void RiderMonitor::refresh()
{
    load();
    // The count restarts after the load, so the full period runs from the fresh page.
    m_remaining = m_period;
    emit countdownChanged(countdownText());
    m_timer.start();
}

void RiderMonitor::tick()
{
    const TimerNoticeScope scope(QStringLiteral("rider map"));
    // The timer is stopped during the tick and restarted at its end, so after a slow load the next
    // second is counted from when the tick finishes.
    m_timer.stop();
    --m_remaining;
    emit countdownChanged(countdownText());
    // With a 30-second period, every thirtieth tick loads and refills the count.
    if (m_remaining <= 0) {
        load();
        m_remaining = m_period;
        emit countdownChanged(countdownText());
    }
    m_timer.start();
}

void RiderMonitor::stop()
{
    m_timer.stop();
}

} // namespace qx::agency
