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
#include "core/utilities.h"

#include <QCoreApplication>
#include <QFile>

namespace qx::store {

StoreMain::StoreMain(StoreShell &shell, SoundPlayer &player, WebPoster &web, SystemClockSetter &clockSetter,
                     QObject *parent)
    : QObject(parent)
    , m_shell(shell)
    , m_clockSetter(clockSetter)
    , m_sounds(player, GT_USERSET)
    , m_checks(GT_USERIF, programRequests(), m_sounds, web)
    , m_login(Program::Store, LoginHooks{[this] {
                                             m_checks.func_OperatingHour();
                                             m_checks.func_Callcount(GT_USERIF.StoreID);
                                         },
                                         {}})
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
    // Every request to the middleware starts with an empty message pane.
    if (dm)
        connect(dm, &Tdm::requestBegins, this, [this] { setStatusMessage({}); });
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
    presetLoginFromArgument(arguments.value(1));
    const DeploymentSettings deployment = DeploymentSettings::load();
    setServerAddress(deployment.serverHost, serverPort(), deployment.connectTimeoutMs);
    GT_USERSET = readUserSet();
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
    if (!GT_USERIF.ID.isEmpty())
        m_shell.runStartupLoad();
    m_checks.gauges().lb_DelayCall.visible = GT_USERIF.CompanyOrderCall != QLatin1String("1");
    showSessionStatus();
    m_checks.showRemainPrice();
    alignSystemClock();
    m_shell.createChildWindows();
    m_shell.setBoardMute(GT_USERSET.MuteSound != QLatin1String("0"));
    m_checks.withSearchPaused([this] {
        m_checks.proc_OverWork();
        m_checks.tmr_OverWork().start();
    });
    m_shell.showNotice(storePage(StorePage::Notice).url);
    m_shell.showBoard();
    if (GT_USERIF.POS_MAIN_YN == QLatin1String("y"))
        m_shell.openPos();
}

void StoreMain::showSessionStatus()
{
    m_status.sp_AgencyComName =
        GT_USERIF.AgencyComName + QStringLiteral("대리점 ") + GT_USERIF.StoreName + QStringLiteral("상점");
    m_status.sp_StoreId = GT_USERIF.ID;
    m_status.sp_LimiteDay = QStringLiteral("사용기간:") + GT_USERIF.EndDate.mid(2, 16);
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
    const auto records = selectRecords(programRequests(), QStringLiteral("SELECT CONVERT(VARCHAR(19), GETDATE(),120)"));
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
