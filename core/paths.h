#pragma once
#include <QString>

namespace qx {

// Path globals of the program directory. Every directory text ends with "/".
extern QString EXECDIRECTORY;
extern QString LOGDATADIRECTORY;
extern QString LOGDATAPATHFILE;
extern QString XMLDIRECTORY;
extern QString ENVPATHFILE;

// The program directory: QX_HOME when set, else the running program's own.
QString programDirectory();

// Sets the globals from `directory` (the start date names the run's log file),
// opens GS_EnvFile on ENVPATHFILE and creates "LOG/" and "Log/" inside it.
void initPaths(const QString &directory = programDirectory());

// A delivered "Updater" in `directory` replaces the installed updater
// `installedName`; failures are logged and the program goes on.
void swapDeliveredUpdater(const QString &directory, const QString &installedName);

} // namespace qx
