#include "startup.h"

#include "core/envelopes.h"
#include "core/login.h"
#include "core/request_channel.h"
#include "core/session.h"
#include "core/startup_load.h"

namespace qx {

void agencyFormCreate(const QStringList &arguments)
{
    // arguments[0] is the program itself.
    if (arguments.size() > 1)
        presetLoginFromArgument(arguments[1]);
    XmlDataFileRead();
}

void agencyPrepareLogin(QRandomGenerator &generator, const IniFile &settings)
{
    const DeploymentSettings deployment = DeploymentSettings::load(settings);
    setServerAddress(deployment.serverHost, pickServerPort(generator), deployment.connectTimeoutMs);
    GT_USERSET = readUserSet(settings);
}

QStringList agencySessionSummary()
{
    const TUSER_INFO &user = GT_USERIF;
    return {
        QStringLiteral("대리점명 : ") + user.AgencyName,
        QStringLiteral("대리점 ID : ") + user.AgencyID,
        QStringLiteral("로그인 ID : ") + GS_ADM_ID,
        QStringLiteral("총판 ID : ") + user.SoleAgencyID,
        QStringLiteral("위치 : ") + user.AgencyGPSLAT + QLatin1Char(',') + user.AgencyGPSLON,
        QStringLiteral("대리점 목록 : %1건").arg(GSL_AGENCY_ID.size()),
        QStringLiteral("구분 코드 : %1건").arg(GSL_SECTION_CODE.size()),
    };
}

} // namespace qx
