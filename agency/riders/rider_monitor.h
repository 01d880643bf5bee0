#pragma once
#include "agency/agency_main.h"
#include "agency/agency_session.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

namespace qx {
class Requests;
}

namespace qx::agency {

// A row of the hidden rider grid, the map's data source.
struct MapRider {
    QString name;     // D_NAME, then "(" + D_NUM + ")" when there is one
    QString duty;     // "출근" or "퇴근"
    QString location; // GPS_APPR
    QString x, y;     // latitude, longitude
    QString tel;      // formatted
};

// The rider map "위치관리" (`TfrmRiderMonitoring2`) without its widgets: the
// rider query with the keyword rule, the hidden grid, the marker feed, the
// page built from it only when the feed changed, and the countdown. A read
// the server refuses is told through `notice`.
class RiderMonitor : public NoticeSource {
    Q_OBJECT
public:
    static constexpr int FirstPeriodButton = 1;
    static constexpr int PeriodButtons = 9;
    static inline const QString DefaultLatitude = QStringLiteral("37.478172321668055");
    static inline const QString DefaultLongitude = QStringLiteral("126.89020837572707");
    static inline const QString FeedPlaceholder = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaa");

    RiderMonitor(AgencySession session, Requests &requests, QObject *parent = nullptr);

    // Inputs of the window's controls.
    void setKeyword(const QString &keyword) { m_keyword = keyword; }
    void setOnDutyOnly(bool on) { m_onDutyOnly = on; }
    void setShowStores(bool on) { m_showStores = on; }
    void setStores(const QList<AgencyStore> &stores) { m_stores = stores; }
    // The page around the feed; the offline map unless the window sets another.
    void setPageTemplate(const QString &pageTemplate) { m_template = pageTemplate; }
    // The hosted map page for a map API key and the marker images' base URL.
    static QString hostedPageTemplate(const QString &apiKey, const QString &markerBase);

    // The condition the keyword adds: digits and Latin letters search the
    // staff number, anything else the name.
    static QString keywordCondition(const QString &keyword);
    // The marker feed: stores first when given, then the riders, each
    // numbered from 1.
    static QString markerFeed(const QList<AgencyStore> &stores, const QList<MapRider> &riders);
    // The page: line 48 of the template set to the centre, the feed in place
    // of the placeholder.
    static QString pageFor(const QString &pageTemplate, const QString &feed, const QString &latitude,
                           const QString &longitude);

    // Load: the query, the grid, the feed, and a new page when the feed changed.
    void load();
    // A period button 1..9: 10 seconds per step, loads and starts the count.
    void choosePeriod(int button);
    // "검색/새로고침": loads and counts the period again.
    void refresh();
    // One second of the countdown timer.
    void tick();
    void stop();

    const QList<MapRider> &riders() const { return m_riders; }
    QStringList lastFeed() const { return slolddata; }
    int period() const { return m_period; }
    int remaining() const { return m_remaining; }
    QString countdownText() const { return QString::number(m_remaining) + QStringLiteral("초"); }
    int pagesBuilt() const { return m_pagesBuilt; }
    QTimer &timer() { return m_timer; }

signals:
    void ridersLoaded();
    void busyChanged(bool busy);
    void countdownChanged(const QString &text);
    // The map page to load, only when the feed changed.
    void pageReady(const QString &html);

private:
    QList<MapRider> queryRiders();

    AgencySession m_session;
    Requests &m_requests;
    QString m_template;
    QString m_keyword;
    bool m_onDutyOnly = true;
    bool m_showStores = false;
    QList<AgencyStore> m_stores;
    QList<MapRider> m_riders;
    QStringList slolddata;
    int m_period = 10;
    int m_remaining = 10;
    int m_pagesBuilt = 0;
    QTimer m_timer;
};

} // namespace qx::agency
