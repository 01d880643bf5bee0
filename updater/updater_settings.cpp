/*
 * Builds the update server address from the settings file's "Web" section and adds configured CA
 * certificates to the process-wide default TLS configuration, which affects connections set up
 * after that call.
 */
#include "updater_settings.h"
#include "update_manifest.h"

#include <QSslCertificate>
#include <QSslConfiguration>

namespace qx::updater {

namespace {
const QString WebSection = QStringLiteral("Web");
}

quint16 variantWebPort()
{
    return QX_UPDATER_WEB_PORT;
}

QString updateBaseUrl(const IniFile &settings)
{
    const QString host = DeploymentSettings::load(settings).webHost;
    const bool https = settings.readInteger(WebSection, QStringLiteral("Https"), 0) == 1;
    const int port = settings.readInteger(WebSection, QStringLiteral("Port"), variantWebPort());
    // A port outside 1..65535, such as 0 or 70000, falls back to the variant's port.
    const int usedPort = port >= 1 && port <= 65535 ? port : variantWebPort();
    const int schemePort = https ? 443 : 80;
    const QString server = usedPort == schemePort ? host : host + QLatin1Char(':') + QString::number(usedPort);
    return (https ? QStringLiteral("https://") : QStringLiteral("http://")) + server + UpdatePath;
}

bool trustConfiguredCertificates(const IniFile &settings, QString *error)
{
    const QString path = settings.readString(WebSection, QStringLiteral("CaCertificate")).trimmed();
    if (path.isEmpty())
        return true;
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(path, QSsl::Pem);
    // A named file that yields no PEM certificates is an error, and the default configuration is
    // left unchanged.
    if (certificates.isEmpty()) {
        if (error)
            *error = QStringLiteral("no certificate in %1").arg(path);
        return false;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(certificates);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return true;
}

} // namespace qx::updater
