#include "paths.h"
#include "clock.h"
#include "log.h"
#include "settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace qx {

QString EXECDIRECTORY;
QString LOGDATADIRECTORY;
QString LOGDATAPATHFILE;
QString XMLDIRECTORY;
QString ENVPATHFILE;

namespace {
QString withSlash(QString dir)
{
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}
} // namespace

QString programDirectory()
{
    const QString home = qEnvironmentVariable("QX_HOME");
    if (!home.isEmpty())
        return withSlash(QDir(home).absolutePath());
    return withSlash(QCoreApplication::applicationDirPath());
}

void initPaths(const QString &directory)
{
    EXECDIRECTORY = withSlash(directory);
    LOGDATADIRECTORY = EXECDIRECTORY + QStringLiteral("LOG/");
    LOGDATAPATHFILE = LOGDATADIRECTORY + clock().now().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log");
    XMLDIRECTORY = EXECDIRECTORY + QStringLiteral("XMLDOC/");
    ENVPATHFILE = EXECDIRECTORY + QStringLiteral("QX_env.ini");
    GS_EnvFile.setFileName(ENVPATHFILE);
    QDir().mkpath(LOGDATADIRECTORY);
    // Windows folds "Log" and "LOG" into one folder; here both exist.
    QDir().mkpath(EXECDIRECTORY + QStringLiteral("Log"));
}

void swapDeliveredUpdater(const QString &directory, const QString &installedName)
{
    const QString delivered = directory + QStringLiteral("Updater");
    if (!QFile::exists(delivered))
        return;
    const QString installed = directory + installedName;
    if (QFile::exists(installed) && !QFile::remove(installed))
        Log(QStringLiteral("frmMain[Proc_Initialization]:cannot remove ") + installed);
    if (!QFile::rename(delivered, installed))
        Log(QStringLiteral("frmMain[Proc_Initialization]:cannot rename ") + delivered);
}

} // namespace qx
