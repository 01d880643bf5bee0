/*
 * Drives the store main window's life. FormCreate prepares files and the version text, and
 * FormShow runs the login. After a successful login, a single-shot timer later does the startup
 * load, status, clock alignment, child windows, notice and board; FormClose tears these down.
 * StoreMain owns the sounds, business checks and start-up sequence, and passes their notices on as
 * its own. Tag set to 99 after a requested exit makes the next FormShow end the program.
 */
#include "store_main.h"

#include "core/requests.h"

#include "management_pages.h"
#include "select_records.h"
#include "core/system_clock_setter.h"

#include "core/clock.h"
#include "core/log.h"
#include "core/message_box.h"
#include "core/file_version.h"
#include "core/statements/desk_statements.h"
#include "core/statements/store_statements.h"

#include <QCoreApplication>

namespace qx::store {

StoreMain::StoreMain(StoreShell &shell, ProgramContext &context, SoundPlayer &player, WebPoster &web,
                     SystemClockSetter &clockSetter, QObject *parent)
    : NoticeSource(parent)
    , m_shell(shell)
    , m_context(context)
    , m_clockSetter(clockSetter)
    , m_sounds(player, context.userSet)
    , m_checks(context.session.user, context.requests, m_sounds, web,
               managementServerBase(DeploymentSettings::load(context.settings)))
    , m_start(context, startHooks())
{
    // Single shot, so the start-up work runs once, from the event loop, after Proc_Initialization
    // has returned.
    m_initializationTimer.setInterval(InitializationDelayMs);
    m_initializationTimer.setSingleShot(true);
    connect(&m_initializationTimer, &QTimer::timeout, this, &StoreMain::tmr_InitializationTimer);
    // Notices from the start-up sequence and from the checks reach listeners as StoreMain's own
    // notices.
    connect(&m_start, &NoticeSource::notice, this, &NoticeSource::notice);
    connect(&m_checks, &NoticeSource::notice, this, &NoticeSource::notice);
}

StartHooks StoreMain::startHooks()
{
    StartHooks hooks;
    hooks.program = Program::Store;
    hooks.installedUpdater = InstalledUpdaterFile;
    // Evaluated when the start-up sequence calls it, not when the hooks are built.
    hooks.serverPort = [this] { return serverPort(); };
    // After login, the operating hours and the call count are loaded for the logged-in store.
    hooks.login.loadOperatingState = [this] {
        m_checks.func_OperatingHour();
        m_checks.func_Callcount(m_context.session.user.StoreID);
    };
    hooks.renewalLogin = &statements::StoreLogin;
    return hooks;
}

void StoreMain::FormCreate()
{
    m_start.prepareFiles();
    FileVersion version;
    GetFileVersion(QCoreApplication::applicationFilePath(), version);
    // The global version text is filled here and shown in the status with a "Ver." prefix.
    GS_PRJ_VERSION = version.toString();
    m_status.sp_Version = QStringLiteral("Ver.") + GS_PRJ_VERSION;
    // The message pane carries the devices' messages (a port that did not
    // open, a damaged terminal answer); they stay until the next one, since
    // the board's requests every tick would wipe them before anyone read them.
    emit statusChanged();
}

StoreMain::~StoreMain() = default;

void StoreMain::FormShow(const QStringList &arguments)
{
    // 99 means an exit was requested during the previous login, so the shell ends instead of
    // logging in again.
    if (Tag == 99) {
        m_shell.terminate();
        return;
    }
    Tag = 0;
    Proc_Initialization(arguments);
}

void StoreMain::emptyGauges()
{
    StoreGauges &gauges = m_checks.gauges();
    for (GaugeLabel *label : {&gauges.lb_CompanyCash, &gauges.lb_CallCount, &gauges.lb_DelayCall,
                              &gauges.lbDelayStatus, &gauges.lbOverTime, &gauges.lbOverTime2})
        label->text.clear();
    emit m_checks.gaugesChanged();
}

void StoreMain::Proc_Initialization(const QStringList &arguments)
{
    // Gauges are emptied first, so values left from an earlier session do not show during the
    // login.
    emptyGauges();
    const bool loggedIn = m_start.logIn(
        arguments, [this](LoginController &login) { m_shell.showLoginWindow(login); },
        [this](LoginController &login) { return m_shell.logInAgain(login, m_context.session.user.ID); });
    // The exit request is recorded even when the login succeeded, and it takes effect on the next
    // FormShow.
    if (m_start.exitRequested())
        Tag = 99;
    if (loggedIn)
        m_initializationTimer.start();
    else
        m_shell.terminate();
}

void StoreMain::tmr_InitializationTimer()
{
    m_initializationTimer.stop();
    const TUSER_INFO &user = m_context.session.user;
    // The startup load runs only when the session has a user ID.
    if (!user.ID.isEmpty())
        m_shell.runStartupLoad(m_start.startupLoad());
    // The delay-call gauge is hidden when CompanyOrderCall is "1".
    m_checks.gauges().lb_DelayCall.visible = user.CompanyOrderCall != QLatin1String("1");
    showSessionStatus();
    m_checks.showRemainPrice();
    alignSystemClock();
    m_shell.createChildWindows();
    // The board mirrors the mute setting: any value but "0" mutes it.
    m_shell.setBoardMute(m_context.userSet.MuteSound != QLatin1String("0"));
    // The overwork check runs once immediately with searching paused, then its timer repeats it.
    m_checks.withSearchPaused([this] {
        m_checks.proc_OverWork();
        m_checks.tmr_OverWork().start();
    });
    m_shell.showNotice(storePage(StorePage::Notice, m_context.session.user, managementServerBase(DeploymentSettings::load(m_context.settings))).url);
    m_shell.showBoard();
    // The POS opens only for exactly "y" in lower case.
    if (user.POS_MAIN_YN == QLatin1String("y"))
        m_shell.openPos();
}

void StoreMain::showSessionStatus()
{
    const TUSER_INFO &user = m_context.session.user;
    m_status.sp_AgencyComName = user.AgencyComName + QStringLiteral("대리점 ") + user.StoreName + QStringLiteral("상점");
    m_status.sp_StoreId = user.ID;
    // Skips the first two characters of the end date and keeps at most the next 16.
    m_status.sp_LimiteDay = QStringLiteral("사용기간:") + user.EndDate.mid(2, 16);
    m_status.sp_Msg.clear();
    emit statusChanged();
}

void StoreMain::alignSystemClock()
{
    const QString serverTime = func_sysdate();
    // Without a server time the system clock is left alone; the same holds when serverAlignedUtc
    // gives no value.
    if (serverTime.isEmpty())
        return;
    if (const auto utc = serverAlignedUtc(serverTime, clock().now().toUTC()))
        m_clockSetter.setUtc(*utc);
}

QString StoreMain::func_sysdate()
{
    const auto records = selectRecords(m_context.requests, statements::ServerTime.text());
    // A failed read or an empty result yields an empty string, which alignSystemClock treats as no
    // time.
    if (!reportRead(records) || records->isEmpty())
        return {};
    QString time = records->first().value(0);
    // Spaces, dashes and colons are removed, leaving the remaining characters joined together.
    time.remove(QLatin1Char(' ')).remove(QLatin1Char('-')).remove(QLatin1Char(':'));
    return time;
}

void StoreMain::FormClose()
{
    // The POS is closed before the timers stop and the child windows close.
    m_shell.closePos();
    proc_Close();
}

void StoreMain::proc_Close()
{
    // The session lists are emptied and every timer is stopped, so no tick runs against the
    // torn-down session.
    m_context.lists = {};
    setBoxCloseTimer(nullptr);
    m_initializationTimer.stop();
    m_checks.tmr_OverWork().stop();
    m_checks.Timer1().stop();
    m_shell.closeChildWindows();
}

void StoreMain::setStatusMessage(const QString &text)
{
    m_status.sp_Msg = text;
    emit statusChanged();
}

QString StoreMain::clockText()
{
    // Local time from the program's clock, as month-day and hours:minutes:seconds.
    return clock().now().toString(QStringLiteral("MM-dd HH:mm:ss"));
}

} // namespace qx::store
