#include "updater_settings.h"
#include "update_manifest.h"

namespace qx::updater {

quint16 variantWebPort()
{
    return QX_UPDATER_WEB_PORT;
}

QString updateBaseUrl(const IniFile &settings)
{
    const QString host = DeploymentSettings::load(settings).webHost;
    const int port = settings.readInteger(QStringLiteral("Web"), QStringLiteral("Port"), variantWebPort());
    const int usedPort = port >= 1 && port <= 65535 ? port : variantWebPort();
    const QString server = usedPort == 80 ? host : host + QLatin1Char(':') + QString::number(usedPort);
    return QStringLiteral("http://") + server + UpdatePath;
}

} // namespace qx::updater
