#pragma once
#include <QDate>
#include <QString>

namespace qx {

// The files and folders of one installation. Every directory text ends with "/".
struct ProgramPaths {
    QString directory;    // the program directory (legacy EXECDIRECTORY)
    QString logDirectory; // "LOG/" (LOGDATADIRECTORY)
    QString logFile;      // the run's log, named by its start date (LOGDATAPATHFILE)
    QString settingsFile; // "QX_env.ini" (ENVPATHFILE)
    QString templatesFile() const { return directory + QStringLiteral("dr.dt"); }
};

// The program directory: QX_HOME when set, else the running program's own.
QString programDirectory();

// The paths inside `directory` for a run started on `startDate`.
ProgramPaths programPaths(const QString &directory, const QDate &startDate);

// Creates "LOG/" and "Log/" inside the program directory and makes the run's
// log file the one Log writes to.
void preparePaths(const ProgramPaths &paths);

// A delivered "Updater" in `directory` replaces the installed updater
// `installedName`; failures are logged and the program goes on.
void swapDeliveredUpdater(const QString &directory, const QString &installedName);

} // namespace qx
