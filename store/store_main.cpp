#include "store_main.h"

#include "core/requests.h"

#include "management_pages.h"
#include "select_records.h"
#include "core/system_clock_setter.h"

#include "core/clock.h"
#include "core/envelopes.h"
#include "core/log.h"
#include "core/message_box.h"
#include "core/paths.h"
#include "core/request_channel.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/startup_load.h"
#include "core/file_version.h"
#include "core/statements/desk_statements.h"

#include <QCoreApplication>
#include <QFile>

namespace qx::store {

StoreProgramState storeProgramState()
{
    return {programLogin(), GT_USERSET, GS_EnvFile};
}

StoreMain::StoreMain(StoreShell &shell, const StoreProgramState &state, SoundPlayer &player, WebPoster &web,
                     SystemClockSetter &clockSetter, QObject *parent)
    : QObject(parent)
    , m_shell(shell)
    , m_state(state)
    , m_clockSetter(clockSetter)
    , m_sounds(player, state.userSet)
    , m_checks(state.session.user, state.session.requests, m_sounds, web)
    , m_login(Program::Store,
              LoginHooks{[this] {
                             m_checks.func_OperatingHour();
                             m_checks.func_Callcount(m_state.session.user.StoreID);
                         },
                         {}},
              state.settings, state.session)
{
    m_initializationTimer.setInterval(InitializationDelayMs);
    m_initializationTimer.setSingleShot(true);
    connect(&m_initializationTimer, &QTimer::timeout, this, &StoreMain::tmr_InitializationTimer);
}

void StoreMain::FormCreate(const QString &programDirectory)
{
    initPaths(programDirectory);
    FileVersion version;
    GetFileVersion(QCoreApplication::applicationFilePath(), version);
    GS_PRJ_VERSION = version.toString();
    m_status.sp_Version = QStringLiteral("Ver.") + GS_PRJ_VERSION;
    clearStartupLists();
    // The message pane carries the devices' messages (a port that did not
    // open, a damaged terminal answer); they stay until the next one, since
    // the board's requests every tick would wipe them before anyone read them.
    emit statusChanged();
}

StoreMain::~StoreMain() = default;

void StoreMain::FormShow(const QStringList &arguments)
{
    if (Tag == 99) {
        m_shell.terminate();
        return;
    }
    Tag = 0;
    Proc_Initialization(arguments);
}

void StoreMain::swapUpdater(const QString &directory)
{
    swapDeliveredUpdater(directory, InstalledUpdaterFile);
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
    swapUpdater(EXECDIRECTORY);
    emptyGauges();
    XmlDataFileRead();
    presetLoginFromArgument(arguments.value(1), m_state.session.user);
    const DeploymentSettings deployment = DeploymentSettings::load();
    setServerAddress(deployment.serverHost, serverPort(), deployment.connectTimeoutMs);
    m_state.userSet = readUserSet(m_state.settings);
    if (func_Login())
        m_initializationTimer.start();
    else
        m_shell.terminate();
}

bool StoreMain::func_Login()
{
    const bool loggedIn = m_login.func_Login([this] { m_shell.showLoginWindow(m_login); });
    if (m_login.exitRequested())
        Tag = 99;
    return loggedIn;
}

void StoreMain::tmr_InitializationTimer()
{
    m_initializationTimer.stop();
    const TUSER_INFO &user = m_state.session.user;
    if (!user.ID.isEmpty())
        m_shell.runStartupLoad();
    m_checks.gauges().lb_DelayCall.visible = user.CompanyOrderCall != QLatin1String("1");
    showSessionStatus();
    m_checks.showRemainPrice();
    alignSystemClock();
    m_shell.createChildWindows();
    m_shell.setBoardMute(m_state.userSet.MuteSound != QLatin1String("0"));
    m_checks.withSearchPaused([this] {
        m_checks.proc_OverWork();
        m_checks.tmr_OverWork().start();
    });
    m_shell.showNotice(storePage(StorePage::Notice, m_state.session.user).url);
    m_shell.showBoard();
    if (user.POS_MAIN_YN == QLatin1String("y"))
        m_shell.openPos();
}

void StoreMain::showSessionStatus()
{
    const TUSER_INFO &user = m_state.session.user;
    m_status.sp_AgencyComName = user.AgencyComName + QStringLiteral("대리점 ") + user.StoreName + QStringLiteral("상점");
    m_status.sp_StoreId = user.ID;
    m_status.sp_LimiteDay = QStringLiteral("사용기간:") + user.EndDate.mid(2, 16);
    m_status.sp_Msg.clear();
    emit statusChanged();
}

void StoreMain::alignSystemClock()
{
    const QString serverTime = func_sysdate();
    if (serverTime.isEmpty())
        return;
    if (const auto utc = serverAlignedUtc(serverTime, clock().now().toUTC()))
        m_clockSetter.setUtc(*utc);
}

QString StoreMain::func_sysdate()
{
    const auto records = selectRecords(m_state.session.requests, statements::ServerTime.text());
    if (!records || records->isEmpty())
        return {};
    QString time = records->first().value(0);
    time.remove(QLatin1Char(' ')).remove(QLatin1Char('-')).remove(QLatin1Char(':'));
    return time;
}

void StoreMain::FormClose()
{
    m_shell.closePos();
    proc_Close();
}

void StoreMain::proc_Close()
{
    clearStartupLists();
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
    return clock().now().toString(QStringLiteral("MM-dd HH:mm:ss"));
}

} // namespace qx::store
