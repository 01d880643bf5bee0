#pragma once
#include <QString>

namespace qx::updater {

// Program files under the names the manifest and the agency program use.
inline const QString AgencyProgramFile = QStringLiteral("QX_ADM.exe");
inline const QString DeliveredUpdaterFile = QStringLiteral("Updater.exe");
inline const QString InstalledUpdaterFile = QStringLiteral("QXADMUpdater.exe");

// The name a program file carries on this platform: the three program files
// above lose ".exe" outside Windows; every other name is kept as it is.
QString platformFileName(const QString &name);

// True for the three program files above (under either name).
bool isProgramFile(const QString &name);

} // namespace qx::updater
