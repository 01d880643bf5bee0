// QXADMUpdater: brings the agency program up to date, then starts it.
#include "component_registrar.h"
#include "instance_lock.h"
#include "pauser.h"
#include "core/program_starter.h"
#include "ui/eupdater.h"
#include "updater_controller.h"
#include "updater_settings.h"

#include "core/log.h"
#include "core/paths.h"
#include "core/settings.h"

#include <QApplication>
#include <QDate>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>

using namespace qx::updater;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QXADMUpdater"));
    const qx::ProgramPaths paths = qx::programPaths(qx::programDirectory(), QDate::currentDate());
    qx::preparePaths(paths);
    const qx::IniFile settings(paths.settingsFile);
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    // An agency's own certificate or private CA, before the first request:
    // without it every HTTPS update fails its certificate check.
    QString certificateError;
    if (!trustConfiguredCertificates(settings, &certificateError))
        qx::Log(QStringLiteral("[Updater.Certificate] ") + certificateError);

    QNetworkAccessManager network;
    TfrmUpdater window;
    qx::DetachedProgramStarter starter;
    LockFileInstanceLock lock;
    LoggingComponentRegistrar registrar;
    EventLoopPauser pauser;
    UpdaterController controller(paths.directory, updateBaseUrl(settings),
                                 {window, starter, lock, registrar, pauser, network}, loadTrust(settings));
    if (!controller.start())
        return 0;
    return app.exec();
}
