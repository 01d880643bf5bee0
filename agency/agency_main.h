#pragma once
#include "agency_board.h"
#include "agency_session.h"
#include "orderdesk/waiting_order_popup.h"

#include <QObject>
#include <QTimer>
#include <QUrl>
#include <optional>

namespace qx {
class ProgramSounds;
class SystemClockSetter;
}

namespace qx::agency {

// The management pages the menus open.
enum class MenuPage {
    Tariff, Drivers, Stores, Companies, AgencySettlement, StoreSettlement, RiderSettlement, CallFeeRequest,
    StoreDeposit, Destinations, AgencyNotice, AllNotice
};
struct MenuEntry {
    MenuPage page;
    const char *parent; // UTF-8; empty for entries on the menu bar itself
    const char *caption;
    const char *windowCaption;
    bool locked;        // behind the password panel
};
const QList<MenuEntry> &menuEntries();

struct PageWindow {
    QString caption;
    QUrl url; // empty: the window opens without a page
};

// A store of the agency (cbKeyStore and the on-behalf entry).
struct AgencyStore {
    QString comId, password, name, tel, price, gps, hTel;
};

// A rider on duty, as the popup's rider submenus list them.
struct DutyRider {
    QString uid, name, id;
};

// `Tfrm_Main` of the agency program without its widgets: the start-up after
// the login, operating hours and the work day, the timers' duties, balance,
// store line, store choice, riders on duty, the load-state post, the pages
// of the menus with the password check, the sounds and the shopping-mall popup.
class AgencyMain : public NoticeSource {
    Q_OBJECT
public:
    static constexpr int InitializationDelayMs = 300;
    static constexpr int BalanceEveryTicks = 10;
    static constexpr int WorkdayEveryTicks = 20;
    static constexpr int PastDaysOnBoard = 31;

    AgencyMain(AgencySession session, Requests &requests, WebPoster &web, SystemClockSetter &clockSetter,
               ProgramSounds &sounds, DeploymentSettings settings, Confirmer &confirmer, QObject *parent = nullptr);

    AgencyBoard &board() { return m_board; }
    orderdesk::WaitingOrderPopup &popup() { return m_popup; }
    const AgencySession &session() const { return m_session; }
    // What the desk's other windows send through.
    Requests &requests() { return m_requests; }
    WebPoster &web() { return m_web; }
    const DeploymentSettings &settings() const { return m_settings; }

    // After the login: filter, balance, operating hours, work day, stores,
    // riders on duty; then tmr_Initialization is started.
    void Proc_Initialization();
    // The start-up timer's steps after the start-up load window: clock,
    // popup, mute box, first board load.
    void tmr_InitializationTimer();
    QTimer &initializationTimer() { return tmr_Initialization; }
    // One tick of the refresh timer with its 10th and 20th duties.
    void tmr_SearchTimer();
    // Closing: every timer stops.
    void FormClose();

    bool func_OperatingHour();
    void proc_SetWorktime();
    QString func_sysdate();
    void loadBalance();
    void StoreInfo(const QString &storeName, const QString &storeId);
    void loadStores();
    void countRidersOnDuty();
    QList<DutyRider> ridersOnDuty();
    void postDelayState(int index);
    void proc_playsound(int iIdx);
    void setMuted(bool muted);
    bool muted() const;

    // Date controls.
    void todayClicked();
    void startDateEntered();
    void datesPicked(const QDate &start, const QDate &end);
    void startDateLeft();

    // Menus and the password panel.
    PageWindow pageFor(MenuPage page) const;
    bool passwordMatches(const QString &typed) const { return typed == m_session.password; }

    QString openHour() const { return m_openHour; }
    QString closeHour() const { return m_closeHour; }
    qint64 balance() const { return m_balance; }
    QString balanceText() const;
    QString storeInfoText() const { return m_storeInfo; }
    const QList<AgencyStore> &stores() const { return m_stores; }
    QString ridersPane() const { return QStringLiteral("출근기사수:") + QString::number(m_ridersOnDuty); }
    QString agencyPane() const { return QStringLiteral("대리점명 : ") + m_session.agencyName; }
    int tickCount() const { return m_tickCount; }

signals:
    void balanceChanged(const QString &text);
    void storeInfoChanged(const QString &text);
    void storesChanged();
    void ridersChanged(const QString &pane);
    void workDayChanged();
    void muteChanged(bool muted);
    void statusMessage(const QString &text);
    void webAnswered(const QString &answer);

private:
    std::optional<QStringList> selectFirst(const QString &sql, const QString &tag);

    AgencySession m_session;
    Requests &m_requests;
    WebPoster &m_web;
    SystemClockSetter &m_clockSetter;
    ProgramSounds &m_sounds;
    DeploymentSettings m_settings;
    AgencyBoard m_board;
    orderdesk::WaitingOrderPopup m_popup;
    QTimer tmr_Initialization;
    int m_tickCount = 0;

    QString m_openHour = QStringLiteral("00"), m_openMinute = QStringLiteral("00");
    QString m_closeHour = QStringLiteral("00"), m_closeMinute = QStringLiteral("00");
    qint64 m_balance = 0;
    QString m_storeInfo;
    QList<AgencyStore> m_stores;
    int m_ridersOnDuty = 0;
};

} // namespace qx::agency
