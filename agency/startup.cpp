/*
 * Two start steps, in order: agencyFormCreate runs before the window opens, and agencyPrepareLogin
 * runs once it shows. The second sets the server address with a randomly picked port and fills
 * GT_USERSET.
 */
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
        presetLoginFromArgument(arguments[1], GT_USERIF);
    // Runs whether or not a login argument was given.
    XmlDataFileRead();
}

void agencyPrepareLogin(QRandomGenerator &generator, const IniFile &settings)
{
    const DeploymentSettings deployment = DeploymentSettings::load(settings);
    setServerAddress(deployment.serverHost, pickServerPort(generator), deployment.connectTimeoutMs);
    GT_USERSET = readUserSet(settings);
}

} // namespace qx
