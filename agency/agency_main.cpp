/*
 * Runs the agency main window without widgets: it owns an AgencyBoard and a waiting-order popup,
 * wires their signals together, and performs the start-up and periodic server reads around them.
 * Proc_Initialization loads the filter, balance, operating hours, work day, stores and riders,
 * then starts a single-shot timer. That timer's handler sets the system clock from server time and
 * runs the first board search. Each board timer tick passes through tmr_SearchTimer, which also
 * refreshes the balance and the work day on their own tick counts. The operating hours read by
 * func_OperatingHour are what proc_SetWorktime uses to place the board's dates.
 */
#include "agency_main.h"
#include "core/clock.h"
#include "core/envelopes.h"
#include "core/log.h"
#include "core/message_box.h"
#include "core/requests.h"
#include "core/settings.h"
#include "core/sound_player.h"
#include "core/sql_text.h"
#include "core/system_clock_setter.h"
#include "core/time_window.h"
#include "core/money.h"
#include "core/web_poster.h"
#include "orderdesk/web_pages.h"
#include "core/statements/agency_statements.h"
#include "core/statements/desk_statements.h"

#include <QUrlQuery>
#include <algorithm>

namespace qx::agency {

namespace {

// pageFor looks up entries by page, and pagePath supplies each page's path.
const QList<MenuEntry> MENU = {
    {MenuPage::Tariff, "파일", "지역별 수수료 설정", "지역별 수수료 설정", false},
    {MenuPage::Drivers, "", "기사관리", "기사관리", true},
    {MenuPage::Stores, "", "상점관리", "상점관리", true},
    {MenuPage::Companies, "", "회사관리", "회사관리", false},
    {MenuPage::AgencySettlement, "정산통계", "대리점 정산", "대리점정산", false},
    {MenuPage::StoreSettlement, "정산통계", "상점 정산", "업소정산", false},
    {MenuPage::RiderSettlement, "정산통계", "기사 정산", "기사정산", false},
    {MenuPage::CallFeeRequest, "정산통계", "콜비(사용료) 요청", "충전금요청(본사)", false},
    {MenuPage::StoreDeposit, "정산통계", "상점 충전금 확인", "충전금확인(상점입금)", true},
    {MenuPage::Destinations, "", "목적지관리", "자주사용하는 목적지 관리", false},
    {MenuPage::AgencyNotice, "공지관리", "대리점 공지", "대리점 공지사항", false},
    {MenuPage::AllNotice, "공지관리", "전체 공지", "본사 공지사항", false},
};

QString pagePath(MenuPage page, const QString &agencyType)
{
    switch (page) {
    case MenuPage::Tariff: return QStringLiteral("/sys_tariff.php");
    case MenuPage::Drivers: return QStringLiteral("/c_driver_list.php");
    case MenuPage::Stores: return QStringLiteral("/c_company_list.php");
    // The companies page depends on agency type "2" or "3"; any other type gets an empty path, and
    // pageFor then returns a caption with no URL.
    case MenuPage::Companies:
        if (agencyType == QLatin1String("2"))
            return QStringLiteral("/c_enterprise_list.php");
        return agencyType == QLatin1String("3") ? QStringLiteral("/c_enterprise2_list.php") : QString();
    case MenuPage::AgencySettlement: return QStringLiteral("/calculate_enterprise_list.php");
    case MenuPage::StoreSettlement: return QStringLiteral("/calculate_company_list.php");
    case MenuPage::RiderSettlement: return QStringLiteral("/calculate_driver_list.php");
    case MenuPage::CallFeeRequest: return QStringLiteral("/money_request_list.php");
    case MenuPage::StoreDeposit: return QStringLiteral("/money_request2_list.php");
    case MenuPage::Destinations: return QStringLiteral("/c_area_addr.php");
    case MenuPage::AgencyNotice: return QStringLiteral("/notice_list.php");
    case MenuPage::AllNotice: return QStringLiteral("/notice_list3.php");
    }
    // Reached only for a value outside the listed pages.
    return {};
}

QString twoDigits(const QString &text)
{
    // Blank text becomes "00"; anything else is only trimmed.
    return text.trimmed().isEmpty() ? QStringLiteral("00") : text.trimmed();
}

} // namespace

const QList<MenuEntry> &menuEntries()
{
    return MENU;
}

AgencyMain::AgencyMain(AgencySession session, Requests &requests, WebPoster &web, SystemClockSetter &clockSetter,
                       ProgramSounds &sounds, DeploymentSettings settings, Confirmer &confirmer, QObject *parent)
    : NoticeSource(parent)
    , m_session(std::move(session))
    , m_requests(requests)
    , m_web(web)
    , m_clockSetter(clockSetter)
    , m_sounds(sounds)
    , m_settings(settings)
    , m_board(m_session, requests, web, settings, confirmer)
    , m_popup(orderdesk::PopupProgram::Agency, settings, requests)
{
    // One delayed start; the handler also stops the timer itself.
    tmr_Initialization.setSingleShot(true);
    tmr_Initialization.setInterval(InitializationDelayMs);
    // Board ticks go through tmr_SearchTimer rather than straight to the board, so the balance and
    // work-day counters advance with them.
    connect(&m_board.searchTimer(), &QTimer::timeout, this, &AgencyMain::tmr_SearchTimer);
    connect(&m_board, &AgencyBoard::soundRequested, this, &AgencyMain::proc_playsound);
    connect(&m_board, &AgencyBoard::storeInfoRequested, this, &AgencyMain::StoreInfo);
    connect(&m_board, &AgencyBoard::webAnswered, this, &AgencyMain::webAnswered);
    // Waiting orders flow from the board into the popup, and the popup can ask the board for a
    // full reload.
    connect(&m_board, &AgencyBoard::waitingOrdersChanged, &m_popup, &orderdesk::WaitingOrderPopup::setWaitingOrders);
    connect(&m_popup, &orderdesk::WaitingOrderPopup::soundRequested, this, &AgencyMain::proc_playsound);
    connect(&m_popup, &orderdesk::WaitingOrderPopup::boardReloadRequested, &m_board, &AgencyBoard::proc_ManualSearch);
    connect(&m_popup, &orderdesk::WaitingOrderPopup::postAnswered, this, &AgencyMain::webAnswered);
    // The popup posts through the same WebPoster as the board.
    m_popup.postForm = [this](const QUrl &url, const QByteArray &form) { return m_web.postForm(url, form); };
    // The board starts with the mute state the sound player already has.
    m_board.setMuted(muted());
}

void AgencyMain::Proc_Initialization()
{
    m_board.resetFilter();
    loadBalance();
    // The operating hours must load before proc_SetWorktime, which reads them.
    func_OperatingHour();
    proc_SetWorktime();
    loadStores();
    countRidersOnDuty();
    tmr_Initialization.start();
}

void AgencyMain::tmr_InitializationTimer()
{
    tmr_Initialization.stop();
    // Server time comes back with spaces, dashes and colons removed; an empty result leaves the
    // clock alone.
    const QString serverTime = func_sysdate();
    const std::optional<QDateTime> utc =
        serverTime.isEmpty() ? std::nullopt : serverAlignedUtc(serverTime, clock().now().toUTC());
    if (utc) {
        m_clockSetter.setUtc(*utc);
    } else {
        // The clock stays as it is; the board and the popup still start.
        Log(QStringLiteral("frmMain[tmr_InitializationTimer]:server time unavailable, clock not set"));
        emit statusMessage(QStringLiteral("서버 시간을 읽지 못해 시계를 맞추지 않았습니다"));
    }
    m_popup.setAcceptState(orderdesk::WaitingOrderPopup::onlineAcceptState(m_session.onlineAccept));
    emit muteChanged(muted());
    // The first pass; the board's timer starts from here once the pass runs on the work day.
    m_board.proc_ManualSearch();
}

void AgencyMain::tmr_SearchTimer()
{
    const TimerNoticeScope scope(QStringLiteral("board"));
    ++m_tickCount;
    m_board.tick();
    // The balance is reloaded every BalanceEveryTicks ticks; the work day is placed again, and the
    // count reset, after WorkdayEveryTicks ticks.
    if (m_tickCount % BalanceEveryTicks == 0)
        loadBalance();
    if (m_tickCount >= WorkdayEveryTicks) {
        proc_SetWorktime();
        m_tickCount = 0;
    }
}

// Stops all three timers so no pass or reminder fires after closing.
void AgencyMain::FormClose()
{
    tmr_Initialization.stop();
    m_board.searchTimer().stop();
    m_popup.reminderTimer().stop();
}

std::optional<QStringList> AgencyMain::selectFirst(const QString &sql, const QString &tag)
{
    const AnswerRecords answer = readAnswer({m_requests.select(sql)});
    if (!reportRead(answer)) {
        // Refused answers are not logged again here; other failures are logged with the caller's
        // tag.
        if (answer.status() != AnswerStatus::Refused)
            Log(tag + QStringLiteral("no answer"));
        return std::nullopt;
    }
    // A successful read with no rows gives an empty list, which differs from the nullopt of a
    // failed read.
    return answer->isEmpty() ? QStringList() : answer->first();
}

bool AgencyMain::func_OperatingHour()
{
    const std::optional<QString> sql = fillSql(statements::AgencyOperatingHours.text(), {m_session.agencyId});
    const std::optional<QStringList> hours =
        sql ? selectFirst(*sql, QStringLiteral("Tfrm_Main[func_OperatingHour:")) : std::nullopt;
    if (!hours)
        return false;
    // Missing columns become "00". The fields are set even when the open check below cannot be
    // evaluated.
    m_openHour = twoDigits(hours->value(0));
    m_closeHour = twoDigits(hours->value(1));
    m_openMinute = twoDigits(hours->value(2));
    m_closeMinute = twoDigits(hours->value(3));
    // Returns whether now falls inside the hours; a time that cannot be evaluated counts as
    // closed.
    return isOpenAt(clock().now(), m_openHour, m_openMinute, m_closeHour, m_closeMinute).value_or(false);
}

void AgencyMain::proc_SetWorktime()
{
    const QDateTime now = clock().now();
    const std::optional<TimeWindow> window =
        placeWindow(now, m_openHour, m_openMinute, m_closeHour, m_closeMinute, m_openHour > m_closeHour);
    if (!window) {
        Log(QStringLiteral("Tfrm_Main[proc_SetWorktime:operating hours are not a time of day"));
        return;
    }
    // Only the dates and the whole hours reach the board; the minutes shape the window but not the
    // board's range.
    m_board.setWorkDay(window->start.date(), window->end.date(), m_openHour, m_closeHour);
    emit workDayChanged();
}

QString AgencyMain::func_sysdate()
{
    const std::optional<QStringList> record = selectFirst(statements::ServerTime.text(), QStringLiteral("frmMain[func_sysdate]:"));
    if (!record || record->isEmpty())
        return {};
    QString time = record->value(0);
    return time.remove(QLatin1Char(' ')).remove(QLatin1Char('-')).remove(QLatin1Char(':'));
}

void AgencyMain::loadBalance()
{
    const std::optional<QString> sql = fillSql(statements::AgencyBalance.text(), {m_session.loginId});
    const std::optional<QStringList> record =
        sql ? selectFirst(*sql, QStringLiteral("main[RemainPay:")) : std::nullopt;
    if (!record)
        return;
    // The value is read as a double and truncated; text that is not a number gives 0.
    m_balance = qint64(record->value(0).toDouble());
    emit balanceChanged(balanceText());
}

QString AgencyMain::balanceText() const
{
    return formatMoney(m_balance);
}

void AgencyMain::StoreInfo(const QString &storeName, const QString &storeId)
{
    if (storeId.isEmpty())
        return;
    const QString month = clock().now().toString(QStringLiteral("yyyyMM"));
    const std::optional<QString> sql = fillSql(statements::AgencyStoreInformation.text(), {month, month, storeId, m_session.loginId});
    const std::optional<QStringList> r = sql ? selectFirst(*sql, QStringLiteral("main[RemainPay:")) : std::nullopt;
    if (!r)
        return;
    // With fewer than five columns the info is cleared, and the empty text is still emitted.
    if (r->size() < 5) {
        m_storeInfo.clear();
    } else {
        // Remaining calls are contract minus used, for example 100 and 37 give 63.
        const int contract = r->value(3).trimmed().toInt();
        const int used = r->value(4).trimmed().toInt();
        m_storeInfo = QStringLiteral("[") + storeName + QStringLiteral("] 종료일 : ") + r->value(1)
            + QStringLiteral(", 선입금 잔액 : ") + r->value(2) + QStringLiteral(", 계약콜수 : ") + r->value(3)
            + QStringLiteral(", 사용콜수 : ") + r->value(4) + QStringLiteral(", 남은콜수 : ")
            + QString::number(contract - used);
    }
    emit storeInfoChanged(m_storeInfo);
}

void AgencyMain::loadStores()
{
    const std::optional<QString> sql = fillSql(statements::AgencyStoreList.text(), {m_session.agencyId});
    const AnswerRecords answer = readAnswer(sql ? m_requests.selectPages(*sql) : QStringList());
    if (!reportRead(answer)) {
        Log(QStringLiteral("main[RemainPay:store list not loaded"));
        return;
    }
    // The old list is replaced only after a successful read.
    m_stores.clear();
    for (const QStringList &r : *answer)
        m_stores << AgencyStore{r.value(0), r.value(1), r.value(2), r.value(3), r.value(4), r.value(5), r.value(6)};
    emit storesChanged();
}

void AgencyMain::countRidersOnDuty()
{
    const std::optional<QString> sql = fillSql(statements::AgencyRidersOnDuty.text(), {m_session.agencyId});
    const AnswerRecords answer = readAnswer(sql ? m_requests.selectPages(*sql) : QStringList());
    // The count is reset first, so a failed read shows 0 riders.
    m_ridersOnDuty = 0;
    if (reportRead(answer))
        for (const QStringList &r : *answer)
            if (r.value(2) == QStringLiteral("출근"))
                ++m_ridersOnDuty;
    emit ridersChanged(ridersPane());
}

QList<DutyRider> AgencyMain::ridersOnDuty()
{
    // The board timer is held while the riders are read, so no pass runs in between.
    m_board.holdTimer();
    const std::optional<QString> sql = fillSql(statements::AgencyRidersForAssignment.text(), {m_session.agencyId});
    const AnswerRecords answer = readAnswer(sql ? m_requests.selectPages(*sql) : QStringList());
    QList<DutyRider> riders;
    if (reportRead(answer))
        for (const QStringList &r : *answer)
            riders << DutyRider{r.value(0), r.value(1), r.value(2)};
    m_board.restoreTimer();
    return riders;
}

void AgencyMain::postDelayState(int index)
{
    QUrlQuery form;
    // The menu index starts at 0 while delayType starts at 1.
    form.setQueryItems({{QStringLiteral("delayType"), QString::number(index + 1)},
                        {QStringLiteral("adm_id"), m_session.agencyId}});
    const std::optional<QByteArray> answer = m_web.postForm(
        orderdesk::managementPageUrl(m_settings, QStringLiteral("/_delaychk.php")),
        form.toString(QUrl::FullyEncoded).toUtf8());
    if (answer)
        emit webAnswered(QString::fromUtf8(*answer));
}

void AgencyMain::proc_playsound(int iIdx)
{
    // Only waves 0 to 9 are passed to the player.
    if (iIdx >= 0 && iIdx <= 9)
        m_sounds.proc_playsound(iIdx);
}

void AgencyMain::setMuted(bool on)
{
    // For this run only: the settings file keeps its value.
    m_sounds.setMuted(on);
    // The board is muted as well, so it queues no sounds while muted.
    m_board.setMuted(on);
}

bool AgencyMain::muted() const
{
    return m_sounds.muted();
}

void AgencyMain::todayClicked()
{
    // Places the work day again first, so the search runs over today's range.
    proc_SetWorktime();
    m_board.proc_ManualSearch();
}

void AgencyMain::startDateEntered()
{
    // The timer stays stopped while the start date is being edited.
    m_board.searchTimer().stop();
}

void AgencyMain::datesPicked(const QDate &start, const QDate &end)
{
    m_board.setStartDate(start);
    m_board.setEndDate(end);
    m_board.proc_ManualSearch();
}

void AgencyMain::startDateLeft()
{
    // automatic() reflects the last pass, so the timer restarts only if that pass ran on the work
    // day.
    if (m_board.automatic())
        m_board.searchTimer().start();
    // Start dates older than PastDaysOnBoard days are turned away and the work day is placed
    // again.
    if (m_board.startDate() < clock().now().date().addDays(-PastDaysOnBoard)) {
        tell(QStringLiteral("과거건은 과거내역에서 조회하세요"));
        proc_SetWorktime();
    }
}

PageWindow AgencyMain::pageFor(MenuPage page) const
{
    const auto entry = std::find_if(MENU.cbegin(), MENU.cend(), [page](const MenuEntry &e) { return e.page == page; });
    PageWindow window{QString::fromUtf8(entry->windowCaption), {}};
    const QString path = pagePath(page, m_session.agencyType);
    if (path.isEmpty())
        return window;
    // Percent-encoded, so an ID cannot add keys of its own.
    QUrlQuery query;
    query.setQueryItems({{QStringLiteral("adm_id"), m_session.loginId},
                         {QStringLiteral("adm_ctype"), m_session.agencyType}});
    window.url = orderdesk::managementPageUrl(m_settings, path);
    // setQuery replaces any query the management URL already had.
    window.url.setQuery(query);
    return window;
}

} // namespace qx::agency
