/*
 * Derives an installation's folders and files from one program directory, creates the log folders
 * and points the log at the run's dated file. programPaths only builds text and preparePaths
 * writes to the disk, so the paths can be built before any folder exists.
 */
#include "paths.h"
#include "log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace qx {

namespace {
// Appends the slash at most once, so that directory texts can be joined directly with file names.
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

ProgramPaths programPaths(const QString &directory, const QDate &startDate)
{
    ProgramPaths paths;
    paths.directory = withSlash(directory);
    paths.logDirectory = paths.directory + QStringLiteral("LOG/");
    // The start date as yyyy-MM-dd plus ".log" names the file, so runs started on the same day
    // share one log.
    paths.logFile = paths.logDirectory + startDate.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log");
    paths.settingsFile = paths.directory + QStringLiteral("QX_env.ini");
    return paths;
}

void preparePaths(const ProgramPaths &paths)
{
    QDir().mkpath(paths.logDirectory);
    // Windows folds "Log" and "LOG" into one folder; here both exist.
    QDir().mkpath(paths.directory + QStringLiteral("Log"));
    setLogFile(paths.logFile);
}

void swapDeliveredUpdater(const QString &directory, const QString &installedName)
{
    const QString delivered = directory + QStringLiteral("Updater");
    if (!QFile::exists(delivered))
        return;
    const QString installed = directory + installedName;
    // If the old updater cannot be removed, this is only logged; the rename below then fails
    // because the target still exists, and that is logged too.
    if (QFile::exists(installed) && !QFile::remove(installed))
        Log(QStringLiteral("frmMain[Proc_Initialization]:cannot remove ") + installed);
    if (!QFile::rename(delivered, installed))
        Log(QStringLiteral("frmMain[Proc_Initialization]:cannot rename ") + delivered);
}

} // namespace qx
